/*
 * Turns a solve outcome into flat `FigureOutput` records and reads numbers, labels and short
 * summaries from them by symbol. It also writes request inputs as text and parses three small text
 * forms: name-to-truth-value lists, logic formulas, and a leading number with the text after it. A
 * procedure outcome gives one record per value; any other outcome with a value gives one record,
 * named by the symbol solved for. The readers keep no state between calls. They share the ASCII
 * class helpers, and each returns nothing on input it does not accept.
 */
#include "figures/outputs.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_input.h"
#include "figures/chars.h"
#include "figures/text.h"
#include "json.h"
#include "num.h"
#include "pack/pack.h"
#include "utf8.h"

// [SECTION] Outputs

std::vector<FigureOutput> fig_outcome_outputs(const Model& model, std::string_view key, const Outcome& outcome) {
  std::vector<FigureOutput> out;
  // For a procedure key, each outcome value becomes a record whose meaning comes from the
  // procedure's matching output declaration, or is empty when there is none.
  if (const Procedure* procedure = pack_find_procedure(model, key)) {
    out.reserve(outcome.values.size());
    for (const OutcomeValue& v : outcome.values) {
      const OutputSpec* spec = pack_find_output(*procedure, v.symbol);
      out.push_back(FigureOutput{v.symbol, v.unit, spec ? spec->meaning : std::string(), v.value});
    }
    return out;
  }
  // A relation outcome without a value gives an empty list.
  if (!outcome.value) return out;
  FigureOutput o;
  o.symbol = outcome.solved_for.value_or("");
  o.unit = outcome.unit.value_or("");
  if (const Relation* relation = pack_find_relation(model, key)) {
    if (const RelationSymbol* symbol = pack_find_symbol(*relation, o.symbol)) o.meaning = symbol->desc;
  }
  o.value = json_float_repr(*outcome.value);
  out.push_back(std::move(o));
  return out;
}

namespace {

// Returns the first record with the symbol, so later records with the same symbol are never read.
const FigureOutput* find_output(std::span<const FigureOutput> outputs, std::string_view symbol) {
  for (const FigureOutput& o : outputs) {
    if (o.symbol == symbol) return &o;
  }
  return nullptr;
}

// A unit of "1" counts as no unit, as does an empty one.
bool has_unit(std::string_view unit) { return !unit.empty() && unit != "1"; }

}  // namespace

std::optional<double> fig_output_number(std::span<const FigureOutput> outputs, const WatchedOutput& watched) {
  const FigureOutput* o = find_output(outputs, watched.name);
  if (!o) return std::nullopt;
  // Without an entry, the whole value must be a finite number. With an entry, the value must be an
  // array long enough for that index.
  if (!watched.entry) return json_finite_number(o->value);
  if (!o->value.is_array() || o->value.items().size() <= *watched.entry) return std::nullopt;
  return json_finite_number(o->value.items()[static_cast<std::size_t>(*watched.entry)]);
}

std::string fig_output_label(std::span<const FigureOutput> outputs, const WatchedOutput& watched) {
  const FigureOutput* o = find_output(outputs, watched.name);
  std::string_view meaning = o && !o->meaning.empty() ? std::string_view(o->meaning) : std::string_view(watched.name);
  const std::string shown = fig_truncate(fig_upper_first(meaning), 48);
  // A meaning that ends in a parenthesised group ("potential temperature (K)") already says its unit: that group
  // is the label's unit part, kept last (after the entry number) so that the name part drops it, and the output's
  // unit is not added a second time.
  std::string out = fig_split_paren(shown);
  std::string unit_part = shown.substr(out.size());
  // The output's unit is added only when the meaning gave no parenthesised group.
  if (unit_part.empty() && o && has_unit(o->unit)) unit_part = " (" + o->unit + ")";
  if (watched.entry) {
    out += ", entry ";
    // Entries are shown counting from 1: entry 0 reads "entry 1".
    out += std::to_string(*watched.entry + 1);
  }
  out += unit_part;
  return out;
}

// Any item that is not a finite number fails the whole list. An empty span gives an empty vector,
// not nothing.
std::optional<std::vector<double>> fig_collect_numbers(std::span<const Json> items) {
  std::vector<double> out;
  out.reserve(items.size());
  for (const Json& item : items) {
    std::optional<double> x = json_finite_number(item);
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::optional<ComplexValue> fig_complex_value(const Json& value) {
  // A plain number reads as imaginary part 0. An object needs both "re" and "im", each finite.
  if (value.is_number()) {
    std::optional<double> x = json_finite_number(value);
    if (!x) return std::nullopt;
    return ComplexValue{*x, 0.0};
  }
  if (!value.is_object()) return std::nullopt;
  const Json* re = value.find("re");
  const Json* im = value.find("im");
  if (!re || !im) return std::nullopt;
  std::optional<double> r = json_finite_number(*re);
  std::optional<double> i = json_finite_number(*im);
  if (!r || !i) return std::nullopt;
  return ComplexValue{*r, *i};
}

std::string fig_complex_text(double re, double im) {
  std::string out = fmt_sig(re, 4);
  // A zero imaginary part shows the real part alone. A negative one is written as " - " with its
  // absolute value.
  if (im == 0) return out;
  out += im < 0 ? " - " : " + ";
  fmt_sig_append(out, std::fabs(im), 4);
  out += 'i';
  return out;
}

// Tried in order: a finite number with its unit, a complex value without a unit, a list of 1 to
// 400 finite numbers showing its first four, and a text answer. Anything else gives nothing.
std::optional<std::string> fig_output_summary(const FigureOutput& output) {
  auto unit_part = [&](std::string& out) {
    if (has_unit(output.unit)) {
      out += ' ';
      out += output.unit;
    }
  };
  std::string out = output.symbol;
  out += " = ";
  if (std::optional<double> x = json_finite_number(output.value)) {
    fmt_sig_append(out, *x, 4);
    unit_part(out);
    return out;
  }
  if (std::optional<ComplexValue> c = fig_complex_value(output.value)) {
    out += fig_complex_text(c->re, c->im);
    return out;
  }
  if (output.value.is_array()) {
    const Json::Array& items = output.value.items();
    if (!items.empty() && items.size() <= 400) {
      if (std::optional<std::vector<double>> numbers = fig_collect_numbers(items)) {
        out += '[';
        for (std::size_t i = 0; i < numbers->size() && i < 4; ++i) {
          if (i > 0) out += ", ";
          fmt_sig_append(out, (*numbers)[i], 4);
        }
        // The ellipsis appears only when at least one number was left out, which means five or
        // more.
        if (numbers->size() >= 5) out += ", ...";
        out += ']';
        unit_part(out);
        return out;
      }
    }
  }
  if (std::optional<std::string> t = fig_answer_text(output.value)) {
    out += *t;
    return out;
  }
  return std::nullopt;
}

// [SECTION] Input variants

std::optional<std::string> fig_value_string(const InputValue& value) {
  // Null, lists and maps have no text form.
  switch (value.tag()) {
    case InputTag::Text: return value.as_text();
    case InputTag::Int: return std::to_string(value.as_int());
    case InputTag::Float: return fmt_float_repr(value.as_float());
    case InputTag::Bool: return std::string(value.as_bool() ? "true" : "false");
    case InputTag::Null:
    case InputTag::List:
    case InputTag::Map: return std::nullopt;
  }
  return std::nullopt;
}

// Every input with that name, not just the first, becomes a text value. Order is kept, and a name
// that is absent gives an unchanged copy.
InputList fig_inputs_with(const InputList& inputs, std::string_view name, std::string_view text) {
  InputList out;
  out.reserve(inputs.size());
  for (const auto& [n, v] : inputs) {
    if (n == name) {
      out.emplace_back(n, InputValue::text(std::string(text)));
    } else {
      out.emplace_back(n, v);
    }
  }
  return out;
}

// [SECTION] Text readers

namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_alpha(c) || ascii_digit(c); }
bool ascii_ws(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

// Reads items such as "a=1, b: True" separated by white space, commas or semicolons. A name starts
// with a letter or '_'. Any stray character, a repeated name or a seventh item gives nothing. Each
// item keeps the byte range of its value in `text`.
std::optional<std::vector<FigureAssignment>> fig_split_items(std::string_view text) {
  if (text.empty() || text.size() > 400) return std::nullopt;
  std::vector<FigureAssignment> items;
  std::size_t i = 0;
  auto separator = [](char c) { return ascii_ws(c) || c == ',' || c == ';'; };
  while (true) {
    while (i < text.size() && separator(text[i])) ++i;
    if (i >= text.size()) break;
    if (!(ascii_alpha(text[i]) || text[i] == '_')) return std::nullopt;
    std::size_t name_start = i;
    while (i < text.size() && (ascii_alnum(text[i]) || text[i] == '_')) ++i;
    std::string name(text.substr(name_start, i - name_start));
    while (i < text.size() && ascii_ws(text[i])) ++i;
    if (i >= text.size() || (text[i] != ':' && text[i] != '=')) return std::nullopt;
    ++i;
    while (i < text.size() && ascii_ws(text[i])) ++i;
    std::size_t value_start = i;
    while (i < text.size() && ascii_alnum(text[i])) ++i;
    if (i == value_start) return std::nullopt;
    std::string value = utf8_ascii_lower(text.substr(value_start, i - value_start));
    if (value != "true" && value != "false" && value != "1" && value != "0" && value != "t" && value != "f") {
      return std::nullopt;
    }
    for (const FigureAssignment& a : items) {
      if (a.name == name) return std::nullopt;
    }
    if (items.size() >= 6) return std::nullopt;
    items.push_back(FigureAssignment{std::move(name), value_start, i});
  }
  if (items.empty()) return std::nullopt;
  return items;
}

std::optional<LogicReading> fig_parse_logic(std::string_view text) {
  if (text.size() > 400) return std::nullopt;
  static constexpr std::u32string_view SYMBOL_OPERATORS = U"\u00AC\u2192\u2194\u21D2\u21D4\u2227\u2228\u2295";
  static constexpr std::string_view WORD_OPERATORS[] = {"or",  "and",  "not",  "xor",    "iff",
                                                        "nor", "nand", "xnor", "implies"};
  LogicReading reading;
  bool operator_seen = false;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    std::size_t next = 0;
    // `cp` is the character that starts at i, and the scan resumes at `next`, past all of that
    // character's bytes.
    char32_t cp = fig_char_at(text, i, next);
    if (utf8_is_space(cp) || c == '(' || c == ')') {
      i = next;
      continue;
    }
    if (c == '!' || c == '&' || c == '^' || c == '|' || c == '~' ||
        (cp >= 0x80 && SYMBOL_OPERATORS.find(cp) != std::u32string_view::npos)) {
      operator_seen = true;
      i = next;
      continue;
    }
    // From '-', '=' or '<' only the arrows are accepted. A lone "-", "=" or "<" rejects the whole
    // formula.
    if (c == '-' || c == '=' || c == '<') {
      std::string_view rest = text.substr(i);
      std::size_t n = rest.starts_with("<->") || rest.starts_with("<=>") ? 3
                      : rest.starts_with("->") || rest.starts_with("=>") ? 2
                                                                          : 0;
      if (n == 0) return std::nullopt;
      operator_seen = true;
      i += n;
      continue;
    }
    if (c == '0' || c == '1') {
      // 0 and 1 are accepted only as standalone constants: "10", "1.5" and "1a" are rejected.
      if (i + 1 < text.size() && (text[i + 1] == '.' || ascii_alnum(text[i + 1]))) return std::nullopt;
      ++i;
      continue;
    }
    if (ascii_alpha(c) || c == '_') {
      std::size_t start = i;
      while (i < text.size() && (ascii_alnum(text[i]) || text[i] == '_')) ++i;
      std::string_view word = text.substr(start, i - start);
      std::string lower = utf8_ascii_lower(word);
      // Word operators match in any case. "true" and "false" are constants, not variables.
      if (std::find(std::begin(WORD_OPERATORS), std::end(WORD_OPERATORS), lower) != std::end(WORD_OPERATORS)) {
        operator_seen = true;
      } else if (lower != "true" && lower != "false") {
        reading.occurrences.push_back(LogicOccurrence{start, i, std::string(word)});
        // Names are compared as written, so "A" and "a" are two variables. A seventh distinct name
        // rejects the formula.
        if (std::find(reading.names.begin(), reading.names.end(), word) == reading.names.end()) {
          reading.names.emplace_back(word);
          if (reading.names.size() > 6) return std::nullopt;
        }
      }
      continue;
    }
    return std::nullopt;
  }
  // Needs at least one operator and one variable. `names` is sorted, while `occurrences` stays in
  // text order.
  if (!operator_seen || reading.names.empty()) return std::nullopt;
  std::sort(reading.names.begin(), reading.names.end());
  return reading;
}

std::optional<NumberReading> fig_number_tokens(std::string_view text) {
  // The minus sign U+2212 reads as "-".
  std::string_view trimmed = utf8_trim_space(text);
  std::string t;
  t.reserve(trimmed.size());
  // Each U+2212 minus sign (three UTF-8 bytes) becomes '-'. Example: "−3 m" reads as "-3 m".
  for (std::size_t at; (at = trimmed.find("\xE2\x88\x92")) != std::string_view::npos;) {
    t += trimmed.substr(0, at);
    t += '-';
    trimmed.remove_prefix(at + 3);
  }
  t += trimmed;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digit = false;
  while (i < t.size() && (ascii_digit(t[i]) || t[i] == '.')) {
    digit = digit || ascii_digit(t[i]);
    ++i;
  }
  // At least one digit is needed, so ".", "+" and "" give nothing.
  if (!digit) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    // The exponent is taken only when digits follow. "2e5" reads as 200000, while "2e" reads as 2
    // with the rest "e".
    if (j < t.size() && ascii_digit(t[j])) {
      while (j < t.size() && ascii_digit(t[j])) ++j;
      i = j;
    }
  }
  std::optional<double> x = engine_read_decimal(std::string_view(t).substr(0, i));
  if (!x) return std::nullopt;
  std::string rest(utf8_trim_space(std::string_view(t).substr(i)));
  if (rest.empty()) {
    if (!std::isfinite(*x)) return std::nullopt;
    return NumberReading{*x, std::move(rest)};
  }
  if (!std::isfinite(*x)) return std::nullopt;
  char r = rest[0];
  // A rest that starts with an operator makes the text an expression, not a number with a unit.
  // Examples: "2*3" and "2 + x" give nothing, while "3 kg" gives 3 with the rest "kg".
  if (r == '(' || r == '*' || r == '+' || r == '-' || r == '/' || r == '^') return std::nullopt;
  return NumberReading{*x, std::move(rest)};
}
