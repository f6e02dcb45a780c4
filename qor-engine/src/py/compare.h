// Comparison: equality, three-way order, the operators < and <=, set inclusion, distinct items
// and identity.
#pragma once

#include <vector>

#include "pycore/value.h"

// Equality; never fails (errors met inside count as unequal, and so do containers nested deeper
// than PY_MAX_DEPTH). Int == Float compares the Int rounded to a double; a BigInt or a Fraction
// compares exactly.
bool py_eq(const Value& a, const Value& b);
// The operator ==: py_eq, or Unsupported "value nested too deeply" when the comparison had to
// stop at the depth limit.
PyOr<bool> py_eq_checked(const Value& a, const Value& b);

// The order of two values: Less, Equal or Greater, or Type "'<' not supported", Unsupported "nan"
// (a NaN in a numeric order), Unsupported "nan or not a number" (an Mpf order), Unsupported
// "value nested too deeply" (sequences nested deeper than PY_MAX_DEPTH), or the error of a
// conversion to double.
PyOr<PyOrdering> py_order(const Value& a, const Value& b);

// The exact order of two numbers when a BigInt or a Fraction takes part; Unordered when a NaN
// took part; Type "unsupported operand for <" for a kind that has no exact value.
PyOr<PyOrdering> py_num_cmp(const Value& a, const Value& b);

// The operators < and <=; each counts one work-budget step first. Sets order by inclusion.
PyOr<bool> py_lt(const Value& a, const Value& b);
PyOr<bool> py_le(const Value& a, const Value& b);

// Every item of the Set a equals some item of the Set b.
bool py_subset(const Value& a, const Value& b);

// The distinct items, in their order, keeping the first of equal items (quadratic).
std::vector<Value> py_unique(std::vector<Value> items);

// Identity: None, Bools of the same value, Ints of the same value in -5..256, and the same body
// of a Str, List, Tuple, Dict or Set; nothing else is identical, not even to itself.
bool py_is(const Value& a, const Value& b);
