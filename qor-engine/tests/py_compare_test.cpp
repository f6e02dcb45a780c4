// Comparison, equality and ordering: the operators through pyeval, py_unique and py_is.
#include <gtest/gtest.h>

#include "py/compare.h"
#include "py/text.h"
#include "pyeval.h"
#include "support/pyeval_support.h"

namespace {

TEST(PyCompare, EqualityAcrossKinds) {
  expect_pyeval({
      {"1 == 1.0", "True"},
      {"True == 1", "True"},
      {"2**53 + 1 == 9007199254740992.0", "True"},       // the Int is rounded to a double
      {"2**64 + 1 == 18446744073709551616.0", "False"},  // a BigInt compares exactly
      {"Fraction(1, 2) == 0.5", "True"},
      {"Fraction(1, 3) == 0.3333333333333333", "False"},
      {"1 == (1+0j)", "True"},
      {"Fraction(1, 2) == complex(0.5, 0)", "True"},
      {"2**2000 == complex(1, 0)", "False"},  // the complex conversion fails, the exact one refuses
      {"float('nan') == float('nan')", "False"},
      {"[1, 2] == [1, 2.0]", "True"},
      {"[1] == (1,)", "False"},
      {"'1' == 1", "False"},
      {"None == None", "True"},
      {"None == 0", "False"},
      {"{1: 2, 3: 4} == {3: 4, 1: 2}", "True"},
      {"{1: 2} == {1: 3}", "False"},
      {"{1, 2} == {2, 1.0}", "True"},
      {"(1, 2) != (1, 2, 3)", "True"},
      {"mpf('0.5') == Fraction(1, 2)", "True"},
      {"0.5 == mpf('0.5')", "True"},
      {"mpf('0.5') == 'x'", "False"},
  });
}

TEST(PyCompare, Ordering) {
  expect_pyeval({
      {"float('nan') < 1.0", "False"},
      {"1 <= float('nan')", "False"},
      {"Fraction(1, 2) < float('nan')", "!Unsupported: nan"},
      {"2**70 < float('inf')", "True"},
      {"float('-inf') < -2**70", "True"},
      {"Fraction(1, 3) < 0.3333333333333333", "False"},
      {"Fraction(1, 3) > 0.3333333333333333", "True"},
      {"[1, 2] < [1, 3]", "True"},
      {"(1, 2) < (1, 2, 0)", "True"},
      {"[1, 'a'] < [1, 2]", "!Type: '<' not supported"},
      {"[1] < (1,)", "!Type: '<' not supported"},
      {"'a' < 'b'", "True"},
      {"'ab' < 'a'", "False"},
      {"'é' > 'z'", "True"},  // by code point
      {"None < 1", "!Type: '<' not supported"},
      {"(1+0j) < 2", "!Type: '<' not supported"},
      {"{1} < {1, 2}", "True"},
      {"{1, 2} < {1, 2}", "False"},
      {"{1, 2} <= {2, 1}", "True"},
      {"{1} < [1]", "!Type: unsupported operand for <"},
      {"[1] <= {1}", "!Type: unsupported operand for <="},
      {"10**30 <= 'x'", "!Type: unsupported operand for <"},
      {"Fraction(1, 2) > 'x'", "!Type: unsupported operand for <"},
      {"1 < 2 < 3", "True"},
      {"1 < 3 < 2", "False"},
      {"3 > 2 >= 2 == 2.0 != 1", "True"},
      {"1 < 'a' < 0", "!Type: '<' not supported"},
      {"mpf('1.5') < 2", "True"},
      {"mpf('1.5') <= 1", "False"},
      {"mpf('1.5') < 'a'", "False"},
  });
}

TEST(PyCompare, Identity) {
  expect_pyeval({
      {"x = [1]\nx is x", "True"},
      {"x = 1.5\nx is x", "False"},
      {"x = 'a'\ny = x\nx is y", "True"},
      {"256 is 256", "True"},
      {"257 is 257", "False"},
      {"-5 is -5", "True"},
      {"None is None", "True"},
      {"True is True", "True"},
      {"True is not 1", "True"},
      {"x = 2**70\nx is x", "False"},
  });
}

TEST(PyCompare, UniqueKeepsTheFirstOfEqualItems) {
  std::vector<Value> items = {Value::from_int(1), Value::from_float(1.0), Value::from_bool(true),
                              Value::from_int(2), py_str_new("a"),        py_str_new("a")};
  EXPECT_EQ(py_repr(py_list_new(py_unique(std::move(items)))), "[1, 2, 'a']");
  expect_pyeval({{"{1, 1.0, True, 2, 'a', 'a'}", "{1, 2, 'a'}"}});
}

}  // namespace

namespace {

// Lines that bind `name` to a list nested `levels` deep around `inner`.
std::string nested_list(const char* name, int levels, const char* inner = "[]") {
  std::string lines = std::string(name) + " = " + inner;
  for (int i = 0; i < levels; ++i) lines += std::string("\n") + name + " = [" + name + "]";
  return lines;
}

// A container that holds itself has no end to compare; the comparison stops at the depth limit
// and fails with the limit's error instead of exhausting the stack, and the thread's comparisons
// work normally afterwards.
TEST(PyCompare, SelfHoldingContainersAreNestedTooDeeply) {
  const std::string deep = "!Unsupported: value nested too deeply";
  // Each case breaks its cycle at the end, so that the containers are freed.
  expect_pyeval({
      {"a = [1]\na.append(a)\na == a\na.clear()", "None\n" + deep + "\nNone"},
      {"a = [1]\na.append(a)\nb = [1]\nb.append(b)\na < b\na.clear()\nb.clear()",
       "None\nNone\n" + deep + "\nNone\nNone"},
      {"d = {}\nsetitem(d, 'k', [d])\nd == d\nsetitem(d, 'k', 0)", "None\n" + deep + "\nNone"},
      {"t = [0]\nt.append((t,))\nt in [[0, (t,)]]\nt.clear()", "None\n" + deep + "\nNone"},
      {"a = [1]\na.append(a)\na == a\n[[1, 2]] == [[1, 2]]\na.clear()", "None\n" + deep + "\nTrue\nNone"},
      {"a = [1]\na.append(a)\na\na.clear()", "None\n[1, [...]]\nNone"},
  });
}

// Containers nested deeper than the limit without any cycle: every comparison answers the limit's
// error; one level less compares as usual.
TEST(PyCompare, AcyclicNestingPastTheLimit) {
  const std::string deep = "!Unsupported: value nested too deeply";
  const std::string pair = nested_list("a", 1500) + "\n" + nested_list("b", 1500) + "\n";
  const std::string fits = nested_list("a", 998) + "\n" + nested_list("b", 998) + "\n";
  struct Case {
    const char* line;
    const char* past;  // what the 1,500-level pair prints
    const char* fits;  // what the 999-level pair prints
  };
  const Case cases[] = {
      {"a == b", deep.c_str(), "True"},
      {"a != b", deep.c_str(), "False"},
      {"a < b", deep.c_str(), "False"},
      {"a <= b", deep.c_str(), "True"},
      {"a in [b]", deep.c_str(), "True"},
      {"[b].index(a)", deep.c_str(), "0"},
      {"[b].count(a)", deep.c_str(), "1"},
      {"{1: 2}[a]", deep.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(pyeval_run_text(pair + c.line), std::string(c.past) + "\n");
    if (c.fits) {
      EXPECT_EQ(pyeval_run_text(fits + c.line), std::string(c.fits) + "\n");
    }
  }
  // py_eq itself never fails: past the limit it answers unequal.
  Value x = py_list_new({}), y = py_list_new({});
  for (int i = 0; i < 1500; ++i) {
    x = py_list_new({x});
    y = py_list_new({y});
  }
  EXPECT_FALSE(py_eq(x, y));
  PyOr<bool> checked = py_eq_checked(x, y);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error(), py_err_too_deep());
  EXPECT_TRUE(py_eq(py_list_new({Value::from_int(1)}), py_list_new({Value::from_int(1)})));
}

}  // namespace
