// Floor modulo across the numeric kinds.
#include <cmath>

#include "py/numeric.h"
#include "pycore/value.h"
#include "pyfmt/pyfmt.h"

namespace {

// Integers and Fractions are the kinds py_rational_mpq reads, so the exact Fraction branch of
// py_mod accepts only these.
bool is_rational(const Value& v) { return py_is_integer(v) || v.is(ValueKind::Fraction); }
bool is_real(const Value& v) { return py_is_integer(v) || v.is(ValueKind::Float) || v.is(ValueKind::Mpf); }

// The remainder takes the divisor's sign: fmod(-7.0, 3.0) is -1.0, the signs differ, so the result
// is 2.0; an exact zero result is signed like y, so 6.0 % -3.0 gives -0.0.
PyResult float_mod(double x, double y) {
  if (y == 0.0) return py_err_zero_division();
  double mod = std::fmod(x, y);
  if (mod != 0.0) {
    if ((y < 0.0) != (mod < 0.0)) mod += y;
  } else {
    mod = std::copysign(0.0, y);
  }
  return Value::from_float(mod);
}

}  // namespace

PyResult py_mod(const Value& a, const Value& b) {
  if (py_is_small_int(a) && py_is_small_int(b)) {
    std::int64_t x = py_small_int(a), y = py_small_int(b);
    if (y == 0) return py_err_zero_division();
    if (y == -1) return Value::from_int(0);  // also the remainder of the most negative Int
    std::int64_t r = x % y;
    // C++ % truncates toward zero: -7 % 3 is -1, whose sign differs from 3's, so adding y gives
    // the floor remainder 2.
    if (r != 0 && ((r < 0) != (y < 0))) r += y;
    return Value::from_int(r);
  }
  if (py_is_integer(a) && py_is_integer(b)) {
    mpz_class y = py_integer_mpz(b);
    if (sgn(y) == 0) return py_err_zero_division();
    mpz_class r;
    mpz_fdiv_r(r.get_mpz_t(), py_integer_mpz(a).get_mpz_t(), y.get_mpz_t());
    return py_int_from_big(std::move(r));
  }
  if ((a.is(ValueKind::Fraction) || b.is(ValueKind::Fraction)) && is_rational(a) && is_rational(b)) {
    mpq_class x = py_rational_mpq(a), y = py_rational_mpq(b);
    if (sgn(y) == 0) return py_err_zero_division();
    mpq_class quotient = x / y;
    mpz_class floor;
    // The quotient is floored from its numerator and denominator: for -7/2 % 1 the quotient -7/2
    // floors to -4, leaving -7/2 + 4 = 1/2.
    mpz_fdiv_q(floor.get_mpz_t(), quotient.get_num_mpz_t(), quotient.get_den_mpz_t());
    return py_fraction_new(x - y * mpq_class(floor));
  }
  bool fraction_float =
      (a.is(ValueKind::Fraction) && b.is(ValueKind::Float)) || (a.is(ValueKind::Float) && b.is(ValueKind::Fraction));
  // A Fraction meeting a Float, or any mix of integers, Floats and Mpf values, is computed in
  // doubles.
  if (fraction_float || (is_real(a) && is_real(b))) {
    PY_TRY(double x, py_to_float(a));
    PY_TRY(double y, py_to_float(b));
    return float_mod(x, y);
  }
  return py_err_operand(PyOp::Mod);
}
