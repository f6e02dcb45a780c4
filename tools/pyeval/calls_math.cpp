// Driver calls of the math module: math.atan2(y, x) and math.hypot(x, y) (every other math.NAME(x)
// goes to the runtime's math_call, which answers unknown names itself; see pyeval_math_call); and
// the driver-only constructor of arbitrary-precision floats, mpf(x): a decimal text, or a number,
// rounded to the working precision (as mpmath's mpf reads them at its precision).
#include "py/mathmodule.h"
#include "py/mpf.h"
#include "pyeval.h"
#include "pympf/number.h"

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

const PyevalRegistrar math_calls({
    {"math.atan2", 2, 2, [](std::span<const Value> a) -> PyevalOutcome { return math_atan2(a[0], a[1]); }},
    {"math.hypot", 2, 2, [](std::span<const Value> a) -> PyevalOutcome { return math_hypot(a); }},
    {"mpf", 1, 1, make_mpf},
});

}  // namespace

std::optional<PyevalOutcome> pyeval_math_call(std::string_view name, std::span<const Value> args) {
  if (!name.starts_with("math.")) return std::nullopt;
  if (args.size() != 1)
    return PyevalDriverError{std::string(name) + " takes 1 argument, not " + std::to_string(args.size())};
  return PyevalOutcome(math_call(name.substr(5), args[0]));
}
