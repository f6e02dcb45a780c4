// The builtin sum: integers added exactly while they last, then either doubles with a running
// compensation or the + operator item by item.
#include <cmath>
#include <span>

#include "py/containers.h"
#include "py/numeric.h"
#include "pycore/value.h"

namespace {

bool is_integer_kind(const Value& v) {
  return v.is(ValueKind::Bool) || v.is(ValueKind::Int) || v.is(ValueKind::BigInt);
}

bool is_real_kind(const Value& v) { return is_integer_kind(v) || v.is(ValueKind::Float) || v.is(ValueKind::Mpf); }

// The sum of the doubles of acc and xs with a running compensation for the low-order bits each
// addition loses.
PyResult compensated_sum(const Value& acc, std::span<const Value> xs) {
  PY_TRY(double total, py_to_float(acc));
  double c = 0.0;
  for (const Value& v : xs) {
    double x;
    if (v.is(ValueKind::Float)) {
      x = v.as_float();
    } else {
      PY_TRY(x, py_to_float(v));
    }
    double t = total + x;
    if (std::fabs(total) >= std::fabs(x)) {
      c += (total - t) + x;
    } else {
      c += (x - t) + total;
    }
    total = t;
  }
  if (std::isfinite(c) && c != 0.0) return Value::from_float(total + c);
  return Value::from_float(total);
}

PyResult sum_items(Value acc, std::span<const Value> items) {
  std::size_t i = 0;
  while (i < items.size() && (acc.is(ValueKind::Int) || acc.is(ValueKind::BigInt)) && is_integer_kind(items[i])) {
    PY_TRY(acc, py_add(acc, items[i]));
    ++i;
  }
  std::span<const Value> rest = items.subspan(i);
  if (rest.empty()) return acc;
  bool reals = is_real_kind(acc);
  for (std::size_t k = 0; reals && k < rest.size(); ++k) reals = is_real_kind(rest[k]);
  if (reals) return compensated_sum(acc, rest);
  for (const Value& x : rest) {
    PY_TRY(acc, py_add(acc, x));
  }
  return acc;
}

}  // namespace

// A List or Tuple is read in place: nothing the sum calls can change a container.
PyResult py_sum(const Value& iterable, const Value* start) {
  Value acc = start ? *start : Value::from_int(0);
  if (iterable.is(ValueKind::List)) {
    BorrowRead r(iterable.list().borrow);
    return sum_items(std::move(acc), iterable.list().items);
  }
  if (iterable.is(ValueKind::Tuple)) return sum_items(std::move(acc), iterable.tuple().items);
  PY_TRY(std::vector<Value> items, py_iter(iterable));
  return sum_items(std::move(acc), items);
}

