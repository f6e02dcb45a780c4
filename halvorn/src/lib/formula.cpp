/*
 * Computes the steps of a formula on runtime values. Each operator or function first hands on the
 * failure of its left operand, then of its right operand, and only then either computes the pair
 * itself or calls the matching runtime operation, so a chain of steps ends with its first failure
 * unchanged. The num_detail functions take the pairs the header's inline operators leave.
 * Conditions are built without being computed, and run only when eval() is called.
 */
#include "lib/formula.h"

#include <array>
#include <cmath>
#include <string>

#include "py/compare.h"
#include "py/containers.h"
#include "py/mathmodule.h"
#include "py/numeric.h"
#include "pyfmt/pyfmt.h"
#include "pymath/routines.h"

// A failed operand passes its failure on: the left operand's first.
#define NUM_PASS_FAILURE(x) \
  if (!(x).ok()) return (x)

void Num::ErrorDeleter::operator()(PyError* e) const noexcept { delete e; }
// v_ lives in an anonymous union, so its destructor is never run automatically. drop_value calls
// this only for a shared kind.
void Num::drop_shared_value() noexcept { v_.~Value(); }
Num::ErrorBox Num::box(PyError&& e) { return ErrorBox(new PyError(std::move(e))); }
Num::ErrorBox Num::box(const PyError& e) { return ErrorBox(new PyError(e)); }

namespace {

bool int_pair(const Value& a, const Value& b) { return a.is(ValueKind::Int) && b.is(ValueKind::Int); }

}  // namespace

namespace num_detail {

Num work_limit() { return Num(py_err_work_limit()); }
Num zero_division() { return Num(py_err_zero_division()); }

// The pairs the inline operators leave: after the failures of the operands, two Ints whose result
// stays a 64-bit integer are computed here (counting the one step first); every other pair, an
// integer overflow included, goes to the runtime operator, which counts the step itself.
Num add(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  const Value &va = a.value(), &vb = b.value();
  std::int64_t s;
  // The builtin is true when the exact result does not fit. INT64_MAX plus 1 goes to py_add, which
  // counts its own step, so no step is counted twice.
  if (int_pair(va, vb) && !__builtin_add_overflow(va.as_int(), vb.as_int(), &s)) {
    // The step is counted before the result is made. Past the limit, the answer is the work-limit
    // failure instead of the sum.
    if (!count_step()) return work_limit();
    return Num(Value::from_int(s));
  }
  return py_add(va, vb);
}
Num sub(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  const Value &va = a.value(), &vb = b.value();
  std::int64_t s;
  if (int_pair(va, vb) && !__builtin_sub_overflow(va.as_int(), vb.as_int(), &s)) {
    if (!count_step()) return work_limit();
    return Num(Value::from_int(s));
  }
  return py_sub(va, vb);
}
Num mul(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  const Value &va = a.value(), &vb = b.value();
  std::int64_t p;
  if (int_pair(va, vb) && !__builtin_mul_overflow(va.as_int(), vb.as_int(), &p)) {
    if (!count_step()) return work_limit();
    return Num(Value::from_int(p));
  }
  return py_mul(va, vb);
}
// An Int divided by an Int is computed on the two nearest doubles, as the runtime does.
Num div(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  const Value &va = a.value(), &vb = b.value();
  if (int_pair(va, vb)) {
    if (!count_step()) return work_limit();
    double y = static_cast<double>(vb.as_int());
    // The step is counted before the divisor is tested, so I(1) / 0 counts one step and then fails
    // with ZeroDivision. Otherwise I(7) / 2 gives the Float 3.5.
    if (y == 0.0) return zero_division();
    return Num(static_cast<double>(va.as_int()) / y);
  }
  return py_truediv(va, vb);
}
Num neg(const Num& a) {
  NUM_PASS_FAILURE(a);
  return py_neg(a.value());
}

}  // namespace num_detail

Num& Num::operator+=(const Num& y) {
  if (!ok()) return *this;
  // A failing y replaces this Num with a copy of y, which boxes its own copy of the failure.
  if (!y.ok()) return *this = y;
  // Only two Floats are added here. An Int on either side goes to py_iadd, whose result replaces
  // this Num.
  if (v_.is(ValueKind::Float) && y.v_.is(ValueKind::Float)) {
    if (!num_detail::count_step()) return *this = num_detail::work_limit();
    v_ = Value::from_float(v_.as_float() + y.v_.as_float());
    return *this;
  }
  return *this = py_iadd(v_, y.v_);
}

Num operator%(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  return py_mod(a.value(), b.value());
}
Num pow(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  return py_pow(a.value(), b.value());
}

namespace num_detail {

// As the math module computes each for a Float (math_call): the same routine, the same domain
// and range rules.
Num sqrt_float(double x) { return x < 0 ? Num(py_err_value("math domain error")) : Num(std::sqrt(x)); }
Num exp_float(double x) {
  double r = math_exp(x);
  // A NaN from a finite argument is a domain error, and an infinity from a finite argument is an
  // overflow. A NaN or infinite argument answers the routine's own result without failure.
  if (std::isnan(r) && std::isfinite(x)) return Num(py_err_value("math domain error"));
  if (std::isinf(r) && std::isfinite(x)) return Num(py_err_overflow());
  return Num(r);
}
// x <= 0 is false for NaN, so a NaN argument reaches math_ln rather than the domain error.
Num log_float(double x) { return x <= 0 ? Num(py_err_value("math domain error")) : Num(math_ln(x)); }
Num tanh_float(double x) { return Num(math_tanh(x)); }
Num sin_float(double x) { return std::isinf(x) ? Num(py_err_value("math domain error")) : Num(std::sin(x)); }
Num cos_float(double x) { return std::isinf(x) ? Num(py_err_value("math domain error")) : Num(std::cos(x)); }

}  // namespace num_detail

Num math(std::string_view name, const Num& x) {
  NUM_PASS_FAILURE(x);
  return math_call(name, x.value());
}
Num atan2(const Num& y, const Num& x) {
  NUM_PASS_FAILURE(y);
  NUM_PASS_FAILURE(x);
  return math_atan2(y.value(), x.value());
}
Num hypot(const Num& x, const Num& y) {
  NUM_PASS_FAILURE(x);
  NUM_PASS_FAILURE(y);
  std::array<Value, 2> args{x.value(), y.value()};
  return math_hypot(args);
}
Num abs(const Num& x) {
  NUM_PASS_FAILURE(x);
  return py_abs(x.value());
}
Num to_float(const Num& x) {
  NUM_PASS_FAILURE(x);
  return py_float(x.value());
}
Num max2(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  return py_max2(a.value(), b.value());
}
Num call(const Num& function, const Num& arg) {
  NUM_PASS_FAILURE(function);
  NUM_PASS_FAILURE(arg);
  return py_call(function.value(), arg.value());
}
Num item(const Num& container, const Num& key) {
  NUM_PASS_FAILURE(container);
  NUM_PASS_FAILURE(key);
  return py_getitem(container.value(), key.value());
}
Num len(const Num& x) {
  NUM_PASS_FAILURE(x);
  return py_len(x.value());
}
Num sum(const Num& iterable) {
  NUM_PASS_FAILURE(iterable);
  return py_sum(iterable.value());
}
Num zip(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  return py_zip(a.value(), b.value());
}
PyOr<std::vector<Num>> items(const Num& iterable) {
  // A failing iterable answers a copy of its failure, and a failing py_iter answers its own
  // failure. Otherwise each item is moved into a Num of its own, in iteration order.
  if (!iterable.ok()) return iterable.error();
  PyOr<std::vector<Value>> values = py_iter(iterable.value());
  if (!values.ok()) return values.take_error();
  std::vector<Num> out;
  out.reserve(values.value().size());
  for (Value& v : values.value()) out.emplace_back(std::move(v));
  return out;
}

// Only ZeroDivision and Overflow are rewritten, each as a value error that starts with the input's
// text. For the input "RH", a ZeroDivision becomes "RH makes the formula divide by zero".
Num blame(Num x, std::string_view input) {
  if (x.ok()) return x;
  switch (x.error().kind) {
    case PyErrorKind::ZeroDivision:
      return py_err_value(std::string(input) + " makes the formula divide by zero");
    case PyErrorKind::Overflow:
      return py_err_value(std::string(input) + " makes the result too large to compute");
    default:
      return x;
  }
}

// The pairs eval() leaves: after the failures of its operands, two Ints are compared exactly,
// counting one step, as the runtime's comparisons do; every other pair is theirs.
PyOr<bool> Compare::eval_general() const {
  if (!a.ok()) return a.error();
  if (!b.ok()) return b.error();
  const Value &va = a.value(), &vb = b.value();
  // Two Ints are compared as 64-bit integers, not as doubles, so 2^53 + 1 > 2^53 holds even though
  // both convert to the same double.
  if (int_pair(va, vb)) {
    if (!num_detail::count_step()) return py_err_work_limit();
    return or_equal ? va.as_int() <= vb.as_int() : va.as_int() < vb.as_int();
  }
  return or_equal ? py_le(va, vb) : py_lt(va, vb);
}
PyOr<bool> Equal::eval() const {
  if (!a.ok()) return a.error();
  if (!b.ok()) return b.error();
  return py_eq(a.value(), b.value());
}
PyOr<bool> Truth::eval() const {
  if (!x.ok()) return x.error();
  return py_truthy(x.value());
}
PyOr<bool> Contains::eval() const {
  if (!container.ok()) return container.error();
  if (!item.ok()) return item.error();
  // py_contains answers a runtime value whose truth is then taken with py_truthy. A failure of
  // py_contains is passed on instead.
  PyResult r = py_contains(container.value(), item.value());
  if (!r.ok()) return r.take_error();
  return py_truthy(r.value());
}
