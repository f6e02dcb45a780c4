// Containers, iteration and builtins: for-loops, subscripts, assignment, membership, calls, the
// float text rule and the builtins float, len, sum, zip and the larger of two.
//
// [SECTION] Direct calls
// [SECTION] pyeval tables
// [SECTION] Differential runs against CPython
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "num.h"
#include "py/containers.h"
#include "py/text.h"
#include "pyre/pyre.h"
#include "support/pyeval_support.h"
#include "support/python_oracle.h"

// [SECTION] Direct calls

namespace {

// Short builders keep the direct-call cases as terse as the pyeval tables.
Value i64(std::int64_t i) { return Value::from_int(i); }
Value f64(double x) { return Value::from_float(x); }
Value str(const char* s) { return py_str_new(s); }
Value list(std::vector<Value> xs) { return py_list_new(std::move(xs)); }

// Renders a result in the same form as the pyeval tables: repr on success, otherwise "!" and the
// kind name, then ": message" only when a message exists. So an index error shows as "!Index" and
// a type error as "!Type: ...".
std::string shown(const PyResult& r) {
  if (r.ok()) return py_repr(r.value());
  std::string line = std::string("!") + py_error_kind_name(r.error().kind);
  if (!r.error().message.empty()) line += ": " + r.error().message;
  return line;
}
// A status carries no value, so success prints "ok" and a failure is wrapped in a PyResult to
// share the error format.
std::string shown(const PyStatus& s) { return s.ok() ? "ok" : shown(PyResult(PyError(s.error()))); }

// The items a for-loop over v visits while `body` runs once per item.
std::vector<std::string> loop(const Value& v, const std::function<void(const Value&)>& body = {}) {
  // A non-iterable fails at the start, and the error becomes the only entry: loop(5) gives
  // {"!Type: object is not iterable"}.
  PyOr<PyForIter> it = py_iter_start(v);
  if (!it.ok()) return {shown(PyResult(it.take_error()))};
  std::vector<std::string> seen;
  // The item is recorded before body runs, so any change body makes can only affect the items that
  // come after it.
  while (std::optional<Value> x = py_iter_next(it.value())) {
    seen.push_back(py_repr(*x));
    if (body) body(*x);
  }
  return seen;
}

using Strings = std::vector<std::string>;

// A list loop reads the live list, so appended items are visited too. appended++ compares its old
// value: the first call pushes 11, the second pushes 12, and the third sees 2 and stops appending,
// which lets the loop end after 1, 2, 11, 12.
TEST(PyContainers, ListLoopSeesAppendedItems) {
  Value xs = list({i64(1), i64(2)});
  int appended = 0;
  EXPECT_EQ(loop(xs,
                 [&](const Value&) {
                   if (appended++ < 2) xs.list().items.push_back(i64(10 + appended));
                 }),
            (Strings{"1", "2", "11", "12"}));
}

// The loop advances by position. Erasing item 1 while at position 0 shifts 2 into that slot, so
// the next position lands on 3 and 2 is never visited.
TEST(PyContainers, ListLoopShiftsPastRemovedItems) {
  Value xs = list({i64(1), i64(2), i64(3), i64(4)});
  EXPECT_EQ(loop(xs,
                 [&](const Value& x) {
                   if (x.as_int() == 1) xs.list().items.erase(xs.list().items.begin());
                 }),
            (Strings{"1", "3", "4"}));
}

// Dict, set and tuple loops walk a copy taken at the start, so pairs and items added during the
// loop are not visited. A str loops by code point: "h\xC3\xA9!" is four bytes but three items.
TEST(PyContainers, SnapshotLoopsSeeTheStartOnly) {
  Value d = py_dict_new({{str("a"), i64(1)}, {i64(2), i64(2)}});
  Value s = py_set_from_distinct({i64(3), str("x")});
  Value inner = list({});
  Value t = py_tuple_new({i64(1), inner});
  EXPECT_EQ(loop(d, [&](const Value&) { d.dict().pairs.emplace_back(i64(9), i64(9)); }), (Strings{"'a'", "2"}));
  EXPECT_EQ(loop(s, [&](const Value&) { s.set().items.push_back(i64(7)); }), (Strings{"3", "'x'"}));
  EXPECT_EQ(loop(t), (Strings{"1", "[]"}));
  EXPECT_EQ(loop(str("h\xC3\xA9!")), (Strings{"'h'", "'\xC3\xA9'", "'!'"}));
  EXPECT_EQ(loop(list({})), Strings{});
  EXPECT_EQ(loop(i64(5)), (Strings{"!Type: object is not iterable"}));
}

// The list is a temporary, yet the loop still yields its item, so the iteration state keeps the
// list alive. After the end, every further call keeps returning empty.
TEST(PyContainers, LoopStateOwnsItsList) {
  PyOr<PyForIter> it = py_iter_start(list({i64(1)}));
  ASSERT_TRUE(it.ok());
  std::optional<Value> first = py_iter_next(it.value());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(py_repr(*first), "1");
  EXPECT_FALSE(py_iter_next(it.value()).has_value());
  EXPECT_FALSE(py_iter_next(it.value()).has_value());
}

// py_index takes a bool as 0 or 1 and any 64-bit Int, including the minimum. An integer past 64
// bits is Unsupported, and a float or str is a type error. py_as_bigint widens bools and Ints
// alike and gives empty for a float.
TEST(PyContainers, IndexRules) {
  struct Case {
    Value v;
    const char* expected;
  } cases[] = {
      {Value::from_bool(true), "1"},
      {i64(-9223372036854775807 - 1), "-9223372036854775808"},
      {py_int_from_big(mpz_class("9223372036854775808")), "!Unsupported: an integer beyond 64 bits"},
      {f64(1.0), "!Type: an integer is required"},
      {str("1"), "!Type: an integer is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(py_repr(c.v));
    PyOr<std::int64_t> i = py_index(c.v);
    EXPECT_EQ(i.ok() ? std::to_string(i.value()) : shown(PyResult(PyError(i.error()))), c.expected);
  }
  EXPECT_EQ(py_as_bigint(Value::from_bool(true)), mpz_class(1));
  EXPECT_EQ(py_as_bigint(i64(-5)), mpz_class(-5));
  EXPECT_EQ(py_as_bigint(py_int_from_big(mpz_class("1000000000000000000000000000000"))),
            mpz_class("1000000000000000000000000000000"));
  EXPECT_FALSE(py_as_bigint(f64(2.0)).has_value());
}

// A Match is subscripted by its groups.
TEST(PyContainers, MatchGroups) {
  // Search finds "a" at offset 1 of "xa". Group 2, "(b)?", took no part in the match and reads
  // None, while group 3 does not exist and is an index error.
  PyResult pattern = re_compile("(?P<first>a)(b)?");
  ASSERT_TRUE(pattern.ok());
  PyResult m = re_match(pattern.value(), ReMethod::Search, str("xa"));
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(shown(py_getitem(m.value(), i64(0))), "'a'");
  EXPECT_EQ(shown(py_getitem(m.value(), str("first"))), "'a'");
  EXPECT_EQ(shown(py_getitem(m.value(), i64(2))), "None");
  EXPECT_EQ(shown(py_getitem(m.value(), i64(3))), "!Index");
}

// Positions past the end of a long sequence and the most negative index stay out of range.
TEST(PyContainers, ExtremeIndexes) {
  // Adding the length to INT64_MIN must not wrap into range, and INT64_MAX is far past the end;
  // the failed assignment leaves the list unchanged.
  Value xs = list({i64(1), i64(2)});
  Value lowest = i64(std::numeric_limits<std::int64_t>::min());
  Value highest = i64(std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(shown(py_getitem(xs, lowest)), "!Index");
  EXPECT_EQ(shown(py_getitem(xs, highest)), "!Index");
  EXPECT_EQ(shown(py_getitem(str("ab"), lowest)), "!Index");
  EXPECT_EQ(shown(py_setitem(xs, lowest, i64(0))), "!Index");
  EXPECT_EQ(py_repr(xs), "[1, 2]");
}

// Keys 1.0 and True equal the stored key 1, so they replace its value but 1 stays as the key, and
// the last write "y" wins. A new key goes to the end, after "k".
TEST(PyContainers, AssignmentKeepsTheStoredKeyAndAppendsNewOnes) {
  Value d = py_dict_new({{i64(1), str("a")}, {str("k"), str("b")}});
  EXPECT_EQ(shown(py_setitem(d, f64(1.0), str("x"))), "ok");
  EXPECT_EQ(shown(py_setitem(d, str("new"), i64(3))), "ok");
  EXPECT_EQ(shown(py_setitem(d, Value::from_bool(true), str("y"))), "ok");
  EXPECT_EQ(py_repr(d), "{1: 'y', 'k': 'b', 'new': 3}");
  Value xs = list({i64(1), i64(2)});
  // -1 counts from the end. Index 2 is one past a two-item list, and a float index is a type
  // error; neither failed call changes the list.
  EXPECT_EQ(shown(py_setitem(xs, i64(-1), str("z"))), "ok");
  EXPECT_EQ(shown(py_setitem(xs, i64(2), str("w"))), "!Index");
  EXPECT_EQ(shown(py_setitem(xs, f64(0.0), str("w"))), "!Type: an integer is required");
  EXPECT_EQ(py_repr(xs), "[1, 'z']");
  EXPECT_EQ(shown(py_setitem(py_tuple_new({i64(1)}), i64(0), i64(2))),
            "!Type: object does not support item assignment");
  EXPECT_EQ(shown(py_setitem(str("ab"), i64(0), i64(2))), "!Type: object does not support item assignment");
}

// A list may be stored into itself and a dict into itself: assignment reads nothing it writes.
TEST(PyContainers, ContainersThatMeetThemselves) {
  // Item 0 becomes the same list body as xs itself, not a copy. Membership still finds 2 in item
  // 1.
  Value xs = list({i64(1), i64(2)});
  EXPECT_EQ(shown(py_setitem(xs, i64(0), xs)), "ok");
  EXPECT_EQ(shown(py_contains(xs, i64(2))), "True");
  EXPECT_TRUE(xs.list().items[0].same_body(xs));
  // Clearing breaks the cycle so that the list, and later the dict, can be freed.
  xs.list().items.clear();
  Value d = py_dict_new({{str("k"), i64(1)}});
  EXPECT_EQ(shown(py_setitem(d, str("k"), d)), "ok");
  EXPECT_EQ(shown(py_setitem(d, str("j"), d)), "ok");
  EXPECT_EQ(d.dict().pairs.size(), 2u);
  d.dict().pairs.clear();
}

// py_function_new wraps a C++ callable that receives its arguments as a span. py_call passes
// exactly one argument, and an error the function returns comes back unchanged.
TEST(PyContainers, CallsAFunctionWithOneArgument) {
  std::size_t seen_args = 0;
  Value twice = py_function_new([&](std::span<const Value> args) -> PyResult {
    seen_args = args.size();
    return Value::from_int(args[0].as_int() * 2);
  });
  EXPECT_EQ(shown(py_call(twice, i64(21))), "42");
  EXPECT_EQ(seen_args, 1u);
  Value failing = py_function_new([](std::span<const Value>) -> PyResult { return py_err_value("no"); });
  EXPECT_EQ(shown(py_call(failing, Value::none())), "!Value: no");
  EXPECT_EQ(shown(py_call(str("f"), i64(1))), "!Type: object is not callable");
}

// coerce_parse_float gives empty for a rejected text. The cases fix the rule: white space is
// stripped at both ends, including no-break and ideographic spaces but not U+001C. A single
// underscore may sit between digits, in the exponent too. Infinity is spelled inf or infinity in
// any case. Overflow goes to inf and underflow to zero, while hex and the U+2212 minus are
// refused.
TEST(PyContainers, FloatTextRule) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {" \t1_0.5\n ", 10.5},
      {"\xC2\xA0"
       "2.5\xE3\x80\x80",
       2.5},  // no-break space, ideographic space
      {"1e1_0", 1e10},
      {"-Infinity", -INFINITY},
      {"+iNf", INFINITY},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e400", INFINITY},
      {"-1e400", -INFINITY},
      {"1e-400", 0.0},
      {"0.000001e-320", 0.0},
      {"123456789e-333", 0.0},
      {"4.9406564584124654e-324", 5e-324},
      {"1e99999999999999999999999", INFINITY},
      {"0e99999999999999999999999", 0.0},
      {"00012", 12.0},
      {"1E+2", 100.0},
      {"0.1", 0.1},
      {"1__0", std::nullopt},
      {"_1", std::nullopt},
      {"1_", std::nullopt},
      {"1_.5", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"\xE2\x88\x92"
       "5",
       std::nullopt},  // U+2212 minus sign
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e5.0", std::nullopt},
      {"1-2", std::nullopt},
      {"infinityx", std::nullopt},
      {"in f", std::nullopt},
      {"\x1c"
       "1",
       std::nullopt},  // U+001C is not white space
      {"1\xff", std::nullopt},
  };
  // EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign is checked separately to keep the zero
  // results unsigned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<double> x = coerce_parse_float(c.text);
    ASSERT_EQ(x.has_value(), c.expected.has_value());
    if (x) {
      EXPECT_EQ(*x, *c.expected);
      EXPECT_EQ(std::signbit(*x), std::signbit(*c.expected));
    }
  }
  // NaN never equals itself, so NaN is checked apart from the table; even "-nan" reads as a NaN
  // without its sign bit.
  for (const char* nan : {"nan", "-nan", "+NaN"}) {
    std::optional<double> x = coerce_parse_float(nan);
    ASSERT_TRUE(x.has_value()) << nan;
    EXPECT_TRUE(std::isnan(*x) && !std::signbit(*x)) << nan;
  }
}

// A text of many digits is read correctly rounded, not digit by digit.
TEST(PyContainers, FloatTextRoundsLongTextsCorrectly) {
  // 9007199254740993 is 2^53 + 1, exactly halfway between the doubles 2^53 and 2^53 + 2. The final
  // 1 after 400 zeros lifts the text above halfway, so it must round up; a reader that dropped the
  // tail would see a tie.
  std::string half_up = "9007199254740993." + std::string(400, '0') + "1";  // just above 2^53 + 1
  EXPECT_EQ(coerce_parse_float(half_up), 9007199254740994.0);
  // A true tie rounds to the even mantissa, which is 2^53.
  std::string exact_half = "9007199254740993";  // ties to even
  EXPECT_EQ(coerce_parse_float(exact_half), 9007199254740992.0);
  // The 1 sits 5001 places after the point, so it is 1e-5001, and times 1e5010 it is 1e9.
  std::string many_zeros = "0." + std::string(5000, '0') + "1e5010";
  EXPECT_EQ(coerce_parse_float(many_zeros), 1e9);
}

// Steps are charged to the thread's shared work budget. max2 of two Ints costs one step, and zip
// and len add nothing, so the total stays at 1.
TEST(PyContainers, WorkStepsOfTheBuiltins) {
  WorkBudget& b = work_budget();
  std::uint64_t before = b.steps;
  Value floats = list({f64(0.5), i64(1), f64(2.0)});
  EXPECT_EQ(shown(py_max2(i64(1), i64(2))), "2");
  EXPECT_EQ(b.steps - before, 1u);
  EXPECT_EQ(shown(py_zip(floats, str("ab"))), "[(0.5, 'a'), (1, 'b')]");
  EXPECT_EQ(shown(py_len(floats)), "3");
  EXPECT_EQ(b.steps - before, 1u);
}

}  // namespace

// [SECTION] pyeval tables

namespace {

// Bool indexes count as 0 and 1, and str positions count code points. Dict lookup matches keys by
// equality across kinds, such as 1.0, True, Fraction(2, 2) and (1, 2.0). A list key is a Key error
// carrying its repr.
TEST(PyContainersTable, Subscripts) {
  expect_pyeval({
      {"'abc'[-1]", "'c'"},
      {"'abc'[3]", "!Index"},
      {"'abc'[-4]", "!Index"},
      {"'abc'[True]", "'b'"},
      {"'abc'[1.0]", "!Type: an integer is required"},
      {"'h\u00e9llo'[1]", "'\u00e9'"},
      {"'h\u00e9llo'[-4]", "'\u00e9'"},
      {"[1, 2, 3][-1]", "3"},
      {"(1, 2)[2]", "!Index"},
      {"[1, 2]['a']", "!Type: an integer is required"},
      {"[][5]", "!Index"},
      {"[1][2**70]", "!Unsupported: an integer beyond 64 bits"},
      {"{1.0: 'a'}[1]", "'a'"},
      {"{True: 'a'}[1]", "'a'"},
      {"{1: 'a'}[Fraction(2, 2)]", "'a'"},
      {"{'x': 1}['k']", "!Key: 'k'"},
      {"{}[3]", "!Key: 3"},
      {"{(1, 2): 'p'}[(1, 2.0)]", "'p'"},
      {"{'a': 1}[[1]]", "!Key: [1]"},
      {"5[0]", "!Type: object is not subscriptable"},
      {"None[0]", "!Type: object is not subscriptable"},
      {"{1, 2}[0]", "!Type: object is not subscriptable"},
      {"x = [1, [2, 3]]\nx[1][0]", "2"},
  });
}

// Each expression line prints its result, and an error does not stop the lines after it. So a
// failed setitem prints the error and the next line shows the list unchanged; binding to _ hides
// the None that setitem returns.
TEST(PyContainersTable, ItemAssignment) {
  expect_pyeval({
      {"d = {1: 'a', 2: 'b'}\n_ = setitem(d, 1.0, 'x')\nd", "{1: 'x', 2: 'b'}"},
      {"d = {}\n_ = setitem(d, 'k', 1)\n_ = setitem(d, 'j', 2)\n_ = setitem(d, 'k', 3)\nd", "{'k': 3, 'j': 2}"},
      {"x = [1, 2]\ny = x\n_ = setitem(x, -2, 'a')\ny", "['a', 2]"},
      {"x = [1, 2]\nsetitem(x, 2, 0)\nx", "!Index\n[1, 2]"},
      {"x = [1, 2]\nsetitem(x, 0.0, 0)\nx", "!Type: an integer is required\n[1, 2]"},
      {"setitem((1,), 0, 2)", "!Type: object does not support item assignment"},
      {"setitem('ab', 0, 'c')", "!Type: object does not support item assignment"},
      {"setitem({1}, 0, 2)", "!Type: object does not support item assignment"},
  });
}

// On a str, membership tests substrings, so the empty text is in every text, and the left side
// must be a str. On a dict it tests keys, and elsewhere items match by equality across kinds.
TEST(PyContainersTable, Membership) {
  expect_pyeval({
      {"'' in 'abc'", "True"},
      {"'' in ''", "True"},
      {"'bc' in 'abc'", "True"},
      {"'\u00e9' in 'h\u00e9llo'", "True"},
      {"1 in 'abc'", "!Type: a str is required"},
      {"2 in {2: 'x'}", "True"},
      {"'x' in {2: 'x'}", "False"},
      {"1 in 5", "!Type: object is not iterable"},
      {"1.0 in [1]", "True"},
      {"True in {1}", "True"},
      {"'a' not in ['a']", "False"},
      {"(1,) in [(1,), 2]", "True"},
      {"[1] in ([1.0],)", "True"},
      {"'1' in [1]", "False"},
      {"None in (None,)", "True"},
  });
}

// adder([0])([1]) gives [1, 0], so the call's argument comes first and the bound value is added
// after it.
TEST(PyContainersTable, Calls) {
  expect_pyeval({
      {"f = adder(1)\nf(2)", "3"},
      {"f = adder([0])\nf([1])", "[1, 0]"},
      {"g = failing()\ng(1)", "!Value: failing was called"},
      {"x = 5\nx(1)", "!Type: object is not callable"},
      {"x = 'f'\nx(1)", "!Type: object is not callable"},
  });
}

// float() of a text uses the text rule above. Its error quotes the text's repr, which switches to
// double quotes around an apostrophe. Big integers are rounded, 10**400 overflows, and None,
// complex and lists are type errors.
TEST(PyContainersTable, FloatAndLen) {
  expect_pyeval({
      {"float(' 1e3 ')", "1000.0"},
      {"float('x')", "!Value: could not convert string to float: 'x'"},
      {"float(\"it's\")", "!Value: could not convert string to float: \"it's\""},
      {"float('')", "!Value: could not convert string to float: ''"},
      {"float('1_000.5')", "1000.5"},
      {"float('-nan')", "nan"},
      {"float('-Infinity')", "-inf"},
      {"float(None)", "!Type: a number is required"},
      {"float(1+2j)", "!Type: a number is required"},
      {"float([1])", "!Type: a number is required"},
      {"float(True)", "1.0"},
      {"float(2**70)", "1.1805916207174113e+21"},
      {"float(10**400)", "!Overflow"},
      {"float(Fraction(1, 3))", "0.3333333333333333"},
      {"float(mpf('0.5'))", "0.5"},
      {"len('h\u00e9llo')", "5"},
      {"len('')", "0"},
      {"len(3)", "!Type: object has no len()"},
      {"len(None)", "!Type: object has no len()"},
      {"len([1, [2, 3]])", "2"},
      {"len(())", "0"},
      {"len({1: 2, 3: 4})", "2"},
      {"len({1, 1.0, 2})", "2"},
  });
}

// An empty sum returns the start, 0 by default. Ints add exactly past 64 bits. Floats are
// compensated: [0.1] * 10 gives exactly 1.0, and the 1.0 survives between 1e100 and -1e100. 1e308
// + 1e308 is already inf before the subtraction. The default Int start turns -0.0 into 0.0, while
// a -0.0 start keeps the sign. A True start sends ints down the float path (4.0). A str is summed
// only from an explicit str start.
TEST(PyContainersTable, Sum) {
  expect_pyeval({
      {"sum([])", "0"},
      {"sum([], 2.5)", "2.5"},
      {"sum([1, 2, 3])", "6"},
      {"sum([1, 2.5])", "3.5"},
      {"sum([0.1] * 10)", "1.0"},
      {"sum([0.1] * 10) == 1.0", "True"},
      {"sum([1e100, 1.0, -1e100])", "1.0"},
      {"sum([1e16, 1.0, 1.0])", "1.0000000000000002e+16"},
      {"sum([1e308, 1e308, -1e308])", "inf"},
      {"sum([float('inf'), 1.0])", "inf"},
      {"sum([float('inf'), float('-inf')])", "nan"},
      {"sum([-0.0])", "0.0"},
      {"sum([-0.0], -0.0)", "-0.0"},
      {"sum([1, 'a'])", "!Type: unsupported operand for +"},
      {"sum(['a', 'b'], '')", "'ab'"},
      {"sum([[1], [2]], [])", "[1, 2]"},
      {"sum([1, 2], True)", "4.0"},
      {"sum([True, True])", "2"},
      {"sum([9223372036854775807, 1])", "9223372036854775808"},
      {"sum([2**64, -2**64, 5])", "5"},
      {"sum([1, 2**70, 0.5])", "1.1805916207174113e+21"},
      {"sum([1, 10**400, 0.5])", "!Overflow"},
      {"sum([0.5, 10**400])", "!Overflow"},
      {"sum([0.5, 1+1j])", "(1.5+1j)"},
      {"sum([1, Fraction(1, 2), 0.5])", "2.0"},
      {"sum([Fraction(1, 3), Fraction(2, 3)])", "Fraction(1, 1)"},
      {"sum([mpf('0.5'), 1])", "1.5"},
      {"sum((1, 2.0))", "3.0"},
      {"sum({1: 'a', 2: 'b'})", "3"},
      {"sum({0.25, 0.5})", "0.75"},
      {"sum('ab')", "!Type: unsupported operand for +"},
      {"sum(5)", "!Type: object is not iterable"},
      {"sum([1, 2], 'x')", "!Type: unsupported operand for +"},
  });
}

// zip stops at the shorter input, and a dict gives its keys. max2 returns the second argument only
// when the first is less than it, so ties and NaN comparisons keep the first: max2(2, 2.0) is 2
// and max2(1.0, nan) is 1.0. A set loops in insertion order.
TEST(PyContainersTable, ZipMaxAndLoops) {
  expect_pyeval({
      {"zip([1, 2, 3], 'ab')", "[(1, 'a'), (2, 'b')]"},
      {"zip([], 'xyz')", "[]"},
      {"zip((1,), {})", "[]"},
      {"zip({1: 2}, {3})", "[(1, 3)]"},
      {"zip(1, [])", "!Type: object is not iterable"},
      {"zip([], 1)", "!Type: object is not iterable"},
      {"max2(1, 2)", "2"},
      {"max2(2, 2.0)", "2"},
      {"max2(2.0, 2)", "2.0"},
      {"max2(float('nan'), 1.0)", "nan"},
      {"max2(1.0, float('nan'))", "1.0"},
      {"max2(0.0, 1e-300)", "1e-300"},
      {"max2(2**70, 1.5)", "1180591620717411303424"},
      {"max2([1], [0, 5])", "[1]"},
      {"max2('a', 1)", "!Type: '<' not supported"},
      {"max2(Fraction(1, 2), float('nan'))", "!Unsupported: nan"},
      {"loop('ab')", "['a', 'b']"},
      {"loop({'k': 1, 'j': 2})", "['k', 'j']"},
      {"loop({3, 1, 2})", "[3, 1, 2]"},
      {"loop(5)", "!Type: object is not iterable"},
      {"index(True)", "1"},
      {"index(-7)", "-7"},
      {"index(1.0)", "!Type: an integer is required"},
      {"index(2**70)", "!Unsupported: an integer beyond 64 bits"},
  });
}

// [SECTION] Differential runs against CPython

// The lines of the tables above on which CPython agrees, and the runtime's own rules written as
// deviations.
TEST(PyContainersCPython, BuiltinsAgree) {
  // Each line runs in both the runtime and CPython. x(1) uses the x bound by the line before it.
  // The lines after "The runtime's own rules" need a deviation entry to agree.
  std::vector<std::string> lines = {
      "'abc'[-1]",
      "'abc'[3]",
      "'abc'[True]",
      "[1, 2, 3][-3]",
      "(1, 2)[-3]",
      "{1.0: 'a'}[True]",
      "{'x': 1}['k']",
      "{}[(1, 'a')]",
      "'' in 'abc'",
      "2 in {2: 'x'}",
      "'x' in {2: 'x'}",
      "1.0 in [1]",
      "(1,) in [(1,), 2]",
      "[1] in ([1.0],)",
      "float(' 1e3 ')",
      "float('x')",
      "float('-Infinity')",
      "float(2**70)",
      "float(Fraction(1, 3))",
      "len('h\u00e9llo')",
      "len({1, 1.0, 2})",
      "sum([])",
      "sum([1, 2, 3])",
      "sum([1, 2.5])",
      "sum([1e308, 1e308, -1e308])",
      "sum([1, 'a'])",
      "sum([[1], [2]], [])",
      "sum([9223372036854775807, 1])",
      "sum([1, 2**70, 0.5])",
      "sum([0.5, 1+1j])",
      "sum([1, Fraction(1, 2), 0.5])",
      "sum([Fraction(1, 3), Fraction(2, 3)])",
      "sum((1, 2.0))",
      "sum({1: 'a', 2: 'b'})",
      "sum(5)",
      "zip([1, 2, 3], 'ab')",
      "zip([], 'xyz')",
      "zip(1, [])",
      "zip([], 1)",
      "max2(1, 2)",
      "max2(2, 2.0)",
      "max2(float('nan'), 1.0)",
      "max2(1.0, float('nan'))",
      "max2(0.0, 1e-300)",
      "loop('ab')",
      "loop({'k': 1, 'j': 2})",
      "index(True)",
      // The runtime's own rules.
      "sum([0.1] * 10)",
      "sum([1e100, 1.0, -1e100])",
      "sum([1e16, 1.0, 1.0])",
      "sum(['a', 'b'], '')",
      "sum([1, 2], True)",
      "sum([mpf('0.5'), 1])",
      "float(None)",
      "float(1+2j)",
      "len(3)",
      "1 in 'abc'",
      "1 in 5",
      "5[0]",
      "'abc'[1.0]",
      "index(2**70)",
      "zip({1: 2}, 5)",
      "max2('a', 1)",
      "x = 5",
      "x(1)",
      "[1, 2]['a']",
      "[1][2**70]",
      "sum([1, 10**400, 0.5])",
  };
  CpythonDiffOptions opt;
  // A deviation replaces CPython's answer for its line with the output this runtime must print.
  opt.deviations = {
      {"sum([0.1] * 10)", "1.0"},            // compensated float sum
      {"sum([1e100, 1.0, -1e100])", "1.0"},  // compensated float sum
      {"sum([1e16, 1.0, 1.0])", "1.0000000000000002e+16"},
      {"sum(['a', 'b'], '')", "'ab'"},                 // texts are summed with +
      {"sum([1, 2], True)", "4.0"},                    // a Bool start takes the float path
      {"sum([mpf('0.5'), 1])", "1.5"},                 // arbitrary-precision items are summed as doubles
      {"float(None)", "!Type: a number is required"},  // the runtime's own message texts from here on
      {"float(1+2j)", "!Type: a number is required"},
      {"len(3)", "!Type: object has no len()"},
      {"1 in 'abc'", "!Type: a str is required"},
      {"1 in 5", "!Type: object is not iterable"},
      {"5[0]", "!Type: object is not subscriptable"},
      {"'abc'[1.0]", "!Type: an integer is required"},
      {"index(2**70)", "!Unsupported: an integer beyond 64 bits"},
      {"zip({1: 2}, 5)", "!Type: object is not iterable"},
      {"max2('a', 1)", "!Type: '<' not supported"},
      {"x(1)", "!Type: object is not callable"},
      {"[1, 2]['a']", "!Type: an integer is required"},
      {"[1][2**70]", "!Unsupported: an integer beyond 64 bits"},
      {"sum([1, 10**400, 0.5])", "!Overflow"},
      {"sum([1, 'a'])", "!Type: unsupported operand for +"},
      {"sum(5)", "!Type: object is not iterable"},
      {"zip(1, [])", "!Type: object is not iterable"},
      {"zip([], 1)", "!Type: object is not iterable"},
  };
  // Deviating lines count as agreed when the runtime prints the deviation, so every line must
  // agree.
  EXPECT_EQ(expect_same_as_cpython(lines, opt), lines.size());
}

// The float text rule agrees with CPython's float() on texts over the characters that both read.
TEST(PyContainersCPython, FloatTextsAgree) {
  // The fixed seed keeps the 6000 random texts the same on each run. Each text joins 1 to 6
  // pieces, which mixes valid and invalid forms of digits, underscores, signs, exponents, spaces
  // and the infinity and nan words.
  std::mt19937 rng(1104);
  const std::string pieces[] = {"0", "1", "5",   "9",   "00",  "12",       ".",  "_",  "e",   "E",   "+",
                                "-", " ", "inf", "INF", "nan", "infinity", "1e", "e5", "1_0", "0.5", "x"};
  std::vector<std::string> lines;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), len(1, 6);
  for (int i = 0; i < 6000; ++i) {
    std::string text;
    for (std::size_t n = len(rng); n > 0; --n) text += pieces[pick(rng)];
    lines.push_back("parse_float('" + text + "')");
  }
  // Double backslashes leave escapes for the Python literal, so tabs and other Unicode white space
  // reach parse_float as characters. The numbers probe the smallest subnormal, the two sides of
  // halfway to it, the largest double and just past it, deep underflow and a 30-digit integer.
  for (const char* t : {"\\t1.5\\n", "\\x0b2\\x0c",
                        "\\u3000"
                        "3\\u2029",
                        "\\xa04\\x85", "1e-400", "1e400", "4.9406564584124654e-324", "2.4703282292062328e-324",
                        "2.4703282292062327e-324", "1.7976931348623158e308", "1.7976931348623159e308", "0.1e-330",
                        "123456789012345678901234567890"}) {
    lines.push_back(std::string("parse_float('") + t + "')");
  }
  std::size_t agreed = expect_same_as_cpython(lines);
  EXPECT_EQ(agreed, lines.size());
  // Prints the counts to the test log alongside the pass/fail result.
  std::printf("float text differential: %zu texts, %zu agreed\n", lines.size(), agreed);
}

// The compensated float path against the same summation written in Python over Python's floats.
TEST(PyContainersCPython, CompensatedSumMatchesTwin) {
  // 1500 random lists of 1 to 60 floats. Every third list scales the exponent by 20, to ±800,
  // reaching overflow and wide gaps in magnitude; the others stay within ±40. Each list is written
  // as one space-separated line of input for the script.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-1.0, 1.0);
  std::uniform_int_distribution<int> expo(-40, 40), count(1, 60);
  std::string input;
  std::vector<Value> lists;
  for (int k = 0; k < 1500; ++k) {
    std::vector<Value> items;
    int n = count(rng);
    for (int i = 0; i < n; ++i) {
      double x = std::ldexp(mant(rng), k % 3 == 0 ? expo(rng) * 20 : expo(rng));
      items.push_back(Value::from_float(x));
      input += fmt_float_repr(x) + (i + 1 < n ? " " : "\n");
    }
    lists.push_back(py_list_new(std::move(items)));
  }
  // The script keeps a rounded running total and an error term c. c collects the part of each
  // addition lost from the smaller operand. c is added to the total at the end only when it is
  // nonzero, finite and not NaN (c == c).
  const char* script = R"PY(
import sys
for line in sys.stdin:
    total, c = 0.0, 0.0
    for x in map(float, line.split()):
        t = total + x
        if abs(total) >= abs(x):
            c += (total - t) + x
        else:
            c += (x - t) + total
        total = t
    print(repr(total + c if c != 0.0 and abs(c) != float('inf') and c == c else total))
)PY";
  std::vector<std::string> expected;
  // python_run must exit with status 0, and each printed line becomes the expected answer for the
  // list at the same position.
  ASSERT_EQ(python_run(script, input, [&](std::string_view l) { expected.emplace_back(l); }), 0);
  ASSERT_EQ(expected.size(), lists.size());
  // Every mismatch is counted, but only the first 10 are reported, to keep the output short.
  int mismatches = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::string ours = shown(py_sum(lists[i]));
    if (ours != expected[i] && ++mismatches <= 10)
      ADD_FAILURE() << "list " << i << ": " << ours << " vs " << expected[i];
  }
  EXPECT_EQ(mismatches, 0);
}

// The integer phase costs one step for each item it adds, so three Ints cost 3. A list that starts
// with a float goes straight to the float path, which costs nothing even for the trailing Int 3.
// Two Ints and then a float cost 2.
TEST(PyContainers, SumCountsStepsOnlyForAddedItems) {
  WorkBudget& b = work_budget();
  std::uint64_t before = b.steps;
  ASSERT_TRUE(py_sum(list({i64(1), i64(2), i64(3)})).ok());
  EXPECT_EQ(b.steps - before, 3u);
  before = b.steps;
  ASSERT_TRUE(py_sum(list({f64(0.5), f64(1.5), i64(3)})).ok());
  EXPECT_EQ(b.steps - before, 0u);
  before = b.steps;
  ASSERT_TRUE(py_sum(list({i64(1), i64(2), f64(0.5)})).ok());  // integer phase, then the float path
  EXPECT_EQ(b.steps - before, 2u);
}

}  // namespace
