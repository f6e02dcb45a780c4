// Set methods: results in insertion order, the argument item lists, the snapshot, and the
// failures; through pyeval, and against CPython on sorted results (CPython's sets have no order).
#include <gtest/gtest.h>

#include "support/pyeval_support.h"

namespace {

// Results keep the receiver's insertion order and then the order in which new items arrive. Each
// argument is read as an item list: a string gives its characters and a dict gives its keys.
// intersection keeps the receiver's items 2 and 3, not the 2.0 from the argument. With no
// arguments, union, intersection and difference return the receiver's items.
TEST(PySets, ResultsKeepTheirOrder) {
  expect_pyeval({
      {"{1, 2}.union([2, 3], (3, 4))", "{1, 2, 3, 4}"},
      {"{3, 1}.union()", "{3, 1}"},
      {"{'b'}.union('abc', {'z': 0})", "{'b', 'a', 'c', 'z'}"},
      {"{1, 2, 3}.intersection([3, 2.0], (2, 3, 5))", "{2, 3}"},
      {"{1, 2}.intersection()", "{1, 2}"},
      {"{1, 2}.intersection([])", "set()"},
      {"{1, 2, 3}.difference([2], (3,))", "{1}"},
      {"{1, 2}.difference()", "{1, 2}"},
      {"{1, 2}.symmetric_difference([2, 3, 3])", "{1, 3}"},
      {"{3, 1}.symmetric_difference('ab')", "{3, 1, 'a', 'b'}"},
      {"{1, 2}.issubset([1, 2, 3])", "True"},
      {"{1, 2}.issubset([1])", "False"},
      {"set().issubset([])", "True"},
      {"{1}.issuperset('1')", "False"},
      {"{1, 2}.issuperset((2.0, True))", "True"},
      {"{1, 2}.isdisjoint([3, 4])", "True"},
      {"{1, 2}.isdisjoint({2: 'x'})", "False"},
      {"s = {1, 2}\nt = s.copy()\n_ = t.add(3)\ns", "{1, 2}"},
  });
}

// add keeps the item already present, so {1.0} stays {1.0} after adding 1. pop takes the first
// inserted item: {3, 1, 2} gives 3. remove and pop fail with Key errors, and a failed call leaves
// the set unchanged.
TEST(PySets, ChangesInPlace) {
  expect_pyeval({
      {"s = {1.0}\n_ = s.add(1)\ns", "{1.0}"},
      {"s = {1}\nt = s\n_ = s.add('a')\nt", "{1, 'a'}"},
      {"s = {1, 2, 3}\n_ = s.discard(2.0)\n_ = s.discard(9)\ns", "{1, 3}"},
      {"s = {1, 2}\n_ = s.remove(True)\ns", "{2}"},
      {"s = {1}\ns.remove(2)\ns", "!Key: 2\n{1}"},
      {"{1}.remove('a')", "!Key: 'a'"},
      {"s = {3, 1, 2}\ns.pop()\ns", "3\n{1, 2}"},
      {"set().pop()", "!Key: 'pop from an empty set'"},
      {"s = {1, 2}\n_ = s.clear()\ns", "set()"},
      {"s = {1}\n_ = s.update([2, 1], 'a')\ns", "{1, 2, 'a'}"},
      {"s = {1, 2, 3}\n_ = s.intersection_update([3, 1], (1, 3, 4))\ns", "{1, 3}"},
      {"s = {1, 2, 3}\n_ = s.difference_update([2])\ns", "{1, 3}"},
  });
}

// A set passed as its own argument is read from a snapshot. update(s) therefore leaves it
// unchanged and difference_update(s) empties it. Adding a set to itself makes two items; the clear
// afterwards empties it again.
TEST(PySets, WithThemselves) {
  expect_pyeval({
      {"s = {1, 2}\n_ = s.update(s)\ns", "{1, 2}"},
      {"s = {1, 2}\n_ = s.intersection_update(s)\ns", "{1, 2}"},
      {"s = {1, 2}\n_ = s.difference_update(s)\ns", "set()"},
      {"s = {1, 2}\ns.issubset(s)", "True"},
      {"s = {1}\n_ = s.add(s)\nlen(s)\n_ = s.clear()", "2"},
  });
}

// Arguments are iterated before the method name is checked. So a non-iterable argument fails as
// "not iterable" even for unknown names like foo or Add, or for pop. Unknown names fail with
// "set." only when there are no arguments.
TEST(PySets, Failures) {
  expect_pyeval({
      {"{1}.union(5)", "!Type: object is not iterable"},
      {"s = {1}\ns.update([2], 5)\ns", "!Type: object is not iterable\n{1}"},
      {"{1}.foo(5)", "!Type: object is not iterable"},
      {"{1}.foo()", "!Unsupported: method set.foo"},
      {"{1}.conjugate()", "!Unsupported: method set.conjugate"},
      {"set().pop(5)", "!Type: object is not iterable"},
      {"{1}.issubset()", "!Type: issubset() missing an argument"},
      {"{1}.issuperset()", "!Type: issuperset() missing an argument"},
      {"{1}.isdisjoint()", "!Type: isdisjoint() missing an argument"},
      {"{1}.symmetric_difference()", "!Type: symmetric_difference() missing an argument"},
      {"{1}.add()", "!Type: add() missing an argument"},
      {"{1}.discard()", "!Type: discard() missing an argument"},
      {"{1}.remove()", "!Type: remove() missing an argument"},
      {"s = {1}\n_ = s.add(2, 5)\ns", "{1, 2}"},  // add, discard and remove iterate nothing
      {"{1}.issubset([1], 5)", "!Type: object is not iterable"},
      {"{1}.Add(2)", "!Type: object is not iterable"},
  });
}

// The same method calls in CPython, compared on sorted items; the runtime's own texts are
// deviations.
TEST(PySetsCPython, AgreeWithCPythonOnTheItems) {
  // CPython's sets have no order, so results are compared through sorted lists. The lines share
  // the set s. The second s.remove(9) fails because the first one already removed it.
  std::vector<std::string> lines = {
      "sorted({1, 2}.union([2, 3], (3, 4)))",
      "sorted({1, 2, 3}.intersection([3, 2.0], (2, 3, 5)))",
      "sorted({1, 2}.intersection())",
      "sorted({1, 2, 3}.difference([2], (3,)))",
      "sorted({1, 2}.symmetric_difference([2, 3, 3]))",
      "{1, 2}.issubset([1, 2, 3])",
      "{1}.issuperset('1')",
      "{1, 2}.issuperset((2.0, True))",
      "{1, 2}.isdisjoint({2: 'x'})",
      "s = {1, 5, 9}",
      "s.add(1.0)",
      "s.add(4)",
      "sorted(s)",
      "s.discard(5)",
      "s.discard(7)",
      "sorted(s)",
      "s.remove(9)",
      "s.remove(9)",
      "sorted(s.copy())",
      "s.update([2, 1], (8,))",
      "sorted(s)",
      "s.intersection_update([1, 2, 8, 0])",
      "sorted(s)",
      "s.difference_update([8])",
      "sorted(s)",
      "s.update(s)",
      "sorted(s)",
      "s.difference_update(s)",
      "sorted(s)",
      "set().pop()",
      "{1}.union(5)",
      "{1}.foo()",
      "{1}.issubset()",
  };
  CpythonDiffOptions opt;
  // Only the texts of these failures differ from CPython, so they are deviations.
  opt.deviations = {
      {"{1}.union(5)", "!Type: object is not iterable"},
      {"{1}.foo()", "!Unsupported: method set.foo"},
      {"{1}.issubset()", "!Type: issubset() missing an argument"},
  };
  // Every line must match CPython or its listed deviation.
  EXPECT_EQ(expect_same_as_cpython(lines, opt), lines.size());
}

}  // namespace
