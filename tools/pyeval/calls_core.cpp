// Driver calls of the runtime core: repr, str, abs, complex, Fraction, and the driver-only
// helpers fmt_sig(x, n) and mpf('text'); float() stands in until the builtins register theirs.
#include <cmath>
#include <cstdlib>

#include "num.h"
#include "py/numeric.h"
#include "py/text.h"
#include "pyeval.h"
#include "pympf.h"

namespace {

PyevalOutcome driver(std::string message) { return PyevalDriverError{std::move(message)}; }

PyevalOutcome make_complex(std::span<const Value> a) {
  double parts[2] = {0.0, 0.0};
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].is(ValueKind::Complex)) return driver("complex() takes real parts here");
    PyOr<double> x = py_to_float(a[i]);
    if (!x.ok()) return PyResult(x.take_error());
    parts[i] = x.value();
  }
  return PyResult(Value::from_complex(parts[0], parts[1]));
}

// The exact rational value of a Fraction() argument: an integer, a Fraction or a Float.
std::optional<PyOr<mpq_class>> fraction_part(const Value& v) {
  if (v.is(ValueKind::Float)) return py_float_ratio(v.as_float());
  std::optional<mpq_class> q = py_to_rational(v);
  if (!q) return std::nullopt;
  return PyOr<mpq_class>(std::move(*q));
}

PyevalOutcome make_fraction(std::span<const Value> a) {
  mpq_class parts[2] = {mpq_class(0), mpq_class(1)};
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::optional<PyOr<mpq_class>> q = fraction_part(a[i]);
    if (!q) return driver("Fraction() takes integers, Fractions and floats here");
    if (!q->ok()) return PyResult(q->take_error());
    parts[i] = q->take();
  }
  if (sgn(parts[1]) == 0) return PyResult(py_err_zero_division());
  return PyResult(py_fraction_new(parts[0] / parts[1]));
}

// Python's float() of a text, as far as the tests need it before the runtime's own float text rule.
PyevalOutcome parse_float(std::string_view text) {
  std::string t(text);
  std::size_t b = t.find_first_not_of(" \t\n\r\f\v");
  std::size_t e = t.find_last_not_of(" \t\n\r\f\v");
  std::string core = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
  bool plain = !core.empty() && core.find_first_of("xXpP_(") == std::string::npos;
  if (plain) {
    char* end = nullptr;
    double x = std::strtod(core.c_str(), &end);
    if (end == core.c_str() + core.size()) return PyResult(Value::from_float(x));
  }
  return PyResult(py_err_value("could not convert string to float: " + repr_str(text)));
}

PyevalOutcome make_mpf(std::span<const Value> a) {
  auto* body = new MpfBody(mpf_precision());
  Value v = Value::from_body(ValueKind::Mpf, body);
  if (a[0].is(ValueKind::Str)) {
    std::string text(a[0].str());
    if (mpfr_set_str(body->v, text.c_str(), 10, MPFR_RNDN) != 0) return driver("mpf() of a text that is no number");
  } else if (a[0].is(ValueKind::Float)) {
    mpfr_set_d(body->v, a[0].as_float(), MPFR_RNDN);
  } else if (a[0].is(ValueKind::Int)) {
    mpfr_set_si(body->v, a[0].as_int(), MPFR_RNDN);
  } else {
    return driver("mpf() takes a text, an int or a float here");
  }
  return PyResult(std::move(v));
}

const PyevalRegistrar core_calls({
    {"repr", 1, 1, [](std::span<const Value> a) -> PyevalOutcome { return PyResult(py_str_new(py_repr(a[0]))); }},
    {"str", 1, 1, [](std::span<const Value> a) -> PyevalOutcome { return PyResult(py_str_new(py_str(a[0]))); }},
    {"abs", 1, 1, [](std::span<const Value> a) -> PyevalOutcome { return py_abs(a[0]); }},
    {"complex", 1, 2, make_complex},
    {"Fraction", 1, 2, make_fraction},
    {"fmt_sig", 2, 2,
     [](std::span<const Value> a) -> PyevalOutcome {
       PyOr<double> x = py_to_float(a[0]);
       if (!x.ok()) return PyResult(x.take_error());
       if (!a[1].is(ValueKind::Int) || a[1].as_int() < 0 || a[1].as_int() > 65536) {
         return driver("fmt_sig takes a count from 0 to 65536");
       }
       return PyResult(py_str_new(fmt_sig(x.value(), static_cast<int>(a[1].as_int()))));
     }},
});

const PyevalRegistrar fallback_calls(
    {
        {"mpf", 1, 1, make_mpf},
        {"float", 1, 1,
         [](std::span<const Value> a) -> PyevalOutcome {
           if (a[0].is(ValueKind::Str)) return parse_float(a[0].str());
           PyOr<double> x = py_to_float(a[0]);
           if (!x.ok()) return PyResult(x.take_error());
           return PyResult(Value::from_float(x.value()));
         }},
    },
    PyevalPriority::Fallback);

}  // namespace
