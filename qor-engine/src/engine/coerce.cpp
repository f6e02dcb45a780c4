// Input coercion.
//
// [SECTION] Text helpers
// [SECTION] Readings shared by the types
// [SECTION] Text, boolean and choice
// [SECTION] Integer
// [SECTION] Vector and matrix
// [SECTION] Edges
// [SECTION] Dispatch
#include "engine/coerce.h"

#include <cmath>
#include <string>

#include "json.h"
#include "num.h"
#include "pack/pack.h"
#include "py/containers.h"
#include "py/strmethods.h"
#include "py/text.h"
#include "pycore/value.h"
#include "pyre/pyre.h"
#include "utf8.h"

namespace {

// [SECTION] Text helpers

constexpr char32_t MINUS_SIGN = 0x2212;
// The byte form of U+2212, used for the prefix test in coerce_whole_text.
constexpr std::string_view MINUS_SIGN_UTF8 = "\u2212";

// The characters of a text, each as its own UTF-8 text.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    // utf8_next moves i past one character, so the substring spans that character's bytes; text
    // lengths are then counted in characters, and "é" counts as 1, not 2.
    utf8_next(text, i);
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

// Every U+2212 replaced by "-", and every character of `drop` removed.
std::string replace_minus_and_drop(std::string_view text, std::string_view drop) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = utf8_next(text, i);
    // Only ASCII characters are compared against drop, so a non-ASCII character is never removed;
    // with drop ",_" the text "−1,234" becomes "-1234".
    if (c == MINUS_SIGN) {
      out += '-';
    } else if (!(c < 0x80 && drop.find(static_cast<char>(c)) != std::string_view::npos)) {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

// Every refusal text is "{symbol}: {rest}" with no full stop, the form CoercionRefused requires.
std::string refusal(std::string_view symbol, std::string_view rest) {
  std::string out(symbol);
  out += ": ";
  out += rest;
  return out;
}

// The Python spellings, so refusals show booleans as the runtime prints them.
const char* bool_text(bool b) { return b ? "True" : "False"; }

// The length limits of text, vector and edges: the minimum is tested first.
std::optional<std::string> length_refusal(const InputSpec& spec, std::uint64_t n) {
  // Because the minimum is tested first, a count outside both limits reports the minimum; with
  // min_length 2 and n 1 the text is "needs at least 2 entries, got 1".
  if (spec.min_length && n < *spec.min_length)
    return refusal(spec.symbol,
                   "needs at least " + std::to_string(*spec.min_length) + " entries, got " + std::to_string(n));
  if (spec.max_length && n > *spec.max_length)
    return refusal(spec.symbol,
                   "allows at most " + std::to_string(*spec.max_length) + " entries, got " + std::to_string(n));
  return std::nullopt;
}

// [SECTION] Text, boolean and choice

CoercionResult coerce_text(const InputSpec& spec, const InputValue& raw) {
  // Only a Text is accepted; an Int or Float is refused, not turned into its digits.
  if (raw.tag() != InputTag::Text)
    return CoercionResult::refused(refusal(spec.symbol, "expected text, got " + input_display(raw)));
  const std::string& text = raw.as_text();
  if (std::optional<std::string> r = length_refusal(spec, characters(text).size()))
    return CoercionResult::refused(std::move(*r));
  return CoercionResult::coerced(CoercedValue::text(text));
}

CoercionResult coerce_boolean(const InputSpec& spec, const InputValue& raw) {
  // Any other form is read through its plain text, trimmed and lower-cased, so an Int 1 or the
  // Text " Yes " is true.
  if (raw.tag() == InputTag::Bool) return CoercionResult::coerced(CoercedValue::boolean(raw.as_bool()));
  std::string word = str_lower(utf8_trim_space(input_plain_text(raw)));
  if (word == "1" || word == "yes" || word == "true") return CoercionResult::coerced(CoercedValue::boolean(true));
  if (word == "0" || word == "no" || word == "false") return CoercionResult::coerced(CoercedValue::boolean(false));
  return CoercionResult::refused(refusal(spec.symbol, "expected true or false, got " + input_display(raw)));
}

CoercionResult coerce_choice(const InputSpec& spec, const InputValue& raw) {
  // Matching ignores case, but the result keeps the spec's own spelling; when two choices differ
  // only in case, the first listed wins.
  std::string word = str_lower(utf8_trim_space(input_plain_text(raw)));
  for (const std::string& choice : spec.choices)
    if (str_lower(choice) == word) return CoercionResult::coerced(CoercedValue::text(choice));
  // The refusal lists the choices in spec order, joined with ", ".
  std::string all;
  for (std::size_t k = 0; k < spec.choices.size(); ++k) {
    if (k) all += ", ";
    all += spec.choices[k];
  }
  return CoercionResult::refused(refusal(spec.symbol, "one of " + all + "; got " + input_display(raw)));
}

// [SECTION] Integer

constexpr double TWO_TO_53 = 9007199254740992.0;

CoercionResult coerce_integer(const InputSpec& spec, const InputValue& raw) {
  // Shared refusal for a value that reads but is fractional, beyond 2^53 as a double, or beyond 64
  // bits as text.
  auto not_exact = [&] {
    return CoercionResult::refused(
        refusal(spec.symbol, "expected a whole number written exactly, got " + input_display(raw)));
  };
  std::int64_t n = 0;
  // A Bool is stopped here so the message speaks of a whole number; coerce_item_number would
  // refuse it with number wording instead.
  if (raw.tag() == InputTag::Bool) {
    return CoercionResult::refused(
        refusal(spec.symbol, std::string("expected a whole number, got ") + bool_text(raw.as_bool())));
  } else if (raw.tag() == InputTag::Int) {
    // An Int is taken as it is, with no 2^53 limit.
    n = raw.as_int();
  } else if (raw.tag() == InputTag::Text && coerce_whole_text(raw.as_text())) {
    // This road reads every 64-bit integer exactly, beyond the doubles' 2^53.
    std::optional<std::int64_t> read = engine_read_i64(replace_minus_and_drop(utf8_trim_space(raw.as_text()), ",_"));
    // engine_read_i64 finds no value for text beyond 64 bits, and that is refused as not exact;
    // "1,000" and "1_000" read as 1000.
    if (!read) return not_exact();
    n = *read;
  } else {
    // Floats and texts that are not whole-number text, such as "1.0" or "1e3", are read as doubles
    // here.
    CoercedItem item = coerce_item_number(raw, spec.symbol);
    if (!item.value) return CoercionResult::refused(std::move(item.refusal));
    double x = *item.value;
    // A fraction fails the trunc test, and above 2^53 neighbouring integers cannot be told apart
    // as doubles; "1e3" passes as 1000.
    if (x != std::trunc(x) || std::fabs(x) > TWO_TO_53) return not_exact();
    n = static_cast<std::int64_t>(x);
  }
  // The bounds are compared as doubles, and the refusal shows n to 6 significant figures.
  double as_double = static_cast<double>(n);
  if (spec.min && spec.min->value > as_double)
    return CoercionResult::refused(
        refusal(spec.symbol, "must be at least " + spec.min->text + ", got " + fmt_sig(as_double, 6)));
  if (spec.max && as_double > spec.max->value)
    return CoercionResult::refused(
        refusal(spec.symbol, "must be at most " + spec.max->text + ", got " + fmt_sig(as_double, 6)));
  return CoercionResult::coerced(CoercedValue::integer(n));
}

// [SECTION] Vector and matrix

// Each item read as a number; the first refusal stands.
std::optional<std::string> read_numbers(const std::vector<InputValue>& items, std::string_view symbol,
                                        std::vector<double>& out) {
  // Stops at the first item that does not read and returns its refusal; out then holds only the
  // items read before it.
  out.reserve(items.size());
  for (const InputValue& item : items) {
    CoercedItem x = coerce_item_number(item, symbol);
    if (!x.value) return std::move(x.refusal);
    out.push_back(*x.value);
  }
  return std::nullopt;
}

CoercionResult coerce_vector(const InputSpec& spec, const InputValue& raw) {
  std::vector<InputValue> items;
  // A Text is split as a written list, while a List or Map gives its items; any other form, such
  // as a bare number, is WrongForm.
  if (raw.tag() == InputTag::Text) {
    items = coerce_list_text(raw.as_text());
  } else if (std::optional<std::vector<InputValue>> listed = coerce_list_items(raw)) {
    items = std::move(*listed);
  } else {
    return CoercionResult::wrong_form();
  }
  std::vector<double> xs;
  if (std::optional<std::string> r = read_numbers(items, spec.symbol, xs))
    return CoercionResult::refused(std::move(*r));
  // The length is checked only after every item reads, so a bad item is reported before a wrong
  // count.
  if (std::optional<std::string> r = length_refusal(spec, xs.size())) return CoercionResult::refused(std::move(*r));
  return CoercionResult::coerced(CoercedValue::vector(std::move(xs)));
}

bool is_bracket(char c) { return c == '[' || c == ']'; }

// The row texts of a matrix written "[[1, 2], [3, 4]]": the outer brackets removed, and a "]"
// followed by optional white space, at most one ",", optional white space and a "[" ends a row.
std::vector<std::string> bracket_rows(std::string_view text) {
  while (!text.empty() && is_bracket(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_bracket(text.back())) text.remove_suffix(1);
  // The first row starts empty, so text with no "][" joints gives exactly one row.
  std::vector<std::string> rows(1);
  std::size_t i = 0;
  while (i < text.size()) {
    // Example: "[[1, 2], [3, 4]]" is stripped to "1, 2], [3, 4", and at the "]" the ", [" is
    // skipped and a new row opens, giving "1, 2" and "3, 4".
    if (text[i] == ']') {
      std::size_t j = i + 1;
      // Moves j past the white space that starts text from j onward.
      auto skip_space = [&] { j = text.size() - utf8_trim_space_start(text.substr(j)).size(); };
      skip_space();
      if (j < text.size() && text[j] == ',') ++j;
      skip_space();
      if (j < text.size() && text[j] == '[') {
        rows.emplace_back();
        i = j + 1;
        continue;
      }
    }
    // A "]" not followed by "[" stays in the row text, where it later fails to read as a number.
    rows.back() += text[i];
    ++i;
  }
  return rows;
}

CoercionResult coerce_matrix(const InputSpec& spec, const InputValue& raw) {
  std::vector<std::vector<InputValue>> rows;
  if (raw.tag() == InputTag::Text) {
    std::string_view text = utf8_trim_space(raw.as_text());
    std::vector<std::string> row_texts;
    // Text without "[[" is split at ";", as in "1 2; 3 4".
    if (text.starts_with("[[")) {
      row_texts = bracket_rows(text);
    } else {
      std::size_t start = 0;
      while (true) {
        std::size_t semi = text.find(';', start);
        row_texts.emplace_back(
            text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
      }
    }
    // Blank row texts are dropped, so a trailing ";" adds no empty row.
    for (const std::string& row : row_texts)
      if (!utf8_trim_space(row).empty()) rows.push_back(coerce_list_text(row));
  } else if (std::optional<std::vector<InputValue>> listed = coerce_list_items(raw)) {
    for (const InputValue& row : *listed) {
      // A Text row gives one item per character, so "12" is the row 1, 2.
      if (row.tag() == InputTag::Text) {
        std::vector<InputValue> items;
        for (std::string_view c : characters(row.as_text())) items.push_back(InputValue::text(std::string(c)));
        rows.push_back(std::move(items));
      } else if (std::optional<std::vector<InputValue>> items = coerce_list_items(row)) {
        rows.push_back(std::move(*items));
      } else {
        // A row that is neither Text, List nor Map makes the whole input WrongForm.
        return CoercionResult::wrong_form();
      }
    }
  } else {
    return CoercionResult::wrong_form();
  }
  CoercedValue::Matrix matrix;
  matrix.reserve(rows.size());
  for (const std::vector<InputValue>& row : rows) {
    std::vector<double> xs;
    if (std::optional<std::string> r = read_numbers(row, spec.symbol, xs))
      return CoercionResult::refused(std::move(*r));
    matrix.push_back(std::move(xs));
  }
  // No rows, or an empty first row, is refused like unequal rows; for example, text that is only
  // white space or ";" leaves no rows.
  bool rectangular = !matrix.empty() && !matrix.front().empty();
  for (const std::vector<double>& row : matrix)
    if (row.size() != matrix.front().size()) rectangular = false;
  if (!rectangular)
    return CoercionResult::refused(refusal(spec.symbol, "expected a rectangular matrix (rows of equal length)"));
  return CoercionResult::coerced(CoercedValue::matrix(std::move(matrix)));
}

// [SECTION] Edges

// The three fixed patterns of the edge text, in the runtime's (Python's) pattern syntax. The dash
// classes hold "-" and U+2013 (en dash); the weight's sign class holds "-", "+" and U+2212.
constexpr std::string_view EDGE_SEPARATOR = R"([;,]\s*)";
constexpr std::string_view EDGE_DASH_FORM =
    "\\s*([^\\s\\-\u2013]+)\\s*[-\u2013]\\s*([^\\s\\-\u2013]+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
constexpr std::string_view EDGE_SPACE_FORM = "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+\u2212]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";

// What reading the edge text gives: the parts of each edge, a refusal, or a failure of the
// pattern service (which makes the answer WrongForm).
struct EdgeText {
  // One inner vector per edge, holding 2 or 3 Texts: the two names and, when written, the weight.
  std::vector<std::vector<InputValue>> edges;
  std::optional<std::string> refused;
  bool service_failed = false;
};

// The groups of a full match of `pattern` against `piece` that took part, as Texts; nothing when
// the piece does not match. False when the pattern service failed.
bool full_match_parts(std::string_view pattern, const Value& piece, std::optional<std::vector<InputValue>>& parts) {
  // parts is cleared first, so a non-match leaves it empty while the call still returns true.
  parts.reset();
  PyResult compiled = re_compile(pattern);
  if (!compiled.ok()) return false;
  // Fullmatch requires the whole piece to fit the pattern, and the patterns allow surrounding
  // white space.
  PyResult match = re_match(compiled.value(), ReMethod::Fullmatch, piece);
  if (!match.ok()) return false;
  // A None match means the piece has another form; the caller then tries the next pattern.
  if (match.value().is(ValueKind::None)) return true;
  std::vector<InputValue> out;
  for (std::int64_t g = 1; g <= 3; ++g) {
    PyResult group = re_group(match.value(), Value::from_int(g));
    if (!group.ok()) return false;
    // A group that took no part is not a Str and is skipped, so an edge written without a weight
    // gives 2 parts.
    if (group.value().is(ValueKind::Str)) out.push_back(InputValue::text(std::string(group.value().str())));
  }
  parts = std::move(out);
  return true;
}

EdgeText read_edge_text(std::string_view symbol, std::string_view raw_text) {
  EdgeText out;
  std::string_view text = utf8_trim_space(raw_text);
  // Text that is not valid UTF-8 is marked service_failed, which coerce_edges turns into
  // WrongForm.
  if (!utf8_valid(text)) {
    out.service_failed = true;
    return out;
  }
  PyResult separator = re_compile(EDGE_SEPARATOR);
  if (!separator.ok()) {
    out.service_failed = true;
    return out;
  }
  // Splits at each ";" or "," and the white space after it.
  PyResult pieces = re_split(separator.value(), py_str_new(text));
  if (!pieces.ok() || !pieces.value().is(ValueKind::List)) {
    out.service_failed = true;
    return out;
  }
  std::vector<Value> items = pieces.value().list().items;
  for (const Value& piece : items) {
    if (!piece.is(ValueKind::Str)) {
      out.service_failed = true;
      return out;
    }
    std::string_view trimmed = utf8_trim_space(piece.str());
    // Empty pieces are skipped, so "A-B; C-D;" gives two edges.
    if (trimmed.empty()) continue;
    std::optional<std::vector<InputValue>> parts;
    // The dash form is tried first: "A-B 4" gives A, B and 4, and "A B 4" falls through to the
    // space form.
    if (!full_match_parts(EDGE_DASH_FORM, piece, parts)) {
      out.service_failed = true;
      return out;
    }
    if (!parts && !full_match_parts(EDGE_SPACE_FORM, piece, parts)) {
      out.service_failed = true;
      return out;
    }
    // Reading stops at the first piece neither form reads; its trimmed text is quoted in the
    // refusal.
    if (!parts) {
      out.refused = refusal(symbol, "cannot read the edge " + repr_str(trimmed) + "; write 'A-B 4' or 'A B 4'");
      return out;
    }
    out.edges.push_back(std::move(*parts));
  }
  return out;
}

CoercionResult coerce_edges(const InputSpec& spec, const InputValue& raw) {
  std::vector<std::vector<InputValue>> edges;
  if (raw.tag() == InputTag::Text) {
    EdgeText read = read_edge_text(spec.symbol, raw.as_text());
    // A failure of the pattern service or invalid UTF-8 is reported as WrongForm, checked before
    // any refusal.
    if (read.service_failed) return CoercionResult::wrong_form();
    if (read.refused) return CoercionResult::refused(std::move(*read.refused));
    edges = std::move(read.edges);
  } else if (std::optional<std::vector<InputValue>> listed = coerce_list_items(raw)) {
    for (const InputValue& edge : *listed) {
      // Each element must be Text, List or Map; a bare number makes the whole input WrongForm.
      std::optional<std::vector<InputValue>> parts = coerce_edge_parts(edge);
      if (!parts) return CoercionResult::wrong_form();
      edges.push_back(std::move(*parts));
    }
  } else {
    return CoercionResult::wrong_form();
  }
  CoercedValue::Edges out;
  out.reserve(edges.size());
  std::size_t weighted = 0;
  for (const std::vector<InputValue>& parts : edges) {
    // A Text element gives one part per character, so "ABC" is refused here with three parts.
    if (parts.size() != 2 && parts.size() != 3)
      return CoercionResult::refused(
          refusal(spec.symbol, "each edge is (u, v) or (u, v, weight); got " + edge_display(parts)));
    CoercedEdge edge;
    // Names go through plain text, so an Int 3 names node "3", and white space around a name is
    // trimmed.
    edge.u = utf8_trim_space(input_plain_text(parts[0]));
    edge.v = utf8_trim_space(input_plain_text(parts[1]));
    if (edge.u.empty() || edge.v.empty())
      return CoercionResult::refused(refusal(spec.symbol, "an edge needs two node names; got " + edge_display(parts)));
    if (parts.size() == 3) {
      CoercedItem weight = coerce_item_number(parts[2], spec.symbol);
      if (!weight.value) return CoercionResult::refused(std::move(weight.refusal));
      edge.weight = *weight.value;
      ++weighted;
    }
    out.push_back(std::move(edge));
  }
  // The weights are counted as the edges are read, so a mix of weighted and plain edges is refused
  // only after every edge reads.
  if (weighted != 0 && weighted != out.size())
    return CoercionResult::refused(refusal(spec.symbol, "give a weight for every edge or for none"));
  // The length limits apply to the number of edges, after all edges are read.
  if (std::optional<std::string> r = length_refusal(spec, out.size())) return CoercionResult::refused(std::move(*r));
  return CoercionResult::coerced(CoercedValue::edges(std::move(out)));
}

}  // namespace

// [SECTION] Readings shared by the types

std::string input_plain_text(const InputValue& value) {
  // Bool, Null, List and Map fall to the display text.
  switch (value.tag()) {
    case InputTag::Text:
      return value.as_text();
    case InputTag::Int:
      return std::to_string(value.as_int());
    case InputTag::Float:
      return fmt_float_repr(value.as_float());
    default:
      return input_display(value);
  }
}

// Used in the edge refusals; parts are shown as input_display_append renders them, inside
// brackets.
std::string edge_display(std::span<const InputValue> parts) {
  std::string out = "[";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out += ", ";
    input_display_append(out, parts[k]);
  }
  out += ']';
  return out;
}

// A Map gives only its member names; its values are ignored.
std::optional<std::vector<InputValue>> coerce_list_items(const InputValue& value) {
  std::vector<InputValue> out;
  if (value.tag() == InputTag::List) {
    out.reserve(value.as_list().size());
    for (const Json& item : value.as_list()) out.push_back(json_to_input(item));
    return out;
  }
  if (value.tag() == InputTag::Map) {
    out.reserve(value.as_map().size());
    for (const auto& member : value.as_map()) out.push_back(InputValue::text(member.first));
    return out;
  }
  return std::nullopt;
}

std::vector<InputValue> coerce_list_text(std::string_view text) {
  text = utf8_trim_space(text);
  // Only one pair of brackets is dropped, so "[[1]]" keeps a "[1]" piece that later fails to read.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::vector<InputValue> out;
  std::string piece;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = utf8_next(text, i);
    // Runs of separators produce no empty items: "1,, 2;3" gives "1", "2" and "3".
    if (c == ',' || c == ';' || utf8_is_space(c)) {
      if (!piece.empty()) out.push_back(InputValue::text(std::move(piece)));
      piece.clear();
    } else {
      piece.append(text.substr(start, i - start));
    }
  }
  if (!piece.empty()) out.push_back(InputValue::text(std::move(piece)));
  return out;
}

bool coerce_whole_text(std::string_view text) {
  text = utf8_trim_space(text);
  if (text.starts_with('+') || text.starts_with('-')) {
    text.remove_prefix(1);
  } else if (text.starts_with(MINUS_SIGN_UTF8)) {
    text.remove_prefix(MINUS_SIGN_UTF8.size());
  }
  // After the sign the first character must be a digit, so "-,5" and "_1" are not whole-number
  // text.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  for (char c : text.substr(1))
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  return true;
}

std::optional<std::vector<InputValue>> coerce_edge_parts(const InputValue& value) {
  if (value.tag() == InputTag::Text) {
    std::vector<InputValue> out;
    // Splits by character, so multi-byte names stay whole; "AB" gives A and B.
    for (std::string_view c : characters(value.as_text())) out.push_back(InputValue::text(std::string(c)));
    return out;
  }
  return coerce_list_items(value);
}

CoercedItem coerce_item_number(const InputValue& item, std::string_view symbol) {
  double x = 0.0;
  switch (item.tag()) {
    case InputTag::Text: {
      // Commas are removed before reading, so "1,5" reads as 15, not 1.5.
      std::optional<double> read = coerce_parse_float(replace_minus_and_drop(item.as_text(), ","));
      if (!read) return {std::nullopt, refusal(symbol, input_display(item) + " is not a number")};
      x = *read;
      break;
    }
    case InputTag::Int:
      // An Int beyond 2^53 becomes its nearest double.
      x = static_cast<double>(item.as_int());
      break;
    case InputTag::Float:
      x = item.as_float();
      break;
    case InputTag::Bool:
      return {std::nullopt, refusal(symbol, std::string("expected a number, got ") + bool_text(item.as_bool()))};
    default:
      return {std::nullopt, refusal(symbol, input_display(item) + " is not a number")};
  }
  // This check covers every branch above, so an infinity or NaN from a Text or Float is refused
  // here.
  if (!std::isfinite(x)) return {std::nullopt, refusal(symbol, input_display(item) + " is not a finite number")};
  return {x, {}};
}

// [SECTION] Dispatch

CoercionResult coerce_input(const InputSpec& spec, const InputValue& raw) {
  // The type name is compared byte for byte, so "Text" or "number" reaches the unknown-type
  // refusal.
  const std::string& type = spec.type;
  if (type == "text") return coerce_text(spec, raw);
  if (type == "boolean") return coerce_boolean(spec, raw);
  if (type == "choice") return coerce_choice(spec, raw);
  if (type == "integer") return coerce_integer(spec, raw);
  if (type == "vector") return coerce_vector(spec, raw);
  if (type == "matrix") return coerce_matrix(spec, raw);
  if (type == "edges") return coerce_edges(spec, raw);
  return CoercionResult::refused(refusal(spec.symbol, "unknown input type " + repr_str(type)));
}
