// Formulas on runtime values: `Num`, a value or the first failure of the steps that made it, with
// C++ operators that are the runtime's operators, so that a procedure's formula reads like the
// formula it computes and still runs on the value runtime, one runtime operation per operator.
//
// [SECTION] Num
// [SECTION] Literals
// [SECTION] Arithmetic operators
// [SECTION] Math module and builtins
// [SECTION] Conditions
//
// A procedure's answer, built from Nums and rounded, is lib/answer.h's.
//
// What each C++ form runs (operands are read, never consumed):
//   a + b   py_add(a, b)        a - b   py_sub(a, b)        a * b   py_mul(a, b)
//   a / b   py_truediv(a, b)    a % b   py_mod(a, b)        -a      py_neg(a)
//   pow(a, b)  py_pow(a, b)     a += b  py_iadd(a, b)       abs(a)  py_abs(a)
//   exp(a), log(a), sqrt(a), sin(a), degrees(a), ... math_call("exp", a), ...
//   atan2(y, x)  math_atan2     hypot(x, y)  math_hypot     to_float(a)  py_float(a)
//   a < b   py_lt(a, b)         a <= b  py_le(a, b)
//   a > b   py_lt(b, a)         a >= b  py_le(b, a)         (the runtime's reflected comparison)
//   eq(a, b) py_eq              is_none(a) py_is(a, None)   contains(c, x) py_contains(c, x)
//
// Kinds of literals. A C++ integer literal is a runtime Int and a C++ floating literal a runtime
// Float, exactly as in Python: `T + 1` adds the Int 1, `T + 1.0` the Float 1.0. I(150) and
// F(288.0) say the same explicitly. A step whose two operands are both C++ literals is NOT a
// runtime step (C++ computes `0.0065 / 288.0` itself, and `2 / 3` is 0): write one side as a
// literal value, `F(0.0065) / 288.0`, `I(11) / 72`. Math functions take a Num: `exp(F(2.0))`,
// never `exp(2.0)` (that is the C library's exp).
//
// Failures. Every operator first passes on the failure of its left operand, then that of its
// right operand, and otherwise runs its runtime operation; so a chain of steps ends carrying the
// failure of the first step that failed, unchanged. C++ does not fix the order in which the two
// operand sub-expressions of one operator are computed; their values do not depend on it (each
// runtime operation is a function of its operands), only which of two sub-expressions first
// meets the work limit of a figure sweep. Where a procedure's description puts a test between steps, put the
// steps before it on their own lines and PY_CHECK the test.
//
// Conditions. A comparison is not computed where it is written: `lo <= x && x <= hi` is a
// condition that require() or test() computes from left to right, stopping at the first
// comparison that decides (as Python's chained comparisons and `and` / `or` do), so a comparison
// that is not needed counts no work step.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "pycore/value.h"

// The steps a formula is made of are inlined into it whatever its length: each is a few
// instructions on the usual operands, and a call would cost as much as the step.
#define NUM_STEP [[gnu::always_inline]] inline

// [SECTION] Num

class Num {
  // The failure is boxed and rare: deleting it is out of line. The value's destructor runs only
  // for a shared kind (the inline kinds own nothing), so destroying or moving a Num that holds a
  // number is a few inline instructions.
  struct ErrorDeleter {
    void operator()(PyError* e) const noexcept;
  };
  using ErrorBox = std::unique_ptr<PyError, ErrorDeleter>;
  static ErrorBox box(PyError&& e);
  static ErrorBox box(const PyError& e);

 public:
  Num() : v_() {}  // None
  Num(Value v) : v_(std::move(v)) {}
  Num(PyResult r) : v_() {
    if (r.ok()) [[likely]] {
      v_ = r.take();
    } else {
      err_ = box(r.take_error());
    }
  }
  Num(PyError e) : v_(), err_(box(std::move(e))) {}
  // Literals: a C++ integer is a runtime Int, a C++ double a runtime Float.
  Num(int i) : v_(Value::from_int(i)) {}
  Num(long i) : v_(Value::from_int(i)) {}
  Num(long long i) : v_(Value::from_int(i)) {}
  Num(double x) : v_(Value::from_float(x)) {}
  Num(float) = delete;  // single precision would change the literal
  Num(bool) = delete;   // a truth value is not a number here; use test() or a condition

  [[gnu::always_inline]] Num(const Num& o) : v_(o.v_) {
    if (o.err_) [[unlikely]]
      err_ = box(*o.err_);
  }
  [[gnu::always_inline]] Num(Num&& o) noexcept : v_(std::move(o.v_)), err_(std::move(o.err_)) {}
  Num& operator=(const Num& o) {
    if (this != &o) *this = Num(o);
    return *this;
  }
  Num& operator=(Num&& o) noexcept {
    if (this != &o) {
      drop_value();
      new (&v_) Value(std::move(o.v_));
      err_ = std::move(o.err_);
    }
    return *this;
  }
  [[gnu::always_inline]] ~Num() { drop_value(); }

  bool ok() const noexcept { return !err_; }
  // The value; only when ok(). A failing Num holds None here.
  const Value& value() const noexcept { return v_; }
  // The failure; only when !ok().
  const PyError& error() const noexcept { return *err_; }

  // The value or the failure, as the runtime's result.
  PyResult result() const& { return ok() ? PyResult(v_) : PyResult(*err_); }
  PyResult result() && { return ok() ? PyResult(std::move(v_)) : PyResult(std::move(*err_)); }
  // Success or the failure, for PY_CHECK(x.status()).
  PyStatus status() const { return ok() ? py_ok() : PyStatus(*err_); }

  // x += y is py_iadd (for numbers the same as py_add).
  Num& operator+=(const Num& y);

 private:
  [[gnu::always_inline]] void drop_value() noexcept {
    if (v_.is_shared()) [[unlikely]]
      drop_shared_value();
  }
  void drop_shared_value() noexcept;  // out of line: v_.~Value()

  union {
    Value v_;  // alive from construction; destroyed by drop_value
  };
  ErrorBox err_;
};

// [SECTION] Literals

inline Num I(std::int64_t i) { return Num(Value::from_int(i)); }
inline Num F(double x) { return Num(Value::from_float(x)); }
inline Num S(std::string_view text) { return Num(py_str_new(text)); }
inline Num NONE() { return Num(); }

// [SECTION] Arithmetic operators
//
// Two Floats, or an Int beside a Float, are served here, inline, exactly as the runtime's
// operators serve them (one work step counted before the operation, the IEEE operation on the
// doubles, ZeroDivision for a zero divisor); every other pair goes to num_detail::add etc., which
// serve two Ints without calling the runtime and hand everything else to py_add etc. A failing
// Num holds None, so a number operand is always a computed one.

namespace num_detail {

// One work step, counted as the runtime's operators count it (work_tick): false past the limit,
// with the budget marked exceeded.
NUM_STEP bool count_step() noexcept {
  WorkBudget& b = work_budget();
  if (++b.steps <= b.limit) [[likely]]
    return true;
  b.exceeded = true;
  return false;
}

// The two doubles the runtime's operators compute with for a Float-Float, Int-Float or
// Float-Int pair (an Int converted to the nearest double); false for every other pair.
NUM_STEP bool real_pair(const Num& a, const Num& b, double& x, double& y) noexcept {
  const Value &va = a.value(), &vb = b.value();
  if (va.is(ValueKind::Float)) [[likely]] {
    x = va.as_float();
  } else if (va.is(ValueKind::Int)) {
    x = static_cast<double>(va.as_int());
  } else {
    return false;
  }
  if (vb.is(ValueKind::Float)) [[likely]] {
    y = vb.as_float();
  } else if (vb.is(ValueKind::Int) && va.is(ValueKind::Float)) {
    y = static_cast<double>(vb.as_int());
  } else {
    return false;
  }
  return true;
}

Num work_limit();     // the runtime's "work limit" failure
Num zero_division();  // the runtime's ZeroDivision

Num add(const Num& a, const Num& b);
Num sub(const Num& a, const Num& b);
Num mul(const Num& a, const Num& b);
Num div(const Num& a, const Num& b);
Num neg(const Num& a);

}  // namespace num_detail

NUM_STEP Num operator+(const Num& a, const Num& b) {
  double x, y;
  if (num_detail::real_pair(a, b, x, y)) [[likely]] {
    if (!num_detail::count_step()) return num_detail::work_limit();
    return Num(x + y);
  }
  return num_detail::add(a, b);
}
NUM_STEP Num operator-(const Num& a, const Num& b) {
  double x, y;
  if (num_detail::real_pair(a, b, x, y)) [[likely]] {
    if (!num_detail::count_step()) return num_detail::work_limit();
    return Num(x - y);
  }
  return num_detail::sub(a, b);
}
NUM_STEP Num operator*(const Num& a, const Num& b) {
  double x, y;
  if (num_detail::real_pair(a, b, x, y)) [[likely]] {
    if (!num_detail::count_step()) return num_detail::work_limit();
    return Num(x * y);
  }
  return num_detail::mul(a, b);
}
NUM_STEP Num operator/(const Num& a, const Num& b) {
  double x, y;
  if (num_detail::real_pair(a, b, x, y)) [[likely]] {
    if (!num_detail::count_step()) return num_detail::work_limit();
    if (y == 0.0) return num_detail::zero_division();
    return Num(x / y);
  }
  return num_detail::div(a, b);
}
Num operator%(const Num& a, const Num& b);
NUM_STEP Num operator-(const Num& a) {
  if (a.value().is(ValueKind::Float)) return Num(-a.value().as_float());
  return num_detail::neg(a);
}
Num pow(const Num& a, const Num& b);

// [SECTION] Math module and builtins

// math_call(name, x): the math module function of that name.
Num math(std::string_view name, const Num& x);
// A Float argument of the most used functions goes straight to the function (the math module's
// own rules and routines, without looking the name up); every other argument to math().
namespace num_detail {
Num sqrt_float(double x);
Num exp_float(double x);
Num log_float(double x);
Num tanh_float(double x);
Num sin_float(double x);
Num cos_float(double x);
}  // namespace num_detail
inline Num sqrt(const Num& x) {
  return x.value().is(ValueKind::Float) ? num_detail::sqrt_float(x.value().as_float()) : math("sqrt", x);
}
inline Num exp(const Num& x) {
  return x.value().is(ValueKind::Float) ? num_detail::exp_float(x.value().as_float()) : math("exp", x);
}
inline Num expm1(const Num& x) { return math("expm1", x); }
inline Num log(const Num& x) {
  return x.value().is(ValueKind::Float) ? num_detail::log_float(x.value().as_float()) : math("log", x);
}
inline Num log1p(const Num& x) { return math("log1p", x); }
inline Num log2(const Num& x) { return math("log2", x); }
inline Num log10(const Num& x) { return math("log10", x); }
inline Num sin(const Num& x) {
  return x.value().is(ValueKind::Float) ? num_detail::sin_float(x.value().as_float()) : math("sin", x);
}
inline Num cos(const Num& x) {
  return x.value().is(ValueKind::Float) ? num_detail::cos_float(x.value().as_float()) : math("cos", x);
}
inline Num tan(const Num& x) { return math("tan", x); }
inline Num asin(const Num& x) { return math("asin", x); }
inline Num acos(const Num& x) { return math("acos", x); }
inline Num atan(const Num& x) { return math("atan", x); }
inline Num sinh(const Num& x) { return math("sinh", x); }
inline Num cosh(const Num& x) { return math("cosh", x); }
inline Num tanh(const Num& x) {
  return x.value().is(ValueKind::Float) ? num_detail::tanh_float(x.value().as_float()) : math("tanh", x);
}
inline Num radians(const Num& x) { return math("radians", x); }
inline Num degrees(const Num& x) { return math("degrees", x); }
inline Num isfinite(const Num& x) { return math("isfinite", x); }  // a Bool
Num atan2(const Num& y, const Num& x);
Num hypot(const Num& x, const Num& y);
Num abs(const Num& x);
Num to_float(const Num& x);                      // py_float
Num max2(const Num& a, const Num& b);            // py_max2
Num call(const Num& function, const Num& arg);   // py_call
Num item(const Num& container, const Num& key);  // py_getitem
Num len(const Num& x);                           // py_len
Num sum(const Num& iterable);                    // py_sum
Num zip(const Num& a, const Num& b);             // py_zip
// The items of an iterable, in order (py_iter), or its failure.
PyOr<std::vector<Num>> items(const Num& iterable);

// The failure of a step that one input alone can cause, named after that input: a division by
// zero carried by x becomes the refusal "{input} makes the formula divide by zero", an overflow
// "{input} makes the result too large to compute"; anything else passes unchanged. Without it,
// finish_native refuses such failures in the capability's name ("these inputs make ...").
Num blame(Num x, std::string_view input);

// [SECTION] Conditions

template <class C>
concept TestChain = requires(const C& c) {
  { c.eval() } -> std::same_as<PyOr<bool>>;
};

// a < b (or a <= b), both operands already computed; the runtime comparison runs in eval().
struct Compare {
  Num a, b;
  bool or_equal = false;
  [[gnu::always_inline]] PyOr<bool> eval() const {
    // Two Floats, or an Int and a Float, as the runtime's comparisons serve them: one step,
    // then the IEEE comparison of the doubles.
    double x, y;
    if (num_detail::real_pair(a, b, x, y)) [[likely]] {
      if (!num_detail::count_step()) return py_err_work_limit();
      return or_equal ? x <= y : x < y;
    }
    return eval_general();
  }
  PyOr<bool> eval_general() const;
};
NUM_STEP Compare operator<(const Num& a, const Num& b) { return {a, b, false}; }
NUM_STEP Compare operator<=(const Num& a, const Num& b) { return {a, b, true}; }
NUM_STEP Compare operator>(const Num& a, const Num& b) { return {b, a, false}; }
NUM_STEP Compare operator>=(const Num& a, const Num& b) { return {b, a, true}; }

// py_eq(a, b): exact equality across kinds; never fails.
struct Equal {
  Num a, b;
  PyOr<bool> eval() const;
};
inline Equal eq(const Num& a, const Num& b) { return {a, b}; }

// py_is(x, None).
struct IsNone {
  Num x;
  PyOr<bool> eval() const {
    if (!x.ok()) return x.error();
    return x.value().is(ValueKind::None);  // py_is(x, None): only None is None
  }
};
inline IsNone is_none(const Num& x) { return {x}; }

// py_truthy(x).
struct Truth {
  Num x;
  PyOr<bool> eval() const;
};
inline Truth truth(const Num& x) { return {x}; }

// py_contains(container, item): item in container.
struct Contains {
  Num container, item;
  PyOr<bool> eval() const;
};
inline Contains contains(const Num& container, const Num& item) { return {container, item}; }

template <TestChain L, TestChain R>
struct CondAnd {
  L l;
  R r;
  PyOr<bool> eval() const {
    PyOr<bool> first = l.eval();
    if (!first.ok() || !first.value()) return first;
    return r.eval();
  }
};
template <TestChain L, TestChain R>
struct CondOr {
  L l;
  R r;
  PyOr<bool> eval() const {
    PyOr<bool> first = l.eval();
    if (!first.ok() || first.value()) return first;
    return r.eval();
  }
};
template <TestChain C>
struct CondNot {
  C c;
  PyOr<bool> eval() const {
    PyOr<bool> v = c.eval();
    if (!v.ok()) return v;
    return !v.value();
  }
};
template <TestChain L, TestChain R>
CondAnd<L, R> operator&&(L l, R r) {
  return {std::move(l), std::move(r)};
}
template <TestChain L, TestChain R>
CondOr<L, R> operator||(L l, R r) {
  return {std::move(l), std::move(r)};
}
template <TestChain C>
CondNot<C> operator!(C c) {
  return {std::move(c)};
}
// a != b: the negation of py_eq.
inline CondNot<Equal> ne(const Num& a, const Num& b) { return {eq(a, b)}; }

// Computes a condition for a branch: PY_TRY(bool cold, test(T <= 40));
template <TestChain C>
PyOr<bool> test(const C& c) {
  return c.eval();
}
