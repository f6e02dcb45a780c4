/*
 * Tests unit_parse against hand-written tables that give each unit text its dimension, scale and
 * offset. Dimensions are written as exponent strings and compared through dimension_text, and
 * scales are compared exactly, so each value must come out bit for bit the same as the product the
 * test writes. Further tables cover every error message and its precedence, the length limit
 * measured after normalisation, and 64-bit overflow in exponents and scales. unit_read_exponent
 * and the exponent arithmetic are tested on their own.
 */
#include "units/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "pymath/routines.h"
#include "support/dimension_text.h"

namespace {

// A dimension written as eight exponents of kg m s A K mol cd rad, each "n" or "n/d".
Dimension dim(const std::string& text) {
  // Exponents beyond the given tokens stay as the default value; std::stoll throws on a token that
  // is not a number.
  Dimension d{};
  std::istringstream in(text);
  std::string e;
  for (std::size_t i = 0; i < UNIT_DIMS && in >> e; ++i) {
    std::size_t slash = e.find('/');
    d[i].num = std::stoll(e.substr(0, slash));
    // A token without a slash is an integer exponent, so "1/2" becomes {1, 2} and "3" becomes {3,
    // 1}.
    d[i].den = slash == std::string::npos ? 1 : std::stoll(e.substr(slash + 1));
  }
  return d;
}

//                                   kg m  s  A  K mol cd rad
const char* const NONE = "0 0 0 0 0 0 0 0";
const char* const MASS = "1 0 0 0 0 0 0 0";
const char* const LENGTH = "0 1 0 0 0 0 0 0";
const char* const TIME = "0 0 1 0 0 0 0 0";
const char* const ENERGY = "1 2 -2 0 0 0 0 0";
const char* const POWER = "1 2 -3 0 0 0 0 0";
const char* const PRESSURE = "1 -1 -2 0 0 0 0 0";
const char* const ANGLE = "0 0 0 0 0 0 0 1";
const char* const TEMPERATURE = "0 0 0 0 1 0 0 0";
const char* const VOLUME = "0 3 0 0 0 0 0 0";
const char* const RESISTANCE = "1 2 -3 -2 0 0 0 0";
const char* const CONDUCTANCE = "-1 -2 3 2 0 0 0 0";

// The SI value of a quantity is number * scale + offset, the formula the conversion test uses.
struct UnitCase {
  const char* text;
  const char* dim;
  double scale;
  double offset = 0.0;
};

void expect_unit(const UnitCase& c) {
  SCOPED_TRACE(c.text);
  UnitParsed p = unit_parse(c.text);
  ASSERT_TRUE(p.ok()) << p.error;
  // Compared as text so a failure shows both dimensions in readable form.
  EXPECT_EQ(dimension_text(p.unit->dim), dimension_text(dim(c.dim)));
  // Exact double equality: "mg" must come out as exactly 0.001 * 0.001, not as the nearest double
  // to 1e-6.
  EXPECT_EQ(p.unit->scale, c.scale);
  EXPECT_EQ(p.unit->offset, c.offset);
}

TEST(UnitParse, EverySymbolOfTheTable) {
  const UnitCase cases[] = {
      {"%", NONE, 0.01},
      {"A", "0 0 0 1 0 0 0 0", 1.0},
      {"C", "0 0 1 1 0 0 0 0", 1.0},
      {"F", "-1 -2 4 2 0 0 0 0", 1.0},
      {"H", "1 2 -2 -2 0 0 0 0", 1.0},
      {"J", ENERGY, 1.0},
      {"K", TEMPERATURE, 1.0},
      {"L", VOLUME, 0.001},
      {"N", "1 1 -2 0 0 0 0 0", 1.0},
      {"S", CONDUCTANCE, 1.0},
      {"T", "1 0 -2 -1 0 0 0 0", 1.0},
      {"V", "1 2 -3 -1 0 0 0 0", 1.0},
      {"W", POWER, 1.0},
      {"g", MASS, 0.001},
      {"h", TIME, 3600.0},
      {"m", LENGTH, 1.0},
      {"s", TIME, 1.0},
      {"t", MASS, 1000.0},
      {"\u03A9", RESISTANCE, 1.0},
      {"Hz", "0 0 -1 0 0 0 0 0", 1.0},
      {"Nm", ENERGY, 1.0},
      {"Pa", PRESSURE, 1.0},
      {"VA", POWER, 1.0},
      {"Wb", "1 2 -2 -1 0 0 0 0", 1.0},
      {"Wh", ENERGY, 3600.0},
      {"cd", "0 0 0 0 0 0 1 0", 1.0},
      {"eV", ENERGY, 1.602176634e-19},
      {"ft", LENGTH, 0.3048},
      {"hp", POWER, 745.6998715822702},
      {"hr", TIME, 3600.0},
      {"kg", MASS, 1.0},
      {"mi", LENGTH, 1609.344},
      {"yd", LENGTH, 0.9144},
      {"yr", TIME, 31557600.0},
      {"Cal", ENERGY, 4184.0},
      {"VAr", POWER, 1.0},
      {"atm", PRESSURE, 101325.0},
      {"bar", PRESSURE, 100000.0},
      {"cal", ENERGY, 4.184},
      {"day", TIME, 86400.0},
      {"mho", CONDUCTANCE, 1.0},
      {"min", TIME, 60.0},
      {"mol", "0 0 0 0 0 1 0 0", 1.0},
      {"mph", "0 1 -1 0 0 0 0 0", 0.44704},
      {"ohm", RESISTANCE, 1.0},
      {"rad", ANGLE, 1.0},
      {"rpm", "0 0 -1 0 0 0 0 1", 0.10471975511965977},
      {"var", POWER, 1.0},
      {"mmHg", PRESSURE, 133.322387415},
  };
  for (const UnitCase& c : cases) expect_unit(c);
}

TEST(UnitParse, SpecialNamesAndOffsets) {
  const UnitCase cases[] = {
      {"\u00B0", ANGLE, 0.017453292519943295}, {"deg", ANGLE, 0.017453292519943295},
      {"rev", ANGLE, 6.283185307179586},       {"\u00B0C", TEMPERATURE, 1.0, 273.15},
      {"degC", TEMPERATURE, 1.0, 273.15},      {"(\u00B0C)", TEMPERATURE, 1.0, 273.15},
      {" degC ", TEMPERATURE, 1.0, 273.15},
  };
  for (const UnitCase& c : cases) expect_unit(c);
}

TEST(UnitParse, EveryPrefixOnEveryPrefixableSymbol) {
  const struct {
    const char* prefix;
    double factor;
  } prefixes[] = {{"G", 1e9},       {"M", 1e6},       {"k", 1000.0}, {"c", 0.01},  {"m", 0.001}, {"u", 1e-6},
                  {"\u00B5", 1e-6}, {"\u03BC", 1e-6}, {"n", 1e-9},   {"p", 1e-12}, {"f", 1e-15}};
  // The prefixable symbols are a subset of the table; h, t, ft, min and the other non-prefixable
  // symbols are left out.
  const char* prefixable[] = {"A",  "C",  "F",   "H",   "J",   "K",      "L",   "N",   "S",  "T",
                              "V",  "W",  "g",   "m",   "s",   "\u03A9", "Hz",  "Pa",  "VA", "Wb",
                              "Wh", "eV", "VAr", "bar", "cal", "mol",    "ohm", "rad", "var"};
  for (const char* symbol : prefixable) {
    UnitParsed bare = unit_parse(symbol);
    ASSERT_TRUE(bare.ok()) << symbol;
    for (const auto& p : prefixes) {
      std::string text = std::string(p.prefix) + symbol;
      SCOPED_TRACE(text);
      UnitParsed u = unit_parse(text);
      // "kg" is the table's own symbol, with the same value as kilo-gram.
      ASSERT_TRUE(u.ok()) << u.error;
      EXPECT_EQ(u.unit->dim, bare.unit->dim);
      // The scale must be the prefix factor times the bare scale, multiplied in that order; for
      // "kWh" that is 1000.0 * 3600.0.
      EXPECT_EQ(u.unit->scale, p.factor * bare.unit->scale);
      EXPECT_EQ(u.unit->offset, 0.0);
    }
  }
}

TEST(UnitParse, TableSymbolsWinOverPrefixedReadings) {
  // Each text could also read as prefix plus symbol ("ft" as femto-tonne, "min" as milli-in, "cd"
  // as centi-d); the table entry must win. "mm", "ms" and "fs" have no entry, so the prefix
  // reading applies.
  const UnitCase cases[] = {
      {"min", TIME, 60.0},
      {"mi", LENGTH, 1609.344},
      {"mph", "0 1 -1 0 0 0 0 0", 0.44704},
      {"mol", "0 0 0 0 0 1 0 0", 1.0},
      {"mho", CONDUCTANCE, 1.0},
      {"mmHg", PRESSURE, 133.322387415},
      {"cd", "0 0 0 0 0 0 1 0", 1.0},
      {"kg", MASS, 1.0},
      {"Pa", PRESSURE, 1.0},
      {"ft", LENGTH, 0.3048},
      {"mm", LENGTH, 0.001},
      {"mg", MASS, 0.001 * 0.001},
      {"ms", TIME, 0.001},
      {"kPa", PRESSURE, 1000.0},
      {"mL", VOLUME, 0.001 * 0.001},
      {"kvar", POWER, 1000.0},
      {"kVAr", POWER, 1000.0},
      {"GW", POWER, 1e9},
      {"nF", "-1 -2 4 2 0 0 0 0", 1e-9},
      {"fs", TIME, 1e-15},
  };
  for (const UnitCase& c : cases) expect_unit(c);
}

TEST(UnitParse, ProductsQuotientsPowersAndNormalisation) {
  const double MICRO = 1e-6;
  const UnitCase cases[] = {
      {"m/s^2", "0 1 -2 0 0 0 0 0", 1.0},
      {"m/s**2", "0 1 -2 0 0 0 0 0", 1.0},
      {"m/s\u00B2", "0 1 -2 0 0 0 0 0", 1.0},
      {"m\u00B3", VOLUME, 1.0},
      {"kg*m^2/s", "1 2 -1 0 0 0 0 0", 1.0},
      {"J/(mol*K)", "1 2 -2 0 -1 -1 0 0", 1.0},
      {"1/(m*s)", "0 -1 -1 0 0 0 0 0", 1.0},
      {"1/s", "0 0 -1 0 0 0 0 0", 1.0},
      {"1", NONE, 1.0},
      {"1^2", NONE, 1.0},
      {"1\u00B2", NONE, 1.0},
      {"m/s/s", "0 1 -2 0 0 0 0 0", 1.0},
      {"m/s*kg", "1 1 -1 0 0 0 0 0", 1.0},
      {"N\u00B7m", ENERGY, 1.0},
      {"N\u22C5m", ENERGY, 1.0},
      {"N * m", ENERGY, 1.0},
      {"s^\u22121", "0 0 -1 0 0 0 0 0", 1.0},
      {"\u00A0m/s\u00A0", "0 1 -1 0 0 0 0 0", 1.0},
      {"m /\u00A0s", "0 1 -1 0 0 0 0 0", 1.0},
      {"\u00B5m", LENGTH, MICRO},
      {"\u03BCm", LENGTH, MICRO},
      {"um", LENGTH, MICRO},
      {"km", LENGTH, 1000.0},
      {"kWh", ENERGY, 3600000.0},
      {"mbar", PRESSURE, 100.0},
      {"kcal", ENERGY, 4184.0},
      {"MeV", ENERGY, 1e6 * 1.602176634e-19},
      {"m^(1/2)", "0 1/2 0 0 0 0 0 0", 1.0},
      {"m^0.5", "0 1/2 0 0 0 0 0 0", 1.0},
      {"m^( -1 / 2 )", "0 -1/2 0 0 0 0 0 0", 1.0},
      {"m^(-1/2)", "0 -1/2 0 0 0 0 0 0", 1.0},
      {"s^-1", "0 0 -1 0 0 0 0 0", 1.0},
      {"m^-1.5", "0 -3/2 0 0 0 0 0 0", 1.0},
      {"Hz^-1", TIME, 1.0},
      {"m^0", NONE, 1.0},
      {"m^(0)", NONE, 1.0},
      {"(m/s)^2", "0 2 -2 0 0 0 0 0", 1.0},
      {"km^2", "0 2 0 0 0 0 0 0", math_pow(1000.0, 2.0)},
      {"cm^3", VOLUME, math_pow(0.01, 3.0)},
      {"km^(1/3)", "0 1/3 0 0 0 0 0 0", math_pow(1000.0, 1.0 / 3.0)},
      {"((m))", LENGTH, 1.0},
  };
  for (const UnitCase& c : cases) expect_unit(c);
}

TEST(UnitParse, ConversionsToSiAgreeWithHandValues) {
  const struct {
    const char* unit;
    double number;
    double si;
  } cases[] = {
      {"\u00B0C", 20.0, 293.15},
      {"degC", -273.15, 0.0},
      {"K", 300.0, 300.0},
      {"km/h", 36.0, 10.0},
      {"mmHg", 2.0, 266.64477483},
      {"kWh", 1.0, 3.6e6},
      {"MeV", 1.0, 1.602176634e-13},
      {"cm^3", 1000.0, 1e-3},
      {"L", 1.0, 1e-3},
      {"g/cm^3", 1.0, 1000.0},
      {"mph", 1.0, 0.44704},
      {"hPa", 0.0, 0.0},
      {"\u00B0", 180.0, 3.141592653589793},
      {"rpm", 60.0, 6.283185307179586},
      {"atm", 2.0, 202650.0},
  };
  // Each result must lie within 1e-12 relative, or 1e-12 absolute below magnitude 1; for example
  // 20 °C gives 20 * 1 + 273.15 = 293.15, and 36 km/h gives 36 * 1000 / 3600 = 10.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    UnitParsed p = unit_parse(c.unit);
    // "hPa" is in this table only to show it fails: "h" is the hour symbol and not among the
    // prefixes.
    if (std::string(c.unit) == "hPa") {
      EXPECT_EQ(p.error, "unknown unit: hPa");  // "h" is no prefix
      continue;
    }
    ASSERT_TRUE(p.ok()) << p.error;
    double si = c.number * p.unit->scale + p.unit->offset;
    EXPECT_NEAR(si, c.si, 1e-12 * std::max(1.0, std::abs(c.si)));
  }
}

TEST(UnitParse, EveryMessage) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {"\u00A0\t", "empty or oversized unit"},
      {std::string(61, 'm'), "empty or oversized unit"},
      {"m" + std::string(59, ' ') + "s", "empty or oversized unit"},
      {"kg m", "not a unit: kg m"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m^+2", "not a unit: m^+2"},
      {"m)", "not a unit: m)"},
      {"m^2^3", "not a unit: m^2^3"},
      {"m*", "not a unit: m*"},
      {"*m", "not a unit: *m"},
      {"/m", "not a unit: /m"},
      {"^2", "not a unit: ^2"},
      {"2", "not a unit: 2"},
      {"10", "not a unit: 10"},
      {"1.5", "not a unit: 1.5"},
      {"1e3", "not a unit: 1e3"},
      {"1m", "not a unit: 1m"},
      {"1_", "not a unit: 1_"},
      {"()", "not a unit: ()"},
      {"m^x", "not a unit: m^x"},
      {"m^(1/)", "not a unit: m^(1/)"},
      {"m^(+1)", "not a unit: m^(+1)"},
      {"m^(1/-2)", "not a unit: m^(1/-2)"},
      {"m^(1/0)", "not a unit: m^(1/0)"},
      {"s\u207B\u00B9", "not a unit: s\u207B\u00B9"},  // ⁻¹ are not translated
      {"m\u00B9", "not a unit: m\u00B9"},
      {"m\u00D7s", "not a unit: m\u00D7s"},  // × is not an operator
      {"m-s", "not a unit: m-s"},
      {"m+s", "not a unit: m+s"},
      {"m.s", "not a unit: m.s"},
      {"m^99999999999999999999", "not a unit: m^99999999999999999999"},
      {"m\xFF", "not a unit: m\xFF"},
      {"\xC3\x28", "not a unit: \xC3\x28"},
      {"hPa", "unknown unit: hPa"},
      {"\u00B0F", "unknown unit: \u00B0F"},
      {"degF", "unknown unit: degF"},
      {"ml", "unknown unit: ml"},
      {"Myr", "unknown unit: Myr"},
      {"kmin", "unknown unit: kmin"},
      {"kCal", "unknown unit: kCal"},
      {"\u00B5", "unknown unit: \u00B5"},
      {"km/xyz", "unknown unit: xyz"},
      {"(m", "unbalanced parenthesis"},
      {"((m)", "unbalanced parenthesis"},
      {"(m s)", "unbalanced parenthesis"},
      {"\u00B0C/s", "an offset unit cannot be combined with another unit"},
      {"1/\u00B0C", "an offset unit cannot be combined with another unit"},
      {"K/\u00B0C", "an offset unit cannot be combined with another unit"},
      {"degC*m", "an offset unit cannot be combined with another unit"},
      {"(\u00B0C)/s", "an offset unit cannot be combined with another unit"},
      {"\u00B0C/x", "unknown unit: x"},
      {"\u00B0C^2", "an offset unit cannot be raised to a power"},
      {"\u00B0C^1", "an offset unit cannot be raised to a power"},
      {"(\u00B0C)^2", "an offset unit cannot be raised to a power"},
      {"\u00B0C\u00B2", "an offset unit cannot be raised to a power"},
      {"\u00B0C^x", "not a unit: \u00B0C^x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    UnitParsed p = unit_parse(c.text);
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(UnitParse, TheLimitCountsCharactersAfterNormalising) {
  // 60 characters pass, 61 do not; a two-byte character counts once; white space around the text
  // does not count.
  std::string sixty = "m";
  // "m" plus 29 times "*m" is 59 characters; the "x" makes 60, which passes the limit and fails
  // only on the word "mx".
  for (int i = 0; i < 29; ++i) sixty += "*m";
  sixty += "x";  // "m*m*…*mx": 60 characters, one unknown word at the end
  EXPECT_EQ(sixty.size(), 60u);
  EXPECT_EQ(unit_parse(sixty).error, "unknown unit: mx") << "within the limit the parser runs";
  std::string ok = "m";
  // 59 characters plus one trailing space, which is trimmed before counting.
  for (int i = 0; i < 29; ++i) ok += "/s";
  ok += " ";
  EXPECT_TRUE(unit_parse(ok).ok());
  EXPECT_TRUE(unit_parse("   " + ok + "\u00A0\u00A0").ok());
  std::string omegas;
  // Ω is two bytes but one character: "ΩΩ" plus 29 "*Ω" is 60 characters in 91 bytes, so the
  // parser runs and reports "ΩΩ".
  for (int i = 0; i < 30; ++i) omegas += (i ? "*\u03A9" : "\u03A9\u03A9");
  EXPECT_EQ(unit_parse(omegas).error, "unknown unit: \u03A9\u03A9");
  // "²" is two characters once normalised: 30 of them after "m" make 61.
  std::string squares = "m";
  for (int i = 0; i < 30; ++i) squares += "\u00B2";
  EXPECT_EQ(unit_parse(squares).error, "empty or oversized unit");
}

TEST(UnitParse, ExponentOverflowIsRefused) {
  // Exponents of ten or more digits: products and sums of fractions beyond 64 bits.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"m^(1/4000000007)*m^(1/4000000009)", "unit exponent out of range: m^(1/4000000007)*m^(1/4000000009)"},
      {"(m^4611686018427387904)^4", "unit exponent out of range: (m^4611686018427387904)^4"},
      {"m^9223372036854775807*m", "unit exponent out of range: m^9223372036854775807*m"},
      {"m^-9223372036854775808/m", "unit exponent out of range: m^-9223372036854775808/m"},
      {"(m^(1/9223372036854775807))^(1/2)", "unit exponent out of range: (m^(1/9223372036854775807))^(1/2)"},
      {"km^400", "unit scale out of range: km^400"},
      {"fm^30", "unit scale out of range: fm^30"},
      {"GW^20*GW^20", "unit scale out of range: GW^20*GW^20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(unit_parse(c.text).error, c.error);
  }
  // Large exponents that fit are exact.
  UnitParsed p = unit_parse("m^(1/3037000499)*m^(1/3037000493)");
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.unit->dim[1], (DimExponent{6074000992, 9223372030926249001 - 6 * 3037000499}));
  p = unit_parse("m^-9223372036854775808");
  ASSERT_TRUE(p.ok()) << p.error;
  // INT64_MIN itself is a valid exponent, even though negating it would overflow.
  EXPECT_EQ(p.unit->dim[1].num, INT64_MIN);
}

TEST(UnitReadExponent, IntegersFractionsAndDecimals) {
  const struct {
    const char* text;
    std::optional<DimExponent> e;
  } cases[] = {
      {"3", DimExponent{3, 1}},
      {" -2 ", DimExponent{-2, 1}},
      {"+4", DimExponent{4, 1}},
      {"0", DimExponent{0, 1}},
      {"-0", DimExponent{0, 1}},
      {"2/4", DimExponent{1, 2}},
      {"1/-2", DimExponent{-1, 2}},
      {"-3/-6", DimExponent{1, 2}},
      {" 6 / 4 ", DimExponent{3, 2}},
      {"0/7", DimExponent{0, 1}},
      {"1/0", std::nullopt},
      {"1/2/3", std::nullopt},
      {"/2", std::nullopt},
      {"1/", std::nullopt},
      {"0.25", DimExponent{1, 4}},
      {"0.5", DimExponent{1, 2}},
      {"-1.5", DimExponent{-3, 2}},
      {".5", DimExponent{1, 2}},
      {"-.5", DimExponent{-1, 2}},
      {"2.", DimExponent{2, 1}},
      {".", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e2", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"--1", std::nullopt},
      {"1.5/2", std::nullopt},
      {"9223372036854775807", DimExponent{INT64_MAX, 1}},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", DimExponent{INT64_MIN, 1}},
      {"1/-9223372036854775808", std::nullopt},  // the sign cannot move to the numerator
      {"0.123456789012345678", DimExponent{61728394506172839, 500000000000000000}},
      {"0.1234567890123456789", std::nullopt},  // 19 fraction digits: 10^19 does not fit
      {"92233720368547758.08", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(unit_read_exponent(c.text), c.e);
  }
}

TEST(UnitExponentArithmetic, ReducesAndRefusesOverflow) {
  EXPECT_EQ(unit_exp_add({1, 2}, {1, 3}), (DimExponent{5, 6}));
  EXPECT_EQ(unit_exp_sub({1, 2}, {1, 2}), (DimExponent{0, 1}));
  EXPECT_EQ(unit_exp_mul({-2, 3}, {3, 4}), (DimExponent{-1, 2}));
  // Sums and differences past the 64-bit range give nullopt rather than wrapping around.
  EXPECT_EQ(unit_exp_add({INT64_MAX, 1}, {1, 1}), std::nullopt);
  EXPECT_EQ(unit_exp_sub({INT64_MIN, 1}, {1, 1}), std::nullopt);
  // -INT64_MIN does not fit, whereas INT64_MIN times 1/2 must reduce to INT64_MIN / 2 over 1
  // without overflowing.
  EXPECT_EQ(unit_exp_mul({INT64_MIN, 1}, {-1, 1}), std::nullopt);
  EXPECT_EQ(unit_exp_mul({INT64_MIN, 1}, {1, 2}), (DimExponent{INT64_MIN / 2, 1}));
  // INT64_MAX and INT64_MAX - 1 are consecutive and so share no factor; their common denominator
  // cannot fit.
  EXPECT_EQ(unit_exp_add({1, INT64_MAX}, {1, INT64_MAX - 1}), std::nullopt);
}

}  // namespace
