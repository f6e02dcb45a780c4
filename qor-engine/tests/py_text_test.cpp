// Value texts: repr and str of every kind, complex parts, the integer text limit and str quoting.
#include <gtest/gtest.h>

#include "py/numeric.h"
#include "py/symbolic.h"
#include "py/text.h"
#include "pysym/sym.h"
#include "support/pyeval_support.h"

namespace {

TEST(PyText, Numbers) {
  expect_pyeval({
      {"1e16", "1e+16"},
      {"9999999999999998.0", "9999999999999998.0"},
      {"1e-05", "1e-05"},
      {"0.0001", "0.0001"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"-0.0", "-0.0"},
      {"float('nan')", "nan"},
      {"-float('inf')", "-inf"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"-2**70", "-1180591620717411303424"},
      {"Fraction(-3, 6)", "Fraction(-1, 2)"},
      {"str(Fraction(6, 3))", "'2'"},
      {"Fraction(6, 3)", "Fraction(2, 1)"},
      {"str(Fraction(-1, 2))", "'-1/2'"},
      {"str(1.5)", "'1.5'"},
      {"mpf('1.5')", "mpf('1.5')"},
      {"mpf('0.1')", "mpf('0.1')"},
      {"str(mpf('-2'))", "\"mpf('-2.0')\""},
  });
}

TEST(PyText, ComplexParts) {
  expect_pyeval({
      {"complex(0.0, 0.0)", "0j"},
      {"complex(-0.0, 0.0)", "(-0+0j)"},
      {"complex(0.0, -0.0)", "-0j"},
      {"complex(0.0, 2.0)", "2j"},
      {"complex(0.0, -1.0)", "-1j"},
      {"complex(1, 2)", "(1+2j)"},
      {"complex(-0.0, 1)", "(-0+1j)"},
      {"complex(1.5, -2.25)", "(1.5-2.25j)"},
      {"complex(1, float('nan'))", "(1+nanj)"},
      {"complex(float('nan'), 1)", "(nan+1j)"},
      {"complex(1, float('inf'))", "(1+infj)"},
      {"complex(1, -float('inf'))", "(1-infj)"},
      {"complex(float('nan'), 0)", "(nan+0j)"},
      {"complex(1e16, 1e-7)", "(1e+16+1e-07j)"},
      {"complex(0, 1e16)", "1e+16j"},
  });
  EXPECT_EQ(repr_complex_part(1.0), "1");
  EXPECT_EQ(repr_complex_part(-0.0), "-0");
  EXPECT_EQ(repr_complex_part(2.5), "2.5");
  EXPECT_EQ(repr_complex_part(1e16), "1e+16");
  EXPECT_EQ(repr_complex_part(1e-7), "1e-07");
}

TEST(PyText, IntegerTextLimit) {
  expect_pyeval({
      {"x = 10**4300 - 1\nlen_ok = repr(x)\nx == 10**4300 - 1", "True"},
      {"10**4300", "<int of 14285 bits>"},
      {"-10**4300", "<int of 14285 bits>"},
      {"2**14288", "<int of 14289 bits>"},
      {"[2**14288]", "[<int of 14289 bits>]"},
      {"str(10**4300)", "'<int of 14285 bits>'"},
  });
  mpz_class below;
  mpz_ui_pow_ui(below.get_mpz_t(), 10, 4300);
  below -= 1;
  PyOr<std::string> text = repr_bigint(below);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().size(), 4300u);
  EXPECT_EQ(text.value().find_first_not_of('9'), std::string::npos);
  EXPECT_EQ(repr_bigint(-below).value().size(), 4301u);  // the sign is not counted
  const PyError limit = py_err_value(
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit");
  EXPECT_EQ(repr_bigint(below + 1).error(), limit);
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 2, 14288);
  EXPECT_EQ(repr_bigint(huge).error(), limit);
  // A Fraction's parts have no digit limit.
  EXPECT_EQ(py_repr(py_fraction_new(mpq_class(huge, 3))).size(), std::string("Fraction(, 3)").size() + 4302);
}

TEST(PyText, StringQuoting) {
  expect_pyeval({
      {"'abc'", "'abc'"},
      {"\"it's\"", "\"it's\""},
      {"'both \\' and \"'", "'both \\' and \"'"},
      {"'a\\tb\\''", "\"a\\tb'\""},
      {"'\\n\\r\\\\'", "'\\n\\r\\\\'"},
      {"'\\x1b\\x7f\\x00'", "'\\x1b\\x7f\\x00'"},
      {"'\\u00e9\\u2212'", "'é−'"},
      {"'é'", "'é'"},
      {"str('a\\tb')", "'a\\tb'"},
      {"repr('x')", "\"'x'\""},
  });
}

TEST(PyText, Containers) {
  expect_pyeval({
      {"(1,)", "(1,)"},
      {"()", "()"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"{1, 2}", "{1, 2}"},
      {"[] - []", "set()"},
      {"[1, 'a', (2,), {3: 'x'}]", "[1, 'a', (2,), {3: 'x'}]"},
      {"{'k': [None, True]}", "{'k': [None, True]}"},
      {"str(['a'])", "\"['a']\""},
      {"(1, 2.5, 1j)", "(1, 2.5, 1j)"},
      {"x = [1]\ny = [x, x]\ny", "[[1], [1]]"},
  });
}

TEST(PyText, AContainerInsideItselfPrintsAsAnEllipsis) {
  Value list = py_list_new({Value::from_int(1)});
  Value dict = py_dict_new({});
  list.list().items.push_back(py_tuple_new({list}));
  list.list().items.push_back(dict);
  dict.dict().pairs.emplace_back(py_str_new("k"), list);
  EXPECT_EQ(py_repr(list), "[1, ([...],), {'k': [...]}]");
  EXPECT_EQ(py_repr(dict), "{'k': [1, ([...],), {...}]}");
  // Break the cycles, which reference counting cannot free.
  list.list().items.clear();
  dict.dict().pairs.clear();
}

// A value nested deeper than the depth limit: repr() and str() fail with the limit's error (the
// driver prints it for the line), py_repr abbreviates the part past the limit, and a tuple so
// nested used as a dict key is refused the same way.
TEST(PyText, NestingPastTheLimit) {
  std::string list = "a = []";
  for (int i = 0; i < 50000; ++i) list += "\na = [a]";
  std::string tuple = "t = (1,)";
  for (int i = 0; i < 50000; ++i) tuple += "\nt = (t,)";
  const std::string deep = "!Unsupported: value nested too deeply";
  expect_pyeval({
      {list + "\na", deep},
      {list + "\nrepr(a)", deep},
      {list + "\nstr(a)", deep},
      {list + "\nlen(a)", "1"},
      {tuple + "\n{}[t]", deep},
      {tuple + "\nd = {}\nsetitem(d, t, 1)\nlen(d)", "None\n1"},
  });
  // The deepest value that prints: 1,000 levels.
  Value fits = py_list_new({});
  for (int i = 1; i < PY_MAX_DEPTH; ++i) fits = py_list_new({fits});
  PyOr<std::string> text = py_repr_checked(fits);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), std::string(1000, '[') + std::string(1000, ']'));
  Value past = py_list_new({fits});
  EXPECT_EQ(py_repr_checked(past).error(), py_err_too_deep());
  EXPECT_EQ(py_repr(past), std::string(1000, '[') + "[...]" + std::string(1000, ']'));
  EXPECT_EQ(py_str_checked(py_tuple_new({past})).error(), py_err_too_deep());
  EXPECT_EQ(py_str_checked(py_str_new("x")).value(), "x");
}

// Every container kind one level past the limit prints as its own placeholder, before its
// contents are looked at (an empty set too), and the entry point reports the limit.
TEST(PyText, EachKindPastTheLimitPrintsItsPlaceholder) {
  struct Case {
    const char* what;
    Value innermost;
    const char* placeholder;
  };
  Case cases[] = {
      {"list", py_list_new({Value::from_int(1)}), "[...]"},
      {"tuple", py_tuple_new({Value::from_int(1)}), "(...)"},
      {"dict", py_dict_new({{Value::from_int(1), Value::from_int(2)}}), "{...}"},
      {"set", py_set_from_distinct({Value::from_int(1)}), "{...}"},
      {"empty set", py_set_from_distinct({}), "{...}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value v = c.innermost;
    for (int i = 0; i < PY_MAX_DEPTH; ++i) v = py_list_new({v});
    EXPECT_EQ(py_repr(v), std::string(1000, '[') + c.placeholder + std::string(1000, ']'));
    EXPECT_EQ(py_repr_checked(v).error(), py_err_too_deep());
  }
}

// A container met inside itself is no walk past the limit; and a container refused at the limit
// leaves the containers being printed as they were, so a cycle after it is still seen.
TEST(PyText, CyclesAndTheLimitApart) {
  Value self = py_list_new({Value::from_int(1)});
  self.list().items.push_back(self);
  PyOr<std::string> text = py_repr_checked(self);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "[1, [...]]");
  self.list().items.clear();

  Value past = py_list_new({});
  for (int i = 0; i < PY_MAX_DEPTH; ++i) past = py_list_new({past});
  Value outer = py_list_new({past});
  outer.list().items.push_back(outer);
  EXPECT_EQ(py_repr(outer), "[" + std::string(999, '[') + "[...]" + std::string(999, ']') + ", [...]]");
  EXPECT_EQ(py_repr_checked(outer).error(), py_err_too_deep());
  outer.list().items.clear();
}

// A value nested far deeper than any walk may go is still freed without recursion per level.
TEST(PyText, DeeplyNestedValuesAreFreed) {
  Value v = py_list_new({});
  for (int i = 0; i < 1000000; ++i) v = py_list_new({py_tuple_new({v})});
  EXPECT_EQ(py_repr(Value::from_int(1)), "1");
}

TEST(PyText, OtherKinds) {
  EXPECT_EQ(py_repr(py_function_new([](std::span<const Value>) -> PyResult { return Value::none(); })), "<function>");
  EXPECT_EQ(py_repr(sym_value_new(sym_symbol("x"))), "x");
  Poly p;
  p.gen = std::make_shared<const std::string>("x");
  EXPECT_EQ(py_repr(poly_value_new(p)), "Poly(0, x, domain='QQ')");
  std::vector<Value> items = {Value::from_int(1), py_str_new("a")};
  std::vector<std::string> texts = repr_items(items);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "'a'"}));
}

}  // namespace
