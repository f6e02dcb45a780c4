// The operator ** and its four kernels: exact integer, exact rational, double and complex powers.
#include <bit>
#include <cmath>
#include <limits>

#include "py/mpf.h"
#include "py/numeric.h"
#include "py/symbolic.h"
#include "pycore/value.h"
#include "pymath/routines.h"

namespace {

bool is_real(const Value& v) { return py_is_integer(v) || v.is(ValueKind::Float) || v.is(ValueKind::Mpf); }

PyError unsupported() { return py_err_operand(PyOp::Pow); }

PyComplex c_mul(PyComplex x, PyComplex y) { return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re}; }

// 1 / (p + qi), the complex quotient of 1+0j by the pair, as the complex division forms it
// (so a zero imaginary part stays +0.0: z ** 0 is 1+0j).
PyOr<PyComplex> c_reciprocal(PyComplex z) {
  double p = z.re, q = z.im;
  double abs_p = std::fabs(p), abs_q = std::fabs(q);
  // Dividing through by the larger of the two parts keeps the ratio within [-1, 1], so denom does
  // not overflow sooner than the result. Example: 0+2i takes the second branch, where ratio is 0,
  // denom is 2, and the result is 0-0.5i.
  if (abs_p >= abs_q) {
    // Both parts zero: the reciprocal of 0j.
    if (abs_p == 0.0) return py_err_zero_division();
    double ratio = q / p;
    double denom = p + q * ratio;
    return PyComplex{(1.0 + 0.0 * ratio) / denom, (0.0 - 1.0 * ratio) / denom};
  }
  if (abs_q >= abs_p) {
    double ratio = p / q;
    double denom = p * ratio + q;
    return PyComplex{(1.0 * ratio + 0.0) / denom, (0.0 * ratio - 1.0) / denom};
  }
  // Only a NaN part fails both comparisons.
  return PyComplex{NAN, NAN};
}

// |a + bi| without intermediate overflow or underflow: the larger and smaller magnitude by their
// bit patterns (a NaN ranks above infinity), scaled away from the ends of the range, the sum of
// exact squares (products split at 2^27 + 1) under one square root.
double c_hypot(double a, double b) {
  // With the sign bits cleared, comparing the bit patterns as integers orders the magnitudes, and
  // the top 12 bits are the biased exponent.
  std::uint64_t ux = std::bit_cast<std::uint64_t>(a) & ~(std::uint64_t{1} << 63);
  std::uint64_t uy = std::bit_cast<std::uint64_t>(b) & ~(std::uint64_t{1} << 63);
  if (ux < uy) std::swap(ux, uy);
  int ex = static_cast<int>(ux >> 52);
  int ey = static_cast<int>(uy >> 52);
  double x = std::bit_cast<double>(ux);
  double y = std::bit_cast<double>(uy);
  // The smaller is infinite or NaN, so the larger is too; an infinity returned here ranks below a
  // NaN yet still wins over it.
  if (ey == 0x7ff) return y;
  if (ex == 0x7ff || uy == 0) return x;
  // A gap of more than 64 in the exponents leaves y below the rounding of x; the sum keeps the
  // rounding.
  if (ex - ey > 64) return x + y;
  double z = 1.0;
  // Scaling by 2^-700 or 2^700 keeps the squares finite and normal; z restores the scale at the
  // end.
  if (ex > 0x3ff + 510) {
    z = 0x1p700;
    x *= 0x1p-700;
    y *= 0x1p-700;
  } else if (ey < 0x3ff - 450) {
    z = 0x1p-700;
    x *= 0x1p700;
    y *= 0x1p700;
  }
  // Splitting v at 2^27 + 1 leaves halves whose products are exact, so lo is the rounding error of
  // hi.
  auto square = [](double v, double& hi, double& lo) {
    constexpr double SPLIT = 0x1p27 + 1;
    double vc = v * SPLIT;
    double vh = v - vc + vc;
    double vl = v - vh;
    hi = v * v;
    lo = vh * vh - hi + 2 * vh * vl + vl * vl;
  };
  double hx, lx, hy, ly;
  square(x, hx, lx);
  square(y, hy, ly);
  // The sum is added smallest terms first.
  return z * std::sqrt(ly + lx + hy + hx);
}

// Integer power of a 64-bit base with 2 <= |x| and 0 < e < 2^32 by square-and-multiply; the
// first overflow hands the whole power to the exact kernel.
PyResult small_pow(std::int64_t x, std::int64_t e) {
  // Example: x = 3, e = 5 (binary 101) gives result 3 and base 9, then base 81, then result 243
  // and n 0. The base is squared only while bits of n remain, so a needless last squaring cannot
  // overflow.
  std::int64_t result = 1;
  std::int64_t base = x;
  std::uint64_t n = static_cast<std::uint64_t>(e);
  while (true) {
    if (n & 1) {
      if (__builtin_mul_overflow(result, base, &result)) break;
    }
    n >>= 1;
    if (n == 0) return Value::from_int(result);
    if (__builtin_mul_overflow(base, base, &base)) break;
  }
  // The whole power is recomputed from the original x and e.
  mpz_class z;
  mpz_set_si(z.get_mpz_t(), x);
  return py_big_pow(z, static_cast<std::uint64_t>(e));
}

// Step 4 of **: both operands Bool or Int.
PyResult int_pow(std::int64_t x, std::int64_t e) {
  // A negative exponent gives a Float (2 ** -1 is 0.5), except 0, which raises ZeroDivision.
  if (e < 0) {
    if (x == 0) return py_err_zero_division();
    return py_float_pow(static_cast<double>(x), static_cast<double>(e));
  }
  // The bases -1, 0 and 1 are answered for any exponent without a loop; 0 ** 0 is 1.
  if (x == -1) return Value::from_int((e & 1) ? -1 : 1);
  if (x == 0) return Value::from_int(e == 0 ? 1 : 0);
  if (x == 1) return Value::from_int(1);
  // Here |x| >= 2, so this limit keeps small_pow's bound e < 2^32.
  if (e >= (std::int64_t{1} << 32)) return py_err_int_limit();
  if (e == 0) return Value::from_int(1);
  return small_pow(x, e);
}

// Step 5 of **: integers with a BigInt among them.
PyResult big_operand_pow(const Value& a, const Value& b) {
  mpz_class y = py_integer_mpz(b);
  // A negative integer exponent goes through doubles, where converting a BigInt can raise
  // Overflow.
  if (sgn(y) < 0) {
    PY_TRY(double dx, py_to_float(a));
    PY_TRY(double dy, py_to_float(b));
    return py_float_pow(dx, dy);
  }
  mpz_class x = py_integer_mpz(a);
  if (sgn(x) == 0) return Value::from_int(0);
  if (x == 1) return Value::from_int(1);
  if (x == -1) return Value::from_int(mpz_odd_p(y.get_mpz_t()) ? -1 : 1);
  // An exponent beyond 64 bits fails here, and py_big_pow bounds the rest.
  PY_TRY(std::int64_t e, py_big_to_i64(y));
  return py_big_pow(x, static_cast<std::uint64_t>(e));
}

PyResult doubles_pow(const Value& a, const Value& b) {
  PY_TRY(double x, py_to_float(a));
  PY_TRY(double y, py_to_float(b));
  return py_float_pow(x, y);
}

// Step 3 of **: a Fraction takes part.
PyResult fraction_pow(const Value& a, const Value& b) {
  // An exponent exists only for Bool or Int, or for a Fraction with denominator 1 whose numerator
  // fits 64 bits; Fraction(1, 2) leaves it empty.
  std::optional<std::int64_t> e;
  if (py_is_small_int(b)) {
    e = py_small_int(b);
  } else if (b.is(ValueKind::Fraction) && b.fraction().get_den() == 1) {
    PY_TRY(std::int64_t n, py_big_to_i64(b.fraction().get_num()));
    e = n;
  }
  bool real_base = is_real(a) || a.is(ValueKind::Fraction);
  // A non-integral exponent goes through doubles: Fraction(1, 4) ** Fraction(1, 2) is 0.5.
  if (!e) {
    if (!real_base) return unsupported();
    return doubles_pow(a, b);
  }
  if (py_is_integer(a)) {
    if (*e >= 0) {
      if (py_is_small_int(a)) return int_pow(py_small_int(a), *e);
      return big_operand_pow(a, Value::from_int(*e));
    }
    // An integer base to a negative exponent stays exact: 2 ** Fraction(-3, 1) is Fraction(1, 8).
    return py_ratio_pow(mpq_class(py_integer_mpz(a)), *e);
  }
  if (a.is(ValueKind::Fraction)) return py_ratio_pow(a.fraction(), *e);
  if (a.is(ValueKind::Float) || a.is(ValueKind::Mpf)) return doubles_pow(a, b);
  return unsupported();
}

}  // namespace

PyResult py_big_pow(const mpz_class& x, std::uint64_t e) {
  std::uint64_t bits = sgn(x) == 0 ? 0 : mpz_sizeinbase(x.get_mpz_t(), 2);
  if (bits > 1) {
    // A base of `bits` bits to the power e has more than (bits - 1) * e bits, so this bound
    // refuses nothing that would fit; the 128-bit product cannot wrap. Example: 1000 (10 bits) **
    // 3 gives a bound of 27, against 30 actual bits.
    unsigned __int128 size = static_cast<unsigned __int128>(bits - 1) * e;
    if (size > MAX_BIG_BITS) return py_err_int_limit();
  }
  if (e == 0) return Value::from_int(1);
  mpz_class r;
  // e <= MAX_BIG_BITS here unless |x| <= 1, and then a power of 1 is cheap for any e.
  if (bits <= 1) {
    // bits <= 1 means x is -1, 0 or 1.
    bool negative = sgn(x) < 0 && (e & 1);
    return Value::from_int(sgn(x) == 0 ? 0 : negative ? -1 : 1);
  }
  mpz_pow_ui(r.get_mpz_t(), x.get_mpz_t(), static_cast<unsigned long>(e));
  return py_int_from_big(std::move(r));
}

PyResult py_ratio_pow(const mpq_class& q, std::int64_t e) {
  if (e > MAX_EXACT_POWER || e < -MAX_EXACT_POWER) return py_err_unsupported("an exact power beyond 100000");
  mpz_class num = q.get_num(), den = q.get_den();
  if (e < 0) {
    if (sgn(num) == 0) return py_err_zero_division();
    // The swap can put the sign on the denominator, and canonicalize moves it back. Example:
    // (-2/3) ** -3 becomes 3 / -2 cubed, 27 / -8, then -27/8.
    std::swap(num, den);
    e = -e;
  }
  // The same size bound as exact integer powers: the result's numerator and denominator are
  // refused before they are made when either would pass MAX_BIG_BITS.
  for (const mpz_class* part : {&num, &den}) {
    std::uint64_t bits = sgn(*part) == 0 ? 0 : mpz_sizeinbase(part->get_mpz_t(), 2);
    if (bits > 1 && (bits - 1) * static_cast<std::uint64_t>(e) > MAX_BIG_BITS) return py_err_int_limit();
  }
  mpq_class r;
  mpz_pow_ui(r.get_num_mpz_t(), num.get_mpz_t(), static_cast<unsigned long>(e));
  mpz_pow_ui(r.get_den_mpz_t(), den.get_mpz_t(), static_cast<unsigned long>(e));
  r.canonicalize();
  return py_fraction_new(std::move(r));
}

PyResult py_float_pow(double x, double y) {
  // Any base to the power 0.0 is 1.0, NaN included, and 1.0 to a NaN power is 1.0.
  if (y == 0.0) return Value::from_float(1.0);
  if (std::isnan(x)) return Value::from_float(x);
  if (std::isnan(y)) return Value::from_float(x == 1.0 ? 1.0 : y);
  if (std::isfinite(y)) {
    // -0.0 compares equal to 0.0 and raises too; an infinite negative exponent goes to math_pow
    // instead.
    if (y < 0.0 && x == 0.0) return py_err_zero_division();
    // A negative base to a finite non-integral power goes to the complex kernel: (-8.0) ** 0.5
    // gives a Complex.
    if (x < 0.0 && std::trunc(y) != y) {
      PY_TRY(PyComplex z, py_complex_pow({x, 0.0}, {y, 0.0}));
      return Value::from_complex(z.re, z.im);
    }
  }
  double r = math_pow(x, y);
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return py_err_overflow();
  return Value::from_float(r);
}

PyOr<PyComplex> py_complex_pow(PyComplex z, PyComplex w) {
  double a = z.re, b = z.im, c = w.re, d = w.im;
  PyComplex r;
  // Integral real exponents up to 100 use binary powering. Example: m = 5 gives p = z, then z^4 is
  // skipped into, then p = z^5. A negative n takes the reciprocal, so 0j ** -2 raises ZeroDivision
  // there.
  if (d == 0.0 && std::trunc(c) == c && std::fabs(c) <= 100.0) {
    long n = static_cast<long>(c);
    if (n == 0) return PyComplex{1.0, 0.0};
    unsigned long m = static_cast<unsigned long>(n < 0 ? -n : n);
    PyComplex p{1.0, 0.0}, base = z;
    for (unsigned long mask = 1; mask <= m; mask <<= 1) {
      if (m & mask) p = c_mul(p, base);
      base = c_mul(base, base);
    }
    if (n > 0) {
      r = p;
    } else {
      PY_TRY(r, c_reciprocal(p));
    }
  } else if (a == 0.0 && b == 0.0) {
    if (c < 0.0 || d != 0.0) return py_err_zero_division();
    r = {0.0, 0.0};
  } else {
    // Polar form: the length is |z|^c divided by e^(d * arg z), and the angle is c * arg z + d *
    // ln|z|.
    double vabs = c_hypot(a, b);
    double len = math_pow(vabs, c);
    double at = std::atan2(b, a);
    double phase = at * c;
    if (d != 0.0) {
      len /= math_exp(at * d);
      phase += d * math_ln(vabs);
    }
    r = {len * std::cos(phase), len * std::sin(phase)};
  }
  // Overflow is raised only when every input part is finite; non-finite inputs return whatever the
  // formulas give.
  bool finite_in = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
  if (finite_in && !(std::isfinite(r.re) && std::isfinite(r.im))) return py_err_overflow();
  return r;
}

PyResult py_pow(const Value& a, const Value& b) {
  // The most common pair skips every layer.
  if (a.is(ValueKind::Float) && b.is(ValueKind::Float)) return py_float_pow(a.as_float(), b.as_float());
  if (a.is(ValueKind::Mpf) || b.is(ValueKind::Mpf)) {
    // A NotHandled answer from the layer falls through to the steps below.
    if (LayerResult r = mpf_binop(a, b, PyOp::Pow)) return std::move(*r);
  }
  bool symbolic = a.is(ValueKind::Expr) || a.is(ValueKind::Poly) || b.is(ValueKind::Expr) || b.is(ValueKind::Poly);
  if (symbolic) {
    if (LayerResult r = sym_binop(a, b, PyOp::Pow)) return std::move(*r);
  }
  if (a.is(ValueKind::Complex) || b.is(ValueKind::Complex)) {
    std::optional<PyComplex> x = py_as_complex(a);
    // b is not converted when a already fails; a failed conversion falls through to the later
    // steps.
    std::optional<PyComplex> y = x ? py_as_complex(b) : std::nullopt;
    if (x && y) {
      PY_TRY(PyComplex r, py_complex_pow(*x, *y));
      return Value::from_complex(r.re, r.im);
    }
  }
  if (a.is(ValueKind::Fraction) || b.is(ValueKind::Fraction)) return fraction_pow(a, b);
  if (py_is_small_int(a) && py_is_small_int(b)) return int_pow(py_small_int(a), py_small_int(b));
  if (py_is_integer(a) && py_is_integer(b)) return big_operand_pow(a, b);
  // The remaining real pairs, a Float or Mpf with an integer, Float or Mpf, go through doubles.
  if (is_real(a) && is_real(b)) return doubles_pow(a, b);
  return unsupported();
}
