// Method dispatch by receiver kind. Each kind's table lives with its own module; a kind whose
// table is not there yet answers its unknown-method error for every name.
#include "py/methods.h"

#include <string>

#include "py/strmethods.h"
#include "pyre.h"
#include "pysym/pysym.h"

namespace {

PyError unknown(const char* prefix, std::string_view name) {
  return py_err_unsupported(std::string(prefix) + std::string(name));
}

}  // namespace

PyResult method_arg(std::span<const Value> args, std::size_t i, std::string_view name) {
  if (i >= args.size()) return py_err_type(std::string(name) + "() missing an argument");
  return value_clone(args[i]);
}

PyResult call_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  (void)args;
  switch (receiver.kind()) {
    case ValueKind::Set:
      return unknown("method set.", name);
    case ValueKind::Str:
      return str_method(receiver.str(), name, args);
    case ValueKind::Pattern:
      return re_pattern_call(receiver, name, args);
    case ValueKind::Match:
      return re_match_call(receiver, name, args);
    case ValueKind::Expr:
    case ValueKind::Poly:
      return sym_call_method(receiver, name, args);
    default:
      return unknown("method .", name);
  }
}
