// Unit expressions: the unit texts users give with numbers ("km/h", "J/(mol*K)", "°C", "m/s²")
// read into a dimension over the eight base quantities, a scale to SI and an additive offset.
//
// The grammar is small and fixed: a product or quotient of factors, each a symbol of a fixed
// table (with an optional SI prefix), a special name, "1" or a parenthesised product, each
// optionally raised to a whole, fractional or decimal power. Dimension exponents are exact
// fractions; every step of their arithmetic is checked, so no text can overflow them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One dimension exponent: a fraction of two signed 64-bit integers reduced by their greatest
// common divisor, the sign on the numerator, the denominator positive; zero is 0/1.
struct DimExponent {
  std::int64_t num = 0;
  std::int64_t den = 1;

  bool is_zero() const { return num == 0; }
  bool operator==(const DimExponent&) const = default;
};

// The base quantities of a dimension, in the order of its exponents.
inline constexpr std::size_t UNIT_DIMS = 8;
inline constexpr std::array<std::string_view, UNIT_DIMS> UNIT_DIM_NAMES = {"kg", "m",   "s",  "A",
                                                                           "K",  "mol", "cd", "rad"};

// Exponents of kg, m, s, A, K, mol, cd and rad, in that order. Two dimensions are equal when all
// eight fractions are equal.
using Dimension = std::array<DimExponent, UNIT_DIMS>;

// A parsed unit: SI value = number × scale + offset. The offset is 0 except for the temperature
// scales "°C" and "degC" (273.15); a difference kind leaves it out when it converts.
struct Unit {
  Dimension dim{};
  double scale = 1.0;
  double offset = 0.0;

  bool operator==(const Unit&) const = default;
};

// The longest unit text, in characters after normalising and trimming.
inline constexpr std::size_t UNIT_MAX_CHARS = 60;

// The answer of unit_parse: a unit, or the message that says why the text is not one.
struct UnitParsed {
  std::optional<Unit> unit;
  std::string error;
  bool ok() const { return unit.has_value(); }
};

// Reads a unit text. Any bytes give a unit or one of these messages ({text} is the text as the
// caller gave it; a text that is not UTF-8 is not a unit):
//   "empty or oversized unit": nothing left after trimming, or more than 60 characters;
//   "not a unit: {text}": a character, token or exponent that does not fit the grammar;
//   "unknown unit: {token}": a word that is no symbol, special name or prefixed symbol;
//   "unbalanced parenthesis": "(" without its ")";
//   "an offset unit cannot be combined with another unit": "°C" or "degC" next to "*" or "/";
//   "an offset unit cannot be raised to a power": "°C" or "degC" with an exponent;
//   "unit exponent out of range: {text}": an exponent beyond the signed 64-bit fractions;
//   "unit scale out of range: {text}": a scale that is not a finite positive double.
UnitParsed unit_parse(std::string_view text);

// Reads one exponent text: an integer ("-2"), a fraction ("1/2", "1/-2") or a decimal ("0.5",
// ".5", "2."), trimmed of white space; nothing when the text is none of these, a denominator is 0
// or a part does not fit a signed 64-bit integer. The result is reduced.
std::optional<DimExponent> unit_read_exponent(std::string_view text);

// The exponent arithmetic of unit_parse, each result reduced; nothing when the exact result does
// not fit a signed 64-bit fraction.
std::optional<DimExponent> unit_exp_add(DimExponent a, DimExponent b);
std::optional<DimExponent> unit_exp_sub(DimExponent a, DimExponent b);
std::optional<DimExponent> unit_exp_mul(DimExponent a, DimExponent b);
