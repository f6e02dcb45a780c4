// Driver call of the format builtin: format(value[, spec]).
#include "pyeval.h"
#include "pyfmt/pyfmt.h"

namespace {

const PyevalRegistrar format_calls({
    {"format", 1, 2,
     [](std::span<const Value> a) -> PyevalOutcome {
       if (a.size() == 1) return py_format(a[0], "");
       if (!a[1].is(ValueKind::Str)) return PyevalDriverError{"format() takes a str spec"};
       return py_format(a[0], a[1].str());
     }},
});

}  // namespace
