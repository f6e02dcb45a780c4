// Methods of sets. A set is a sequence of distinct values in insertion order without hashing:
// every search is a linear scan with py_eq, and every result keeps the order of the items it comes
// from (the receiver's first, then the arguments' in their order).
//
// Each call first copies the receiver's items (the snapshot) and, for every name but add, discard
// and remove, turns each argument into its items; the methods read only these copies, and a
// method that changes the receiver takes its write state for the change alone.
#include "py/compare.h"
#include "py/kind_methods.h"
#include "py/methods.h"
#include "py/text.h"
#include "pycore/value.h"

namespace {

using Items = std::vector<Value>;

bool contains(const Items& items, const Value& x) {
  for (const Value& item : items) {
    if (py_eq(item, x)) return true;
  }
  return false;
}

PyError unknown(std::string_view name) { return py_err_unsupported("method set." + std::string(name)); }

Items union_of(Items snapshot, const std::vector<Items>& lists) {
  for (const Items& list : lists) {
    for (const Value& x : list) {
      if (!contains(snapshot, x)) snapshot.push_back(x);
    }
  }
  return snapshot;
}

Items intersection_of(const Items& snapshot, const std::vector<Items>& lists) {
  Items out;
  for (const Value& x : snapshot) {
    bool everywhere = true;
    for (const Items& list : lists) {
      if (!contains(list, x)) {
        everywhere = false;
        break;
      }
    }
    if (everywhere) out.push_back(x);
  }
  return out;
}

Items difference_of(const Items& snapshot, const std::vector<Items>& lists) {
  Items out;
  for (const Value& x : snapshot) {
    bool anywhere = false;
    for (const Items& list : lists) {
      if (contains(list, x)) {
        anywhere = true;
        break;
      }
    }
    if (!anywhere) out.push_back(x);
  }
  return out;
}

bool every_in(const Items& xs, const Items& ys) {
  for (const Value& x : xs) {
    if (!contains(ys, x)) return false;
  }
  return true;
}

// The receiver's items replaced by `items`; the old items are released after the write.
void replace_items(SetBody& body, Items items) {
  BorrowWrite w(body.borrow);
  body.items.swap(items);
}

// add, discard and remove: the one argument, no item lists.
PyResult change_one(SetBody& body, const Items& snapshot, std::string_view name, std::span<const Value> args) {
  PY_TRY(Value x, method_arg(args, 0, name));
  if (name == "add") {
    if (!contains(snapshot, x)) {
      BorrowWrite w(body.borrow);
      body.items.push_back(std::move(x));
    }
    return Value::none();
  }
  std::size_t at = 0;
  while (at < snapshot.size() && !py_eq(snapshot[at], x)) ++at;
  if (at == snapshot.size()) {
    if (name == "remove") return py_err_key(py_repr(x));
    return Value::none();
  }
  Value removed;
  BorrowWrite w(body.borrow);
  removed = std::move(body.items[at]);
  body.items.erase(body.items.begin() + static_cast<std::ptrdiff_t>(at));
  return Value::none();
}

}  // namespace

PyResult set_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  SetBody& body = receiver.set();
  Items snapshot;
  {
    BorrowRead r(body.borrow);
    snapshot = body.items;
  }
  if (name == "add" || name == "discard" || name == "remove") return change_one(body, snapshot, name, args);

  std::vector<Items> lists;
  lists.reserve(args.size());
  for (const Value& a : args) {
    PY_TRY(Items items, py_iter(a));
    lists.push_back(std::move(items));
  }
  auto first = [&]() -> PyOr<const Items*> {
    if (lists.empty()) return py_err_type(std::string(name) + "() missing an argument");
    return &lists[0];
  };

  if (name == "pop") {
    if (snapshot.empty()) return py_err_key("'pop from an empty set'");
    Value removed;
    BorrowWrite w(body.borrow);
    removed = std::move(body.items.front());
    body.items.erase(body.items.begin());
    return removed;
  }
  if (name == "clear") {
    replace_items(body, {});
    return Value::none();
  }
  if (name == "copy") return py_set_from_distinct(std::move(snapshot));
  if (name == "union") return py_set_from_distinct(union_of(std::move(snapshot), lists));
  if (name == "update") {
    replace_items(body, union_of(std::move(snapshot), lists));
    return Value::none();
  }
  if (name == "intersection") return py_set_from_distinct(intersection_of(snapshot, lists));
  if (name == "intersection_update") {
    replace_items(body, intersection_of(snapshot, lists));
    return Value::none();
  }
  if (name == "difference") return py_set_from_distinct(difference_of(snapshot, lists));
  if (name == "difference_update") {
    replace_items(body, difference_of(snapshot, lists));
    return Value::none();
  }
  if (name == "symmetric_difference") {
    PY_TRY(const Items* x, first());
    Items other = py_unique(*x);
    Items out;
    for (const Value& s : snapshot) {
      if (!contains(other, s)) out.push_back(s);
    }
    for (Value& o : other) {
      if (!contains(snapshot, o)) out.push_back(std::move(o));
    }
    return py_set_from_distinct(std::move(out));
  }
  if (name == "issubset") {
    PY_TRY(const Items* x, first());
    return Value::from_bool(every_in(snapshot, *x));
  }
  if (name == "issuperset") {
    PY_TRY(const Items* x, first());
    return Value::from_bool(every_in(*x, snapshot));
  }
  if (name == "isdisjoint") {
    PY_TRY(const Items* x, first());
    for (const Value& s : snapshot) {
      if (contains(*x, s)) return Value::from_bool(false);
    }
    return Value::from_bool(true);
  }
  return unknown(name);
}
