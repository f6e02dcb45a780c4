// Value model: type names, constructors, truth and items.
#include "pycore/value.h"

#include "panic.h"
#include "utf8.h"

namespace {
// Indexed by ValueKind; Int and BigInt both print as "int", so users never see the split.
const char* const TYPE_NAMES[VALUE_KIND_COUNT] = {
    "NoneType", "bool", "int", "int",      "float",      "complex",  "Fraction", "str",  "list",
    "tuple",    "dict", "set", "function", "re.Pattern", "re.Match", "Expr",     "Poly", "mpf",
};

}  // namespace

const char* py_type_name(ValueKind kind) { return TYPE_NAMES[static_cast<int>(kind)]; }

// Freeing a body that holds Values can call this again for each inner body. Up to 64 nested levels
// are deleted at once; deeper bodies are queued, and only the outermost call (level 1) drains the
// queue. Deleting a queued body starts a fresh nesting from level 2 that can queue more, and the
// while loop keeps taking them, so a long chain of nested lists never overflows the native stack.
void value_body_free(Body* body) noexcept {
  // The nesting below which bodies are freed recursively, and the bodies met deeper, which wait
  // for the outermost free to take them one after another.
  constexpr int RECURSIVE_LEVELS = 64;
  static thread_local int level = 0;
  static thread_local std::vector<Body*> waiting;
  if (level >= RECURSIVE_LEVELS) {
    waiting.push_back(body);
    return;
  }
  ++level;
  delete body;
  if (level == 1) {
    while (!waiting.empty()) {
      Body* next = waiting.back();
      waiting.pop_back();
      delete next;
    }
  }
  --level;
}

// Breaking the borrow rule is a panic, not a PyError.
void BorrowState::violated(const char* what) { qor_panic(std::string("container borrow violated: ") + what); }

PyError py_err_work_limit() { return py_err_unsupported("work limit"); }

Value py_str_new(std::string_view text) { return py_str_new(std::string(text)); }

Value py_str_new(std::string&& text) {
  // The character count is computed once here and stored; py_iter sizes its result from it.
  std::size_t n = utf8_length(text);
  return Value::from_body(ValueKind::Str, new StrBody(std::move(text), n));
}

Value py_list_new(std::vector<Value> items) {
  return Value::from_body(ValueKind::List, new ListBody(std::move(items)));
}

Value py_tuple_new(std::vector<Value> items) {
  return Value::from_body(ValueKind::Tuple, new TupleBody(std::move(items)));
}

Value py_dict_new(std::vector<std::pair<Value, Value>> pairs) {
  return Value::from_body(ValueKind::Dict, new DictBody(std::move(pairs)));
}

// Duplicates are not checked here; the items become the set as given, in order.
Value py_set_from_distinct(std::vector<Value> items) {
  return Value::from_body(ValueKind::Set, new SetBody(std::move(items)));
}

Value py_list_of_floats(std::span<const double> xs) {
  std::vector<Value> items;
  items.reserve(xs.size());
  for (double x : xs) items.push_back(Value::from_float(x));
  return py_list_new(std::move(items));
}

Value py_fraction_new(mpq_class rational) {
  return Value::from_body(ValueKind::Fraction, new FractionBody(std::move(rational)));
}

Value py_int_from_big(const mpz_class& integer) {
  // Any value that fits a long becomes an Int; only values out of that range get a BigInt body.
  if (mpz_fits_slong_p(integer.get_mpz_t())) return Value::from_int(mpz_get_si(integer.get_mpz_t()));
  return Value::from_body(ValueKind::BigInt, new BigIntBody(integer));
}

Value py_int_from_big(mpz_class&& integer) {
  // Guarantees that mpz_get_si's long fits the int64 an Int holds.
  static_assert(sizeof(long) == sizeof(std::int64_t), "GMP's long is 64 bits on this platform");
  if (mpz_fits_slong_p(integer.get_mpz_t())) return Value::from_int(mpz_get_si(integer.get_mpz_t()));
  return Value::from_body(ValueKind::BigInt, new BigIntBody(std::move(integer)));
}

Value py_function_new(PyFunction fn) { return Value::from_body(ValueKind::Function, new FunctionBody(std::move(fn))); }

PyOr<std::vector<Value>> py_iter(const Value& v) {
  std::vector<Value> out;
  switch (v.kind()) {
    case ValueKind::Str: {
      std::string_view s = v.str();
      // Every character becomes a new Str.
      PY_CHECK(py_check_size(v.as<StrBody>().chars * (sizeof(Value) + sizeof(StrBody))));
      out.reserve(v.as<StrBody>().chars);
      std::size_t i = 0;
      while (i < s.size()) {
        std::size_t j = i + 1;
        while (j < s.size() && utf8_is_continuation(static_cast<unsigned char>(s[j]))) ++j;
        out.push_back(py_str_new(s.substr(i, j - i)));
        i = j;
      }
      return out;
    }
    case ValueKind::List: {
      BorrowRead r(v.list().borrow);
      // The items are copied under the borrow, so later changes to the list do not reach the
      // result.
      out = v.list().items;
      return out;
    }
    case ValueKind::Set: {
      BorrowRead r(v.set().borrow);
      out = v.set().items;
      return out;
    }
    case ValueKind::Tuple:
      out = v.tuple().items;
      return out;
    case ValueKind::Dict: {
      BorrowRead r(v.dict().borrow);
      out.reserve(v.dict().pairs.size());
      // A Dict yields only its keys, in pair order.
      for (const auto& kv : v.dict().pairs) out.push_back(kv.first);
      return out;
    }
    default:
      // All other kinds, numbers and functions included, are not iterable.
      return py_err_type("object is not iterable");
  }
}
