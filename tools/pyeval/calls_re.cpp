// Driver calls of the regular expressions: re.compile(pattern[, flags]), the module functions
// re.match, re.search, re.fullmatch, re.split and re.findall (pattern, text), and the flag
// constants. Pattern and Match methods go through the method dispatcher.
#include "py/methods.h"
#include "pyeval.h"
#include "pyre/pyre.h"

namespace {

PyevalOutcome driver(std::string message) { return PyevalDriverError{std::move(message)}; }

PyevalOutcome compile(std::span<const Value> a) {
  if (!a[0].is(ValueKind::Str)) return driver("re.compile takes a str pattern here");
  std::uint32_t flags = 0;
  if (a.size() > 1) {
    if (!a[1].is(ValueKind::Int) || a[1].as_int() < 0 || a[1].as_int() > 0xFFFFFFFF)
      return driver("re flags are a non-negative int here");
    flags = static_cast<std::uint32_t>(a[1].as_int());
  }
  return re_compile(a[0].str(), flags);
}

// re.<name>(pattern, text): the pattern compiled without flags, then its method.
PyevalCall module_function(const char* name) {
  return [name](std::span<const Value> a) -> PyevalOutcome {
    PyevalOutcome p = compile(a.subspan(0, 1));
    if (auto* r = std::get_if<PyResult>(&p); r != nullptr && r->ok())
      return call_method(r->value(), name, a.subspan(1));
    return p;
  };
}

PyevalCall flag(std::uint32_t bit) {
  return [bit](std::span<const Value>) -> PyevalOutcome { return PyResult(Value::from_int(bit)); };
}

const PyevalRegistrar re_calls({
    {"re.compile", 1, 2, compile},
    {"re.match", 2, 2, module_function("match")},
    {"re.search", 2, 2, module_function("search")},
    {"re.fullmatch", 2, 2, module_function("fullmatch")},
    {"re.split", 2, 2, module_function("split")},
    {"re.findall", 2, 2, module_function("findall")},
    {"re.IGNORECASE", 0, 0, flag(RE_IGNORECASE)},
    {"re.I", 0, 0, flag(RE_IGNORECASE)},
    {"re.MULTILINE", 0, 0, flag(RE_MULTILINE)},
    {"re.M", 0, 0, flag(RE_MULTILINE)},
    {"re.DOTALL", 0, 0, flag(RE_DOTALL)},
    {"re.S", 0, 0, flag(RE_DOTALL)},
    {"re.VERBOSE", 0, 0, flag(RE_VERBOSE)},
    {"re.X", 0, 0, flag(RE_VERBOSE)},
});

}  // namespace
