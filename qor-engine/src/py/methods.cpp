// Method dispatch by receiver kind. Each kind's table lives with its own module; a kind whose
// table is not there yet answers its unknown-method error for every name.
#include "py/methods.h"

#include <string>

#include "py/kind_methods.h"
#include "py/strmethods.h"
#include "py/symbolic.h"
#include "pyre/pyre.h"

PyResult method_arg(std::span<const Value> args, std::size_t i, std::string_view name) {
  if (i >= args.size()) return py_err_type(std::string(name) + "() missing an argument");
  return value_clone(args[i]);
}

namespace {

PyResult dispatch(const Value& receiver, std::string_view name, std::span<const Value> args) {
  switch (receiver.kind()) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
    case ValueKind::Float:
    case ValueKind::Complex:
    case ValueKind::Fraction:
      return number_method(receiver, name, args);
    case ValueKind::List:
      return list_method(receiver, name, args);
    case ValueKind::Tuple:
      return tuple_method(receiver, name, args);
    case ValueKind::Dict:
      return dict_method(receiver, name, args);
    case ValueKind::Set:
      return set_method(receiver, name, args);
    case ValueKind::Str:
      return str_method(receiver.str(), name, args);
    case ValueKind::Pattern:
      return re_pattern_call(receiver, name, args);
    case ValueKind::Match:
      return re_match_call(receiver, name, args);
    case ValueKind::Expr:
    case ValueKind::Poly:
      return sym_call_method(receiver, name, args);
    default:  // None, Function and Mpf have no methods
      return method_unknown(name);
  }
}

}  // namespace

PyResult call_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  DepthMarkScope scope;
  PyResult r = py_guard_memory([&] { return dispatch(receiver, name, args); });
  if (scope.stopped()) return py_err_too_deep();
  return r;
}
