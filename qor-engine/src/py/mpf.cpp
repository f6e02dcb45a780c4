// The runtime's side of arbitrary-precision floats: conversions of values into the layer and of
// results back, the operator layer, the order of an Mpf and a number, truth.
//
// [SECTION] Conversions
// [SECTION] Operator layer and comparison
#include "py/mpf.h"

// [SECTION] Conversions

namespace {

// The integer rounded to p bits. Equal to reading its decimal text at p bits (both round once,
// to nearest), and defined for integers of any size.
MpfNumber from_integer(const mpz_class& n, mpfr_prec_t p) {
  MpfNumber x(p);
  // The integer is rounded to nearest with ties to even, in a single rounding.
  mpfr_set_z(x.get(), n.get_mpz_t(), MPFR_RNDN);
  return x;
}

}  // namespace

// Bool, Int, Float, BigInt and Fraction are converted at mpf_conversion_precision. An Mpf keeps
// its own precision. Any other kind gives nothing.
std::optional<MpfNumber> py_to_mpf(const Value& v) {
  mpfr_prec_t p = mpf_conversion_precision();
  switch (v.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int: {
      MpfNumber x(p);
      mpfr_set_si(x.get(), v.is(ValueKind::Bool) ? (v.as_bool() ? 1 : 0) : v.as_int(), MPFR_RNDN);
      return x;
    }
    case ValueKind::Float: {
      MpfNumber x(p);
      mpfr_set_d(x.get(), v.as_float(), MPFR_RNDN);
      return x;
    }
    case ValueKind::BigInt:
      return from_integer(v.big(), p);
    case ValueKind::Fraction: {
      // The numerator and denominator are each rounded to p bits before mpfr_div, which rounds
      // once more.
      MpfNumber num = from_integer(v.fraction().get_num(), p);
      MpfNumber den = from_integer(v.fraction().get_den(), p);
      MpfNumber q(p);
      mpfr_div(q.get(), num.get(), den.get(), MPFR_RNDN);
      return q;
    }
    case ValueKind::Mpf: {
      const MpfBody& m = v.as<MpfBody>();
      MpfNumber x(mpfr_get_prec(m.v));
      // The target has the source's precision, so the copy is exact.
      mpfr_set(x.get(), m.v, MPFR_RNDN);
      return x;
    }
    default:
      return std::nullopt;
  }
}

Value mpf_result(mpfr_srcptr x) {
  std::uint32_t p = mpf_precision();
  // Below 54 bits of precision, the result leaves the layer as a plain Float.
  if (p < 54) return Value::from_float(mpf_to_f64(x));
  MpfNumber r = mpf_round(x, p);
  auto* body = new MpfBody(mpfr_get_prec(r.get()));
  // Swapping moves the rounded limbs into the new body without copying them. The body's initial
  // value goes into r and is released with it.
  mpfr_swap(body->v, r.get());
  return Value::from_body(ValueKind::Mpf, body);
}

// [SECTION] Operator layer and comparison

LayerResult mpf_binop(const Value& a, const Value& b, PyOp op) {
  // Only these five operators are taken. Nothing means this layer declines the operation and
  // leaves it to others.
  bool taken = op == PyOp::Add || op == PyOp::Sub || op == PyOp::Mul || op == PyOp::TrueDiv || op == PyOp::Pow;
  if (!taken) return std::nullopt;
  if (!a.is(ValueKind::Mpf) && !b.is(ValueKind::Mpf)) return std::nullopt;
  // A Complex operand is declined even when the other operand is an Mpf.
  if (a.is(ValueKind::Complex) || b.is(ValueKind::Complex)) return std::nullopt;
  std::optional<MpfNumber> x = py_to_mpf(a);
  std::optional<MpfNumber> y = x ? py_to_mpf(b) : std::nullopt;
  // Either operand failing to convert is reported as an operand-type error, for example an Mpf
  // added to a Str.
  if (!x || !y) return PyResult(py_err_operand_types(op));
  // The operation runs at the working precision, and mpf_result then rounds it to the output
  // precision.
  mpfr_prec_t w = mpf_working_precision();
  MpfNumber r(w);
  switch (op) {
    case PyOp::Add:
      mpfr_add(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    case PyOp::Sub:
      mpfr_sub(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    case PyOp::Mul:
      mpfr_mul(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    case PyOp::TrueDiv:
      // A zero divisor is refused before mpfr_div, which would otherwise return an infinity.
      if (mpfr_zero_p(y->get())) return PyResult(py_err_zero_division());
      mpfr_div(r.get(), x->get(), y->get(), MPFR_RNDN);
      break;
    default:  // PyOp::Pow
      PY_CHECK(mpf_pow(r.get(), x->get(), y->get()));
      break;
  }
  return mpf_result(r.get());
}

LayerResult mpf_binop(const Value& a, const Value& b, std::string_view op) {
  std::optional<PyOp> o = py_op_from_text(op);
  // Operator text that names no PyOp is declined.
  if (!o) return std::nullopt;
  return mpf_binop(a, b, *o);
}

LayerResult mpf_unop(const Value& a, PyOp op) {
  // Only negation and absolute value of an Mpf are taken.
  if (!a.is(ValueKind::Mpf) || (op != PyOp::Neg && op != PyOp::Abs)) return std::nullopt;
  const MpfBody& m = a.as<MpfBody>();
  MpfNumber r(mpfr_get_prec(m.v));
  if (op == PyOp::Neg) {
    mpfr_neg(r.get(), m.v, MPFR_RNDN);
  } else {
    mpfr_abs(r.get(), m.v, MPFR_RNDN);
  }
  // The result passes through mpf_result, so it can come back as a Float.
  return mpf_result(r.get());
}

PyOrdering mpf_cmp(const Value& a, const Value& b) {
  std::optional<MpfNumber> x = py_to_mpf(a);
  std::optional<MpfNumber> y = x ? py_to_mpf(b) : std::nullopt;
  // A NaN on either side, or an operand that does not convert, orders as Unordered.
  if (!x || !y || mpfr_nan_p(x->get()) || mpfr_nan_p(y->get())) return PyOrdering::Unordered;
  int c = mpfr_cmp(x->get(), y->get());
  return c < 0 ? PyOrdering::Less : c > 0 ? PyOrdering::Greater : PyOrdering::Equal;
}

// Only a zero is false, so NaN and infinities count as true. The value must be an Mpf.
bool mpf_truthy(const Value& v) { return !mpfr_zero_p(v.as<MpfBody>().v); }
