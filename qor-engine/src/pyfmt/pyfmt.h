// Number formatting: Python's format-spec mini-language on runtime values (the format builtin),
// with its parser, the integer, float and exact Fraction formatters, padding and digit grouping;
// and the floor modulo operator %.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pycore/value.h"

// [SECTION] Format specifications

// A parsed format text: [[fill]align][sign][z][#][0][width][grouping][.precision][type].
struct FormatSpec {
  std::string fill = " ";  // one character, UTF-8
  char align = 0;          // '<', '>', '=', '^', or 0 when none was given
  char sign = '-';         // '-', '+' or ' '
  std::uint64_t width = 0;
  char grouping = 0;  // ',', '_', or 0
  std::optional<std::uint64_t> precision;
  std::string type;  // at most one character, UTF-8
  bool alternate = false;
  bool zero = false;
};

// The widest field a format text may ask for.
inline constexpr std::uint64_t FMT_MAX_WIDTH = 1048576;

// Nothing when the text is invalid: a width above FMT_MAX_WIDTH, a "." without digits, a number
// that overflows 64 bits, or a type of more than one character. The "0" flag without an
// alignment makes the fill "0" and the alignment "=".
std::optional<FormatSpec> parse_format_spec(std::string_view text);

// format(value, text): a Str, or the formatter's failure (see the formatters below); a text on
// a non-numeric kind fails with Unsupported "format spec {} for this value".
PyResult py_format(const Value& value, std::string_view text);

// [SECTION] Formatters

// The integer formatter: decimal (empty, d, n), b, o, x, X and c types. Nothing when it declines
// the text (an invalid text or another type), else the text or a Value error: "%c arg not in
// range(0x110000)", "Precision not allowed in integer format specifier", "Cannot specify ','
// with 'x'." or the integer text limit of a decimal text over 4300 digits.
std::optional<PyOr<std::string>> fmt_int_spec(std::int64_t n, std::string_view text);
std::optional<PyOr<std::string>> fmt_int_spec(const mpz_class& n, std::string_view text);

// The float formatter: the repr for the empty text, Python's e, f, g and % forms, 12 significant
// figures for a text without a type, the repr for any other type; upper-case types write
// exactly what their lower-case twins write. An invalid text is read by the inner form without
// padding. The e, f and % types with a precision above FMT_MAX_DECIMALS (num.h) fail with
// Value "precision too big"; nothing else fails.
PyOr<std::string> fmt_float_spec(double x, std::string_view text);

// Pads sign + prefix + body to the spec's width with its fill, by the spec's alignment or
// `default_align` when it has none ('<', '>', '=' or '^').
std::string fmt_pad(const FormatSpec& spec, std::string_view sign, std::string_view prefix, std::string_view body,
                    char default_align);

// Commas between the digits of the leading run of digits (after a "-"), in groups of three from
// the right: "1234567.891" gives "1,234,567.891"; the rest of the text is kept.
std::string fmt_group_commas(std::string_view text);

// x correctly rounded to `decimals` digits after the point (0..FMT_MAX_DECIMALS), "-" for any
// negative x including -0.0, then grouped with commas when asked; "nan", "inf", "-inf" for the
// non-finite values.
std::string fmt_fixed(double x, int decimals, bool grouping);

// A Fraction in fixed form for the texts ".Nf" and ".+Nf" with N of one to sixteen digits
// (at most FMT_MAX_DECIMALS): q × 10^N rounded to an integer with ties to even, "-" in front of
// any negative q. Nothing for every other text.
std::optional<std::string> fmt_fraction_fixed(const mpq_class& q, std::string_view text);

// [SECTION] Floor modulo

// Floor modulo a % b: the remainder takes the sign of the divisor; ZeroDivision for a zero
// divisor; Type "unsupported operand for %" for kinds it does not combine (Str % anything
// included: there is no printf-style formatting). Counts no work step and consults no layer.
PyResult py_mod(const Value& a, const Value& b);
