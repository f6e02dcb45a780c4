// Number inputs: the number road of procedure solving, from a request input to an SI value.
//
// [SECTION] Readings
// [SECTION] The number road
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_input.h"
#include "pack/pack.h"
#include "py/strmethods.h"
#include "units/units.h"
#include "utf8.h"

namespace {

// [SECTION] Readings

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The kind's name as users read it: "_" shown as a blank.
std::string kind_words(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// The plain number rules for a text: white space removed wherever it stands; "a/b" as a quotient
// of two decimal readings (not for a zero divisor); otherwise a decimal reading of a text without
// letters other than e and E.
std::optional<double> plain_text_number(std::string_view text) {
  std::string squeezed;
  squeezed.reserve(text.size());
  bool alphabetic = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = utf8_next(text, i);
    if (utf8_is_space(c)) continue;
    if (c != 'e' && c != 'E' && str_is_alphabetic(c)) alphabetic = true;
    squeezed.append(text.substr(start, i - start));
  }
  std::size_t slash = squeezed.find('/');
  if (slash != std::string::npos) {
    std::optional<double> numerator = engine_read_decimal(std::string_view(squeezed).substr(0, slash));
    std::optional<double> denominator = engine_read_decimal(std::string_view(squeezed).substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
  }
  if (squeezed.empty() || alphabetic) return std::nullopt;
  return engine_read_decimal(squeezed);
}

std::optional<double> plain_number(const InputValue& value) {
  switch (value.tag()) {
    case InputTag::Int:
      return static_cast<double>(value.as_int());
    case InputTag::Float:
      return value.as_float();
    case InputTag::Bool:
      return value.as_bool() ? 1.0 : 0.0;
    case InputTag::Text:
      return plain_text_number(value.as_text());
    default:
      return std::nullopt;
  }
}

// unit_parse through a small per-thread memo: a form's inputs and a sweep's points repeat the same
// few unit texts, and parsing is the larger part of a number's conversion.
const UnitParsed& unit_parse_memo(std::string_view text) {
  struct Entry {
    std::string text;
    UnitParsed parsed;
  };
  constexpr std::size_t SIZE = 16;
  static thread_local std::array<Entry, SIZE> entries;
  static thread_local std::size_t used = 0;
  static thread_local std::size_t next = 0;
  for (std::size_t k = 0; k < used; ++k)
    if (entries[k].text == text) return entries[k].parsed;
  // Texts past the unit length limit are refused without being kept.
  if (text.size() > 4 * UNIT_MAX_CHARS + 8) {
    static thread_local UnitParsed once;
    once = unit_parse(text);
    return once;
  }
  Entry& e = entries[next];
  next = (next + 1) % SIZE;
  if (used < SIZE) ++used;
  e.text.assign(text);
  e.parsed = unit_parse(text);
  return e.parsed;
}

NumberRoad road_failure(Outcome outcome) {
  NumberRoad road;
  road.failure = std::move(outcome);
  return road;
}

NumberRoad road_failure(std::string message) {
  return road_failure(outcome_error(OutcomeCode::InvalidInput, std::move(message)));
}

}  // namespace

std::optional<NumberWithUnit> input_to_number(const InputValue& value, std::string_view default_unit) {
  switch (value.tag()) {
    case InputTag::Int:
      return NumberWithUnit{static_cast<double>(value.as_int()), std::string(default_unit)};
    case InputTag::Float:
      return NumberWithUnit{value.as_float(), std::string(default_unit)};
    case InputTag::Text:
      break;
    default:
      return std::nullopt;
  }
  const std::string_view text = utf8_trim_space_start(value.as_text());
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i < text.size() && is_digit(text[i])) {
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && is_digit(text[i])) ++i;
    }
  } else if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
  } else {
    return std::nullopt;
  }
  // An exponent only when digits follow the "e" (and its sign); otherwise the "e" is the unit's.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  std::optional<double> number = engine_read_decimal(text.substr(0, i));
  if (!number) return std::nullopt;
  std::string_view unit = utf8_trim_space(text.substr(i));
  return NumberWithUnit{*number, std::string(unit.empty() ? default_unit : unit)};
}

Outcome outcome_cannot_read(std::string_view name, const InputValue& value, const Kind& kind) {
  std::string message = "cannot read ";
  message += name;
  message += '=';
  input_display_append(message, value);
  message += ": give a number and a unit of ";
  message += kind_words(kind.name);
  message += " (e.g. '3 ";
  message += kind.unit;
  message += "').";
  return outcome_error(OutcomeCode::InvalidInput, std::move(message));
}

// [SECTION] The number road

NumberRoad input_number_road(const Model& model, std::string_view name, const InputValue& value,
                             const InputSpec& spec) {
  const Kind* kind = spec.kind == "number" ? nullptr : pack_find_kind(model, spec.kind);
  if (!kind) {
    std::optional<double> x = plain_number(value);
    if (x) return {*x, nullptr, std::nullopt};
    std::string message(name);
    message += '=';
    input_display_append(message, value);
    message += " is not a number.";
    return road_failure(std::move(message));
  }
  std::optional<NumberWithUnit> read = input_to_number(value, kind->unit);
  if (!read) return road_failure(outcome_cannot_read(name, value, *kind));
  const UnitParsed& unit = unit_parse_memo(read->unit);
  if (!unit.ok()) return road_failure(outcome_cannot_read(name, value, *kind));
  if (unit.unit->dim != kind->dim) {
    std::string message(name);
    message += " is a ";
    message += kind_words(kind->name);
    message += ": its unit must be like ";
    message += kind->unit;
    message += ", not '";
    message += read->unit;
    message += "'.";
    return road_failure(std::move(message));
  }
  // Two operations, never fused: the product, then the offset of a scale with a zero point.
  double si = read->number * unit.unit->scale;
  if (!kind->difference) si = si + unit.unit->offset;
  return {si, kind, std::nullopt};
}
