#include "lib/formula.h"

#include <array>
#include <string>

#include "lib/rounding.h"
#include "py/compare.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "pyfmt.h"
#include "pymath.h"

// A failed operand passes its failure on: the left operand's first.
#define NUM_PASS_FAILURE(x) \
  if (!(x).ok()) return (x)

Num& Num::operator+=(const Num& y) {
  if (!ok()) return *this;
  if (!y.ok()) return *this = y;
  return *this = py_iadd(v_, y.v_);
}

namespace {

// A Float with a Float or with an Int that a double holds exactly: the runtime's operator on them
// is the IEEE operation on the two doubles after one counted step, done here without going through
// its general result (the formulas are mostly such arithmetic). Two Ints stay with the runtime.
constexpr std::int64_t EXACT_IN_DOUBLE = std::int64_t{1} << 53;

bool as_double(const Value& v, double& out) {
  if (v.is(ValueKind::Float)) {
    out = v.as_float();
    return true;
  }
  if (v.is(ValueKind::Int) && v.as_int() >= -EXACT_IN_DOUBLE && v.as_int() <= EXACT_IN_DOUBLE) {
    out = static_cast<double>(v.as_int());
    return true;
  }
  return false;
}

bool float_operands(const Num& a, const Num& b, double& x, double& y) {
  if (!a.value().is(ValueKind::Float) && !b.value().is(ValueKind::Float)) return false;
  return as_double(a.value(), x) && as_double(b.value(), y);
}

Num float_step(double result) {
  PyStatus tick = work_tick();
  if (!tick.ok()) return tick.take_error();
  return Num(Value::from_float(result));
}

}  // namespace

Num operator+(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  double x, y;
  if (float_operands(a, b, x, y)) return float_step(x + y);
  return py_add(a.value(), b.value());
}
Num operator-(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  double x, y;
  if (float_operands(a, b, x, y)) return float_step(x - y);
  return py_sub(a.value(), b.value());
}
Num operator*(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  double x, y;
  if (float_operands(a, b, x, y)) return float_step(x * y);
  return py_mul(a.value(), b.value());
}
Num operator/(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  double x, y;
  if (float_operands(a, b, x, y) && y != 0.0) return float_step(x / y);
  return py_truediv(a.value(), b.value());
}
Num operator%(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  return py_mod(a.value(), b.value());
}
Num operator-(const Num& a) {
  NUM_PASS_FAILURE(a);
  return py_neg(a.value());
}
Num pow(const Num& a, const Num& b) {
  NUM_PASS_FAILURE(a);
  NUM_PASS_FAILURE(b);
  return py_pow(a.value(), b.value());
}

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
  if (!iterable.ok()) return iterable.error();
  PyOr<std::vector<Value>> values = py_iter(iterable.value());
  if (!values.ok()) return values.take_error();
  std::vector<Num> out;
  out.reserve(values.value().size());
  for (Value& v : values.value()) out.emplace_back(std::move(v));
  return out;
}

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

PyOr<bool> Compare::eval() const {
  if (!a.ok()) return a.error();
  if (!b.ok()) return b.error();
  return or_equal ? py_le(a.value(), b.value()) : py_lt(a.value(), b.value());
}
PyOr<bool> Equal::eval() const {
  if (!a.ok()) return a.error();
  if (!b.ok()) return b.error();
  return py_eq(a.value(), b.value());
}
PyOr<bool> IsNone::eval() const {
  if (!x.ok()) return x.error();
  return py_is(x.value(), Value::none());
}
PyOr<bool> Truth::eval() const {
  if (!x.ok()) return x.error();
  return py_truthy(x.value());
}
PyOr<bool> Contains::eval() const {
  if (!container.ok()) return container.error();
  if (!item.ok()) return item.error();
  PyResult r = py_contains(container.value(), item.value());
  if (!r.ok()) return r.take_error();
  return py_truthy(r.value());
}

Answer& Answer::add(std::string_view symbol, const Num& x) {
  if (err_) return *this;
  if (!x.ok()) {
    err_ = std::make_unique<PyError>(x.error());
    return *this;
  }
  PyResult cleaned = clean_number(x.value());
  if (!cleaned.ok()) {
    err_ = std::make_unique<PyError>(cleaned.take_error());
    return *this;
  }
  pairs_.emplace_back(py_str_new(symbol), cleaned.take());
  return *this;
}

PyResult Answer::result() && {
  if (err_) return std::move(*err_);
  return py_dict_new(std::move(pairs_));
}

PyResult answer(std::initializer_list<Output> outputs) {
  Answer out;
  for (const Output& o : outputs) out.add(o.symbol, o.value);
  return std::move(out).result();
}
