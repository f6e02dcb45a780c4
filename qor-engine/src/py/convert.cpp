// Numeric conversions: values to doubles, to exact rationals and to complex pairs, and doubles
// back to integers. (The correctly rounded conversions of rationals are in pycore/rational.cpp.)
#include <bit>
#include <cmath>
#include <cstring>

#include "py/mpf.h"
#include "py/numeric.h"
#include "py/symbolic.h"
#include "pycore/rational.h"
#include "pycore/value.h"
#include "pympf/number.h"
#include "pysym/sym.h"

namespace {

// Reinterprets the double's IEEE 754 pattern as an integer, so py_float_to_int can read the sign
// bit, the 11-bit exponent and the 52-bit fraction directly.
std::uint64_t double_bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

// A BigInt is returned as it stands. Every other kind goes through py_small_int and is widened
// with mpz_set_si.
mpz_class py_integer_mpz(const Value& v) {
  if (v.is(ValueKind::BigInt)) return v.big();
  mpz_class z;
  mpz_set_si(z.get_mpz_t(), py_small_int(v));
  return z;
}

// A Fraction is returned as it stands. Any other kind goes through py_integer_mpz and becomes that
// integer over 1.
mpq_class py_rational_mpq(const Value& v) {
  if (v.is(ValueKind::Fraction)) return v.fraction();
  return mpq_class(py_integer_mpz(v));
}

PyOr<double> py_to_float(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool:
      return v.as_bool() ? 1.0 : 0.0;
    case ValueKind::Int:
      return static_cast<double>(v.as_int());
    case ValueKind::Float:
      return v.as_float();
    case ValueKind::BigInt:
      return py_big_to_float(v.big());
    case ValueKind::Fraction:
      return py_ratio_to_float(v.fraction());
    case ValueKind::Expr: {
      // The expression is evaluated with a default-constructed SymLookup. No result becomes a Type
      // error.
      std::optional<double> x = sym_to_f64(v.as<ExprBody>().e, SymLookup());
      if (!x) return py_err_type("Cannot convert expression to float");
      return *x;
    }
    case ValueKind::Mpf:
      return mpf_to_f64(v.as<MpfBody>().v);
    default:
      return py_err_type("a number is required");
  }
}

// Only the exact kinds convert. Float, Mpf, Expr and every other kind give nothing, so a caller
// can tell exact operands from inexact ones.
std::optional<mpq_class> py_to_rational(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool:
      return mpq_class(v.as_bool() ? 1 : 0);
    case ValueKind::Int: {
      mpq_class q;
      // A default mpq_class is 0/1, so setting only the numerator leaves a canonical n/1.
      mpz_set_si(q.get_num_mpz_t(), v.as_int());
      return q;
    }
    case ValueKind::BigInt:
      return mpq_class(v.big());
    case ValueKind::Fraction:
      return v.fraction();
    default:
      return std::nullopt;
  }
}

std::optional<PyComplex> py_as_complex(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Complex:
      return PyComplex{v.real(), v.imag()};
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Fraction:
    case ValueKind::Mpf:
    case ValueKind::Expr: {
      PyOr<double> x = py_to_float(v);
      // Any conversion error collapses to nothing, and its message is dropped.
      if (!x.ok()) return std::nullopt;
      return PyComplex{x.value(), 0.0};
    }
    default:
      return std::nullopt;
  }
}

PyResult py_float_to_int(double x) {
  if (std::isnan(x) || std::isinf(x)) return py_err_int_limit();
  // Since 9.2e18 < 2^63 (about 9.223e18), the cast cannot overflow, and it truncates toward zero.
  if (std::fabs(x) < 9.2e18) return Value::from_int(static_cast<std::int64_t>(x));
  std::uint64_t bits = double_bits(x);
  // This is the biased exponent, so |x| = (2^52 + fraction) * 2^(b - 1075). For x = 2^63, b = 1086
  // and the fraction is 0, which gives 2^52 * 2^11.
  int b = static_cast<int>((bits >> 52) & 0x7ff);
  mpz_class m;
  // The implicit leading bit is added back. A value this large is never subnormal.
  mpz_set_ui(m.get_mpz_t(), (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52));
  // |x| >= 9.2e18 > 2^52, so the exponent is positive and no bit is lost.
  mpz_mul_2exp(m.get_mpz_t(), m.get_mpz_t(), b - 1075);
  if (bits >> 63) mpz_neg(m.get_mpz_t(), m.get_mpz_t());
  return py_int_from_big(std::move(m));
}

PyOr<std::int64_t> py_big_to_i64(const mpz_class& n) {
  // This fails with the integer-limit error whenever n does not fit a signed long.
  if (!mpz_fits_slong_p(n.get_mpz_t())) return py_err_int_limit();
  return static_cast<std::int64_t>(mpz_get_si(n.get_mpz_t()));
}
