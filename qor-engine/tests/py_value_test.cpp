// The value model: integer normalisation, truth, items, aliasing, the work budget and the method
// dispatcher's answers for kinds whose tables live elsewhere.
#include <gtest/gtest.h>

#include <cmath>

#include "py/compare.h"
#include "py/kind_methods.h"
#include "py/methods.h"
#include "py/numeric.h"
#include "py/text.h"
#include "pyfmt/pyfmt.h"
#include "support/pyeval_support.h"

namespace {

// Sums that leave the 64-bit range become big integers, and sums that come back into it must read
// as before; True + True shows a bool adds as the integer 1.
TEST(PyValue, IntegersAreNormalised) {
  expect_pyeval({
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775807 + 1", "9223372036854775808"},
      {"9223372036854775807 + 1 - 1", "9223372036854775807"},
      {"-9223372036854775808 - 1", "-9223372036854775809"},
      {"True + True", "2"},
  });
  // INT64_MAX + 1 is held as a BigInt, and subtracting 1 must hand back the small Int kind, not a
  // BigInt of the same value, so the kind is checked and not only the text.
  PyResult r = py_sub(py_add(Value::from_int(INT64_MAX), Value::from_int(1)).value(), Value::from_int(1));
  EXPECT_EQ(r.value().kind(), ValueKind::Int);
  EXPECT_EQ(py_add(Value::from_int(INT64_MAX), Value::from_int(1)).value().kind(), ValueKind::BigInt);
}

TEST(PyValue, Truth) {
  // Truth goes by value and size, not contents: NaN is nonzero so true, -0.0 equals zero so false,
  // a complex with a NaN part is true, and a tuple holding only None is true because it is not
  // empty.
  struct Case {
    Value v;
    bool truth;
  } cases[] = {
      {Value::from_float(NAN), true},
      {Value::from_float(-0.0), false},
      {Value::from_complex(0.0, 0.0), false},
      {Value::from_complex(0.0, NAN), true},
      {py_fraction_new(mpq_class(0)), false},
      {py_fraction_new(mpq_class(1, 3)), true},
      {Value::none(), false},
      {py_str_new(""), false},
      {py_list_new({}), false},
      {py_tuple_new({Value::none()}), true},
      {py_dict_new({}), false},
      {py_set_from_distinct({}), false},
      {py_function_new([](std::span<const Value>) -> PyResult { return Value::none(); }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(py_repr(c.v));
    EXPECT_EQ(py_truthy(c.v), c.truth);
  }
}

// Here 1 and 1.0 stay separate keys because py_dict_new stores the pairs as given, and iterating
// the dict yields its keys in insertion order.
TEST(PyValue, DictKeepsEqualKeysAndItemsFollowInsertionOrder) {
  Value d = py_dict_new({{Value::from_int(1), py_str_new("a")}, {Value::from_float(1.0), py_str_new("b")}});
  EXPECT_EQ(py_repr(d), "{1: 'a', 1.0: 'b'}");
  PyOr<std::vector<Value>> keys = py_iter(d);
  ASSERT_TRUE(keys.ok());
  EXPECT_EQ(py_repr(py_list_new(keys.take())), "[1, 1.0]");
  EXPECT_EQ(py_repr(py_list_new(py_iter(py_str_new("ab")).take())), "['a', 'b']");
  // A set built from distinct items iterates in the order given, 3 then 1, not sorted.
  Value set = py_set_from_distinct({Value::from_int(3), Value::from_int(1)});
  EXPECT_EQ(py_repr(py_list_new(py_iter(set).take())), "[3, 1]");
  EXPECT_EQ(py_iter(Value::from_int(5)).error(), py_err_type("object is not iterable"));
}

TEST(PyValue, ListsAreSharedByTheirHolders) {
  // += changes the one list that x, y and t all hold, while x = x + [2] builds a new list and
  // rebinds only x, so y stays [1]; x += x gives [1, 1].
  expect_pyeval({
      {"x = [1]\ny = x\nt = (x,)\nx += [2]\ny\nt", "[1, 2]\n([1, 2],)"},
      {"x = [1]\nx += x\nx", "[1, 1]"},
      {"x = [1]\ny = x\nx = x + [2]\ny", "[1]"},
  });
}

// Arms the budget the way the figure sweeps do and restores it afterwards.
class PyBudget : public ::testing::Test {
 protected:
  // The limit is set relative to the running step count, which is not reset between tests, and
  // exceeded is cleared so an earlier trip does not carry over.
  void arm(std::uint64_t allowance) {
    WorkBudget& b = work_budget();
    b.limit = b.steps + allowance;
    b.exceeded = false;
  }
  // Lifting the limit back to the maximum keeps later tests from being stopped by an allowance
  // armed here.
  void TearDown() override {
    work_budget().limit = std::numeric_limits<std::uint64_t>::max();
    work_budget().exceeded = false;
  }
  static std::uint64_t steps() { return work_budget().steps; }
};

TEST_F(PyBudget, OperatorsCountOneStepEach) {
  Value one = Value::from_int(1);
  // Each case records the steps its operator adds: arithmetic and ordering count one, the Fraction
  // plus float sum counts two, and %, **, ==, unary minus and list += count none.
  struct Case {
    const char* what;
    std::function<bool()> op;
    std::uint64_t steps;
  } cases[] = {
      {"1 + 1", [&] { return py_add(one, one).ok(); }, 1},
      {"1 - 1", [&] { return py_sub(one, one).ok(); }, 1},
      {"1 * 1", [&] { return py_mul(one, one).ok(); }, 1},
      {"1 / 1", [&] { return py_truediv(one, one).ok(); }, 1},
      {"1 < 1", [&] { return py_lt(one, one).ok(); }, 1},
      {"1 <= 1", [&] { return py_le(one, one).ok(); }, 1},
      {"Fraction(1, 2) + 0.25", [&] { return py_add(py_fraction_new(mpq_class(1, 2)), Value::from_float(0.25)).ok(); },
       2},
      {"5 % 3", [&] { return py_mod(Value::from_int(5), Value::from_int(3)).ok(); }, 0},
      {"2 ** 3", [&] { return py_pow(Value::from_int(2), Value::from_int(3)).ok(); }, 0},
      {"1 == 1", [&] { return py_eq(one, one); }, 0},
      {"-1", [&] { return py_neg(one).ok(); }, 0},
      {"x += [1]", [&] { return py_iadd(py_list_new({}), py_list_new({one})).ok(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is taken as a difference because the shared counter keeps running.
    std::uint64_t before = steps();
    EXPECT_TRUE(c.op());
    EXPECT_EQ(steps() - before, c.steps);
  }
}

TEST_F(PyBudget, ArmedBudgetStopsTheSecondCountedOperator) {
  Value one = Value::from_int(1);
  // An allowance of one is spent by the add; the uncounted pow and mod still pass, so the float
  // multiply is the first operator refused.
  arm(1);
  EXPECT_TRUE(py_add(one, one).ok());
  EXPECT_TRUE(py_pow(one, one).ok());  // counts nothing
  EXPECT_TRUE(py_mod(one, one).ok());  // counts nothing
  PyResult r = py_mul(Value::from_float(2.0), Value::from_float(3.0));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), py_err_unsupported("work limit"));
  EXPECT_TRUE(work_budget().exceeded);
  // Every counted operator fails whatever its operands; equality and powers still answer.
  EXPECT_EQ(py_lt(one, Value::from_int(2)).error(), py_err_unsupported("work limit"));
  // The refusal comes before operand kinds are looked at: str + None reports the work limit, not a
  // type error.
  EXPECT_EQ(py_add(py_str_new("a"), Value::none()).error(), py_err_unsupported("work limit"));
  EXPECT_FALSE(py_eq(one, Value::from_int(2)));
  EXPECT_EQ(py_repr(py_pow(Value::from_int(2), Value::from_int(10)).value()), "1024");
}

TEST(PyMethods, KindsWithoutTablesAnswerTheirUnknownMethodText) {
  // Unknown methods on ints, lists and None report only the method name, a set's adds a set
  // prefix, and str.find is refused as a whole.
  expect_pyeval({
      {"(3).foo()", "!Unsupported: method .foo"},
      {"[].pop()", "!Unsupported: method .pop"},
      {"None.x()", "!Unsupported: method .x"},
      {"{1}.foo()", "!Unsupported: method set.foo"},
      {"'ab'.find('a')", "!Unsupported: str.find"},
  });
  // With index 1 past the single argument, method_arg fails with a type error naming the method;
  // index 0 returns the argument.
  Value args[] = {Value::from_int(1)};
  EXPECT_EQ(method_arg(args, 1, "append").error(), py_err_type("append() missing an argument"));
  EXPECT_EQ(py_repr(method_arg(args, 0, "append").value()), "1");
}

}  // namespace
