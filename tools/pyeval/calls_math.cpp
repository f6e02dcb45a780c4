// Driver calls of the math module: math.NAME(x) for every one-argument function (math_call),
// math.atan2(y, x) and math.hypot(x, y); and the driver-only constructor of arbitrary-precision
// floats, mpf(x): a decimal text, or a number, rounded to the working precision (as mpmath's mpf
// reads them at its precision).
#include "pyeval.h"
#include "pymath.h"
#include "pympf.h"

namespace {

PyevalOutcome make_mpf(std::span<const Value> a) {
  std::optional<MpfNumber> x;
  if (a[0].is(ValueKind::Str)) {
    x = mpf_from_text(a[0].str(), mpf_precision());
    if (!x) return PyevalDriverError{"mpf() of a text that is no number"};
  } else {
    x = py_to_mpf(a[0]);
    if (!x) return PyevalDriverError{"mpf() takes a text or a number here"};
    *x = mpf_round(x->get(), mpf_precision());
  }
  auto* body = new MpfBody(mpfr_get_prec(x->get()));
  mpfr_swap(body->v, x->get());
  return PyResult(Value::from_body(ValueKind::Mpf, body));
}

PyevalCallSpec unary(const char* qualified) {
  // qualified is "math.NAME"; math_call takes NAME.
  std::string_view name = std::string_view(qualified).substr(5);
  return {qualified, 1, 1, [name](std::span<const Value> a) -> PyevalOutcome { return math_call(name, a[0]); }};
}

const PyevalRegistrar math_calls({
    unary("math.floor"),
    unary("math.ceil"),
    unary("math.trunc"),
    unary("math.fabs"),
    unary("math.sqrt"),
    unary("math.exp"),
    unary("math.expm1"),
    unary("math.sinh"),
    unary("math.cosh"),
    unary("math.tanh"),
    unary("math.log"),
    unary("math.log2"),
    unary("math.log10"),
    unary("math.log1p"),
    unary("math.sin"),
    unary("math.cos"),
    unary("math.tan"),
    unary("math.asin"),
    unary("math.acos"),
    unary("math.atan"),
    unary("math.asinh"),
    unary("math.acosh"),
    unary("math.atanh"),
    unary("math.erf"),
    unary("math.erfc"),
    unary("math.isnan"),
    unary("math.isinf"),
    unary("math.isfinite"),
    unary("math.gamma"),
    unary("math.lgamma"),
    unary("math.radians"),
    unary("math.degrees"),
    {"math.atan2", 2, 2, [](std::span<const Value> a) -> PyevalOutcome { return math_atan2(a[0], a[1]); }},
    {"math.hypot", 2, 2, [](std::span<const Value> a) -> PyevalOutcome { return math_hypot(a); }},
    {"mpf", 1, 1, make_mpf},
});

}  // namespace
