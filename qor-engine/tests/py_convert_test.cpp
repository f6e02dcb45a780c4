// Numeric conversions: exact rationals of doubles, correctly rounded doubles of rationals and
// big integers (checked against MPFR's correctly rounded division), doubles to integers.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <random>

#include "py/numeric.h"
#include "py/text.h"
#include "pycore/rational.h"

namespace {

// Builds 2^k exactly by shifting 1 left by k bits, so values such as 2^1074 or 2^2149, far outside
// any machine integer, can be written in the cases.
mpz_class pow2(unsigned k) {
  mpz_class z = 1;
  mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), k);
  return z;
}

// Canonicalizes because mpq_class does not reduce a fraction built from two integers, and equality
// with a converted ratio only holds between reduced forms with positive denominators.
mpq_class ratio(const mpz_class& n, const mpz_class& d) {
  mpq_class q(n, d);
  q.canonicalize();
  return q;
}

// n / d rounded once to a double by MPFR, with the subnormal range rounded as IEEE does.
double mpfr_quotient(const mpz_class& n, const mpz_class& d) {
  mpfr_t x, y, q;
  // The precision is the operand's bit length, so mpfr_set_z below is exact; it is floored at 2 so
  // that 0 and 1 still get a usable precision.
  mpfr_init2(x, std::max<mpfr_prec_t>(mpz_sizeinbase(n.get_mpz_t(), 2), 2));
  mpfr_init2(y, std::max<mpfr_prec_t>(mpz_sizeinbase(d.get_mpz_t(), 2), 2));
  mpfr_init2(q, 53);
  mpfr_set_z(x, n.get_mpz_t(), MPFR_RNDN);  // exact at these precisions
  mpfr_set_z(y, d.get_mpz_t(), MPFR_RNDN);
  // t is MPFR's ternary value, the sign of rounded minus exact; check_range and subnormalize need
  // it to round the already rounded quotient as if from the exact value.
  int t = mpfr_div(q, x, y, MPFR_RNDN);
  // Narrow the exponent range to the double's only after the division, then round once more
  // for the subnormal range as IEEE arithmetic does.
  mpfr_exp_t old_min = mpfr_get_emin(), old_max = mpfr_get_emax();
  // MPFR writes values as m·2^e with m in [1/2, 1), so the smallest subnormal 2^-1074 has e =
  // -1073 and everything below 2^1024 has e ≤ 1024.
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  // Out-of-range quotients become infinity or zero here, and t is updated for them.
  t = mpfr_check_range(q, t, MPFR_RNDN);
  // Below 2^-1022 the quotient keeps fewer than 53 bits; rounding again with t keeps ties correct,
  // so 2^-1075 + tiny rounds up to 2^-1074.
  mpfr_subnormalize(q, t, MPFR_RNDN);
  double r = mpfr_get_d(q, MPFR_RNDN);
  // The exponent range is global to MPFR, so it is restored for later calls.
  mpfr_set_emin(old_min);
  mpfr_set_emax(old_max);
  // mpfr_clears takes a variadic list that ends with a null pointer of type mpfr_ptr.
  mpfr_clears(x, y, q, static_cast<mpfr_ptr>(nullptr));
  return r;
}

TEST(PyConvert, FloatRatioIsTheExactBinaryValue) {
  struct Case {
    double x;
    mpq_class expected;
  } cases[] = {
      {0.1, ratio(mpz_class("3602879701896397"), mpz_class("36028797018963968"))},
      {std::ldexp(1.0, 60), mpq_class(pow2(60))},
      {5e-324, ratio(1, pow2(1074))},
      {-0.0, mpq_class(0)},
      {-2.5, mpq_class(-5, 2)},
      {1.7976931348623157e308, mpq_class(pow2(1024) - pow2(971))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    PyOr<mpq_class> q = py_float_ratio(c.x);
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q.value(), c.expected);
    // The sign belongs to the numerator: -2.5 must give -5/2, never 5/-2.
    EXPECT_EQ(q.value().get_den() > 0, true);
  }
  PyOr<mpq_class> nan = py_float_ratio(NAN);
  ASSERT_FALSE(nan.ok());
  EXPECT_EQ(nan.error(), py_err_value("cannot convert NaN to integer ratio"));
  PyOr<mpq_class> inf = py_float_ratio(-INFINITY);
  ASSERT_FALSE(inf.ok());
  EXPECT_EQ(inf.error(), py_err_overflow());
}

TEST(PyConvert, RatioToFloatEdges) {
  struct Case {
    mpz_class n, d;
    double expected;
  } cases[] = {
      {1, 3, 0.3333333333333333},
      {pow2(1024), 1, INFINITY},
      {pow2(1030) + 1, 3, INFINITY},
      {1, pow2(1075), 0.0},
      {3, pow2(1076), 5e-324},
      {-1, pow2(1100), -0.0},
      {1, pow2(1074), 5e-324},
      {pow2(1075) + 1, pow2(2149), 5e-324},   // just above 2^-1075: rounds up
      {pow2(53) + 1, 1, 9007199254740992.0},  // tie to even
      {pow2(53) + 3, 1, 9007199254740996.0},  // tie to even, upward
      {pow2(1024) - pow2(970), 1, INFINITY},  // halfway to 2^1024 rounds to even: overflow
      {pow2(1024) - pow2(970) - 1, 1, 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n.get_str() + "/" + c.d.get_str());
    double r = py_ratio_to_float(c.n, c.d);
    // Comparing bit patterns tells -0.0 from 0.0, which == would treat as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r), std::bit_cast<std::uint64_t>(c.expected)) << r;
  }
}

TEST(PyConvert, RatioToFloatMatchesCorrectRoundingOnRandomRationals) {
  // Fixed seeds make each failing quotient reproducible.
  std::mt19937_64 rng(20261212);
  gmp_randclass gmp(gmp_randinit_default);
  gmp.seed(7);
  for (int i = 0; i < 20000; ++i) {
    // Up to 1200 bits reaches past 2^1024 for overflow and, with the power-of-two denominators,
    // deep into the subnormal and underflow ranges.
    unsigned nbits = 1 + rng() % 1200;
    unsigned dbits = 1 + rng() % 1200;
    mpz_class n = gmp.get_z_bits(nbits), d = gmp.get_z_bits(dbits);
    if (sgn(d) == 0) d = 1;
    // A power-of-two denominator makes the quotient exact in binary: ties and subnormals.
    if (rng() % 4 == 0) d = pow2(rng() % 1200);
    // 2^54 + 2b + 1 is an odd 55-bit number, so its quotient by a power of two always needs
    // rounding.
    if (rng() % 8 == 0) n = (pow2(53) + (rng() % 2)) * 2 + 1;
    if (rng() & 1) n = -n;
    double expected = mpfr_quotient(n, d);
    double got = py_ratio_to_float(n, d);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
        << n.get_str() << " / " << d.get_str();
  }
}

TEST(PyConvert, BigIntToFloatRoundsToNearest) {
  std::mt19937_64 rng(99);
  gmp_randclass gmp(gmp_randinit_default);
  gmp.seed(11);
  for (int i = 0; i < 20000; ++i) {
    mpz_class n = gmp.get_z_bits(1 + rng() % 1100);
    // Sparse numbers make ties and near-ties common.
    if (rng() % 3 == 0) n = pow2(64 + rng() % 900) + pow2(rng() % 64) * (rng() % 4);
    if (rng() & 1) n = -n;
    PyOr<double> got = py_big_to_float(n);
    double expected = mpfr_quotient(n, 1);
    // An infinite MPFR result means n rounds beyond the double range, and py_big_to_float must
    // then report Overflow instead of returning infinity.
    if (std::isinf(expected)) {
      ASSERT_FALSE(got.ok()) << n.get_str();
      EXPECT_EQ(got.error(), py_err_overflow());
    } else {
      ASSERT_TRUE(got.ok()) << n.get_str();
      ASSERT_EQ(got.value(), expected) << n.get_str();
    }
  }
}

TEST(PyConvert, ToFloatByKind) {
  // An Int is rounded to nearest with ties to even, so 2^53 + 1 gives 2^53. A Fraction of 2^1024
  // gives infinity, but a BigInt of the same value is an Overflow error.
  EXPECT_EQ(py_to_float(Value::from_int((std::int64_t{1} << 53) + 1)).value(), 9007199254740992.0);
  EXPECT_EQ(py_to_float(py_int_from_big(pow2(64) + 1)).value(), 18446744073709551616.0);
  EXPECT_EQ(py_to_float(Value::from_bool(true)).value(), 1.0);
  EXPECT_EQ(py_to_float(py_fraction_new(mpq_class(pow2(1024)))).value(), INFINITY);
  PyOr<double> big = py_to_float(py_int_from_big(pow2(1024)));
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), py_err_overflow());
  EXPECT_EQ(py_to_float(Value::from_complex(1, 2)).error(), py_err_type("a number is required"));
  EXPECT_EQ(py_to_float(py_str_new("1")).error(), py_err_type("a number is required"));
  EXPECT_EQ(py_to_float(Value::none()).error(), py_err_type("a number is required"));
}

// Conversion truncates toward zero (-2.5 gives -2). Results in the int64 range are Int and others
// are BigInt, so 2^63 is a BigInt while -2^63 is an Int.
TEST(PyConvert, FloatToInt) {
  struct Case {
    double x;
    std::string repr;
    ValueKind kind;
  } cases[] = {
      {-9.3e18, "-9300000000000000000", ValueKind::BigInt},
      {9.2e18, "9200000000000000000", ValueKind::Int},
      {-2.5, "-2", ValueKind::Int},
      {-9223372036854775808.0, "-9223372036854775808", ValueKind::Int},
      {9223372036854775808.0, "9223372036854775808", ValueKind::BigInt},
      {1e300, mpz_class(1e300).get_str(), ValueKind::BigInt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    PyResult r = py_float_to_int(c.x);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().kind(), c.kind);
    EXPECT_EQ(py_repr(r.value()), c.repr);
  }
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    EXPECT_EQ(py_float_to_int(bad).error(), py_err_unsupported("an integer beyond 64 bits"));
  }
}

TEST(PyConvert, BigToI64) {
  EXPECT_EQ(py_big_to_i64(-pow2(63)).value(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(py_big_to_i64(pow2(63)).error(), py_err_unsupported("an integer beyond 64 bits"));
  EXPECT_EQ(py_big_to_i64(pow2(63) - 1).value(), std::numeric_limits<std::int64_t>::max());
}

TEST(PyConvert, AsComplexAndRational) {
  EXPECT_FALSE(py_as_complex(py_str_new("x")));
  // 2^1100 is beyond the double range, so the complex view is empty.
  EXPECT_FALSE(py_as_complex(py_int_from_big(pow2(1100))));  // the Overflow is dropped
  std::optional<PyComplex> z = py_as_complex(py_fraction_new(mpq_class(1, 4)));
  ASSERT_TRUE(z);
  EXPECT_EQ(z->re, 0.25);
  EXPECT_EQ(z->im, 0.0);
  // A float is not taken as a rational, but a bool is taken as 0 or 1.
  EXPECT_FALSE(py_to_rational(Value::from_float(0.5)));
  EXPECT_EQ(*py_to_rational(Value::from_bool(true)), mpq_class(1));
}

}  // namespace
