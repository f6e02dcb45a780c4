// pyeval: the value runtime's line-by-line test driver.
//
// Each input line is one of:
// - blank, or starting with '#': skipped, prints nothing;
// - `name = expr`: binds the name; prints nothing unless evaluating fails;
// - `name += expr`: the runtime's in-place += (py_iadd), then rebinds; prints nothing unless it fails;
// - an expression: prints one line, py_repr of the value.
// A runtime failure prints "!Kind" (ZeroDivision, Overflow, Index) or "!Kind: message" (Value, Type,
// Key, Unsupported, Other); a problem of the driver itself (syntax, an unknown name, a call with the
// wrong number of arguments) prints "!Driver: ...".
//
// The grammar is Python 3 expression syntax for what the runtime has: None/True/False, integers of
// any size, floats, imaginary literals, '...' and "..." strings (r'...' raw), list/tuple/dict/set
// displays, names, unary - + and not, binary + - * / % **, and/or, comparisons == != < <= > >= is
// (is not) in (not in) chained as Python chains them, subscripts, calls and method calls.
//
// Calls are looked up by name in a registry that every area extends from its own file,
// tools/pyeval/calls_<area>.cpp, with a static registrar:
//
//   static const PyevalRegistrar math_calls({
//       {"math.exp", 1, 1, [](std::span<const Value> a) -> PyevalOutcome { return math_call("exp", a[0]); }},
//   });
//
// - `f(args)` calls the registered name "f"; `m.f(args)` calls "m.f" when `m` is not a bound name
//   (so "math.atan2", "re.compile"); `m.c` without a call calls "m.c" with no arguments (constants).
//   Every other `math.NAME(x)` goes to the runtime's math_call (pyeval_math_call).
// - `obj.name(args)` on a value calls the runtime's method dispatcher call_method(obj, name, args).
// - The operators that belong to the containers' area are registered calls too: "operator in"
//   (container, item) for `in` and `not in`, and "operator []" (container, index) for subscripts.
// - The registrar checks the argument count (min_args..max_args) before the call runs.
// - A registration with PyevalPriority::Fallback stands in for a runtime part that has not landed;
//   a normal registration of the same name replaces it. Two normal registrations of one name stop
//   the driver when it starts.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pycore/value.h"

// A problem of the driver itself; printed as "!Driver: {message}".
struct PyevalDriverError {
  std::string message;
};

// What a registered call answers: the runtime's result, or a driver problem.
using PyevalOutcome = std::variant<PyResult, PyevalDriverError>;
using PyevalCall = std::function<PyevalOutcome(std::span<const Value> args)>;

enum class PyevalPriority { Fallback, Normal };

struct PyevalCallSpec {
  const char* name;
  std::size_t min_args;
  std::size_t max_args;
  PyevalCall fn;
};

// Registers calls during static initialisation (one static object per area file).
class PyevalRegistrar {
 public:
  PyevalRegistrar(std::initializer_list<PyevalCallSpec> calls, PyevalPriority priority = PyevalPriority::Normal);
};

// The registered call of that name, or nullptr.
const PyevalCallSpec* pyeval_find_call(std::string_view name);

// A call "math.NAME" that no registration claims: NAME and the one argument go to the runtime's
// math_call, so unknown names answer as the runtime answers ("!Unsupported: math.NAME"); another
// argument count is a driver problem. Nothing for a name outside "math.".
std::optional<PyevalOutcome> pyeval_math_call(std::string_view name, std::span<const Value> args);

// "!Kind" or "!Kind: message".
std::string pyeval_error_line(const PyError& error);

// One driver session: the bound names live as long as the session.
class PyevalSession {
 public:
  PyevalSession();
  ~PyevalSession();
  PyevalSession(const PyevalSession&) = delete;
  PyevalSession& operator=(const PyevalSession&) = delete;

  // The line this input line prints, or nothing.
  std::optional<std::string> run_line(std::string_view line);

 private:
  struct Names;
  Names* names_;
};

// Runs every line of `text` in one session; answers the printed lines, each ended by '\n'. With
// `per_line`, every input line gives exactly one output line (empty where nothing is printed).
std::string pyeval_run_text(std::string_view text, bool per_line = false);
