// Methods by name: the dispatch, the unknown-method and missing-argument errors, and the methods of
// numbers, lists, tuples and dicts, through pyeval and against CPython where the two agree.
#include <gtest/gtest.h>

#include "py/methods.h"
#include "py/text.h"
#include "support/pyeval_support.h"

namespace {

// Number methods go to the number table whatever the kind: (-0.0) and 1e300 count as integers,
// while inf and nan do not. bit_length sizes the magnitude, so -8 needs 4 bits and -2**63 needs
// 64. conjugate returns non-complex numbers unchanged. Other kinds and unknown or wrongly cased
// names fail as "method .<name>", with no kind before the dot.
TEST(PyMethods, Numbers) {
  // Each pair is source text and the expected output. An expression line prints its repr, an
  // assignment prints nothing, and a "!Kind: text" entry is a failure with its kind and message.
  expect_pyeval({
      {"(2.5).is_integer()", "False"},
      {"(3.0).is_integer()", "True"},
      {"(-0.0).is_integer()", "True"},
      {"float('inf').is_integer()", "False"},
      {"float('nan').is_integer()", "False"},
      {"(1e300).is_integer()", "True"},
      {"Fraction(4, 2).is_integer()", "True"},
      {"Fraction(1, 2).is_integer()", "False"},
      {"(5).is_integer()", "True"},
      {"True.is_integer()", "True"},
      {"(2**70).is_integer()", "True"},
      {"(1+0j).is_integer()", "!Unsupported: method .is_integer"},
      {"(-8).bit_length()", "4"},
      {"(0).bit_length()", "0"},
      {"True.bit_length()", "1"},
      {"False.bit_length()", "0"},
      {"(-9223372036854775808).bit_length()", "64"},
      {"(9223372036854775807).bit_length()", "63"},
      {"(2**70).bit_length()", "71"},
      {"(-2**70 + 1).bit_length()", "70"},
      {"(2.0).bit_length()", "!Unsupported: method .bit_length"},
      {"(1+2j).conjugate()", "(1-2j)"},
      {"(1+0j).conjugate()", "(1-0j)"},
      {"complex(1, -0.0).conjugate()", "(1+0j)"},
      {"True.conjugate()", "1"},
      {"(7).conjugate()", "7"},
      {"(2**70).conjugate()", "1180591620717411303424"},
      {"(2.5).conjugate()", "2.5"},
      {"Fraction(1, 3).conjugate()", "Fraction(1, 3)"},
      {"(3).foo()", "!Unsupported: method .foo"},
      {"(3).Conjugate()", "!Unsupported: method .Conjugate"},
      {"None.conjugate()", "!Unsupported: method .conjugate"},
      {"mpf('1.5').conjugate()", "!Unsupported: method .conjugate"},
      {"f = adder(1)\nf.conjugate()", "!Unsupported: method .conjugate"},
  });
}

// index and count compare by numeric equality, so 2.0 finds 2, and True, 1 and 1.0 are all the
// same item for count.
TEST(PyMethods, SearchesByValue) {
  // A tuple's failed index reports "not in list", the same text as a list's. Tuples have the
  // search methods but not list changes like append.
  expect_pyeval({
      {"[1, 2, 3].index(2.0)", "1"},
      {"[1, 2, 1].index(True)", "0"},
      {"(1, 2).index(5)", "!Value: 5 is not in list"},
      {"['a'].index('b')", "!Value: 'b' is not in list"},
      {"[].index([1])", "!Value: [1] is not in list"},
      {"[1, 2].index()", "!Type: index() missing an argument"},
      {"[1, 1.0, True, 2].count(1)", "3"},
      {"(1, (2,), (2,)).count((2,))", "2"},
      {"[].count(0)", "0"},
      {"().count()", "!Type: count() missing an argument"},
      {"(1, 2).append(3)", "!Unsupported: method .append"},
      {"(1, 2).index(2, 5)", "1"},  // arguments beyond those read are ignored
  });
}

// Changes act on the list object itself, so every name bound to it sees them. A failing call
// leaves the list as it was, as the "[1]" after each error shows.
TEST(PyMethods, ListChanges) {
  // Lists also take appendleft, discard, update and popleft. update appends only items not already
  // present: [2] updated with [1, 1, 2] gains just 1. insert clamps its index, so -100 goes to the
  // front, 100 to the end and -1 before the last item. pop, copy, sort, keys and get are not list
  // methods here.
  expect_pyeval({
      {"x = [1]\ny = x\nx.append(2)\ny", "None\n[1, 2]"},
      {"x = [1]\n_ = x.appendleft(0)\nx", "[0, 1]"},
      {"x = [1]\n_ = x.append(x)\nlen(x)\n_ = x.clear()", "2"},
      {"x = [1, 2]\n_ = x.extend(x)\nx", "[1, 2, 1, 2]"},
      {"x = []\n_ = x.extend('ab')\n_ = x.extend({3: 4})\nx", "['a', 'b', 3]"},
      {"x = [1]\nx.extend(5)\nx", "!Type: object is not iterable\n[1]"},
      {"x = [1, 2, 3]\n_ = x.insert(-100, 'a')\nx", "['a', 1, 2, 3]"},
      {"x = [1, 2, 3]\n_ = x.insert(100, 'a')\nx", "[1, 2, 3, 'a']"},
      {"x = [1, 2, 3]\n_ = x.insert(-1, 'a')\nx", "[1, 2, 'a', 3]"},
      {"x = [1, 2, 3]\n_ = x.insert(True, 'a')\nx", "[1, 'a', 2, 3]"},
      {"x = [1]\nx.insert(0.0, 'a')\nx", "!Type: an integer is required\n[1]"},
      {"x = [1]\nx.insert(2**70, 'a')", "!Unsupported: an integer beyond 64 bits"},
      {"x = [1]\nx.insert(0)\nx", "!Type: insert() missing an argument\n[1]"},
      {"[].insert()", "!Type: insert() missing an argument"},
      {"x = [1, 2, 1]\n_ = x.remove(1.0)\nx", "[2, 1]"},
      {"x = [1]\nx.remove(3)\nx", "!Value: list.remove(x): x not in list\n[1]"},
      {"x = [1, 2, 1]\n_ = x.discard(1)\n_ = x.discard(5)\nx", "[2, 1]"},
      {"x = [2]\n_ = x.update([1, 1, 2])\nx", "[2, 1]"},
      {"x = [1, 2]\n_ = x.update(x)\nx", "[1, 2]"},
      {"x = []\n_ = x.update('abca')\nx", "['a', 'b', 'c']"},
      {"x = [1]\nx.update(None)", "!Type: object is not iterable"},
      {"x = [1, 2]\nx.popleft()\nx", "1\n[2]"},
      {"[].popleft()", "!Index"},
      {"x = [1, 2, 3]\nx.reverse()\nx", "None\n[3, 2, 1]"},
      {"x = [1, 2]\ny = x\n_ = x.clear()\ny", "[]"},
      {"[].append()", "!Type: append() missing an argument"},
      {"[1].pop()", "!Unsupported: method .pop"},
      {"[1].copy()", "!Unsupported: method .copy"},
      {"[1].sort()", "!Unsupported: method .sort"},
      {"[1].keys()", "!Unsupported: method .keys"},
      {"[1].get(0)", "!Unsupported: method .get"},
  });
}

// items and values build new lists in insertion order. update and setdefault find keys by numeric
// equality, so 1.0 overwrites the value stored under key 1 and keeps the key 1.
TEST(PyMethods, Dicts) {
  // setdefault needs a default only when the key is absent: with 'k' present, d.setdefault('k')
  // returns 5, and with it absent it fails. The stored default is the same list object, so
  // appending through y shows up in d.
  expect_pyeval({
      {"{1: 'a', 'b': [2]}.items()", "[(1, 'a'), ('b', [2])]"},
      {"{1: 'a', 'b': [2]}.values()", "['a', [2]]"},
      {"{}.items()", "[]"},
      {"d = {1: 'a'}\n_ = d.update({1.0: 'b', 2: 'c'})\nd", "{1: 'b', 2: 'c'}"},
      {"d = {1: 'a'}\n_ = d.update(d)\nd", "{1: 'a'}"},
      {"d = {1: 'a'}\nd.update([(2, 'b')])\nd", "!Unsupported: dict.update with a non-dict\n{1: 'a'}"},
      {"{}.update()", "!Type: update() missing an argument"},
      {"d = {}\nd.setdefault('k', 0)\nd", "0\n{'k': 0}"},
      {"d = {'k': 5}\nd.setdefault('k')\nd", "5\n{'k': 5}"},
      {"d = {1: 5}\nd.setdefault(1.0, 7)", "5"},
      {"d = {}\nd.setdefault('k')\nd", "!Type: setdefault() missing an argument\n{}"},
      {"{}.setdefault()", "!Type: setdefault() missing an argument"},
      {"d = {}\nx = [1]\ny = d.setdefault('k', x)\n_ = y.append(2)\nd", "{'k': [1, 2]}"},
      {"d = {1: 2}\ne = d\n_ = d.clear()\ne", "{}"},
      {"{1: 2}.keys()", "!Unsupported: method .keys"},
      {"{1: 2}.get(1)", "!Unsupported: method .get"},
      {"{1: 2}.pop(1)", "!Unsupported: method .pop"},
      {"{1: 2}.copy()", "!Unsupported: method .copy"},
  });
}

// Methods on the same lines in CPython; the runtime's extra list methods and own texts are
// deviations.
TEST(PyMethodsCPython, AgreeWithCPython) {
  // The lines run in order in one session, so x, d and y carry their state from line to line. The
  // lines after "The runtime's own rules" are those whose outputs need entries in opt.deviations.
  std::vector<std::string> lines = {
      "(2.5).is_integer()",
      "(3.0).is_integer()",
      "float('inf').is_integer()",
      "float('nan').is_integer()",
      "(-8).bit_length()",
      "(0).bit_length()",
      "True.bit_length()",
      "(2**70).bit_length()",
      "(-9223372036854775808).bit_length()",
      "(1+2j).conjugate()",
      "(1+0j).conjugate()",
      "True.conjugate()",
      "(2**70).conjugate()",
      "(2.5).conjugate()",
      "Fraction(1, 3).conjugate()",
      "[1, 2, 3].index(2.0)",
      "(1, 2).count(1)",
      "[1, 1.0, True, 2].count(1)",
      "x = [1, 2]",
      "x.append(x[0])",
      "x",
      "x.extend('ab')",
      "x",
      "x.insert(-100, 0)",
      "x.insert(100, 9)",
      "x.insert(-1, 8)",
      "x",
      "x.remove(1.0)",
      "x",
      "x.remove(42)",
      "x.reverse()",
      "x",
      "x.clear()",
      "x",
      "d = {1: 'a', 'b': 2}",
      "d.update({1.0: 'z', 3: 'c'})",
      "d",
      "d.setdefault('k', 0)",
      "d.setdefault('k')",
      "d",
      "d.update(d)",
      "d",
      "d.clear()",
      "d",
      // The runtime's own rules.
      "(5).is_integer()",
      "Fraction(4, 2).is_integer()",
      "(1, 2).index(5)",
      "[1].pop()",
      "y = [2]",
      "y.update([1, 1, 2])",
      "y",
      "y.popleft()",
      "y.appendleft(7)",
      "y + []",
      "y.discard(7)",
      "y * 1",
      "d.items()",
      "d.values()",
      "d.update([(1, 2)])",
      "d.keys()",
      "(3).foo()",
      "[].popleft()",
      "[].append()",
  };
  // Each deviation maps a line's text to the output this runtime must give in place of CPython's.
  CpythonDiffOptions opt;
  opt.deviations = {
      {"(5).is_integer()", "True"},             // CPython 3.12 added int.is_integer
      {"Fraction(4, 2).is_integer()", "True"},  // CPython 3.12 added Fraction.is_integer
      {"(1, 2).index(5)", "!Value: 5 is not in list"},
      {"x.remove(42)", "!Value: list.remove(x): x not in list"},
      {"[1].pop()", "!Unsupported: method .pop"},
      {"y.update([1, 1, 2])", "None"},  // lists have update, popleft, appendleft and discard
      {"y", "[2, 1]"},
      {"y.popleft()", "2"},
      {"y.appendleft(7)", "None"},
      {"y + []", "[7, 1]"},
      {"y.discard(7)", "None"},
      {"y * 1", "[1]"},
      {"d.items()", "[]"},  // items and values are new Lists
      {"d.values()", "[]"},
      {"d.update([(1, 2)])", "!Unsupported: dict.update with a non-dict"},
      {"d.keys()", "!Unsupported: method .keys"},
      {"(3).foo()", "!Unsupported: method .foo"},
      {"[].popleft()", "!Index"},
      {"[].append()", "!Type: append() missing an argument"},
  };
  // The returned count must equal the number of lines, so every line has to match either CPython
  // or its listed deviation.
  EXPECT_EQ(expect_same_as_cpython(lines, opt), lines.size());
}

// The dispatcher reaches the other kinds' tables (their names are theirs) and never throws.
TEST(PyMethods, DispatchToOtherKinds) {
  // A single int argument, used to show how the set table treats an unknown name once an argument
  // is present.
  Value args[1] = {Value::from_int(5)};
  // With no arguments, an unknown set method fails with the set kind's own prefix, "set.".
  PyResult r = call_method(py_set_from_distinct({}), "foo", {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "method set.foo");
  // With an argument, the set table reads it as an item list before the name is looked up, so the
  // int 5 fails as not iterable.
  r = call_method(py_set_from_distinct({}), "foo", args);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "object is not iterable");
  // None with an empty name still yields an error rather than an exception, with an empty kind and
  // an empty name around the dot.
  r = call_method(Value::none(), "", {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "method .");
}

}  // namespace
