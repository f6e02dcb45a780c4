// Request inputs as they arrive at the engine: the raw `InputValue` read from a request's JSON,
// the display texts that show an input inside a message, and the decimal readings the engine's
// number rules share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json.h"

// The cases of an InputValue, in tag order.
enum class InputTag : std::uint8_t { Null, Bool, List, Map, Text, Int, Float };

// One request input as it arrives:
// - Null, Bool: JSON null, true / false;
// - List, Map: a JSON array or object whose elements stay JSON values (numbers as their text);
// - Text: a JSON string;
// - Int: a JSON number whose text is an integer that fits 64 bits;
// - Float: any other JSON number (NaN when its text gives no finite double).
struct InputValue {
  // Alternatives in InputTag order.
  std::variant<std::monostate, bool, Json::Array, Json::Object, std::string, std::int64_t, double> data;

  InputTag tag() const { return static_cast<InputTag>(data.index()); }
  bool operator==(const InputValue&) const = default;

  static InputValue null() { return {}; }
  static InputValue boolean(bool b) { return {decltype(data)(std::in_place_index<1>, b)}; }
  static InputValue list(Json::Array items) { return {decltype(data)(std::in_place_index<2>, std::move(items))}; }
  static InputValue map(Json::Object members) { return {decltype(data)(std::in_place_index<3>, std::move(members))}; }
  static InputValue text(std::string t) { return {decltype(data)(std::in_place_index<4>, std::move(t))}; }
  static InputValue integer(std::int64_t n) { return {decltype(data)(std::in_place_index<5>, n)}; }
  static InputValue floating(double x) { return {decltype(data)(std::in_place_index<6>, x)}; }

  bool as_bool() const { return std::get<1>(data); }
  const Json::Array& as_list() const { return std::get<2>(data); }
  const Json::Object& as_map() const { return std::get<3>(data); }
  const std::string& as_text() const { return std::get<4>(data); }
  std::int64_t as_int() const { return std::get<5>(data); }
  double as_float() const { return std::get<6>(data); }
};

// A request's inputs in the order the request gave them; a name may occur more than once.
using InputList = std::vector<std::pair<std::string, InputValue>>;

// A JSON value as an InputValue: a number whose text is an optional sign and digits within the
// signed 64-bit range is Int ("-0" gives 0); any other number is Float of its nearest double, or
// Float(NaN) when it gives no finite double ("1e999"); a string is Text; null, booleans, arrays
// and objects are Null, Bool, List and Map holding a copy. Never fails.
InputValue json_to_input(const Json& value);
InputValue json_to_input(Json&& value);

// The input as Python shows it: a Text quoted as a str repr ('abc'), an Int in decimal, a Float as
// its float repr (2.5, 1e-07, nan, inf), the rest as input_json_display shows their JSON value.
std::string input_display(const InputValue& value);
void input_display_append(std::string& out, const InputValue& value);

// A JSON value as Python shows it: None, True, False; a number as its 64-bit integer text, else as
// the float repr of its double ("nan" when it gives no finite double); a string as a str repr;
// arrays in "[...]" and objects in "{'name': value, ...}", items joined with ", ".
std::string input_json_display(const Json& value);
void input_json_display_append(std::string& out, const Json& value);

// The readings shared by the engine's number rules.
//
// A signed 64-bit decimal integer: an optional "+" or "-", then ASCII digits only, within range.
std::optional<std::int64_t> engine_read_i64(std::string_view text);
// The standard decimal reading: an optional sign, then ASCII digits with an optional point and
// optional digits after it, or a point and at least one digit, then an optional exponent (e or E,
// an optional sign, digits); or one of the words inf, infinity and nan in any letter case. The
// whole text must be that form; it is read correctly rounded (an infinity when too large).
std::optional<double> engine_read_decimal(std::string_view text);
