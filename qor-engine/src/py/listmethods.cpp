// Methods of lists and tuples.
//
// Every search compares with py_eq under a read of the list; a change takes the write only after
// the search and the arguments are done, so a list may be searched for, or extended by, itself.
#include <algorithm>

#include "py/compare.h"
#include "py/containers.h"
#include "py/kind_methods.h"
#include "py/methods.h"
#include "py/text.h"
#include "pycore/value.h"

namespace {

// The position of the first item equal to x, or nothing.
std::optional<std::size_t> find_equal(const std::vector<Value>& items, const Value& x) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (py_eq(items[i], x)) return i;
  }
  return std::nullopt;
}

std::int64_t count_equal(const std::vector<Value>& items, const Value& x) {
  std::int64_t n = 0;
  for (const Value& item : items) n += py_eq(item, x);
  return n;
}

// index and count, shared by lists and tuples; nothing for another name.
std::optional<PyResult> search_method(const std::vector<Value>& items, std::string_view name,
                                      std::span<const Value> args) {
  if (name == "index") {
    PY_TRY(Value x, method_arg(args, 0, name));
    std::optional<std::size_t> at = find_equal(items, x);
    if (!at) return PyResult(py_err_value(py_repr(x) + " is not in list"));
    return PyResult(Value::from_int(static_cast<std::int64_t>(*at)));
  }
  if (name == "count") {
    PY_TRY(Value x, method_arg(args, 0, name));
    return PyResult(Value::from_int(count_equal(items, x)));
  }
  return std::nullopt;
}

// The position of the first item equal to x, read under the list's read state.
std::optional<std::size_t> find_in_list(ListBody& body, const Value& x) {
  BorrowRead r(body.borrow);
  return find_equal(body.items, x);
}

// Removes the item at position p (when there is one); the item is released after the write.
void erase_at(ListBody& body, std::optional<std::size_t> p) {
  if (!p) return;
  Value removed;
  BorrowWrite w(body.borrow);
  removed = std::move(body.items[*p]);
  body.items.erase(body.items.begin() + static_cast<std::ptrdiff_t>(*p));
}

void append_all(ListBody& body, std::vector<Value> xs) {
  BorrowWrite w(body.borrow);
  body.items.insert(body.items.end(), std::make_move_iterator(xs.begin()), std::make_move_iterator(xs.end()));
}

PyResult insert(ListBody& body, std::span<const Value> args) {
  PY_TRY(Value iv, method_arg(args, 0, "insert"));
  PY_TRY(std::int64_t i, py_index(iv));
  PY_TRY(Value x, method_arg(args, 1, "insert"));
  BorrowWrite w(body.borrow);
  std::int64_t n = static_cast<std::int64_t>(body.items.size());
  if (i < 0) i = std::max<std::int64_t>(i + n, 0);
  if (i > n) i = n;
  body.items.insert(body.items.begin() + i, std::move(x));
  return Value::none();
}

// The items of x not yet in the list, nor added before them in the same call.
PyResult update(ListBody& body, std::span<const Value> args) {
  PY_TRY(Value x, method_arg(args, 0, "update"));
  PY_TRY(std::vector<Value> items, py_iter(x));
  std::vector<Value> added;
  {
    BorrowRead r(body.borrow);
    for (Value& item : items) {
      if (!find_equal(body.items, item) && !find_equal(added, item)) added.push_back(std::move(item));
    }
  }
  append_all(body, std::move(added));
  return Value::none();
}

}  // namespace

PyError method_unknown(std::string_view name) { return py_err_unsupported("method ." + std::string(name)); }

PyResult tuple_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  if (std::optional<PyResult> r = search_method(receiver.tuple().items, name, args)) return std::move(*r);
  return method_unknown(name);
}

PyResult list_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  ListBody& body = receiver.list();
  if (name == "index" || name == "count") {
    BorrowRead r(body.borrow);
    return std::move(*search_method(body.items, name, args));
  }
  if (name == "append" || name == "appendleft") {
    PY_TRY(Value x, method_arg(args, 0, name));
    BorrowWrite w(body.borrow);
    body.items.insert(name == "append" ? body.items.end() : body.items.begin(), std::move(x));
    return Value::none();
  }
  if (name == "extend") {
    PY_TRY(Value x, method_arg(args, 0, name));
    PY_TRY(std::vector<Value> items, py_iter(x));
    append_all(body, std::move(items));
    return Value::none();
  }
  if (name == "insert") return insert(body, args);
  if (name == "remove" || name == "discard") {
    PY_TRY(Value x, method_arg(args, 0, name));
    std::optional<std::size_t> at = find_in_list(body, x);
    if (!at && name == "remove") return py_err_value("list.remove(x): x not in list");
    erase_at(body, at);
    return Value::none();
  }
  if (name == "update") return update(body, args);
  if (name == "popleft") {
    Value first;
    BorrowWrite w(body.borrow);
    if (body.items.empty()) return py_err_index();
    first = std::move(body.items.front());
    body.items.erase(body.items.begin());
    return first;
  }
  if (name == "reverse") {
    BorrowWrite w(body.borrow);
    std::reverse(body.items.begin(), body.items.end());
    return Value::none();
  }
  if (name == "clear") {
    std::vector<Value> old;
    BorrowWrite w(body.borrow);
    old.swap(body.items);
    return Value::none();
  }
  return method_unknown(name);
}
