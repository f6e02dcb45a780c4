// The runtime value: a kind tag and its payload, with Python's value semantics.
//
// [SECTION] Kinds and shared bodies
// [SECTION] Value
// [SECTION] Failures: PyResult, LayerResult
// [SECTION] Container and callable bodies, borrow state
// [SECTION] Constructors
// [SECTION] Truth and items
// [SECTION] Work budget
//
// None, Bool, Int, Float and Complex are held inline; every other kind is a shared body with a
// non-atomic reference count. A value and everything reachable from it is used by one thread at
// a time. Copying a Value adds a reference (value_clone); destroying one removes it.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pycore/error.h"

// [SECTION] Kinds and shared bodies

enum class ValueKind : std::uint8_t {
  None,
  Bool,
  Int,
  BigInt,
  Float,
  Complex,
  Fraction,
  Str,
  List,
  Tuple,
  Dict,
  Set,
  Function,
  Pattern,
  Match,
  Expr,
  Poly,
  Mpf,
};
inline constexpr int VALUE_KIND_COUNT = 18;

// "NoneType", "bool", "int", "int", "float", "complex", "Fraction", "str", "list", "tuple", "dict",
// "set", "function", "re.Pattern", "re.Match", "Expr", "Poly", "mpf".
const char* py_type_name(ValueKind kind);

constexpr bool value_kind_is_shared(ValueKind k) {
  return !(k == ValueKind::None || k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::Float ||
           k == ValueKind::Complex);
}

// Every shared payload derives from Body. The count is not atomic (values stay on one thread).
struct Body {
  std::uint32_t refs = 1;
  Body() = default;
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  virtual ~Body() = default;
};

struct BigIntBody;    // below
struct FractionBody;  // below
struct StrBody;       // below
struct ListBody;      // below
struct TupleBody;     // below
struct DictBody;      // below
struct SetBody;       // below
struct FunctionBody;  // below
struct PatternBody;   // regular expressions (pyre/pyre.h)
struct MatchBody;     // regular expressions (pyre/pyre.h)
struct ExprBody;      // symbolic algebra (pysym)
struct PolyBody;      // symbolic algebra (pysym)
struct MpfBody;       // arbitrary-precision floats (py/mpf.h)

// Frees a body whose last reference went. The bodies it holds are freed with it; past a few
// levels of nesting they are freed one after another instead of recursively, so a value nested
// however deep is freed without exhausting the stack.
void value_body_free(Body* body) noexcept;

// [SECTION] Value

class Value {
 public:
  Value() noexcept : kind_(ValueKind::None) { p_.i = 0; }
  ~Value() { release(); }

  Value(const Value& other) noexcept : kind_(other.kind_) {
    copy_payload(other);
    if (value_kind_is_shared(kind_)) ++p_.body->refs;
  }
  Value(Value&& other) noexcept : kind_(other.kind_) {
    copy_payload(other);
    other.kind_ = ValueKind::None;
  }
  Value& operator=(const Value& other) noexcept {
    if (this != &other) {
      Value copy(other);
      swap(copy);
    }
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    if (this != &other) {
      release();
      kind_ = other.kind_;
      copy_payload(other);
      other.kind_ = ValueKind::None;
    }
    return *this;
  }
  void swap(Value& other) noexcept {
    Value tmp(std::move(other));
    other.kind_ = kind_;
    other.copy_payload(*this);
    kind_ = tmp.kind_;
    copy_payload(tmp);
    tmp.kind_ = ValueKind::None;
  }

  // Inline kinds.
  static Value none() noexcept { return Value(); }
  static Value from_bool(bool b) noexcept {
    Value v;
    v.kind_ = ValueKind::Bool;
    v.p_.b = b;
    return v;
  }
  static Value from_int(std::int64_t i) noexcept {
    Value v;
    v.kind_ = ValueKind::Int;
    v.p_.i = i;
    return v;
  }
  static Value from_float(double x) noexcept {
    Value v;
    v.kind_ = ValueKind::Float;
    v.p_.f = x;
    return v;
  }
  static Value from_complex(double re, double im) noexcept {
    Value v;
    v.kind_ = ValueKind::Complex;
    v.p_.c = {re, im};
    return v;
  }
  // Takes over a freshly made body (its count already 1) of the given shared kind.
  static Value from_body(ValueKind kind, Body* body) noexcept {
    Value v;
    v.kind_ = kind;
    v.p_.body = body;
    return v;
  }

  ValueKind kind() const noexcept { return kind_; }
  bool is(ValueKind k) const noexcept { return kind_ == k; }
  bool is_shared() const noexcept { return value_kind_is_shared(kind_); }

  // Payload access; each is valid only for its kind.
  bool as_bool() const noexcept { return p_.b; }
  std::int64_t as_int() const noexcept { return p_.i; }
  double as_float() const noexcept { return p_.f; }
  double real() const noexcept { return p_.c.re; }
  double imag() const noexcept { return p_.c.im; }
  Body* body() const noexcept { return p_.body; }
  // The shared body as its concrete type; B must be complete where this is used.
  template <class B>
  B& as() const noexcept {
    return static_cast<B&>(*p_.body);
  }
  const mpz_class& big() const noexcept;
  const mpq_class& fraction() const noexcept;
  std::string_view str() const noexcept;  // the UTF-8 text of a Str
  ListBody& list() const noexcept { return as<ListBody>(); }
  TupleBody& tuple() const noexcept { return as<TupleBody>(); }
  DictBody& dict() const noexcept { return as<DictBody>(); }
  SetBody& set() const noexcept { return as<SetBody>(); }

  // Identity of shared bodies; inline kinds are never identical (py_is decides for them).
  bool same_body(const Value& other) const noexcept {
    return is_shared() && other.is_shared() && p_.body == other.p_.body;
  }

 private:
  struct ComplexParts {
    double re, im;
  };
  union Payload {
    bool b;
    std::int64_t i;
    double f;
    ComplexParts c;
    Body* body;
  };
  ValueKind kind_;
  Payload p_;

  void copy_payload(const Value& other) noexcept { p_ = other.p_; }
  void release() noexcept {
    if (value_kind_is_shared(kind_) && --p_.body->refs == 0) value_body_free(p_.body);
  }
};

// One more reference to a shared body; inline kinds are copied.
inline Value value_clone(const Value& v) { return v; }

// [SECTION] Failures: PyResult, LayerResult

// The error types, PyOr<T>, PyOrdering and the shared limits are in pycore/error.h.
using PyResult = PyOr<Value>;

// What an operator layer answers to an operator: nothing (NotHandled; the operator goes on to the
// numeric kinds) or the layer's result (Handled).
using LayerResult = std::optional<PyResult>;

// [SECTION] Container and callable bodies, borrow state

// Whether a mutable container is being read (any number of readers) or written (one writer).
// A write while anything else is held, or a read while a write is held, is a program defect.
class BorrowState {
 public:
  void begin_read() {
    if (state_ < 0) violated("read while written");
    ++state_;
  }
  void end_read() noexcept { --state_; }
  void begin_write() {
    if (state_ != 0) violated(state_ > 0 ? "write while read" : "write while written");
    state_ = -1;
  }
  void end_write() noexcept { state_ = 0; }
  bool idle() const noexcept { return state_ == 0; }

 private:
  std::int32_t state_ = 0;  // > 0: readers; -1: one writer
  [[noreturn]] static void violated(const char* what);
};

// Holds a read (or the write) of a container body for its own lifetime.
class BorrowRead {
 public:
  explicit BorrowRead(BorrowState& s) : s_(s) { s_.begin_read(); }
  ~BorrowRead() { s_.end_read(); }
  BorrowRead(const BorrowRead&) = delete;
  BorrowRead& operator=(const BorrowRead&) = delete;

 private:
  BorrowState& s_;
};
class BorrowWrite {
 public:
  explicit BorrowWrite(BorrowState& s) : s_(s) { s_.begin_write(); }
  ~BorrowWrite() { s_.end_write(); }
  BorrowWrite(const BorrowWrite&) = delete;
  BorrowWrite& operator=(const BorrowWrite&) = delete;

 private:
  BorrowState& s_;
};

struct BigIntBody final : Body {
  mpz_class v;  // always outside the signed 64-bit range
  explicit BigIntBody(mpz_class x) : v(std::move(x)) {}
};
struct FractionBody final : Body {
  mpq_class v;  // lowest terms, positive denominator
  explicit FractionBody(mpq_class x) : v(std::move(x)) {}
};
struct StrBody final : Body {
  std::string text;   // UTF-8
  std::size_t chars;  // number of Unicode scalar values
  StrBody(std::string t, std::size_t n) : text(std::move(t)), chars(n) {}
};
struct ListBody final : Body {
  std::vector<Value> items;
  BorrowState borrow;
  explicit ListBody(std::vector<Value> xs) : items(std::move(xs)) {}
};
struct TupleBody final : Body {
  std::vector<Value> items;
  explicit TupleBody(std::vector<Value> xs) : items(std::move(xs)) {}
};
struct DictBody final : Body {
  std::vector<std::pair<Value, Value>> pairs;  // insertion order; keys compared with py_eq
  BorrowState borrow;
  explicit DictBody(std::vector<std::pair<Value, Value>> ps) : pairs(std::move(ps)) {}
};
struct SetBody final : Body {
  std::vector<Value> items;  // distinct by py_eq, insertion order
  BorrowState borrow;
  explicit SetBody(std::vector<Value> xs) : items(std::move(xs)) {}
};
using PyFunction = std::function<PyResult(std::span<const Value> args)>;
struct FunctionBody final : Body {
  PyFunction fn;
  explicit FunctionBody(PyFunction f) : fn(std::move(f)) {}
};

inline const mpz_class& Value::big() const noexcept { return as<BigIntBody>().v; }
inline const mpq_class& Value::fraction() const noexcept { return as<FractionBody>().v; }
inline std::string_view Value::str() const noexcept { return as<StrBody>().text; }

// [SECTION] Constructors

// Str with a copy of the text, which must be valid UTF-8.
Value py_str_new(std::string_view text);
Value py_str_new(std::string&& text);
inline Value py_str_new(const char* text) { return py_str_new(std::string_view(text)); }
Value py_list_new(std::vector<Value> items);
Value py_tuple_new(std::vector<Value> items);
// Dict over the pairs in their order; keys are not checked for distinctness.
Value py_dict_new(std::vector<std::pair<Value, Value>> pairs);
// Set over items that are already distinct by py_eq (py_unique makes them so).
Value py_set_from_distinct(std::vector<Value> items);
Value py_list_of_floats(std::span<const double> xs);
// Fraction holding a rational already in lowest terms with a positive denominator.
Value py_fraction_new(mpq_class rational);
// Int when the integer lies in the signed 64-bit range, else BigInt.
Value py_int_from_big(const mpz_class& integer);
Value py_int_from_big(mpz_class&& integer);
Value py_function_new(PyFunction fn);

// [SECTION] Truth and items

bool py_truthy(const Value& v);

// The items of an iterable as a new sequence: the characters of a Str as one-character Strs,
// copies of the items of a List, Tuple or Set, the keys of a Dict; Type "object is not iterable".
PyOr<std::vector<Value>> py_iter(const Value& v);

// [SECTION] Work budget

// This thread's work budget: the operators + - * / < <= count one step each; passing the limit
// fails with Unsupported "work limit". Sweeps arm it around one solve (see WorkBudget users).
struct WorkBudget {
  std::uint64_t steps = 0;
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
  bool exceeded = false;
};

inline WorkBudget& work_budget() noexcept {
  static thread_local WorkBudget budget;
  return budget;
}

PyError py_err_work_limit();

// Counts one step; fails past the limit with exceeded set (the step stays counted).
inline PyStatus work_tick() {
  WorkBudget& b = work_budget();
  if (++b.steps <= b.limit) return py_ok();
  b.exceeded = true;
  return py_err_work_limit();
}
