// Numbers: conversions between the numeric kinds, the arithmetic operators and powers.
//
// [SECTION] Limits and complex pairs
// [SECTION] Integer kinds
// [SECTION] Conversions
// [SECTION] Arithmetic operators
// [SECTION] Powers
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "pycore/value.h"

// [SECTION] Limits and complex pairs

// MAX_BIG_BITS, MAX_EXACT_POWER and py_err_int_limit are in pycore/error.h.

struct PyComplex {
  double re = 0.0;
  double im = 0.0;
};

// [SECTION] Integer kinds

// Bool or Int: the kinds served by 64-bit arithmetic.
inline bool py_is_small_int(const Value& v) { return v.is(ValueKind::Int) || v.is(ValueKind::Bool); }
inline std::int64_t py_small_int(const Value& v) { return v.is(ValueKind::Int) ? v.as_int() : v.as_bool(); }
// Bool, Int or BigInt.
inline bool py_is_integer(const Value& v) { return py_is_small_int(v) || v.is(ValueKind::BigInt); }
// The integer of a Bool, Int or BigInt.
mpz_class py_integer_mpz(const Value& v);
// The rational of a Bool, Int, BigInt or Fraction.
mpq_class py_rational_mpq(const Value& v);

// [SECTION] Conversions

// The value as a double: Bool 0.0/1.0; Int and BigInt the nearest double (a BigInt beyond the
// double range: Overflow); a Fraction the nearest double (an infinity beyond the range); an Expr
// its numeric value (Type "Cannot convert expression to float" when it has none); an Mpf the
// nearest double; every other kind Type "a number is required". (An Expr's exact conversion,
// py_to_expr, is in py/symbolic.h.)
PyOr<double> py_to_float(const Value& v);

// Bool, Int and BigInt over 1, a Fraction unchanged; nothing for every other kind (Float
// included: the exact value of a double is py_float_ratio's).
std::optional<mpq_class> py_to_rational(const Value& v);

// py_float_ratio, py_ratio_to_float and py_big_to_float are in pycore/rational.h.

// A Complex as its pair; Bool, Int, BigInt, Float, Fraction, Mpf and Expr as (py_to_float, 0.0),
// nothing when that conversion fails; nothing for every other kind.
std::optional<PyComplex> py_as_complex(const Value& v);

// The double truncated toward zero as an Int or BigInt; Unsupported "an integer beyond 64 bits"
// for NaN and the infinities.
PyResult py_float_to_int(double x);

// The integer as 64 bits, or Unsupported "an integer beyond 64 bits".
PyOr<std::int64_t> py_big_to_i64(const mpz_class& n);

// [SECTION] Arithmetic operators

// The binary operators. + - * / count one work-budget step first; each consults the
// arbitrary-precision layer and then the symbolic layer before the numeric kinds. Kinds an
// operator does not combine fail with Type "unsupported operand for {}" (the operator's text).
PyResult py_add(const Value& a, const Value& b);
PyResult py_sub(const Value& a, const Value& b);
PyResult py_mul(const Value& a, const Value& b);
PyResult py_truediv(const Value& a, const Value& b);

// Unary minus and the builtin abs; no step counted, no layers.
PyResult py_neg(const Value& a);
PyResult py_abs(const Value& a);

// In-place +=: a List extended by the items of a List or Tuple (the same body, seen by every
// holder); every other pairing is py_add.
PyResult py_iadd(const Value& a, const Value& b);

// [SECTION] Powers

// The operator **: no step counted; the arbitrary-precision and symbolic layers, then complex,
// rational, integer and double powers.
PyResult py_pow(const Value& a, const Value& b);

// x ** e exactly for e >= 0; Unsupported "an integer beyond 64 bits" past MAX_BIG_BITS.
PyResult py_big_pow(const mpz_class& x, std::uint64_t e);
// q ** e exactly as a Fraction; ZeroDivision for 0 to a negative power; Unsupported "an exact
// power beyond 100000" for |e| above MAX_EXACT_POWER.
PyResult py_ratio_pow(const mpq_class& q, std::int64_t e);
// x ** y in doubles: a Float, or a Complex for a negative x with a finite non-integral y;
// ZeroDivision for 0.0 to a negative finite power; Overflow for an infinite result of finite
// operands.
PyResult py_float_pow(double x, double y);
// z ** w in complex doubles; ZeroDivision for 0j to a power with a negative real part or a
// non-zero imaginary part; Overflow for a non-finite result of finite operands.
PyOr<PyComplex> py_complex_pow(PyComplex z, PyComplex w);
