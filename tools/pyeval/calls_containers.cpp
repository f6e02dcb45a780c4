// Driver calls of the containers and builtins: subscripts, `in`, calls of function values, the
// builtins float, len, sum, zip and max2, and driver-only helpers for what has no syntax here:
// setitem(c, i, x) for c[i] = x, loop(x) for the items a for-loop visits, index(x), parse_float
// (the float text rule, None for no float text), set(x) (the distinct items of x), sorted(x) (for
// comparing sets with CPython's), to_json(x) (the compact JSON text of the value as engine data)
// and function values: adder(n) is the function x -> x + n, failing() one that fails with Value.
#include <algorithm>

#include "engine/engine_data.h"
#include "py/compare.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "pyeval.h"

namespace {

using Args = std::span<const Value>;

PyevalOutcome status(PyStatus s) {
  if (!s.ok()) return PyResult(s.take_error());
  return PyResult(Value::none());
}

PyevalOutcome loop(Args a) {
  PyOr<PyForIter> it = py_iter_start(a[0]);
  if (!it.ok()) return PyResult(it.take_error());
  std::vector<Value> seen;
  while (std::optional<Value> x = py_iter_next(it.value())) seen.push_back(std::move(*x));
  return PyResult(py_list_new(std::move(seen)));
}

// The items in ascending order by py_lt (insertion sort keeps it stable); the first error of py_lt.
PyevalOutcome sorted(Args a) {
  PyOr<std::vector<Value>> items = py_iter(a[0]);
  if (!items.ok()) return PyResult(items.take_error());
  std::vector<Value>& xs = items.value();
  for (std::size_t i = 1; i < xs.size(); ++i) {
    for (std::size_t j = i; j > 0; --j) {
      PyOr<bool> less = py_lt(xs[j], xs[j - 1]);
      if (!less.ok()) return PyResult(less.take_error());
      if (!less.value()) break;
      std::swap(xs[j], xs[j - 1]);
    }
  }
  return PyResult(py_list_new(items.take()));
}

const PyevalRegistrar container_calls({
    {"operator []", 2, 2, [](Args a) -> PyevalOutcome { return py_getitem(a[0], a[1]); }},
    {"operator in", 2, 2, [](Args a) -> PyevalOutcome { return py_contains(a[0], a[1]); }},
    {"operator call", 2, 2, [](Args a) -> PyevalOutcome { return py_call(a[0], a[1]); }},
    {"float", 1, 1, [](Args a) -> PyevalOutcome { return py_float(a[0]); }},
    {"len", 1, 1, [](Args a) -> PyevalOutcome { return py_len(a[0]); }},
    {"sum", 1, 2, [](Args a) -> PyevalOutcome { return py_sum(a[0], a.size() > 1 ? &a[1] : nullptr); }},
    {"zip", 2, 2, [](Args a) -> PyevalOutcome { return py_zip(a[0], a[1]); }},
    {"max", 2, 2, [](Args a) -> PyevalOutcome { return py_max2(a[0], a[1]); }},
    {"max2", 2, 2, [](Args a) -> PyevalOutcome { return py_max2(a[0], a[1]); }},
    {"setitem", 3, 3, [](Args a) -> PyevalOutcome { return status(py_setitem(a[0], a[1], a[2])); }},
    {"loop", 1, 1, loop},
    {"sorted", 1, 1, sorted},
    {"set", 0, 1,
     [](Args a) -> PyevalOutcome {
       if (a.empty()) return PyResult(py_set_from_distinct({}));
       PyOr<std::vector<Value>> items = py_iter(a[0]);
       if (!items.ok()) return PyResult(items.take_error());
       return PyResult(py_set_from_distinct(py_unique(items.take())));
     }},
    {"index", 1, 1,
     [](Args a) -> PyevalOutcome {
       PyOr<std::int64_t> i = py_index(a[0]);
       if (!i.ok()) return PyResult(i.take_error());
       return PyResult(Value::from_int(i.value()));
     }},
    {"parse_float", 1, 1,
     [](Args a) -> PyevalOutcome {
       if (!a[0].is(ValueKind::Str)) return PyevalDriverError{"parse_float takes a str"};
       std::optional<double> x = coerce_parse_float(a[0].str());
       return PyResult(x ? Value::from_float(*x) : Value::none());
     }},
    {"adder", 1, 1,
     [](Args a) -> PyevalOutcome {
       Value n = a[0];
       return PyResult(py_function_new([n](Args args) { return py_add(args[0], n); }));
     }},
    {"to_json", 1, 1, [](Args a) -> PyevalOutcome { return PyResult(py_str_new(json_write(value_to_json(a[0])))); }},
    {"failing", 0, 0,
     [](Args) -> PyevalOutcome {
       return PyResult(py_function_new([](Args) -> PyResult { return py_err_value("failing was called"); }));
     }},
});

}  // namespace
