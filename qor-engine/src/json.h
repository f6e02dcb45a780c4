// JSON documents as the program exchanges them: objects keep their members in insertion order
// (every key as read, duplicates included), numbers keep their exact decimal text, and the
// writer produces compact or two-space indented text.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

enum class JsonType : std::uint8_t { Null, Bool, Number, String, Array, Object };

class Json {
 public:
  using Member = std::pair<std::string, Json>;
  using Array = std::vector<Json>;
  using Object = std::vector<Member>;

  Json() = default;  // null
  static Json null() { return Json(); }
  static Json boolean(bool b);
  // `text` must be a JSON number (json_is_number_text); it is kept exactly as given.
  static Json number(std::string text);
  static Json integer(std::int64_t i);
  static Json string(std::string text);
  static Json array(Array items = {});
  static Json object(Object members = {});

  JsonType type() const { return static_cast<JsonType>(data_.index()); }
  bool is_null() const { return type() == JsonType::Null; }
  bool is_bool() const { return type() == JsonType::Bool; }
  bool is_number() const { return type() == JsonType::Number; }
  bool is_string() const { return type() == JsonType::String; }
  bool is_array() const { return type() == JsonType::Array; }
  bool is_object() const { return type() == JsonType::Object; }

  // Accessors for the matching type; calling one on another type is a program defect (panic).
  bool as_bool() const;
  const std::string& number_text() const;
  const std::string& as_string() const;
  const Array& items() const;
  Array& items();
  const Object& members() const;
  Object& members();

  // Object members. `find` answers the first member with the key, or nullptr (also for a
  // non-object). `set` replaces the value of the first member with the key in place, or appends
  // a new member. `remove` takes out every member with the key and answers how many it removed.
  const Json* find(std::string_view key) const;
  Json* find(std::string_view key);
  void set(std::string key, Json value);
  std::size_t remove(std::string_view key);
  // Appends to an array.
  void push(Json value);

  // Structural equality: same type, number texts and strings byte for byte, members in order.
  friend bool operator==(const Json& a, const Json& b) { return a.data_ == b.data_; }

 private:
  struct NumberText {
    std::string text;
    bool operator==(const NumberText&) const = default;
  };
  std::variant<std::monostate, bool, NumberText, std::string, Array, Object> data_;
};

// Nesting deeper than this many arrays and objects is refused, so no input can exhaust the stack.
inline constexpr std::size_t JSON_MAX_DEPTH = 128;

// The answer of the reader: a value, or an error whose message names the line and column of
// the fault ("trailing characters at line 1 column 5"). Lines and columns count from 1; columns
// count characters.
struct JsonParsed {
  std::optional<Json> value;
  std::string error;
  std::size_t line = 0;
  std::size_t column = 0;
  bool ok() const { return value.has_value(); }
};

// Strict RFC 8259 reading of UTF-8 text: one value surrounded by optional white space.
JsonParsed json_parse(std::string_view text);

// Whether `text` is a JSON number exactly (optional minus, integer part without leading zeros,
// optional fraction, optional exponent).
bool json_is_number_text(std::string_view text);

// A double as a number with Python's repr text ("0.1", "1e-07", "1e+16", "-0.0"); null for an
// infinity or NaN. The question reader's values go into a form's fields as the runtime prints the
// float, so they keep its repr, where the engine's results take the JSON float text
// (value_float_json: "1e-7", "1e16", zero without a sign).
Json json_float_repr(double x);

// Compact text: no white space between tokens.
std::string json_write(const Json& value);
// Two-space indented text: one member or item per line, ": " after keys, empty containers as
// "[]" and "{}", no final newline.
std::string json_write_pretty(const Json& value);
// A string as a JSON string literal: only the quote, the backslash and control characters are
// escaped; everything else is written as its UTF-8 bytes.
std::string json_quote(std::string_view text);

// Typed reading of the program's own records. The readers are lenient: a member that is absent
// or of another type reads as the empty text, the empty list, the given default or nothing.
std::string_view json_text(const Json& object, std::string_view key);
std::span<const Json> json_list(const Json& object, std::string_view key);
bool json_flag(const Json& object, std::string_view key, bool fallback);
std::optional<double> json_f64(const Json& object, std::string_view key);
std::optional<std::int64_t> json_i64(const Json& object, std::string_view key);

// A number's value: the nearest double to its decimal text (an out-of-range magnitude gives an
// infinity), or the exact integer when the text is an integer in the signed 64-bit range.
std::optional<double> json_number_f64(const Json& value);
std::optional<std::int64_t> json_number_i64(const Json& value);
// A number's value when it is finite: json_number_f64's double, or none for a magnitude past the
// double range (a tiny one reads as a zero and stays) and for a value that is no number. Inline, so
// that a caller reading many numbers (a figure's list of up to 400) tests each answer in registers:
// called out of line, the answer came back through the stack at every number.
inline std::optional<double> json_finite_number(const Json& value) {
  std::optional<double> x = json_number_f64(value);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}
