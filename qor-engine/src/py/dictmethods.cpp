// Methods of dictionaries: items, values, update, setdefault and clear.
#include "py/containers.h"
#include "py/kind_methods.h"
#include "py/methods.h"
#include "pycore/value.h"

namespace {

// Each pair of x stored into the receiver in x's order; x's pairs are taken as they stand when
// the call begins, so a dictionary updated with itself is unchanged.
PyResult update(const Value& receiver, std::span<const Value> args) {
  PY_TRY(Value x, method_arg(args, 0, "update"));
  if (!x.is(ValueKind::Dict)) return py_err_unsupported("dict.update with a non-dict");
  std::vector<std::pair<Value, Value>> pairs;
  {
    BorrowRead r(x.dict().borrow);
    pairs = x.dict().pairs;
  }
  for (auto& [key, value] : pairs) PY_CHECK(py_setitem(receiver, key, std::move(value)));
  return Value::none();
}

// The stored value of a present key (the default is not read); else the default, stored.
PyResult setdefault(const Value& receiver, std::span<const Value> args) {
  PY_TRY(Value key, method_arg(args, 0, "setdefault"));
  PyResult found = py_getitem(receiver, key);
  if (found.ok()) return found;
  PY_TRY(Value fallback, method_arg(args, 1, "setdefault"));
  PY_CHECK(py_setitem(receiver, key, fallback));
  return fallback;
}

}  // namespace

PyResult dict_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  DictBody& body = receiver.dict();
  if (name == "items" || name == "values") {
    bool both = name == "items";
    std::vector<Value> out;
    BorrowRead r(body.borrow);
    out.reserve(body.pairs.size());
    for (const auto& [key, value] : body.pairs) out.push_back(both ? py_tuple_new({key, value}) : value);
    return py_list_new(std::move(out));
  }
  if (name == "update") return update(receiver, args);
  if (name == "setdefault") return setdefault(receiver, args);
  if (name == "clear") {
    std::vector<std::pair<Value, Value>> old;
    BorrowWrite w(body.borrow);
    old.swap(body.pairs);
    return Value::none();
  }
  return method_unknown(name);
}
