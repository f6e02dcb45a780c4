// Input coercion: a raw request input converted to the type its declared input names ("text",
// "boolean", "choice", "integer", "vector", "matrix", "edges"), as the native dispatcher receives
// it, or refused with one message that names the input.
//
// [SECTION] Coerced values
// [SECTION] Coercion
// [SECTION] Readings shared by the types
//
// Number inputs never come here: the engine converts them through their kind and unit. White
// space is Unicode White_Space throughout; lower-casing is full Unicode lower-casing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/engine_input.h"

struct InputSpec;

// [SECTION] Coerced values

// One edge of an Edges input: two node names (trimmed, not empty) and an optional finite weight;
// in one Edges value either every edge has a weight or none has.
struct CoercedEdge {
  std::string u;
  std::string v;
  std::optional<double> weight;
  bool operator==(const CoercedEdge&) const = default;
};

// The variants of a CoercedValue, in tag order.
enum class CoercedTag : std::uint8_t { Number, Integer, Text, Bool, Vector, Matrix, Edges };

// An input converted to its declared type:
// - Number: a double in SI units (number inputs, converted through their kind and unit);
// - Integer: a signed 64-bit integer;
// - Text: a text;
// - Bool: true or false;
// - Vector: finite doubles, possibly none;
// - Matrix: rows of finite doubles, at least one row, every row as long as the first (not empty);
// - Edges: edges, possibly none.
struct CoercedValue {
  using Matrix = std::vector<std::vector<double>>;
  using Edges = std::vector<CoercedEdge>;
  // Alternatives in CoercedTag order.
  std::variant<double, std::int64_t, std::string, bool, std::vector<double>, Matrix, Edges> data;

  CoercedTag tag() const { return static_cast<CoercedTag>(data.index()); }
  bool operator==(const CoercedValue&) const = default;

  static CoercedValue number(double si) { return {decltype(data)(std::in_place_index<0>, si)}; }
  static CoercedValue integer(std::int64_t n) { return {decltype(data)(std::in_place_index<1>, n)}; }
  static CoercedValue text(std::string t) { return {decltype(data)(std::in_place_index<2>, std::move(t))}; }
  static CoercedValue boolean(bool b) { return {decltype(data)(std::in_place_index<3>, b)}; }
  static CoercedValue vector(std::vector<double> xs) { return {decltype(data)(std::in_place_index<4>, std::move(xs))}; }
  static CoercedValue matrix(Matrix rows) { return {decltype(data)(std::in_place_index<5>, std::move(rows))}; }
  static CoercedValue edges(Edges es) { return {decltype(data)(std::in_place_index<6>, std::move(es))}; }
};

// [SECTION] Coercion

// A refusal: the message begins with the input's symbol and ": " and has no full stop (the engine
// adds one).
struct CoercionRefused {
  std::string message;
  bool operator==(const CoercionRefused&) const = default;
};

// The raw value has a form the declared type cannot read at all (a number for a vector, a number
// as a matrix row or an edge); the engine words the message.
struct CoercionWrongForm {
  bool operator==(const CoercionWrongForm&) const = default;
};

struct CoercionResult {
  std::variant<CoercedValue, CoercionRefused, CoercionWrongForm> data;

  static CoercionResult coerced(CoercedValue v) { return {std::move(v)}; }
  static CoercionResult refused(std::string m) { return {CoercionRefused{std::move(m)}}; }
  static CoercionResult wrong_form() { return {CoercionWrongForm{}}; }
  bool is_coerced() const { return data.index() == 0; }
  bool is_refused() const { return data.index() == 1; }
  bool is_wrong_form() const { return data.index() == 2; }
  const CoercedValue& value() const { return std::get<0>(data); }
  const std::string& message() const { return std::get<1>(data).message; }
  bool operator==(const CoercionResult&) const = default;
};

// The input converted to the spec's type (compared byte for byte), reading only the spec's symbol,
// type, choices, min, max, min_length and max_length. Refusals, each after "{symbol}: ":
//   "unknown input type {type repr}"                     a type none of the seven (also "" and "number")
//   "expected text, got {display}"                       "text" given anything but Text
//   "needs at least {n} entries, got {count}"            text, vector, edges shorter than min_length
//   "allows at most {n} entries, got {count}"            text, vector, edges longer than max_length
//   "expected true or false, got {display}"              "boolean" word not read
//   "one of {choices}; got {display}"                    "choice" not matched
//   "expected a whole number, got {True|False}"          "integer" given a Bool
//   "expected a whole number written exactly, got {display}"  not integral, beyond 2^53 or 64 bits
//   "must be at least {min}, got {n}"                    "integer" below min (n to 6 figures)
//   "must be at most {max}, got {n}"                     "integer" above max
//   "expected a rectangular matrix (rows of equal length)"
//   "each edge is (u, v) or (u, v, weight); got {parts}"
//   "an edge needs two node names; got {parts}"
//   "give a weight for every edge or for none"
//   "cannot read the edge {piece repr}; write 'A-B 4' or 'A B 4'"
// and the item refusals of coerce_item_number.
CoercionResult coerce_input(const InputSpec& spec, const InputValue& raw);

// [SECTION] Readings shared by the types

// One list item as a finite double. A Text has U+2212 replaced by "-" and every "," removed, then
// is read by the runtime's float text rule; an Int gives its nearest double. Refusals:
//   "{symbol}: expected a number, got {True|False}"       a Bool
//   "{symbol}: {display} is not a number"                 a Text that does not read; Null, List, Map
//   "{symbol}: {display} is not a finite number"          an infinity or NaN
struct CoercedItem {
  std::optional<double> value;
  std::string refusal;  // when there is no value
};
CoercedItem coerce_item_number(const InputValue& item, std::string_view symbol);

// The items of a List (each element as json_to_input reads it) or the member names of a Map (as
// Texts); nothing for any other case.
std::optional<std::vector<InputValue>> coerce_list_items(const InputValue& value);

// A list written as text: trimmed, one outer pair of brackets dropped ("[1, 2]"), split at white
// space, "," and ";" with the empty pieces dropped; each piece a Text.
std::vector<InputValue> coerce_list_text(std::string_view text);

// Whether the trimmed text is a whole number as written: an optional "+", "-" or U+2212, then an
// ASCII digit, then ASCII digits, "," or "_" ("1,000", "1_000", "−5"; not "1.0", "1e3", "1 000").
bool coerce_whole_text(std::string_view text);

// The parts of one element of an edges list: a Text gives one Text per character ("AB" is the
// edge A to B), a List or Map its coerce_list_items; nothing for any other case.
std::optional<std::vector<InputValue>> coerce_edge_parts(const InputValue& value);

// The input as plain text: a Text unchanged, an Int in decimal, a Float as its float repr, the
// rest as input_json_display shows them.
std::string input_plain_text(const InputValue& value);

// "[" + the input_display texts of the parts joined with ", " + "]".
std::string edge_display(std::span<const InputValue> parts);
