// Comparison, equality and ordering: the operators through pyeval, py_unique and py_is.
#include <gtest/gtest.h>

#include "panic.h"
#include "py/compare.h"
#include "py/text.h"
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

// A container that holds itself has no end to compare; the comparison stops as a defect (a panic,
// caught where a computation's boundary is) instead of exhausting the stack, and the thread's
// comparisons work normally afterwards.
TEST(PyCompare, SelfHoldingContainersStopAsADefect) {
  PanicHook old = panic_set_hook([](const std::string&) {});
  const std::string panic =
      "!Driver: panic: containers compared deeper than 1000 levels (a container that holds itself?)";
  // Each case breaks its cycle at the end, so that the containers are freed.
  expect_pyeval({
      {"a = [1]\na.append(a)\na == a\na.clear()", "None\n" + panic + "\nNone"},
      {"a = [1]\na.append(a)\nb = [1]\nb.append(b)\na < b\na.clear()\nb.clear()",
       "None\nNone\n" + panic + "\nNone\nNone"},
      {"d = {}\nsetitem(d, 'k', [d])\nd == d\nsetitem(d, 'k', 0)", "None\n" + panic + "\nNone"},
      {"t = [0]\nt.append((t,))\nt in [[0, (t,)]]\nt.clear()", "None\n" + panic + "\nNone"},
      {"a = [1]\na.append(a)\na == a\n[[1, 2]] == [[1, 2]]\na.clear()", "None\n" + panic + "\nTrue\nNone"},
  });
  panic_set_hook(old);
}
