// The operator **: exact integer and rational powers with their limits, double and complex powers.
#include <gtest/gtest.h>

#include <cmath>

#include "py/numeric.h"
#include "py/text.h"
#include "support/pyeval_support.h"

namespace {

// Exact integer powers grow past 64 bits. 2 ** 4194304 is accepted, one more in the exponent is
// refused, and 3 ** 4194305 is refused too. Bases 0, 1 and -1 return at once for any exponent,
// even 2**64, and a negative exponent gives a float.
TEST(PyPower, IntegerPowers) {
  // Worked cases: (10**30) ** -1 becomes the float 9.999999999999999e-31, and 2 ** -(2**64)
  // underflows to 0.0. (2**2000) ** -1 overflows because 2**2000 does not fit in a double.
  expect_pyeval({
      {"2 ** 62", "4611686018427387904"},
      {"2 ** 63", "9223372036854775808"},
      {"2 ** 64", "18446744073709551616"},
      {"(-2) ** 63", "-9223372036854775808"},
      {"3 ** 40", "12157665459056928801"},
      {"(-3) ** 3", "-27"},
      {"2 ** 4194304 > 0", "True"},
      {"2 ** 4194305", "!Unsupported: an integer beyond 64 bits"},
      {"3 ** 4194305", "!Unsupported: an integer beyond 64 bits"},
      {"2 ** (2**32)", "!Unsupported: an integer beyond 64 bits"},
      {"1 ** (2**40)", "1"},
      {"(-1) ** (2**40 + 1)", "-1"},
      {"(-1) ** (2**40)", "1"},
      {"0 ** (2**40)", "0"},
      {"0 ** 0", "1"},
      {"True ** 5", "1"},
      {"5 ** False", "1"},
      {"0 ** -1", "!ZeroDivision"},
      {"2 ** -2", "0.25"},
      {"(-2) ** -1", "-0.5"},
      {"(10**30) ** 2", "1000000000000000000000000000000000000000000000000000000000000"},
      {"(10**30) ** -1", "9.999999999999999e-31"},
      {"(2**64) ** (2**64)", "!Unsupported: an integer beyond 64 bits"},
      {"2 ** (2**64)", "!Unsupported: an integer beyond 64 bits"},
      {"1 ** (2**64)", "1"},
      {"(-1) ** (2**64 + 1)", "-1"},
      {"0 ** (2**64)", "0"},
      {"(2**64) ** 0", "1"},
      {"2 ** -(2**64)", "0.0"},
      {"(2**2000) ** -1", "!Overflow"},
  });
}

// An int exponent on a Fraction gives an exact Fraction, limited to exponents of magnitude 100000.
// A negative exponent flips the fraction, so 0 fails with ZeroDivision. A Fraction exponent equal
// to an integer acts as that integer, so 2 ** Fraction(3, 1) is 8. Any other Fraction or float
// exponent gives a float.
TEST(PyPower, RationalPowers) {
  // Fraction(2**2097152, 3) squared has the numerator 2**4194304, the largest power of two
  // accepted above. Fraction(2**2097153, 3) squared would need 2**4194306, so it is refused.
  // Fraction(-8, 1) ** Fraction(1, 3) takes the complex principal root, the same as (-8.0) **
  // (1/3).
  expect_pyeval({
      {"Fraction(2, 3) ** 2", "Fraction(4, 9)"},
      {"Fraction(2, 3) ** -2", "Fraction(9, 4)"},
      {"Fraction(-2, 3) ** 3", "Fraction(-8, 27)"},
      {"Fraction(2, 3) ** 0", "Fraction(1, 1)"},
      {"Fraction(2, 3) ** True", "Fraction(2, 3)"},
      {"2 ** Fraction(-2, 1)", "Fraction(1, 4)"},
      {"2 ** Fraction(3, 1)", "8"},
      {"(2**70) ** Fraction(2, 1) == 2**140", "True"},
      {"Fraction(1, 4) ** 0.5", "0.5"},
      {"Fraction(1, 4) ** Fraction(1, 2)", "0.5"},
      {"4.0 ** Fraction(1, 2)", "2.0"},
      {"2.0 ** Fraction(2, 1)", "4.0"},
      {"Fraction(1, 4) ** (2**70)", "0.0"},
      {"Fraction(1, 2) ** 100000 > 0", "True"},
      {"Fraction(1, 2) ** 100001", "!Unsupported: an exact power beyond 100000"},
      {"Fraction(1, 2) ** -100001", "!Unsupported: an exact power beyond 100000"},
      {"Fraction(0, 1) ** -1", "!ZeroDivision"},
      // The size limit of exact integers holds for the parts of a rational power too.
      {"Fraction(2**2097152, 3) ** 2 > 0", "True"},
      {"Fraction(2**2097153, 3) ** 2", "!Unsupported: an integer beyond 64 bits"},
      {"Fraction(3, 2**2097153) ** -2", "!Unsupported: an integer beyond 64 bits"},
      {"2 ** Fraction(2**70, 1)", "!Unsupported: an integer beyond 64 bits"},
      {"'a' ** Fraction(1, 1)", "!Type: unsupported operand for **"},
      {"'a' ** Fraction(1, 2)", "!Type: unsupported operand for **"},
      {"Fraction(1, 2) ** 'a'", "!Type: a number is required"},
      {"Fraction(-8, 1) ** Fraction(1, 3)", "(1.0000000000000002+1.7320508075688772j)"},
  });
}

// A negative base with a non-integer exponent gives a complex result. Zero to a negative power
// raises ZeroDivision. Float overflow raises Overflow, while underflow gives 0.0. A nan base to
// the power 0, and 1.0 to a nan power, both give 1.0.
TEST(PyPower, DoublePowers) {
  expect_pyeval({
      {"(-8.0) ** (1/3)", "(1.0000000000000002+1.7320508075688772j)"},
      {"(-8) ** 0.5", "(1.7319121124709868e-16+2.8284271247461903j)"},
      {"(-8.0) ** 3.0", "-512.0"},
      {"0.0 ** -1.0", "!ZeroDivision"},
      {"-0.0 ** -1", "!ZeroDivision"},
      {"0.0 ** float('-inf')", "inf"},
      {"10.0 ** 400", "!Overflow"},
      {"10.0 ** -400", "0.0"},
      {"float('nan') ** 0", "1.0"},
      {"1.0 ** float('nan')", "1.0"},
      {"2.0 ** float('nan')", "nan"},
      {"float('nan') ** 1", "nan"},
      {"(-1.0) ** float('inf')", "1.0"},
      {"float('inf') ** -1", "0.0"},
      {"2 ** 0.5", "1.4142135623730951"},
      {"2 ** 1024.0", "!Overflow"},
      {"(2**2000) ** 0.5", "!Overflow"},
      {"mpf('4') ** 0.5", "2.0"},
      {"None ** 2", "!Type: unsupported operand for **"},
      {"2 ** None", "!Type: unsupported operand for **"},
  });
}

// (1+1j) ** 100 equals (2j) ** 50, which is 2**50 times -1, so -1125899906842624. An exponent of 0
// gives (1+0j) even for a nan part. A zero base with a negative or complex exponent raises
// ZeroDivision.
TEST(PyPower, ComplexPowers) {
  expect_pyeval({
      {"(1+2j) ** 2", "(-3+4j)"},
      {"(1+1j) ** -1", "(0.5-0.5j)"},
      {"(2+0j) ** -1", "(0.5+0j)"},
      {"0j ** -1", "!ZeroDivision"},
      {"0j ** 0", "(1+0j)"},
      {"complex(float('nan'), 1) ** 0", "(1+0j)"},
      {"(3+4j) ** 0", "(1+0j)"},
      {"0j ** 0.5", "0j"},
      {"0j ** 1j", "!ZeroDivision"},
      {"0j ** -0.5", "!ZeroDivision"},
      {"2 ** 1j", "(0.7692389013639721+0.6389612763136348j)"},
      {"1j ** 1j", "(0.20787957635076193+0j)"},
      {"(1+1j) ** 100", "(-1125899906842624+0j)"},
      {"(1e200+1e200j) ** 2", "!Overflow"},
      {"complex(1e300, 1e300) ** 1.5", "!Overflow"},
      {"'a' ** 1j", "!Type: unsupported operand for **"},
  });
  // |2 ** 1j| is |e^(i ln 2)|, which is 1, so the test checks the modulus directly.
  PyResult r = py_pow(Value::from_int(2), Value::from_complex(0, 1));
  ASSERT_TRUE(r.ok());
  EXPECT_NEAR(std::hypot(r.value().real(), r.value().imag()), 1.0, 1e-15);
}

// An exhausted work budget does not stop the power: the result is still 8.0 and exceeded stays
// false, so py_pow uses no budget step.
TEST(PyPower, CountsNoBudgetStep) {
  WorkBudget& b = work_budget();
  // Setting the limit to the steps already taken leaves no room for one more step.
  b.limit = b.steps;  // exhausted
  EXPECT_EQ(py_repr(py_pow(Value::from_float(2.0), Value::from_int(3)).value()), "8.0");
  EXPECT_FALSE(b.exceeded);
  // Raises the limit to the largest value, so the budget this reference points at is no longer
  // exhausted.
  b.limit = std::numeric_limits<std::uint64_t>::max();
}

}  // namespace
