// Arithmetic operators through pyeval: integers across 64 bits, floor modulo, true division,
// complex and rational arithmetic, sequences, unary minus, abs and in-place +=.
#include <gtest/gtest.h>

#include "support/pyeval_support.h"

namespace {

// Products are checked against a bit limit: 2**4194303 has 4194304 bits (2^22) and is accepted,
// but doubling it needs 4194305 bits and is refused, while additions have no limit. The 64-bit
// edge cases show Int results growing into big integers instead of wrapping, and True and False
// act as 1 and 0.
TEST(PyArith, IntegersGrowPast64Bits) {
  expect_pyeval({
      {"9223372036854775807 + 1", "9223372036854775808"},
      {"-9223372036854775808 - 1", "-9223372036854775809"},
      {"-9223372036854775808 * -1", "9223372036854775808"},
      {"4294967296 * 4294967296", "18446744073709551616"},
      {"2**64 - 2**64", "0"},
      {"2**64 * 0", "0"},
      {"True * 3", "3"},
      {"True - False", "1"},
      {"2**4194302 * 2 == 2**4194303", "True"},
      {"2**4194303 * 2", "!Unsupported: an integer beyond 64 bits"},  // 4194305 bits
      {"2**4194304 + 2**4194304 > 0", "True"},                        // sums have no limit
  });
}

// Modulo takes the sign of the divisor: 7 % -3 floors 7/-3 to -3, leaving 7 - 9 = -2. For -2**70 %
// 7, 2**70 leaves 2 (2**3 is 1 mod 7 and 70 = 3*23 + 1), so the negative leaves 7 - 2 = 5. A zero
// divisor fails for every numeric kind. A Fraction with a float falls back to float, mpf refuses
// Fraction, and str formatting and complex are refused. An infinite divisor keeps a positive left
// side and turns a negative one into inf.
TEST(PyArith, FloorModulo) {
  expect_pyeval({
      {"7 % -3", "-2"},
      {"-7 % 3", "2"},
      {"7.5 % -2", "-0.5"},
      {"6.0 % -3", "-0.0"},
      {"-6.0 % 3", "0.0"},
      {"5 % 0", "!ZeroDivision"},
      {"5.0 % 0", "!ZeroDivision"},
      {"-9223372036854775808 % -1", "0"},
      {"2**70 % 7", "2"},
      {"-2**70 % 7", "5"},
      {"2**70 % -2**65", "0"},
      {"2**70 % 0", "!ZeroDivision"},
      {"Fraction(7, 2) % 1", "Fraction(1, 2)"},
      {"Fraction(-7, 2) % Fraction(2, 3)", "Fraction(1, 2)"},
      {"Fraction(7, 2) % 0", "!ZeroDivision"},
      {"Fraction(7, 2) % 1.5", "0.5"},
      {"'%d' % 5", "!Type: unsupported operand for %"},
      {"(1+1j) % 2", "!Type: unsupported operand for %"},
      {"mpf('7.5') % 2", "1.5"},
      {"mpf('7.5') % Fraction(1, 2)", "!Type: unsupported operand for %"},
      {"float('inf') % 2", "nan"},
      {"5 % float('inf')", "5.0"},
      {"-5 % float('inf')", "inf"},
  });
}

// Int / Int goes through doubles, so 2**53 + 1 rounds to 2**53 before dividing and 10**30 + 1
// becomes 10**30. An integer too large for a double fails with Overflow unless the divisor is
// zero, which is reported first. A huge divisor only underflows to a signed zero. Fractions
// divided by Int or Fraction stay exact; divided by a float they give a float.
TEST(PyArith, TrueDivision) {
  expect_pyeval({
      {"1 / 3", "0.3333333333333333"},
      {"(10**30) / 3", "3.333333333333333e+29"},
      {"(10**30 + 1) / 10**30", "1.0"},
      {"(2**53 + 1) / 1", "9007199254740992.0"},  // Int / Int through doubles
      {"(2**64 + 1) / 2", "9.223372036854776e+18"},
      {"1 / 0", "!ZeroDivision"},
      {"1 / 0.0", "!ZeroDivision"},
      {"(10**400) / 1", "!Overflow"},
      {"(10**400) / 1.0", "!Overflow"},
      {"1 / 10**400", "0.0"},
      {"-1 / 10**400", "-0.0"},
      {"(10**400) / 0", "!ZeroDivision"},
      {"(10**400) / 0.0", "!ZeroDivision"},  // the divisor is looked at first
      {"Fraction(1, 3) / Fraction(2, 3)", "Fraction(1, 2)"},
      {"3 / Fraction(3, 1)", "Fraction(1, 1)"},
      {"Fraction(1, 3) / 0", "!ZeroDivision"},
      {"Fraction(1, 2) / 0.25", "2.0"},
      {"1j / 0j", "!ZeroDivision"},
      {"1 / complex(0, 0)", "!ZeroDivision"},
      {"(1+2j) / (3-4j)", "(-0.2+0.4j)"},
      {"(1+2j) / 2", "(0.5+1j)"},
      {"'a' / 2", "!Type: unsupported operand for /"},
  });
}

// Mixed kinds widen: Int with Fraction stays exact and any float makes a float. Complex absorbs
// ints, fractions and floats but refuses an integer too large for a double, such as 2**2000. 2**60
// + 0.5 rounds to 2**60, while 2**1100 cannot become a double at all.
TEST(PyArith, ComplexAndRational) {
  expect_pyeval({
      {"(1+2j) * (3-1j)", "(5+5j)"},
      {"(1+2j) + 1", "(2+2j)"},
      {"(1+2j) - Fraction(1, 2)", "(0.5+2j)"},
      {"1j * 1j", "(-1+0j)"},
      {"(1+2j) + 'a'", "!Type: unsupported operand for +"},
      {"(1+2j) + 2**2000", "!Type: unsupported operand for +"},
      {"Fraction(1, 2) + Fraction(1, 3)", "Fraction(5, 6)"},
      {"Fraction(1, 2) + Fraction(1, 2)", "Fraction(1, 1)"},
      {"Fraction(1, 2) * 2", "Fraction(1, 1)"},
      {"True - Fraction(1, 2)", "Fraction(1, 2)"},
      {"Fraction(1, 2) + 0.25", "0.75"},
      {"0.25 - Fraction(1, 2)", "-0.25"},
      {"Fraction(1, 3) * 3.0", "1.0"},
      {"Fraction(1, 2) + 2**100", "Fraction(2535301200456458802993406410753, 2)"},
      {"Fraction(1, 2) + 'a'", "!Type: unsupported operand for +"},
      {"2**1100 + 0.5", "!Overflow"},
      {"2**60 + 0.5", "1.152921504606847e+18"},
      {"mpf('1.5') * 2", "3.0"},
  });
}

// Repetition needs a plain Int count: bools, big integers and floats are refused, and so is tuple
// repetition. A count of zero or below gives an empty result. Subtracting lists gives a set of the
// left items missing from the right and keeps the first of equal items, so [1, 1.0, 2] - {3}
// prints {1, 2}.
TEST(PyArith, Sequences) {
  expect_pyeval({
      {"'ab' + 'cd'", "'abcd'"},
      {"[1] + [2, 3]", "[1, 2, 3]"},
      {"(1,) + (2,)", "(1, 2)"},
      {"[1] + (2,)", "!Type: unsupported operand for +"},
      {"'a' + 1", "!Type: unsupported operand for +"},
      {"'ab' * 3", "'ababab'"},
      {"3 * 'ab'", "'ababab'"},
      {"'ab' * -1", "''"},
      {"'ab' * 0", "''"},
      {"3 * [0]", "[0, 0, 0]"},
      {"[1, 2] * 2", "[1, 2, 1, 2]"},
      {"(1,) * 2", "!Type: unsupported operand for *"},
      {"'ab' * True", "!Type: unsupported operand for *"},
      {"'ab' * 2**70", "!Type: unsupported operand for *"},
      {"'ab' * 2.0", "!Type: unsupported operand for *"},
      {"'ab' * 9223372036854775807", "!Overflow"},
      {"[1, 2, 2, 3] - [2]", "{1, 3}"},
      {"{1, 2} - [1]", "{2}"},
      {"[1, 1.0, 2] - {3}", "{1, 2}"},
      {"[] - []", "set()"},
      {"{1: 2} - {1: 2}", "!Type: unsupported operand for -"},
      {"(1, 2) - [1]", "!Type: unsupported operand for -"},
  });
}

// Negating INT64_MIN grows into a big integer, and -(2**63) folds back into 64 bits; -0.0 keeps
// its sign. In abs of a complex, an infinite part wins over nan. It overflows when the true
// magnitude passes the largest double (1.5e308 in both parts) but not at 1e308, and it stays exact
// among subnormals. On a list, += extends in place, so an alias sees the change, and takes a tuple
// but not a str. On a tuple, += rebinds x and leaves y alone.
TEST(PyArith, UnaryMinusAbsAndInPlaceAdd) {
  expect_pyeval({
      {"-True", "-1"},
      {"-False", "0"},
      {"-(-9223372036854775808)", "9223372036854775808"},
      {"-(2**63)", "-9223372036854775808"},
      {"-0.0", "-0.0"},
      {"-(0.0)", "-0.0"},
      {"-complex(0, 0)", "(-0-0j)"},
      {"-Fraction(1, 2)", "Fraction(-1, 2)"},
      {"-'a'", "!Type: unsupported operand for unary -"},
      {"-mpf('1.5')", "-1.5"},
      {"abs(-9223372036854775808)", "9223372036854775808"},
      {"abs(True)", "1"},
      {"abs(-2**70)", "1180591620717411303424"},
      {"abs(-0.0)", "0.0"},
      {"abs(Fraction(-1, 2))", "Fraction(1, 2)"},
      {"abs(3+4j)", "5.0"},
      {"abs(complex(float('nan'), float('inf')))", "inf"},
      {"abs(complex(float('-inf'), float('nan')))", "inf"},
      {"abs(complex(float('nan'), 1))", "nan"},
      {"abs(complex(1.5e308, 1.5e308))", "!Overflow"},
      {"abs(complex(1e308, 1e308))", "1.4142135623730951e+308"},
      {"abs(complex(3e-320, 4e-320))", "5e-320"},
      {"abs('x')", "!Type: unsupported operand for abs"},
      {"abs(None)", "!Type: unsupported operand for abs"},
      {"abs(mpf('-2.5'))", "2.5"},
      {"x = [1]\ny = x\nx += [2]\ny", "[1, 2]"},
      {"x = [1]\nx += (2,)\nx", "[1, 2]"},
      {"x = [1]\nx += 'ab'", "!Type: unsupported operand for +"},
      {"x = 1\nx += 2.5\nx", "3.5"},
      {"x = (1,)\ny = x\nx += (2,)\ny", "(1,)"},
  });
}

// A result past 256 MiB is refused before it is built; the process never meets a failed
// allocation.
TEST(PyArith, ResultsPastTheSizeLimitAreRefused) {
  // 256 MiB is 2**28 bytes, so 'a' * (2**28 + 1) is one byte over and 'ab' * (2**27 + 1) is two
  // bytes over. At 24 bytes a list item, 11184811 * 24 = 268435464 passes 268435456, while
  // 11184810 * 24 = 268435440 would fit.
  const std::string large = "!Unsupported: a result beyond 256 MiB";
  expect_pyeval({
      {"'a' * 10**10", large},
      {"10**10 * 'a'", large},
      {"[0] * 10**9", large},
      {"'ab' * 9223372036854775807", "!Overflow"},  // past the largest text at all
      {"'a' * (2**28 + 1)", large},
      {"'ab' * (2**27 + 1)", large},
      {"len('abc' * 1000000)", "3000000"},
      {"('abc' * 1000000)[2999999]", "'c'"},
      {"[0] * 11184811", large},  // 24 bytes an item
      {"len([1, 2] * 1000000)", "2000000"},
  });
}

}  // namespace
