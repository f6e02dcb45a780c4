// Literal values of a question: units after numbers, list literals, closeness and agreement.

#include "ask/literal.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine_input.h"
#include "json.h"
#include "utf8.h"

namespace {

// A text ending in one of these characters still waits for its operand or closing part, so
// ask_read_unit extends it with the next token instead of handing it to unit_parse; an empty text
// is not incomplete.
bool ends_incomplete(std::string_view text) {
  if (text.empty()) return false;
  char c = text.back();
  return c == '(' || c == '*' || c == '-' || c == '/' || c == '^';
}

// The text as code points, each ill-formed byte sequence one U+FFFD.
std::u32string code_points(std::string_view text) {
  // Ill-formed UTF-8 is repaired first so that utf8_next always steps over whole sequences;
  // `valid` owns the repaired bytes and must outlive `text`, which then views them.
  std::string valid;
  if (!utf8_valid(text)) {
    valid = utf8_lossy(text);
    text = valid;
  }
  std::u32string out;
  // The byte count is an upper bound on the number of code points, so one reservation is enough.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(utf8_next(text, i));
  return out;
}

// Characters a number run inside a list may hold; the run is taken greedily and whether it reads
// as a decimal is left to engine_read_decimal.
bool is_number_char(char32_t c) {
  return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'.' || c == U'e' || c == U'E';
}

// A JSON array that is a list literal: at most 2000 elements, each passing at depth 0.
bool list_literal_ok(const Json& value) {
  // Items are checked from depth 0, where ask_list_items_ok still admits arrays at depths 0 and 1,
  // so [[[1]]] passes and [[[[1]]]] fails: three levels in all.
  if (!value.is_array() || value.items().size() > ASK_LIST_MAX_ITEMS) return false;
  for (const Json& item : value.items())
    if (!ask_list_items_ok(0, item)) return false;
  return true;
}

// A text read as a list literal, retried inside brackets when it is not one.
std::optional<Json> text_as_list(const std::string& text) {
  // "1, 2, 3" is no list on its own, but the retry reads "[1, 2, 3]"; a text that already reads is
  // never wrapped.
  if (std::optional<Json> list = ask_parse_list(text)) return list;
  return ask_parse_list("[" + text + "]");
}

}  // namespace

// Because every accepted text overwrites `best`, the longest reading wins: for glued tokens "kg"
// "/" "m" "^" "3", if unit_parse accepts them, "kg" gives count 1, "kg/" and "kg/m^" are skipped
// as incomplete, "kg/m" gives 3 and "kg/m^3" ends with count 5.
std::optional<UnitReading> ask_read_unit(std::span<const QuestionToken> tokens, std::size_t n, std::size_t b) {
  n = std::min(n, tokens.size());
  std::optional<UnitReading> best;
  std::string text;
  for (std::size_t i = 1; i <= ASK_UNIT_MAX_TOKENS && b + i < n; ++i) {
    const QuestionToken& token = tokens[b + i];
    // Only the first unit token may follow white space, so in "3 km long" the unit stops after
    // "km".
    if (i >= 2 && token.after_space) break;
    bool joins = false;
    switch (token.kind) {
      case TokenKind::List:
        break;
      case TokenKind::Other:
        if (i == 1)
          joins = token.text == "%" || token.text == "\u00b0";
        else
          joins = std::string_view("/^*()\u00b0%-").find(token.text) != std::string_view::npos;
        break;
      case TokenKind::Word:
        joins = true;
        break;
      case TokenKind::Number:
        joins = i >= 2;
        break;
    }
    if (!joins) break;
    // The raw text is joined, so the unit keeps the question's own spelling and case.
    text += token.raw;
    if (ends_incomplete(text)) continue;
    UnitParsed parsed = unit_parse(text);
    if (parsed.ok()) best = UnitReading{text, i, *parsed.unit};
  }
  return best;
}

// Parenthesized text is read only by json_parse: the character reader gets the trimmed text, which
// still starts with "(" and so gives none there.
std::optional<Json> ask_parse_list(std::string_view text) {
  std::string valid;
  if (!utf8_valid(text)) {
    valid = utf8_lossy(text);
    text = valid;
  }
  std::string_view t = utf8_trim_space(text);
  std::string bracketed;
  std::string_view s = text;
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    bracketed.reserve(t.size());
    bracketed += '[';
    bracketed += t.substr(1, t.size() - 2);
    bracketed += ']';
    s = bracketed;
  }
  JsonParsed parsed = json_parse(s);
  // A text that is valid JSON but no list literal, such as ["a"] or an object, gives none without
  // trying the character reader.
  if (parsed.ok()) {
    if (!list_literal_ok(*parsed.value)) return std::nullopt;
    return std::move(*parsed.value);
  }
  std::u32string chars = code_points(t);
  std::size_t pos = 0;
  std::optional<Json> list = ask_read_list_chars(chars, pos, 0);
  // The whole trimmed text must be used up, so "[1, 2] x" gives none.
  if (!list || pos != chars.size() || !list_literal_ok(*list)) return std::nullopt;
  return list;
}

std::optional<Json> ask_read_list_chars(std::u32string_view chars, std::size_t& pos, std::size_t depth) {
  // Up to four levels pass here; ask_parse_list's later list_literal_ok check keeps only three.
  if (depth > 3 || pos >= chars.size() || chars[pos] != U'[') return std::nullopt;
  ++pos;
  Json::Array items;
  // Reaching the end while skipping space means the list was never closed, which gives none.
  auto skip_space = [&] {
    while (pos < chars.size() && utf8_is_space(chars[pos])) ++pos;
    return pos < chars.size();
  };
  while (true) {
    if (!skip_space()) return std::nullopt;
    if (chars[pos] == U'[') {
      std::optional<Json> inner = ask_read_list_chars(chars, pos, depth + 1);
      if (!inner) return std::nullopt;
      items.push_back(std::move(*inner));
    } else if (chars[pos] == U']') {
      ++pos;
      return Json::array(std::move(items));
    } else {
      std::string run;
      while (pos < chars.size() && is_number_char(chars[pos])) run += static_cast<char>(chars[pos++]);
      std::optional<double> x = engine_read_decimal(run);
      if (!x || !std::isfinite(*x)) return std::nullopt;
      // The stored number is the shortest repr of the double, so "1e3" is kept as 1000.0 and not
      // as its text.
      items.push_back(json_float_repr(*x));
    }
    // The count is checked after each push, so the 2001st element of any array ends the read.
    if (items.size() > ASK_LIST_MAX_ITEMS) return std::nullopt;
    if (!skip_space()) return std::nullopt;
    // Only a comma at the very end of the text is rejected; a comma directly before "]" is read,
    // so "[1,]" gives [1]. Two numbers with no comma between, as in "[1 2]", give none.
    if (chars[pos] == U',') {
      ++pos;
      if (pos >= chars.size()) return std::nullopt;
    } else if (chars[pos] != U']') {
      return std::nullopt;
    }
  }
}

bool ask_list_items_ok(std::size_t depth, const Json& value) {
  if (value.is_number()) return true;
  // Arrays are admitted only at depths 0 and 1, since depth + 1 > 2 rejects any array at depth 2.
  if (!value.is_array() || depth + 1 > 2 || value.items().size() > ASK_LIST_MAX_ITEMS) return false;
  for (const Json& item : value.items())
    if (!ask_list_items_ok(depth + 1, item)) return false;
  return true;
}

std::size_t ask_list_depth(const Json& list) {
  std::size_t depth = 0;
  const Json* level = &list;
  // Only first elements are followed, so [[1], 2] has depth 2 and an empty array stops the
  // descent.
  while (level->is_array()) {
    ++depth;
    if (level->items().empty()) break;
    level = &level->items().front();
  }
  return depth;
}

bool ask_numbers_within(double a, double b, double tolerance) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  // The tolerance is relative to the larger magnitude: 1000 and 1000.0000005 differ by 5e-7,
  // within 1000 × 1e-9 = 1e-6, so they are close; the 1e-300 floor lets two zeros compare as
  // equal.
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1e-300}) * tolerance;
}

bool ask_values_close(const Json& a, const Json& b) {
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i)
      if (!ask_values_close(a.items()[i], b.items()[i])) return false;
    return true;
  }
  std::optional<double> x = json_finite_number(a), y = json_finite_number(b);
  return x && y && ask_numbers_within(*x, *y, ASK_CLOSE_TOLERANCE);
}

bool ask_values_agree(const Json& a, const Json& b, bool si_mode) {
  if (si_mode) {
    const Json* sa = a.is_object() ? a.find("si") : nullptr;
    const Json* sb = b.is_object() ? b.find("si") : nullptr;
    if (!sa || !sb) return false;
    std::optional<double> x = json_finite_number(*sa), y = json_finite_number(*sb);
    return x && y && ask_numbers_within(*x, *y, ASK_AGREE_TOLERANCE);
  }
  const JsonType ta = a.type(), tb = b.type();
  if (ta == JsonType::Number && tb == JsonType::Number) {
    std::optional<double> x = json_finite_number(a), y = json_finite_number(b);
    return x && y && ask_numbers_within(*x, *y, ASK_AGREE_TOLERANCE);
  }
  if (ta == JsonType::String && tb == JsonType::String) {
    // Both texts must read as lists for the list comparison; if only one does, both are compared
    // as tokens.
    std::optional<Json> la = text_as_list(a.as_string()), lb = text_as_list(b.as_string());
    if (la && lb) return ask_values_agree(*la, *lb, false);
    std::vector<QuestionToken> xa = ask_tokenize(a.as_string()), xb = ask_tokenize(b.as_string());
    // The sizes are compared here because ask_token_lists_differ looks only at the shorter prefix.
    return xa.size() == xb.size() && !ask_token_lists_differ(xa, xb);
  }
  if ((ta == JsonType::String && tb == JsonType::Array) || (ta == JsonType::Array && tb == JsonType::String)) {
    const Json& text = ta == JsonType::String ? a : b;
    const Json& array = ta == JsonType::String ? b : a;
    std::optional<Json> list = text_as_list(text.as_string());
    return list && ask_values_agree(*list, array, false);
  }
  if (ta == JsonType::Array && tb == JsonType::Array) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i)
      if (!ask_values_agree(a.items()[i], b.items()[i], false)) return false;
    return true;
  }
  // Here a number against a text, such as 3 against "3", never agrees; equal kinds left over
  // compare by ==.
  if (ta != tb) return false;
  return a == b;
}

bool ask_token_lists_differ(std::span<const QuestionToken> a, std::span<const QuestionToken> b) {
  // Only the first min(size) pairs are compared, so "a b" against "a" does not differ; callers
  // must compare the lengths themselves.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const QuestionToken& x = a[i];
    const QuestionToken& y = b[i];
    bool same;
    if (x.kind == TokenKind::Number && y.kind == TokenKind::Number)
      same = ask_numbers_within(x.value, y.value, ASK_CLOSE_TOLERANCE);
    else
      same = x.raw == y.raw;
    if (!same) return true;
  }
  return false;
}

Json ask_input_to_json(const InputValue& value) {
  switch (value.tag()) {
    case InputTag::Null:
      return Json::null();
    case InputTag::Bool:
      return Json::boolean(value.as_bool());
    case InputTag::List:
      return Json::array(value.as_list());
    case InputTag::Map:
      return Json::object(value.as_map());
    case InputTag::Text:
      return Json::string(value.as_text());
    case InputTag::Int:
      return Json::integer(value.as_int());
    case InputTag::Float:
      return json_float_repr(value.as_float());
  }
  // Reached only for a tag outside the cases above.
  return Json::null();
}

bool ask_unit_dimensionless(const Dimension& dim) {
  // Each exponent must be exactly 0 over 1.
  return std::all_of(dim.begin(), dim.end(), [](const DimExponent& e) { return e.num == 0 && e.den == 1; });
}
