// The pyeval driver itself: its grammar, names, calls, failures and line format.
#include "pyeval.h"

#include <gtest/gtest.h>

#include "support/pyeval_support.h"

namespace {

TEST(Pyeval, Literals) {
  // 0x_ff + 0o17 + 0b101 is 255 + 15 + 5 = 275; \101 is an octal escape and an unknown escape such
  // as \q keeps its backslash; in a dict literal a repeated key keeps its first spelling and last
  // value, so 1.0 and 1 give 1.0: 4.
  expect_pyeval({
      {"123_456", "123456"},
      {"0x_ff + 0o17 + 0b101", "275"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"1.5", "1.5"},
      {"1e5", "100000.0"},
      {".5", "0.5"},
      {"2.", "2.0"},
      {"1_0.5e-1_0", "1.05e-09"},
      {"2j", "2j"},
      {"1.5J", "1.5j"},
      {"1 + 2j", "(1+2j)"},
      {"'a' 'b' \"c\"", "'abc'"},
      {"'\\x41\\101\\u0042\\U00000043\\q'", "'AABC\\\\q'"},
      {"r'\\d+\\''", "\"\\\\d+\\\\'\""},
      {"None, True, False", "(None, True, False)"},
      {"(1, 2,)", "(1, 2)"},
      {"[1, 2,]", "[1, 2]"},
      {"{'a': 1, 'a': 2, 1.0: 3, 1: 4}", "{'a': 2, 1.0: 4}"},
      {"{1, 2, 1}", "{1, 2}"},
  });
}

TEST(Pyeval, OperatorsAndPrecedence) {
  // -2 ** 2 is -(2 ** 2) = -4, and ** groups from the right, 3 ** 2 = 9 then 2 ** 9 = 512; 4 / 2
  // gives 2.0, so 1 + 6 - 2.0 = 5.0; -3 % 4 is 1, taking the divisor's sign; and, or and chained
  // comparisons stop before evaluating 1 / 0.
  expect_pyeval({
      {"-2 ** 2", "-4"},
      {"2 ** -1", "0.5"},
      {"2 ** 3 ** 2", "512"},
      {"1 + 2 * 3 - 4 / 2", "5.0"},
      {"-(1 + 2) % 4", "1"},
      {"+True", "1"},
      {"+'a'", "!Driver: unary + is not in the runtime for str"},
      {"not 0", "True"},
      {"not [1]", "False"},
      {"0 or 'x'", "'x'"},
      {"1 and 0", "0"},
      {"[] or [] and 1", "[]"},
      {"0 and 1 / 0", "0"},  // short-circuit: the division is not evaluated
      {"1 < 0 < 1 / 0", "False"},
      {"1 < 2 != 3", "True"},
      {"1 is not None", "True"},
      {"7 // 2", "!Driver: operator // is not in the runtime"},
  });
}

TEST(Pyeval, NamesAndAssignments) {
  // A line whose value fails binds nothing, so x = 1 / 0 leaves x unknown on the next line, and a
  // failed += keeps the list as it was; syntax columns count from 1, '=' being the sixth character
  // of True = 1.
  expect_pyeval({
      {"x = 2\ny = x * 3\ny", "6"},
      {"x = 1\nx = x + 1\nx", "2"},
      {"x += 1", "!Driver: unknown name x"},
      {"x = 1 / 0\nx", "!ZeroDivision\n!Driver: unknown name x"},
      {"x = [1]\nx += 'a'\nx", "!Type: unsupported operand for +\n[1]"},
      {"x == 1", "!Driver: unknown name x"},
      {"  # comment\n\n1", "1"},
      {"1  # trailing comment", "1"},
      {"True = 1", "!Driver: syntax error at column 6: unexpected '='"},
  });
}

TEST(Pyeval, CallsAndFailures) {
  // float('1e400') overflows to inf rather than failing. In the last two cases the refusal is
  // reported at the 51st bracket and the 101st minus sign, so the first 50 brackets and the first
  // 100 unary signs are accepted.
  expect_pyeval({
      {"repr(1.5)", "'1.5'"},
      {"str('a')", "'a'"},
      {"abs(-2)", "2"},
      {"complex(1)", "(1+0j)"},
      {"complex(1, 2, 3)", "!Driver: complex takes 1 to 2 arguments, not 3"},
      {"repr()", "!Driver: repr takes 1 argument, not 0"},
      {"Fraction(3, 6)", "Fraction(1, 2)"},
      {"Fraction(1, 0)", "!ZeroDivision"},
      {"Fraction(0.5)", "Fraction(1, 2)"},
      {"float('1e400')", "inf"},
      {"float(' -2.5 ')", "-2.5"},
      {"float('x')", "!Value: could not convert string to float: 'x'"},
      {"float(None)", "!Type: a number is required"},
      {"fmt_sig(0.125, 2)", "'0.12'"},
      {"nosuch(1)", "!Driver: unknown name nosuch"},
      {"nosuch.f(1)", "!Driver: unknown name nosuch.f"},
      {"nosuch.c", "!Driver: unknown name nosuch.c"},
      // Every math.NAME(x) is the runtime's math_call, unknown names included; max is the
      // runtime's larger of two.
      {"math.floor(2.5)", "2"},
      {"math.nosuch(1)", "!Unsupported: math.nosuch"},
      {"math.nosuch('a')", "!Type: a number is required"},
      {"math.exp(1, 2)", "!Driver: math.exp takes 1 argument, not 2"},
      {"math.pi", "!Driver: unknown name math.pi"},
      {"max(1, 2.5)", "2.5"},
      {"max(2, 2.0)", "2"},
      {"max('a', 'b')", "'b'"},
      {"max(1, 'a')", "!Type: '<' not supported"},
      {"max(1)", "!Driver: max takes 2 arguments, not 1"},
      {"x = 1\nx.real", "!Driver: attribute .real is read only through a call"},
      {"(1)(2)", "!Driver: only names, module functions and methods can be called"},
      {"1 +", "!Driver: syntax error at column 4: unexpected end of line"},
      {"(1", "!Driver: syntax error at column 3: expected ','"},
      {"'abc", "!Driver: syntax error at column 1: unterminated string"},
      {"1 $ 2", "!Driver: syntax error at column 3: unexpected character '$'"},
      {"012", "!Driver: syntax error at column 1: leading zeros in a decimal integer literal"},
      {"1__0", "!Driver: syntax error at column 1: bad number literal"},
      {"'\\xff'", "'\xc3\xbf'"},                                  // the escape: U+00FF
      {"'\xc3\xa9'", "'\xc3\xa9'"},                               // UTF-8 text: U+00E9
      {"'a\xff'", "!Driver: the line is not UTF-8 text"},         // a byte that is no UTF-8
      {"'\xed\xa0\x80'", "!Driver: the line is not UTF-8 text"},  // a surrogate
      {std::string(200, '(') + "1" + std::string(200, ')'), "!Driver: syntax error at column 51: too deeply nested"},
      {std::string(300, '-') + "1", "!Driver: syntax error at column 101: too deeply nested"},
  });
}

// With the per-line flag each input line gives one output line, empty for the assignment, the
// blank line and the comment; without it only lines with a value are printed. An error line is '!'
// and the error kind, followed by ': ' and the text for a key error.
TEST(Pyeval, PerLineOutputKeepsOneLinePerInput) {
  EXPECT_EQ(pyeval_run_text("x = 1\n\n# c\nx\n", true), "\n\n\n1\n");
  EXPECT_EQ(pyeval_run_text("x = 1\n\n# c\nx\n"), "1\n");
  EXPECT_EQ(pyeval_error_line(py_err_zero_division()), "!ZeroDivision");
  EXPECT_EQ(pyeval_error_line(py_err_key("'k'")), "!Key: 'k'");
}

TEST(Pyeval, TwinAgreesOnTheDriverLines) {
  // The CPython twin reads the same grammar and prints the same line format.
  std::vector<std::string> lines = {"x = [1, 2]",
                                    "x += (3,)",
                                    "x",
                                    "-2 ** 2",
                                    "0x_ff + 0o17",
                                    "1 < 2 != 3",
                                    "'\\x41' 'b'",
                                    "{'a': 1, 'a': 2}",
                                    "1 / 0",
                                    "Fraction(1, 3) + 1",
                                    "fmt_sig(2.5, 1)",
                                    "float('x')",
                                    "zip([1, 2], 'ab')"};
  // The lines run in one session, so x carries across them; assignments print empty lines, x +=
  // (3,) extends the list by the tuple's items, 0x_ff + 0o17 is 255 + 15 = 270 and Fraction(1, 3)
  // + 1 is 4/3.
  std::vector<std::string> theirs = cpython_per_line(lines);
  std::vector<std::string> expected = {"",
                                       "",
                                       "[1, 2, 3]",
                                       "-4",
                                       "270",
                                       "True",
                                       "'Ab'",
                                       "{'a': 2}",
                                       "!ZeroDivision",
                                       "Fraction(4, 3)",
                                       "'2'",
                                       "!Value: could not convert string to float: 'x'",
                                       "[(1, 'a'), (2, 'b')]"};
  EXPECT_EQ(theirs, expected);
}

// Operator chains nest one level per operator: the reader refuses a tree deeper than 1,000
// levels, like a line with too many brackets, and longer chains never reach the evaluator.
TEST(Pyeval, LongOperatorChainsAreBounded) {
  // sum(n) joins n ones with n - 1 plus signs, each adding a level to the tree: 1,000 terms is the
  // longest chain accepted and 1,001 the shortest refused.
  auto sum = [](int terms) {
    std::string line = "1";
    for (int i = 1; i < terms; ++i) line += "+1";
    return line;
  };
  // With 999 subscripts the line parses and fails only when evaluated, because x[0] is 0 and 0
  // cannot be subscripted; with 10,000 the reader refuses it first.
  auto subscripts = [](int n) {
    std::string line = "x = [0]\nx";
    for (int i = 0; i < n; ++i) line += "[0]";
    return line;
  };
  // Unlike the bracket limit, this refusal carries no column.
  const std::string deep = "!Driver: syntax error: too deeply nested (more than 1000 levels)";
  expect_pyeval({
      {sum(1000), "1000"},
      {sum(1001), deep},
      {sum(20000), deep},
      {subscripts(999), "!Type: object is not subscriptable"},
      {subscripts(10000), deep},
      {"x = [[1, 2]]\nx[0][1]", "2"},
  });
}

}  // namespace
