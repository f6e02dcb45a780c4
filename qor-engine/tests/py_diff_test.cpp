// Differential tests against CPython: the same pyeval lines under the runtime and under CPython's
// twin, for the behaviours where the two agree (float repr, %g texts, integer arithmetic across
// the 64-bit boundary, Fraction arithmetic, float and complex operators). The runtime's deliberate
// differences are the explicit cases of the last test.
//
// QOR_DIFF_DOUBLES (environment) sets how many random doubles the float-text test checks
// (default 3000; each gives 18 lines: the repr and fmt_sig with 1 to 17 figures).
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>

#include "num.h"
#include "support/pyeval_support.h"

namespace {

// A literal that reads back as exactly x, parenthesised when negative.
std::string lit(double x) {
  if (std::isnan(x)) return "float('nan')";
  if (std::isinf(x)) return x > 0 ? "float('inf')" : "(-float('inf'))";
  std::string r = fmt_float_repr(x);
  return r[0] == '-' ? "(" + r + ")" : r;
}

std::string lit(const mpz_class& n) { return sgn(n) < 0 ? "(" + n.get_str() + ")" : n.get_str(); }

// Doubles that exercise digit generation: random bit patterns (subnormals included), decimal
// values with few digits (ties of %g), powers of ten and their neighbours, and the specials.
class DoubleSource {
 public:
  explicit DoubleSource(std::uint64_t seed) : rng_(seed) {}
  double next() {
    switch (rng_() % 8) {
      case 0:
      case 1:
      case 2: {
        double x = std::bit_cast<double>(rng_());
        return std::isnan(x) ? 0.5 : x;
      }
      case 3: {  // subnormal or tiny
        return std::bit_cast<double>(rng_() & ((std::uint64_t{1} << 54) - 1)) * ((rng_() & 1) ? -1 : 1);
      }
      case 4: {  // k / 10^j and k * 10^j with few digits: ties and carries
        double k = static_cast<double>(rng_() % 100000);
        int j = static_cast<int>(rng_() % 30);
        return (rng_() & 1) ? k / std::pow(10.0, j) : k * std::pow(10.0, j);
      }
      case 5: {  // powers of ten and their neighbours, the layout thresholds
        int e = static_cast<int>(rng_() % 640) - 323;
        double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
        int step = static_cast<int>(rng_() % 3) - 1;
        return step == 0 ? p : std::nextafter(p, step > 0 ? INFINITY : 0.0);
      }
      case 6: {  // k + 0.5 and binary fractions
        return std::ldexp(static_cast<double>(rng_() % 20000) + 0.5, static_cast<int>(rng_() % 20) - 10);
      }
      default: {
        static const double SPECIAL[] = {
            0.0,     -0.0, INFINITY,           -INFINITY, NAN,   5e-324,   1.7976931348623157e308, 2.5, 0.125, 1234.5,
            99999.5, 1e16, 9999999999999998.0, 0.0001,    1e-05, 0.1 + 0.2};
        return SPECIAL[rng_() % std::size(SPECIAL)];
      }
    }
  }

 private:
  std::mt19937_64 rng_;
};

TEST(PyDiff, FloatReprAndSignificantFigures) {
  long count = 3000;
  if (const char* env = std::getenv("QOR_DIFF_DOUBLES")) count = std::atol(env);
  DoubleSource src(20261212);
  std::size_t checked = 0;
  const long CHUNK = 20000;
  for (long done = 0; done < count; done += CHUNK) {
    std::vector<std::string> lines;
    for (long i = done; i < std::min(count, done + CHUNK); ++i) {
      std::string x = lit(src.next());
      lines.push_back(x);
      for (int n = 1; n <= 17; ++n) lines.push_back("fmt_sig(" + x + ", " + std::to_string(n) + ")");
    }
    checked += expect_same_as_cpython(lines);
    if (HasFailure()) break;
  }
  RecordProperty("lines_agreeing", static_cast<int>(checked));
}

// Integers near 0, 2^31, 2^32, 2^53, 2^63 and 2^64, of either sign.
mpz_class boundary_int(std::mt19937_64& rng) {
  static const int BITS[] = {0, 8, 31, 32, 53, 62, 63, 64, 65, 100};
  mpz_class base = 1;
  mpz_mul_2exp(base.get_mpz_t(), base.get_mpz_t(), BITS[rng() % std::size(BITS)]);
  mpz_class n = base + static_cast<long>(rng() % 5) - 2;
  return (rng() & 1) ? mpz_class(-n) : n;
}

TEST(PyDiff, IntegerArithmeticAcrossThe64BitBoundary) {
  std::mt19937_64 rng(64);
  std::vector<std::string> lines;
  static const char* const OPS[] = {"+", "-", "*", "%", "==", "<", "<=", ">", ">=", "!="};
  for (int i = 0; i < 4000; ++i) {
    mpz_class a = boundary_int(rng), b = boundary_int(rng);
    lines.push_back(lit(a) + " " + OPS[rng() % std::size(OPS)] + " " + lit(b));
  }
  for (int i = 0; i < 600; ++i) {
    mpz_class a = boundary_int(rng);
    lines.push_back(lit(a) + " ** " + std::to_string(rng() % 6));
    lines.push_back("abs(" + lit(a) + ")");
    lines.push_back("-" + lit(a));
    // True division agrees with CPython when an operand is a BigInt (exact) or both are within 2^53.
    mpz_class b = boundary_int(rng);
    bool both_small = mpz_sizeinbase(a.get_mpz_t(), 2) <= 53 && mpz_sizeinbase(b.get_mpz_t(), 2) <= 53;
    bool has_big = !mpz_fits_slong_p(a.get_mpz_t()) || !mpz_fits_slong_p(b.get_mpz_t());
    if (both_small || has_big) lines.push_back(lit(a) + " / " + lit(b));
  }
  CpythonDiffOptions opt;
  opt.errors_by_kind = true;
  expect_same_as_cpython(lines, opt);
}

TEST(PyDiff, FractionArithmetic) {
  std::mt19937_64 rng(7);
  auto frac = [&] {
    long n = static_cast<long>(rng() % 2001) - 1000;
    long d = static_cast<long>(rng() % 99) + 1;
    return "Fraction(" + std::to_string(n) + ", " + std::to_string(d) + ")";
  };
  auto other = [&]() -> std::string {
    switch (rng() % 4) {
      case 0:
        return frac();
      case 1:
        return std::to_string(static_cast<long>(rng() % 21) - 10);
      case 2:
        return lit(boundary_int(rng));
      default:
        return lit(static_cast<double>(static_cast<long>(rng() % 2001) - 1000) / 64.0);
    }
  };
  static const char* const OPS[] = {"+", "-", "*", "/", "%", "==", "<", "<=", "!="};
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    bool left = rng() & 1;
    std::string a = frac(), b = other();
    if (!left) std::swap(a, b);
    lines.push_back(a + " " + OPS[rng() % std::size(OPS)] + " " + b);
  }
  for (int i = 0; i < 500; ++i) {
    lines.push_back(frac() + " ** " + std::to_string(static_cast<long>(rng() % 9) - 4));
    lines.push_back("str(" + frac() + ")");
    lines.push_back("abs(" + frac() + ")");
  }
  CpythonDiffOptions opt;
  opt.errors_by_kind = true;
  expect_same_as_cpython(lines, opt);
}

TEST(PyDiff, FloatAndComplexOperators) {
  std::mt19937_64 rng(11);
  DoubleSource src(12);
  auto operand = [&]() -> std::string {
    switch (rng() % 5) {
      case 0:
        return lit(static_cast<double>(static_cast<long>(rng() % 41) - 20) / 4.0);
      case 1:
        return std::to_string(static_cast<long>(rng() % 21) - 10);
      case 2: {
        double x = src.next();
        return lit(std::isfinite(x) ? x : 1.0);
      }
      default:
        return lit(std::ldexp(static_cast<double>(rng() % 1000000) / 1000000.0, static_cast<int>(rng() % 40) - 20) *
                   ((rng() & 1) ? -1 : 1));
    }
  };
  static const char* const OPS[] = {"+", "-", "*", "/", "%", "**", "==", "<", "<=", ">", "!="};
  std::vector<std::string> lines;
  for (int i = 0; i < 6000; ++i) {
    lines.push_back(operand() + " " + OPS[rng() % std::size(OPS)] + " " + operand());
  }
  auto cplx = [&] { return "complex(" + operand() + ", " + operand() + ")"; };
  // Parts of moderate size for powers: CPython lets an overflowing power end in NaN parts, where
  // the runtime fails with Overflow (a case of the last test).
  auto moderate = [&] { return lit(static_cast<double>(static_cast<long>(rng() % 2001) - 1000) / 256.0); };
  static const char* const COPS[] = {"+", "-", "*", "/", "=="};
  for (int i = 0; i < 2000; ++i) {
    lines.push_back(cplx() + " " + COPS[rng() % std::size(COPS)] + " " + ((rng() & 1) ? cplx() : operand()));
    lines.push_back("complex(" + moderate() + ", " + moderate() + ") ** " +
                    std::to_string(static_cast<long>(rng() % 21) - 10));
    lines.push_back("abs(" + operand() + ")");
    lines.push_back("-" + cplx());
  }
  CpythonDiffOptions opt;
  opt.errors_by_kind = true;
  expect_same_as_cpython(lines, opt);
}

// Where the runtime differs from CPython on purpose: the runtime's value beside CPython's.
TEST(PyDiff, DeliberateDifferences) {
  CpythonDiffOptions opt;
  opt.deviations = {
      // Int / Int is the quotient of the two integers each rounded to a double.
      {"(2**53 + 1) / 1", "9007199254740992.0"},
      {"9007199254740993 / 3", "3002399751580330.5"},
      // Int == Float and Int < Float compare the Int rounded to a double.
      {"2**53 + 1 == 9007199254740992.0", "True"},
      {"2**53 + 1 > 9007199254740992.0", "False"},
      // A List minus a List, or a Set, is a Set.
      {"[1, 2, 2, 3] - [2]", "{1, 3}"},
      {"{1, 2} - [1]", "{2}"},
      // A NaN in an exact order is an error, not False.
      {"Fraction(1, 2) < float('nan')", "!Unsupported: nan"},
      // Small-integer identity is by value only in -5..256.
      {"257 is 257", "False"},
      // repr never fails on a long integer.
      {"10**4300", "<int of 14285 bits>"},
      // Repetition needs an Int count; a Tuple cannot be repeated.
      {"'ab' * True", "!Type: unsupported operand for *"},
      {"(1,) * 2", "!Type: unsupported operand for *"},
      // No printf-style formatting: % on a Str is an error.
      {"'%d' % 5", "!Type: unsupported operand for %"},
      // A negative infinity to a fractional power takes the complex path.
      {"(-float('inf')) ** 2.75", "(-inf+infj)"},
      // A complex power that leaves the double range from finite parts is an Overflow.
      {"complex(7, 6.661335935187293e+82) ** 10", "!Overflow"},
      // The modulus of a complex number is Python's vector norm (math.hypot), not the C
      // library's hypot that CPython's abs uses; here they differ in the last bit.
      {"abs(complex(-2.5201308667036475, -0.5))", "2.5692527289685763"},
      // A complex power with a non-integral exponent takes its modulus from the runtime's own
      // hypotenuse routine (exact squares under one square root), not the C library's hypot.
      {"complex(-0.863564410061965, -4.2003770976291985) ** 2.264247432546888",
       "(-17.33441016988519+20.722585173918127j)"},
      // The runtime's error texts.
      {"1 + 'a'", "!Type: unsupported operand for +"},
      {"None < 1", "!Type: '<' not supported"},
      {"abs('x')", "!Type: unsupported operand for abs"},
      {"(3).foo()", "!Unsupported: method .foo"},
  };
  std::vector<std::string> lines;
  for (const auto& [line, expected] : opt.deviations) lines.push_back(line);
  EXPECT_EQ(expect_same_as_cpython(lines, opt), lines.size());
}

}  // namespace
