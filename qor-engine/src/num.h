// Number texts of doubles: Python's float repr, the JSON float text and the plain decimal (the three
// layouts of the shortest digits), Python's %g significant-figure text, and the correctly rounded
// fixed and exponent forms that the format-spec formatter builds on.
//
// Every text here is made from the exact binary value of the double: shortest round-trip digits
// for the repr, and correct rounding with ties to the even digit for a chosen precision. Non-finite
// values are written "nan", "inf" and "-inf" by every routine (a NaN never carries a sign).
// The *_append forms add to an existing text without a temporary string.
#pragma once

#include <string>

// The shortest decimal digits d1 d2 … dn of a finite, nonzero |x| that read back to x under
// round-to-nearest (of several such strings of that length, the one nearest to |x|), with no
// trailing zeros, and the decimal exponent e of d1: |x| ≈ d1.d2…dn × 10^e.
struct FloatDigits {
  char digits[17];  // ASCII digits, digits[0] != '0'; not terminated
  int count;        // n, 1..17
  int exponent;     // e, -324..308
};
FloatDigits fmt_shortest_digits(double x);

// Python's repr of a float: "nan", "inf", "-inf", "0.0", "-0.0", else the shortest digits laid out
// in fixed form for 1e-4 <= |x| < 1e16 ("0.0001", "123.456", "100.0") and in exponent form outside
// ("1e-05", "1e+16", "5e-324", "1.7976931348623157e+308").
std::string fmt_float_repr(double x);
void fmt_float_repr_append(std::string& out, double x);

// The JSON float text: the shortest digits laid out in fixed form when the exponent e of the first
// digit lies in -5..15 ("0.00001", "123.0", 1e15 as its 16 digits and ".0"), else with a bare
// exponent ("1e-7", "1.5e300", "1e16"). Negative zero is "-0.0": a writer that keeps no sign on
// zero adds 0.0 first.
void fmt_float_json_append(std::string& out, double x);

// The shortest digits in plain decimal notation, never with an exponent and without a point for a
// whole number: "1", "-0.5", "0.0000001", "100000000000000000000", "0" and "-0".
void fmt_float_plain_append(std::string& out, double x);

// Python's '%.*g' % (n, x): n significant figures (n <= 0 counts as 1), fixed form when the
// decimal exponent e after rounding satisfies -4 <= e < n, else exponent form with at least two
// exponent digits; trailing zeros and a trailing point removed ("0.3", "1e+16", "-0", "1.23e-05").
// Every n gives a text: from 768 figures on, the digits are exact and the text no longer changes.
std::string fmt_sig(double x, int n);
void fmt_sig_append(std::string& out, double x, int n);

// The largest count of digits after the point that fmt_float_fixed and fmt_float_exp accept.
inline constexpr int FMT_MAX_DECIMALS = 65535;

// Python's '%.*f' % (decimals, x): x correctly rounded to `decimals` digits after the point, "-" in
// front whenever the sign bit is set (-0.0 gives "-0.00"), no point when decimals is 0.
// Needs 0 <= decimals <= FMT_MAX_DECIMALS (a panic otherwise: callers bound the precision).
std::string fmt_float_fixed(double x, int decimals);
void fmt_float_fixed_append(std::string& out, double x, int decimals);

// Python's '%.*e' % (decimals, x): one digit, "." and `decimals` digits (no point when 0), "e",
// the exponent's sign and at least two exponent digits ("1.234568e+04", "1e+04", "-0.0e+00").
// Needs 0 <= decimals <= FMT_MAX_DECIMALS.
std::string fmt_float_exp(double x, int decimals);
void fmt_float_exp_append(std::string& out, double x, int decimals);
