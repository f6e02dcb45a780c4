// The native result finisher: what the engine receives of a procedure's answer.
#pragma once

#include "engine/native.h"
#include "pycore/value.h"

// The refusal texts the finisher makes itself. An output that is NaN or infinite is not a
// result: "the inputs give no finite value for {symbol}". A formula that divides by zero or
// overflows on inputs the checks accepted is the inputs' fault, not the engine's.
inline constexpr const char* FINISH_NOT_FINITE = "the inputs give no finite value for ";
inline constexpr const char* FINISH_DIVIDES_BY_ZERO = "these inputs make the formula divide by zero";
inline constexpr const char* FINISH_TOO_LARGE = "these inputs make the result too large to compute";

// The procedure's result as the engine's answer:
// - a Value error: Refused with its message unchanged;
// - ZeroDivision: Refused with FINISH_DIVIDES_BY_ZERO; Overflow: Refused with FINISH_TOO_LARGE;
// - any other error: None, after the line "internal error: {debug text}" on standard error when
//   the environment variable QOR_DEBUG is present (whatever its value);
// - a value that is not a Dict: None;
// - a Dict: its entries in insertion order as (str(key), JSON value), residual 0.0; the first
//   entry whose value is a NaN or infinite Float makes it Refused with FINISH_NOT_FINITE and the
//   entry's symbol instead.
NativeResult finish_native(PyResult result);

// The debug text of an error: its kind's name, and for Type, Key, Unsupported and Other the
// message in double quotes with \" \\ \t \r \n \0 and \u{hex} escapes: Type("object is not iterable").
std::string finish_debug_text(const PyError& error);

// A text in the same debug quoting: "line\n" for line and a line feed.
std::string finish_debug_quoted(std::string_view text);
