// Driver calls of the runtime core: repr, str, abs, complex, Fraction, and the driver-only
// helper fmt_sig(x, n).
#include <cmath>
#include <cstdlib>

#include "num.h"
#include "py/numeric.h"
#include "py/text.h"
#include "pycore/rational.h"
#include "pyeval.h"

namespace {

// Wraps a message as a driver problem, which is reported apart from the runtime's own errors.
PyevalOutcome driver(std::string message) { return PyevalDriverError{std::move(message)}; }

// Both parts start at 0.0, so complex(3) gives parts {3.0, 0.0}. A Complex argument is refused as
// a driver problem rather than converted. Each part goes through py_to_float, and the first
// failing conversion's error is returned as the result.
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
  // A Float is made exact through py_float_ratio, whose error passes through. Other kinds go
  // through py_to_rational. The outer nullopt means an unaccepted kind, which the caller turns
  // into a driver problem.
  if (v.is(ValueKind::Float)) return py_float_ratio(v.as_float());
  std::optional<mpq_class> q = py_to_rational(v);
  if (!q) return std::nullopt;
  return PyOr<mpq_class>(std::move(*q));
}

PyevalOutcome make_fraction(std::span<const Value> a) {
  // The defaults 0 and 1 make Fraction(n) equal to n/1. The zero check runs after both parts are
  // read, so Fraction(1, 0) is a ZeroDivision runtime error rather than a division by zero.
  // Fraction(1, 2) gives parts {1, 2} and then 1/2.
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

const PyevalRegistrar core_calls({
    {"repr", 1, 1,
     [](std::span<const Value> a) -> PyevalOutcome {
       PyOr<std::string> text = py_repr_checked(a[0]);
       if (!text.ok()) return PyResult(text.take_error());
       return PyResult(py_str_new(text.take()));
     }},
    {"str", 1, 1,
     [](std::span<const Value> a) -> PyevalOutcome {
       PyOr<std::string> text = py_str_checked(a[0]);
       if (!text.ok()) return PyResult(text.take_error());
       return PyResult(py_str_new(text.take()));
     }},
    {"abs", 1, 1, [](std::span<const Value> a) -> PyevalOutcome { return py_abs(a[0]); }},
    {"complex", 1, 2, make_complex},
    {"Fraction", 1, 2, make_fraction},
    {"fmt_sig", 2, 2,
     [](std::span<const Value> a) -> PyevalOutcome {
       PyOr<double> x = py_to_float(a[0]);
       if (!x.ok()) return PyResult(x.take_error());
       // The range check runs before the narrowing cast, so the int count can never wrap.
       if (!a[1].is(ValueKind::Int) || a[1].as_int() < 0 || a[1].as_int() > 65536) {
         return driver("fmt_sig takes a count from 0 to 65536");
       }
       return PyResult(py_str_new(fmt_sig(x.value(), static_cast<int>(a[1].as_int()))));
     }},
});

}  // namespace
