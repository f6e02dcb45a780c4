// For-loops, indexes, subscripts, item assignment, the in operator and calls.
//
// Dict keys and sequence items are found by linear scans with py_eq. A scan holds only a read of
// the body (py_eq may read the same container again through a nested item); a change takes the
// write afterwards, for the change alone.
#include "py/containers.h"

#include "py/compare.h"
#include "py/text.h"
#include "pyre/pyre.h"
#include "utf8.h"

namespace {

// The position of an index in a sequence of n items, or Index.
PyOr<std::size_t> position(std::int64_t i, std::size_t n) {
  std::uint64_t p = static_cast<std::uint64_t>(i);
  if (i < 0) p += static_cast<std::uint64_t>(n);
  if (p >= n) return py_err_index();
  return static_cast<std::size_t>(p);
}

PyResult str_item(const Value& s, std::int64_t i) {
  const StrBody& body = s.as<StrBody>();
  PY_TRY(std::size_t p, position(i, body.chars));
  std::string_view text = body.text;
  if (body.chars == text.size()) return py_str_new(text.substr(p, 1));
  std::size_t b = utf8_offset(text, p);
  std::size_t e = b + 1;
  while (e < text.size() && utf8_is_continuation(static_cast<unsigned char>(text[e]))) ++e;
  return py_str_new(text.substr(b, e - b));
}

// The index of the first pair whose key is a Str of that text (a Str equals no other kind). Keys
// of one dictionary often share their length and first letters, so the last byte is compared
// before the whole text.
std::optional<std::size_t> find_str_key(const DictBody& d, std::string_view text) {
  std::size_t n = text.size();
  for (std::size_t i = 0; i < d.pairs.size(); ++i) {
    const Value& k = d.pairs[i].first;
    if (!k.is(ValueKind::Str)) continue;
    std::string_view t = k.str();
    if (t.size() == n && (n == 0 || (t[n - 1] == text[n - 1] && t == text))) return i;
  }
  return std::nullopt;
}

// The index of the first Dict pair whose key equals `key`, or nothing; the depth limit's error
// when a comparison had to stop there.
PyOr<std::optional<std::size_t>> find_key(DictBody& d, const Value& key) {
  BorrowRead r(d.borrow);
  if (key.is(ValueKind::Str)) return find_str_key(d, key.str());
  DepthMarkScope scope;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < d.pairs.size() && !found; ++i) {
    if (py_eq(d.pairs[i].first, key)) found = i;
  }
  if (scope.stopped()) return py_err_too_deep();
  return found;
}

PyResult items_contain(const std::vector<Value>& items, const Value& x) {
  DepthMarkScope scope;
  bool found = false;
  for (const Value& item : items) {
    if (py_eq(item, x)) {
      found = true;
      break;
    }
  }
  if (scope.stopped()) return py_err_too_deep();
  return Value::from_bool(found);
}

}  // namespace

// [SECTION] For-loops

PyOr<PyForIter> py_iter_start(const Value& v) {
  PyForIter it;
  if (v.is(ValueKind::List)) {
    it.list_ = v;
    return it;
  }
  PY_TRY(it.items_, py_iter(v));
  return it;
}

std::optional<Value> py_iter_next(PyForIter& it) {
  if (it.list_.is(ValueKind::List)) {
    ListBody& body = it.list_.list();
    BorrowRead r(body.borrow);
    std::size_t i = it.next_++;
    if (i < body.items.size()) return body.items[i];
    return std::nullopt;
  }
  if (it.next_ >= it.items_.size()) return std::nullopt;
  return std::move(it.items_[it.next_++]);
}

// [SECTION] Indexes, subscripts, assignment, membership, calls

PyOr<std::int64_t> py_index(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool:
      return std::int64_t{v.as_bool()};
    case ValueKind::Int:
      return v.as_int();
    case ValueKind::BigInt:
      return py_err_unsupported("an integer beyond 64 bits");
    default:
      return py_err_type("an integer is required");
  }
}

std::optional<mpz_class> py_as_bigint(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool:
      return mpz_class(v.as_bool() ? 1 : 0);
    case ValueKind::Int: {
      mpz_class z;
      mpz_set_si(z.get_mpz_t(), v.as_int());
      return z;
    }
    case ValueKind::BigInt:
      return v.big();
    default:
      return std::nullopt;
  }
}

PyResult py_getitem(const Value& container, const Value& index) {
  switch (container.kind()) {
    case ValueKind::Str: {
      PY_TRY(std::int64_t i, py_index(index));
      return str_item(container, i);
    }
    case ValueKind::List: {
      PY_TRY(std::int64_t i, py_index(index));
      ListBody& body = container.list();
      BorrowRead r(body.borrow);
      PY_TRY(std::size_t p, position(i, body.items.size()));
      return body.items[p];
    }
    case ValueKind::Tuple: {
      PY_TRY(std::int64_t i, py_index(index));
      const TupleBody& body = container.tuple();
      PY_TRY(std::size_t p, position(i, body.items.size()));
      return body.items[p];
    }
    case ValueKind::Dict: {
      DictBody& body = container.dict();
      PY_TRY(std::optional<std::size_t> at, find_key(body, index));
      if (!at) {
        PY_TRY(std::string key, py_repr_checked(index));
        return py_err_key(std::move(key));
      }
      BorrowRead r(body.borrow);
      return body.pairs[*at].second;
    }
    case ValueKind::Match:
      return re_group(container, index);
    default:
      return py_err_type("object is not subscriptable");
  }
}

PyStatus py_setitem(const Value& container, const Value& index, Value item) {
  switch (container.kind()) {
    case ValueKind::List: {
      PY_TRY(std::int64_t i, py_index(index));
      ListBody& body = container.list();
      BorrowWrite w(body.borrow);
      PY_TRY(std::size_t p, position(i, body.items.size()));
      std::swap(body.items[p], item);  // the old item is released after the write ends
      return py_ok();
    }
    case ValueKind::Dict: {
      DictBody& body = container.dict();
      PY_TRY(std::optional<std::size_t> at, find_key(body, index));
      BorrowWrite w(body.borrow);
      if (at) {
        std::swap(body.pairs[*at].second, item);
      } else {
        body.pairs.emplace_back(index, std::move(item));
      }
      return py_ok();
    }
    default:
      return py_err_type("object does not support item assignment");
  }
}

PyResult py_contains(const Value& container, const Value& item) {
  switch (container.kind()) {
    case ValueKind::Str:
      if (!item.is(ValueKind::Str)) return py_err_type("a str is required");
      return Value::from_bool(container.str().find(item.str()) != std::string_view::npos);
    case ValueKind::Dict: {
      PY_TRY(std::optional<std::size_t> at, find_key(container.dict(), item));
      return Value::from_bool(at.has_value());
    }
    case ValueKind::List: {
      BorrowRead r(container.list().borrow);
      return items_contain(container.list().items, item);
    }
    case ValueKind::Set: {
      BorrowRead r(container.set().borrow);
      return items_contain(container.set().items, item);
    }
    case ValueKind::Tuple:
      return items_contain(container.tuple().items, item);
    default: {
      PY_TRY(std::vector<Value> items, py_iter(container));
      return items_contain(items, item);
    }
  }
}

PyResult py_call(const Value& function, const Value& argument) {
  if (!function.is(ValueKind::Function)) return py_err_type("object is not callable");
  // The call holds its own reference, so a function that drops its last other holder survives.
  Value held = function;
  return held.as<FunctionBody>().fn(std::span<const Value>(&argument, 1));
}
