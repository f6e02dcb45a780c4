// Containers, iteration and builtins: the for-loop state, index conversion, subscripts, item
// assignment, the in operator, calls, and the builtins float, len, sum, zip and the larger of two.
//
// [SECTION] For-loops
// [SECTION] Indexes, subscripts, assignment, membership, calls
// [SECTION] Builtins
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pycore/value.h"

// [SECTION] For-loops

// The state of one for-loop. A loop over a List walks the list itself, reading it again at every
// step, so items the body appends are visited; a loop over any other iterable walks a copy of its
// items taken when the loop started. The state owns what it holds (the List reference, or the
// items not yet handed out) and is used by one thread.
class PyForIter {
 public:
  PyForIter() = default;
  PyForIter(PyForIter&&) noexcept = default;
  PyForIter& operator=(PyForIter&&) noexcept = default;

 private:
  friend PyOr<PyForIter> py_iter_start(const Value& v);
  friend std::optional<Value> py_iter_next(PyForIter& it);
  Value list_;                // the List of a live loop; None for a snapshot loop
  std::size_t next_ = 0;      // live loop: the next index; snapshot loop: the cursor
  std::vector<Value> items_;  // snapshot loop: the items taken at the start
};

// A live loop over a List (that very body), or a snapshot of py_iter's items; the error of
// py_iter for a kind that is not iterable.
PyOr<PyForIter> py_iter_start(const Value& v);

// The next item, or nothing when the loop is over. A live loop hands out a copy of the item at
// its index in the list as it is now; a snapshot loop hands its items over.
std::optional<Value> py_iter_next(PyForIter& it);

// [SECTION] Indexes, subscripts, assignment, membership, calls

// An index: a Bool as 0 or 1, an Int as its value; Unsupported "an integer beyond 64 bits" for a
// BigInt, Type "an integer is required" for every other kind (Float included).
PyOr<std::int64_t> py_index(const Value& v);

// Bool as 0 or 1, Int and BigInt as their integer; nothing for every other kind.
std::optional<mpz_class> py_as_bigint(const Value& v);

// container[index]: the character of a Str (a new one-character Str), a copy of the item of a
// List or Tuple (negative indexes count from the end; Index beyond the sequence), the value of
// the first Dict key equal to the index (Key with the key's repr when none is), a Match group;
// Type "object is not subscriptable" for every other kind.
PyResult py_getitem(const Value& container, const Value& index);

// container[index] = item, taking the item over: a List position is replaced; a Dict's first
// equal key gets the item as its value (the stored key is kept), else the pair is appended;
// Type "object does not support item assignment" for every other kind. A failure changes nothing.
PyStatus py_setitem(const Value& container, const Value& index, Value item);

// item in container: a substring test for a Str (Type "a str is required" for an item that is
// not a Str), a key test for a Dict, an equal item of py_iter's items for every other kind.
PyResult py_contains(const Value& container, const Value& item);

// Calls a Function with the one argument; Type "object is not callable" for every other kind.
PyResult py_call(const Value& function, const Value& argument);

// [SECTION] Builtins

// The float text rule: the text trimmed of white space, an optional sign, then "inf", "infinity"
// or "nan" in any case, or a decimal number with optional point and exponent, underscores only
// between digits; read correctly rounded (an infinity when too large, zero when too small).
// Nothing when the text is not a float text.
std::optional<double> coerce_parse_float(std::string_view text);

// float(value): a Str by the float text rule (Value "could not convert string to float: {}"
// with the Str's repr), every other kind by py_to_float.
PyResult py_float(const Value& v);

// len(value): the characters of a Str, the items of a List, Tuple, Dict or Set; Type "object has
// no len()" for every other kind.
PyResult py_len(const Value& v);

// sum(iterable[, start]): integers are added with py_add while the accumulator and the items are
// integers; when everything left is a Bool, Int, BigInt, Float or Mpf the rest is added in doubles
// with a running compensation (no work steps); otherwise item by item with py_add.
PyResult py_sum(const Value& iterable, const Value* start = nullptr);

// zip(a, b): a new List of two-item Tuples, as long as the shorter of the two.
PyResult py_zip(const Value& a, const Value& b);

// The larger of two values: a copy of b when a < b, else a copy of a (equal values and NaNs
// keep a); the error of py_lt.
PyResult py_max2(const Value& a, const Value& b);
