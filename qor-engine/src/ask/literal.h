// Literal values written in a question and how they compare: the unit written after a number
// ("3 km", "2800 kg/m^3", "32 °C", "70 %"), bracketed lists of numbers ("[0.79, 1.2, 2.8]",
// matrices as lists of lists), the closeness of two stated values (relative 1e-9, used when
// documented questions are built and matched) and their agreement (relative 1e-6, used when a
// documented question's checks are compared), and the JSON form of a read input.
//
// Nothing here fails loudly: a unit or list that does not read gives none, a comparison that
// cannot be made gives false. Every function takes any bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ask/words.h"
#include "engine/engine_input.h"
#include "json.h"
#include "units/units.h"

// The unit written after a number token: its text as written (the raw texts of the tokens it
// spans, joined without separators), how many tokens it spans (1 to 7) and the parsed unit.
struct UnitReading {
  std::string text;
  std::size_t count = 0;
  Unit unit;
};

// The most tokens a unit written after a number may span.
inline constexpr std::size_t ASK_UNIT_MAX_TOKENS = 7;
// A list literal holds at most this many elements in every array.
inline constexpr std::size_t ASK_LIST_MAX_ITEMS = 2000;
// Closeness when templates are built and matched; agreement when checks are compared.
inline constexpr double ASK_CLOSE_TOLERANCE = 1e-9;
inline constexpr double ASK_AGREE_TOLERANCE = 1e-6;

// The longest unit of at most 7 tokens after the number token at position b of tokens[0..n):
// the first unit token may follow white space, every later one must be glued to the one before;
// a bracketed list never joins; punctuation joins only when its text occurs in "/^*()°%-" (as the
// first unit token only "%" and "°"); a word joins; a number joins from the second unit token on
// (an exponent). A text ending in "(", "*", "-", "/" or "^" is not tried yet. None when no text
// that unit_parse accepts was met.
std::optional<UnitReading> ask_read_unit(std::span<const QuestionToken> tokens, std::size_t n, std::size_t b);

// A list literal: a JSON array whose elements are numbers or, nested, such arrays, at most 3
// levels and 2000 elements in every array. A text in parentheses is first read with brackets in
// their place; JSON syntax is tried first (its numbers keep their text), then the character
// reader (its numbers written as their shortest repr, "1000.0"). None for anything else.
std::optional<Json> ask_parse_list(std::string_view text);

// The character reader of list texts: the list that starts at chars[pos] ("[") at list depth
// `depth` (at most 3), pos moved past its "]"; none when the text there is no list.
std::optional<Json> ask_read_list_chars(std::u32string_view chars, std::size_t& pos, std::size_t depth);

// Whether a value is a number, or an array of at most 2000 elements within the depth limit whose
// elements all pass at the next depth.
bool ask_list_items_ok(std::size_t depth, const Json& value);

// The nesting depth of a list following first elements: [1, 2] 1, [[1], [2]] 2, [] 1, [[]] 2.
std::size_t ask_list_depth(const Json& list);

// Whether two finite doubles are within the relative tolerance, with a floor of 1e-300.
bool ask_numbers_within(double a, double b, double tolerance);

// Two arrays of equal length whose pairs are close, or two numbers whose texts read as finite
// doubles that are close; every other pairing (two equal texts included) is not close.
bool ask_values_close(const Json& a, const Json& b);

// Whether a value read from a question agrees with a stated one (relative 1e-6). In si_mode both
// are objects whose "si" members, finite numbers, agree. Otherwise: numbers by value; texts as
// list literals (retried in brackets) or else token by token; a text and an array as lists;
// arrays element by element; null, booleans and objects by equality; different kinds never.
bool ask_values_agree(const Json& a, const Json& b, bool si_mode);

// Whether two equally long token lists differ: number tokens compare by closeness of their finite
// values, every other pair by raw text.
bool ask_token_lists_differ(std::span<const QuestionToken> a, std::span<const QuestionToken> b);

// The JSON form of a read input: Text a string, Int its decimal number, Float its shortest repr
// ("3000.0") or null when not finite; null, booleans, arrays and objects copied.
Json ask_input_to_json(const InputValue& value);

// Whether all 8 exponents of a dimension are 0/1.
bool ask_unit_dimensionless(const Dimension& dim);
