// Value texts: repr and str of every kind, and the text rules they rest on.
#pragma once

#include <gmpxx.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pycore/value.h"

// The integer text limit: a decimal text of more than this many digits (sign not counted) is
// refused by repr_bigint.
inline constexpr int PY_INT_MAX_STR_DIGITS = 4300;

// The text that shows what the value is; never fails (a BigInt past the integer text limit prints
// as "<int of {} bits>"; a container met again inside itself, or nested deeper than PY_MAX_DEPTH,
// prints as "[...]", "(...)" or "{...}").
std::string py_repr(const Value& v);
void py_repr_append(std::string& out, const Value& v);

// The text the value reads as: a Str's own text, a Fraction as "n" or "n/d", else py_repr.
std::string py_str(const Value& v);

// repr() and str(): py_repr and py_str, or Unsupported "value nested too deeply" for a value
// nested deeper than PY_MAX_DEPTH (a container that holds itself still prints as "[...]").
PyOr<std::string> py_repr_checked(const Value& v);
PyOr<std::string> py_str_checked(const Value& v);

// A complex part: "nan", "inf", "-inf", or the float repr without a final ".0".
std::string repr_complex_part(double x);

// The decimal text of an integer, or Value "Exceeds the limit (4300 digits) for integer string
// conversion; use sys.set_int_max_str_digits() to increase the limit".
PyOr<std::string> repr_bigint(const mpz_class& n);

// The text between quotes with Python's escapes: single quotes unless the text holds a single
// quote and no double quote; \t \n \r \\ and the quote escaped, other controls and DEL as \xNN,
// everything from U+0080 up unchanged.
std::string repr_str(std::string_view text);
void repr_str_append(std::string& out, std::string_view text);

// The py_repr texts of the items, in order.
std::vector<std::string> repr_items(std::span<const Value> items);
