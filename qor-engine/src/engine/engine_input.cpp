// Request inputs: reading them from JSON, showing them in messages, the shared decimal readings.
#include "engine/engine_input.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "num.h"
#include "py/containers.h"
#include "py/text.h"
#include "utf8.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A JSON number's text as an Int or a Float.
InputValue number_input(const std::string& text) {
  // An integer text within the signed 64-bit range stays exact as Int: "12" gives Int 12, while
  // "1.0", "1e3" and "9223372036854775808" fall through to the decimal reading and become Float.
  if (std::optional<std::int64_t> n = engine_read_i64(text)) return InputValue::integer(*n);
  std::optional<double> x = engine_read_decimal(text);
  // A text the decimal reading refuses, or one that reads as an infinity or NaN such as "1e999",
  // becomes Float(NaN) instead of a failure, so a JSON number always yields a value.
  if (!x || !std::isfinite(*x)) return InputValue::floating(std::numeric_limits<double>::quiet_NaN());
  return InputValue::floating(*x);
}

// A list and a map of JSON values as Python shows them: "[1, 'a']", "{'x': 1.5}" (every member,
// duplicate keys included).
void append_json_items(std::string& out, const Json::Array& items) {
  out += '[';
  bool first = true;
  // Each element goes back through input_json_display_append, so nested arrays and objects are
  // shown recursively in the same style.
  for (const Json& item : items) {
    if (!first) out += ", ";
    first = false;
    input_json_display_append(out, item);
  }
  out += ']';
}

void append_json_members(std::string& out, const Json::Object& members) {
  out += '{';
  bool first = true;
  // Members are shown in their stored order, each name quoted as a str repr like any other string.
  for (const auto& [name, member] : members) {
    if (!first) out += ", ";
    first = false;
    repr_str_append(out, name);
    out += ": ";
    input_json_display_append(out, member);
  }
  out += '}';
}

}  // namespace

std::optional<std::int64_t> engine_read_i64(std::string_view text) {
  bool negative = false;
  // Only one leading sign is taken off; a second sign, as in "+-5", then fails the digit check.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // An empty text or a bare sign has no digits and is refused.
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!is_digit(c)) return std::nullopt;
  // Accumulate the magnitude as unsigned so that -2^63 reads too.
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // from_chars reports result_out_of_range above 2^64 - 1, for example twenty nines, so such texts
  // are refused here.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  constexpr std::uint64_t MAX_POSITIVE = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (magnitude > MAX_POSITIVE + 1) return std::nullopt;
    // -9223372036854775808 has magnitude MAX_POSITIVE + 1, which no positive int64 can hold, so it
    // returns min() directly instead of negating.
    if (magnitude == MAX_POSITIVE + 1) return std::numeric_limits<std::int64_t>::min();
    // Below that bound the cast fits before negation, and "-0" gives 0.
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > MAX_POSITIVE) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> engine_read_decimal(std::string_view text) {
  std::string_view s = text;
  // The sign is dropped from s only for the form check; text keeps it for the actual reading.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  // The special words, with their sign, go to coerce_parse_float and are not form-checked here.
  if (utf8_ascii_lower_equals(s, "inf") || utf8_ascii_lower_equals(s, "infinity") || utf8_ascii_lower_equals(s, "nan"))
    return coerce_parse_float(text);
  std::size_t i = 0;
  std::size_t int_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++int_digits;
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++frac_digits;
  }
  // A point alone, as in "." or "+.", is refused, while "5." and ".5" pass.
  if (int_digits == 0 && frac_digits == 0) return std::nullopt;
  // An "e" needs at least one digit after its optional sign: "1e" and "1e+" are refused.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  // Anything left over, such as a space or a second point, refuses the whole text.
  if (i != s.size()) return std::nullopt;
  // The form is checked: read it directly, correctly rounded; the runtime's float reading decides
  // the magnitudes beyond the double range (an infinity, or zero).
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double x = 0.0;
  auto [end, ec] = std::from_chars(first, text.data() + text.size(), x);
  // On result_out_of_range, as for "1e999" or "1e-999", the text goes to coerce_parse_float
  // instead.
  if (ec == std::errc() && end == text.data() + text.size()) return x;
  return coerce_parse_float(text);
}

InputValue json_to_input(const Json& value) {
  // Numbers are read from their text, so a large integer keeps its exact value as Int instead of
  // passing through a double.
  switch (value.type()) {
    case JsonType::Null:
      return InputValue::null();
    case JsonType::Bool:
      return InputValue::boolean(value.as_bool());
    case JsonType::Number:
      return number_input(value.number_text());
    case JsonType::String:
      return InputValue::text(value.as_string());
    case JsonType::Array:
      return InputValue::list(value.items());
    case JsonType::Object:
      return InputValue::map(value.members());
  }
  // Reached only for a type value outside the enumerators.
  return InputValue::null();
}

// Arrays and objects are moved out of value instead of copied; the other cases go through the
// const overload.
InputValue json_to_input(Json&& value) {
  switch (value.type()) {
    case JsonType::Array:
      return InputValue::list(std::move(value.items()));
    case JsonType::Object:
      return InputValue::map(std::move(value.members()));
    default:
      return json_to_input(static_cast<const Json&>(value));
  }
}

void input_json_display_append(std::string& out, const Json& value) {
  switch (value.type()) {
    case JsonType::Null:
      out += "None";
      return;
    case JsonType::Bool:
      out += value.as_bool() ? "True" : "False";
      return;
    case JsonType::Number: {
      const std::string& text = value.number_text();
      // Display uses the same order as number_input, so a JSON number shows the same way as the
      // InputValue it becomes; "-0" shows as 0.
      if (std::optional<std::int64_t> n = engine_read_i64(text)) {
        out += std::to_string(*n);
        return;
      }
      std::optional<double> x = engine_read_decimal(text);
      // Texts giving no finite double show as nan, matching the Float(NaN) json_to_input builds
      // for them.
      if (!x || !std::isfinite(*x)) {
        out += "nan";
        return;
      }
      fmt_float_repr_append(out, *x);
      return;
    }
    case JsonType::String:
      repr_str_append(out, value.as_string());
      return;
    case JsonType::Array:
      append_json_items(out, value.items());
      return;
    case JsonType::Object:
      append_json_members(out, value.members());
      return;
  }
}

std::string input_json_display(const Json& value) {
  std::string out;
  input_json_display_append(out, value);
  return out;
}

void input_display_append(std::string& out, const InputValue& value) {
  switch (value.tag()) {
    case InputTag::Null:
      out += "None";
      return;
    case InputTag::Bool:
      out += value.as_bool() ? "True" : "False";
      return;
    // List and Map elements are still JSON values, so they are shown through the JSON display.
    case InputTag::List:
      append_json_items(out, value.as_list());
      return;
    case InputTag::Map:
      append_json_members(out, value.as_map());
      return;
    case InputTag::Text:
      repr_str_append(out, value.as_text());
      return;
    case InputTag::Int:
      out += std::to_string(value.as_int());
      return;
    case InputTag::Float:
      fmt_float_repr_append(out, value.as_float());
      return;
  }
}

std::string input_display(const InputValue& value) {
  std::string out;
  input_display_append(out, value);
  return out;
}
