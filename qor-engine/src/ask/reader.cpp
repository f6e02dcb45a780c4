// The procedure reader; see reader.h.
#include "ask/reader.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ask/literal.h"
#include "ask/order.h"
#include "ask/phrases.h"
#include "json.h"
#include "py/strmethods.h"
#include "utf8.h"

namespace {

// True only when raw is a non-empty substring of set, so a token such as "+" or "/" matches. The
// empty check matters because find("") would return 0 and every empty token would otherwise match.
bool in_text(std::string_view raw, std::string_view set) {
  return !raw.empty() && set.find(raw) != std::string_view::npos;
}

// The values placed so far, by input symbol; a later insert replaces the value in place.
struct Placed {
  // Pairs of input symbol and value, kept in the order each symbol was first placed and searched
  // linearly. collect() later reorders them into the procedure's input order.
  InputList items;
  const InputValue* find(const std::string& symbol) const {
    for (const auto& [s, v] : items)
      if (s == symbol) return &v;
    return nullptr;
  }
  bool has(const std::string& symbol) const { return find(symbol) != nullptr; }
  // Replacing in place keeps one entry per symbol and leaves its first position unchanged, so a
  // second assignment to the same input silently wins.
  void insert(const std::string& symbol, InputValue value) {
    for (auto& [s, v] : items) {
      if (s == symbol) {
        v = std::move(value);
        return;
      }
    }
    items.emplace_back(symbol, std::move(value));
  }
};

// Null when the input's kind is not in model.kinds; both helpers below then answer false, so an
// input of unknown kind is treated as a pure number that no unit fits.
const Kind* kind_of(const Model& model, const InputSpec& in) {
  auto it = model.kinds.find(in.kind);
  return it == model.kinds.end() ? nullptr : &it->second;
}

bool has_dimensions(const Model& model, const InputSpec& in) {
  const Kind* k = kind_of(model, in);
  return k != nullptr && !ask_unit_dimensionless(k->dim);
}

// Only the dimension is compared, not the scale, so any unit of the right kind fits, for example
// kilometres for a length.
bool unit_fits(const Model& model, const InputSpec& in, const UnitReading& unit) {
  const Kind* k = kind_of(model, in);
  return k != nullptr && k->dim == unit.unit.dim;
}

// NaN and infinities give NaN here (inf - inf), so they never count as whole.
bool is_whole(double x) { return x - std::trunc(x) == 0.0; }

// Truncates toward zero and clamps instead of overflowing: 2^63 is exactly representable, so 1e19
// gives INT64_MAX and -2^63 itself converts exactly. NaN gives 0.
std::int64_t saturating_int(double x) {
  if (std::isnan(x)) return 0;
  double t = std::trunc(x);
  if (t >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (t < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

// A dimensionless unit other than the lone "%" carries its scale into the value ("15 g/kg" is
// 0.015), as the engine converts a number written with that unit.
double scaled(double value, const std::optional<UnitReading>& unit) {
  // A unit whose text is "%" and a scale of exactly 1 both leave the value unchanged; a
  // dimensioned unit is never applied here, because such values are passed on as text.
  if (unit && unit->text != "%" && ask_unit_dimensionless(unit->unit.dim) && unit->unit.scale != 1.0)
    return value * unit->unit.scale;
  return value;
}

// Drops only the ASCII apostrophe byte; other quote characters are kept.
std::string without_apostrophes(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\'') out.push_back(c);
  return out;
}

// Upper-case letters or ASCII digits only, at least 2 characters; with `letter`, one a letter.
bool is_acronym(std::string_view raw, bool letter) {
  // Counts decoded code points, not bytes. "CO2" passes with or without `letter`; "42" passes only
  // without it. Any lower-case letter or punctuation fails at once, and an empty or one-character
  // string fails on the count.
  std::size_t i = 0, count = 0;
  bool has_letter = false;
  while (i < raw.size()) {
    char32_t c = utf8_next(raw, i);
    ++count;
    if (c >= '0' && c <= '9') continue;
    if (!u_isUUppercase(static_cast<UChar32>(c))) return false;
    has_letter = true;
  }
  return count >= 2 && (!letter || has_letter);
}

// The content words of the text as a set; repeated words collapse into one.
WordSet content_set(std::string_view text) {
  WordSet set;
  for (std::string& w : ask_content_words(text)) set.insert(std::move(w));
  return set;
}

// Splits the lower-cased symbol on underscores and adds each normalised non-empty piece, so
// "Flow__Rate_" adds the forms of "flow" and "rate" only. The `<=` bound lets the last piece be
// read, and from = size + 1 then ends the loop.
void add_symbol_pieces(WordSet& set, std::string_view symbol) {
  std::string lower = str_lower(symbol);
  std::size_t from = 0;
  while (from <= lower.size()) {
    std::size_t at = lower.find('_', from);
    if (at == std::string::npos) at = lower.size();
    if (at > from) set.insert(ask_normalize_word(std::string_view(lower).substr(from, at - from)));
    from = at + 1;
  }
}

// Any type name other than "vector" counts as two levels deep; callers compare this only against
// ask_list_depth of a stated list for list-typed inputs.
std::size_t shape_depth(std::string_view type) { return type == "vector" ? 1 : 2; }

// The state of one reading. The passes run in a fixed order and share `used`, which marks question
// tokens already consumed, and `placed`, which holds inputs already given a value. A later pass
// therefore skips whatever an earlier pass claimed. The referenced index, model, procedure and
// words must outlive the Reading.
struct Reading {
  const AskIndex& index;
  const Model& model;
  const Procedure& proc;
  const ProcedureWords& pw;
  const QuestionWords& qw;
  const std::vector<QuestionToken>& tokens;
  const WordSet& q;  // the question's word pieces, normalised
  ReaderCandidate cand;
  std::vector<unsigned char> used;
  Placed placed;

  // `tokens` is bound through question.tokens, which must be non-null. `used` starts with one zero
  // per token.
  Reading(const AskIndex& i, const Model& m, const Procedure& p, const ProcedureWords& w, const QuestionWords& question)
      : index(i), model(m), proc(p), pw(w), qw(question), tokens(*question.tokens), q(question.q),
        used(tokens.size(), 0) {
    cand.key = p.key;
  }

  void doubt(std::string text) { cand.doubts.push_back(std::move(text)); }

  // The threshold is log(1 + N/15) for N index entries; with 150 entries it is log 11, about 2.40.
  // A word absent from the idf table is never distinctive.
  bool distinctive(const std::string& w) const {
    // The C library's f32 logarithm, kept for its values: it differs in the last bit from ask_idf's
    // f32 rounding of the double logarithm for about one entry count in 12,500 (the first 5,378).
    const float threshold = std::log(1.0f + static_cast<float>(index.entries.size()) / 15.0f);
    auto it = index.idf.find(w);
    return it != index.idf.end() && it->second >= threshold;
  }

  void assignments();
  void lists();
  void free_numbers();
  void choices();
  void collect();
  void checks();
};

// Reads "word = value" and "word : value" triples. The word is matched against each input symbol,
// lower-cased, by the token's text; on a match the value is checked against the input's type.
void Reading::assignments() {
  const std::size_t n = tokens.size();
  if (n <= 2) return;
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const QuestionToken& w = tokens[i];
    if (w.kind != TokenKind::Word || (tokens[i + 1].raw != "=" && tokens[i + 1].raw != ":")) continue;
    const InputSpec* input = nullptr;
    for (std::size_t k = 0; k < proc.inputs.size(); ++k) {
      if (pw.input_symbols_lower[k] == w.text) {
        input = &proc.inputs[k];
        break;
      }
    }
    const QuestionToken& v = tokens[i + 2];
    if (input == nullptr) {
      // The word is a symbol of some other capability in the index. Its number or list value is
      // consumed and counted as unread, so free_numbers will not give it to one of this
      // procedure's inputs.
      if (index.symbols.count(w.text) && (v.kind == TokenKind::Number || v.kind == TokenKind::List)) {
        used[i + 2] = 1;
        ++cand.unread;
      }
      continue;
    }
    std::optional<InputValue> value;
    switch (v.kind) {
      case TokenKind::Number: {
        if (!ask_is_number_type(input->type)) break;
        const std::optional<UnitReading>& unit = qw.units[i + 2];
        if (has_dimensions(model, *input)) {
          if (unit && unit_fits(model, *input, *unit)) {
            // The unit reading spans unit->count tokens after the number; they are consumed
            // together with the number. The value stays text, such as "5 m", for the engine to
            // convert.
            for (std::size_t k = 1; k <= unit->count; ++k) used[i + 2 + k] = 1;
            value = InputValue::text(v.raw + " " + unit->text);
          } else {
            doubt(input->symbol + " needs a unit of its kind");
          }
        } else if (!unit || ask_unit_dimensionless(unit->unit.dim)) {
          double x = v.value;
          // A "%" token right after the number turns it into a fraction ("rate = 5 %" gives 0.05);
          // the unit scale is then not applied as well.
          if (i + 3 < n && tokens[i + 3].raw == "%") {
            x /= 100;
            used[i + 3] = 1;
          } else {
            x = scaled(x, unit);
          }
          value = InputValue::floating(x);
        } else {
          doubt(input->symbol + " is a pure number, but a unit is written after it");
        }
        break;
      }
      case TokenKind::List: {
        // Only non-number inputs take lists. If the list does not parse, no value is set and the
        // list token stays free for lists(), which then raises its own doubt.
        if (ask_is_number_type(input->type)) break;
        if (std::optional<Json> list = ask_parse_list(v.raw)) value = InputValue::list(list->items());
        break;
      }
      case TokenKind::Other:
        break;
      case TokenKind::Word: {
        if (input->type != "choice" && input->type != "text") break;
        // A bare word is accepted only at the end or before punctuation or "and": "mode = fast."
        // reads "fast", while "mode = fast mode" raises a doubt instead.
        if (i + 3 >= n || tokens[i + 3].raw == "." || tokens[i + 3].raw == "," || tokens[i + 3].raw == ";" ||
            tokens[i + 3].raw == "!" || tokens[i + 3].raw == "?" || tokens[i + 3].text == "and")
          value = InputValue::text(v.raw);
        else
          doubt(input->symbol + " is written as an expression this reader does not read");
        break;
      }
    }
    // A type mismatch leaves all three tokens unused for the later passes. A repeat is doubted but
    // still replaces the earlier value.
    if (!value) continue;
    if (placed.has(input->symbol)) doubt(input->symbol + " is given twice");
    placed.insert(input->symbol, std::move(*value));
    used[i] = used[i + 1] = used[i + 2] = 1;
  }
}

// Gathers stated lists: bracketed list tokens, and, only when the procedure has a list-typed
// input, runs of three or more numbers joined by "," and/or "and". It then places them on the
// unplaced list inputs, by context words when there are several, or else by position.
void Reading::lists() {
  const std::size_t n = tokens.size();
  bool has_list_input = false;
  for (const InputSpec& in : proc.inputs) has_list_input |= ask_is_list_type(in.type);
  // Two or more parenthesised lists give a doubt for each of them, but they are still parsed and
  // placed.
  std::size_t paren_lists = 0;
  for (const QuestionToken& t : tokens)
    if (t.kind == TokenKind::List && !t.raw.empty() && t.raw[0] == '(') ++paren_lists;

  struct Stated {
    Json value;
    std::size_t at;
  };
  std::vector<Stated> stated;
  for (std::size_t i = 0; i < n; ++i) {
    const QuestionToken& t = tokens[i];
    if (used[i]) continue;
    if (t.kind == TokenKind::List) {
      if (!t.raw.empty() && t.raw[0] == '(' && paren_lists >= 2)
        doubt("points written as pairs are read only by a documented form");
      if (std::optional<Json> list = ask_parse_list(t.raw))
        stated.push_back({std::move(*list), i});
      else
        doubt("a list that is not a list of numbers");
      used[i] = 1;
    } else if (t.kind == TokenKind::Number && has_list_input) {
      std::vector<std::size_t> run{i};
      std::size_t last = i;
      while (true) {
        // Each step needs a comma, an "and", or both before the next unused number. A number
        // reached through "and" ends the run, and is not taken at all when a comma follows it. For
        // example, "1, 2, 3 and 4" gives [1, 2, 3, 4], while "1, 2" stays two free numbers.
        std::size_t j = last + 1;
        bool skipped = false, after_and = false;
        if (j < n && tokens[j].raw == ",") {
          ++j;
          skipped = true;
        }
        if (j < n && tokens[j].text == "and") {
          ++j;
          skipped = after_and = true;
        }
        if (!skipped) break;
        if (j >= n || tokens[j].kind != TokenKind::Number || used[j]) break;
        if (after_and && j + 1 < n && tokens[j + 1].raw == ",") break;
        if (run.size() == ASK_LIST_MAX_ITEMS) break;
        run.push_back(j);
        last = j;
        if (after_and) break;
      }
      // A run that is too short is dropped without consuming its tokens; the loop resumes at the
      // next token, so free_numbers can still read these numbers singly.
      if (run.size() < 3) continue;
      Json::Array items;
      items.reserve(run.size());
      for (std::size_t k : run) {
        items.push_back(json_float_repr(tokens[k].value));
        used[k] = 1;
      }
      stated.push_back({Json::array(std::move(items)), i});
      // Skips past the numbers just consumed; the loop's ++i moves to the token after the run.
      i = last;
    }
  }
  if (stated.empty()) return;

  std::vector<const InputSpec*> inputs;
  for (const InputSpec& in : proc.inputs)
    if (ask_is_list_type(in.type) && !placed.has(in.symbol)) inputs.push_back(&in);

  // With several lists and several list inputs, each list is scored against each input by the
  // words near it, with a score of 0 where the nesting depths differ. An assignment that pairs
  // every list places them all and ends the pass.
  if (stated.size() >= 2 && inputs.size() >= 2) {
    std::vector<WordSet> words;
    for (const InputSpec* in : inputs) words.push_back(ask_input_words(*in));
    std::vector<std::vector<float>> matrix;
    bool positive = false;
    for (const Stated& s : stated) {
      std::vector<ContextWord> context = ask_value_context(tokens, s.at, 0);
      std::vector<float> row;
      for (std::size_t c = 0; c < inputs.size(); ++c) {
        float score = ask_list_depth(s.value) == shape_depth(inputs[c]->type)
                          ? ask_context_score(context, words[c], index)
                          : 0.0f;
        positive |= score > 0.0f;
        row.push_back(score);
      }
      matrix.push_back(std::move(row));
    }
    MarginAssignment a = ask_assign_by_margin(matrix, 1.25f);
    if (a.pairs.size() == stated.size()) {
      for (auto [r, c] : a.pairs) placed.insert(inputs[c]->symbol, InputValue::list(stated[r].value.items()));
      return;
    }
    // A failed assignment is doubted only when some context words matched at all; either way the
    // lists fall through to placement by position.
    if (positive) doubt("which list is which is not clear from the words before them");
  }

  // Each list goes to the next unplaced list input, in declared order, whose depth matches. An
  // optional input of another depth is skipped for good. A required one stops the search, so that
  // list counts as unread and the cursor stays on the required input for the next list.
  std::size_t cursor = 0;
  for (const Stated& s : stated) {
    bool done = false;
    while (cursor < inputs.size()) {
      const InputSpec& in = *inputs[cursor];
      if (ask_list_depth(s.value) == shape_depth(in.type)) {
        placed.insert(in.symbol, InputValue::list(s.value.items()));
        ++cursor;
        done = true;
        break;
      }
      if (in.required) break;
      ++cursor;
    }
    if (!done) ++cand.unread;
  }
}

// Gives the numbers not yet consumed to unplaced number inputs by their context words, using the
// units and "%" read after them. A number right after "^" is an exponent and is never read.
void Reading::free_numbers() {
  const std::size_t n = tokens.size();
  struct Free {
    std::size_t at;
    std::optional<UnitReading> unit;
    bool percent;
    std::vector<ContextWord> context;
  };
  std::vector<Free> numbers;
  for (std::size_t i = 0; i < n; ++i) {
    if (tokens[i].kind != TokenKind::Number || used[i] || (i > 0 && tokens[i - 1].raw == "^")) continue;
    Free f{i, qw.units[i], i + 1 < n && tokens[i + 1].raw == "%", {}};
    // The context span covers the "%" or the unit's tokens, so the words after the value start
    // beyond them.
    std::size_t span = f.percent ? 1 : (f.unit ? f.unit->count : 0);
    f.context = ask_value_context(tokens, i, span);
    numbers.push_back(std::move(f));
  }
  std::vector<const InputSpec*> inputs;
  // positions maps each matrix column back to its index in proc.inputs, where the prepared
  // per-input words live.
  std::vector<std::size_t> positions;
  for (std::size_t k = 0; k < proc.inputs.size(); ++k) {
    const InputSpec& in = proc.inputs[k];
    if (ask_is_number_type(in.type) && !placed.has(in.symbol)) {
      inputs.push_back(&in);
      positions.push_back(k);
    }
  }
  std::vector<const WordSet*> words;
  for (std::size_t k : positions) words.push_back(&pw.input_words[k]);

  std::vector<std::vector<float>> matrix;
  for (const Free& f : numbers) {
    std::vector<float> row;
    const double x = tokens[f.at].value;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      const InputSpec& in = *inputs[c];
      // A dimensioned input needs a unit of its own kind; a pure number takes no unit or a
      // dimensionless one. An integer input also needs a whole, non-percent value. An ineligible
      // pair scores 0.
      bool eligible = has_dimensions(model, in) ? (f.unit && unit_fits(model, in, *f.unit))
                                                : (!f.unit || ask_unit_dimensionless(f.unit->unit.dim));
      if (in.type == "integer") eligible = eligible && is_whole(x) && !f.percent;
      row.push_back(eligible ? ask_context_score(f.context, *words[c], index) : 0.0f);
    }
    matrix.push_back(std::move(row));
  }
  MarginAssignment a = ask_assign_by_margin(matrix, 1.5f);

  // A lone number left over goes to the one required input left over when nothing speaks
  // against it: no words, no unit, an input described only by data nouns, no output's words.
  if (a.open_rows.size() == 1) {
    std::vector<std::size_t> required;
    for (std::size_t c : a.open_columns)
      if (inputs[c]->required) required.push_back(c);
    if (required.size() == 1) {
      const std::size_t r = a.open_rows[0], c = required[0];
      const Free& f = numbers[r];
      const InputSpec& in = *inputs[c];
      bool ok = std::all_of(matrix[r].begin(), matrix[r].end(), [](float v) { return v == 0.0f; });
      ok = ok && !has_dimensions(model, in);
      ok = ok && (in.type != "integer" || is_whole(tokens[f.at].value));
      ok = ok && (!f.unit || ask_unit_dimensionless(f.unit->unit.dim));
      if (ok) {
        // Meaning words of one code point are ignored, and a data noun does not block; any other
        // meaning word means the input is described by more than data nouns.
        for (const std::string& w : pw.input_meaning_words[positions[c]])
          if (!ask_is_data_noun(w) && utf8_length(w) >= 2) ok = false;
      }
      if (ok) {
        for (const ProcedureWords::Output& o : pw.outputs)
          if (ask_context_score(f.context, o.meaning_words, index) != 0.0f) ok = false;
      }
      if (ok) {
        a.pairs.emplace_back(r, c);
        a.open_rows.clear();
      }
    }
  }

  // Words before a number that describe a result rather than the input it went to.
  for (auto [r, c] : a.pairs) {
    const Free& f = numbers[r];
    float own = ask_context_score(f.context, *words[c], index);
    for (const ProcedureWords::Output& o : pw.outputs) {
      // The pair is doubted when some output's result words fit the number's context better than
      // the words of the input it was given; at most one doubt is raised per number.
      if (ask_context_score(f.context, o.result_words, index) > own) {
        doubt("the words before " + tokens[f.at].raw + " describe a result, not " + inputs[c]->symbol);
        break;
      }
    }
  }

  for (auto [r, c] : a.pairs) {
    const Free& f = numbers[r];
    const InputSpec& in = *inputs[c];
    const QuestionToken& t = tokens[f.at];
    // A dimensioned input always has a unit here, since eligibility required one and the
    // lone-number rule excludes such inputs. The value is kept as text.
    if (has_dimensions(model, in)) {
      placed.insert(in.symbol, InputValue::text(t.raw + " " + (f.unit ? f.unit->text : std::string())));
    } else if (f.percent && !pw.input_percent[positions[c]]) {
      placed.insert(in.symbol, InputValue::floating(t.value / 100));
    } else {
      double x = f.percent ? t.value : scaled(t.value, f.unit);
      if (in.type == "integer")
        placed.insert(in.symbol, InputValue::integer(saturating_int(x)));
      else
        placed.insert(in.symbol, InputValue::floating(x));
    }
  }
  // Every number paired with no input counts as unread.
  cand.unread += a.open_rows.size();
}

// For each choice input still without a value, looks for each choice's words as a contiguous run
// in the question's word pieces. Exactly one choice found is placed as the choice's own text; two
// or more found raise a doubt and place nothing.
void Reading::choices() {
  const std::vector<std::string>& pieces = qw.pieces;
  for (const InputSpec& in : proc.inputs) {
    if (in.type != "choice" || placed.has(in.symbol)) continue;
    const std::string* match = nullptr;
    std::size_t matches = 0;
    for (const std::string& choice : in.choices) {
      std::vector<std::string> words = ask_choice_words(choice);
      if (words.empty() || words.size() > pieces.size()) continue;
      bool found = false;
      for (std::size_t s = 0; s + words.size() <= pieces.size() && !found; ++s)
        found = std::equal(words.begin(), words.end(), pieces.begin() + static_cast<std::ptrdiff_t>(s));
      if (found) {
        if (matches == 0) match = &choice;
        ++matches;
      }
    }
    if (matches == 1)
      placed.insert(in.symbol, InputValue::text(*match));
    else if (matches >= 2)
      doubt("several values of " + in.symbol + " are written");
  }
}

// Walks the inputs in declared order, so the candidate's values follow the input order. Required
// inputs without a value become needs.
void Reading::collect() {
  for (std::size_t k = 0; k < proc.inputs.size(); ++k) {
    const InputSpec& in = proc.inputs[k];
    if (const InputValue* v = placed.find(in.symbol)) {
      cand.values.emplace_back(in.symbol, *v);
    } else if (in.required) {
      cand.needs.push_back(in.symbol);
    } else if (in.type != "choice") {
      // An unread optional input, other than a choice, is doubted when the question contains a
      // distinctive meaning word of it that is not a data noun; at most one doubt is raised per
      // input.
      for (const std::string& w : pw.input_meaning_words[k]) {
        if (ask_is_data_noun(w)) continue;
        if (q.count(w) && distinctive(w)) {
          doubt("the question mentions '" + w + "' of the optional input " + in.symbol + ", which is not read");
          break;
        }
      }
    }
  }
}

// Raises doubts about what the question asks and sets the reading score. Each section stops at its
// first doubt, so a section adds at most one doubt.
void Reading::checks() {
  // Asked output.
  cand.target = ask_asked_target_with(proc, pw, qw);
  const ProcedureWords::Output* target_out = nullptr;
  if (cand.target) {
    for (std::size_t o = 0; o < proc.outputs.size(); ++o) {
      if (proc.outputs[o].symbol == *cand.target) {
        target_out = &pw.outputs[o];
        break;
      }
    }
  }
  if (!cand.target) {
    doubt("the question does not name a result this capability gives");
  } else if (target_out != nullptr) {
    // Every qualifier of the target's meaning must be among the question's words; the first one
    // missing raises the doubt.
    for (const std::string& piece : target_out->qualifiers) {
      if (!q.count(piece)) {
        doubt("the result is the '" + piece + "' one, which the question does not say");
        break;
      }
    }
  }

  // Words the capability does not know.
  if (pw.entry) {
    const std::size_t entry = *pw.entry;
    bool said = false;
    for (const QuestionToken& t : tokens) {
      if (t.kind != TokenKind::Word || !is_acronym(t.raw, true)) continue;
      std::string w = ask_normalize_word(t.text);
      if (index.idf.count(w) && !ask_entry_has_word(index.entries, entry, w)) {
        doubt("the question asks about '" + w + "', which this capability does not mention");
        said = true;
        break;
      }
    }
    auto [start, end] = qw.span;
    for (std::size_t i = start; i < end && i < tokens.size() && !said; ++i) {
      const QuestionToken& t = tokens[i];
      if (t.kind == TokenKind::Word) {
        std::string_view text = t.text;
        std::size_t from = 0;
        while (from <= text.size() && !said) {
          std::size_t at = text.find('-', from);
          if (at == std::string_view::npos) at = text.size();
          std::string piece = ask_normalize_word(without_apostrophes(text.substr(from, at - from)));
          from = at + 1;
          if (ask_is_stop_word(piece) || utf8_length(piece) < 2) continue;
          if (ask_entry_has_word(index.entries, entry, piece)) continue;
          bool arithmetic =
              std::find(ARITHMETIC_WORDS.begin(), ARITHMETIC_WORDS.end(), piece) != ARITHMETIC_WORDS.end();
          if (is_acronym(t.raw, false) || arithmetic || distinctive(piece)) {
            doubt("the question asks about '" + piece + "', which this capability does not mention");
            said = true;
          }
        }
      } else if (t.kind == TokenKind::Other && in_text(t.raw, "/+*|")) {
        doubt("the question asks about '" + t.raw + "', which this capability does not mention");
        said = true;
      }
    }
  }

  // Siblings: capabilities of the same inputs, told apart by the words of their names.
  for (const auto& [missing, name] : pw.siblings) {
    bool any = std::any_of(missing.begin(), missing.end(), [&](const std::string& w) { return q.count(w) > 0; });
    if (!any || q.empty()) {
      doubt("the question does not say '" + missing[0] + "', which tells this capability from " + name);
      break;
    }
  }

  // Asked words and the reading score.
  const NounPhrase& asked = qw.asked;
  if (asked.head.empty()) doubt("the question does not say which quantity it asks for");
  WordSet asked_set;
  auto add_content = [](WordSet& set, std::string_view w) {
    std::string form = ask_normalize_word(w);
    if (ask_is_content(form)) set.insert(std::move(form));
  };
  for (const std::string& w : asked.head) add_content(asked_set, w);
  for (const std::string& w : asked.complement) add_content(asked_set, w);

  // The reading score is the overlap of the asked words with the target's words, plus 1.5 when the
  // target is the primary output. Asked words overlapping two target words of the primary output
  // give 3.5. An input whose words overlap more than that is doubted as the thing asked.
  if (cand.target) {
    static const WordSet NONE;
    const WordSet& target_set = target_out != nullptr ? target_out->target_words : NONE;
    const std::size_t overlap = ask_overlap_count(asked_set, target_set);
    cand.reading_score = static_cast<float>(overlap) + (*cand.target == proc.primary ? 1.5f : 0.0f);
    for (std::size_t k = 0; k < proc.inputs.size(); ++k) {
      if (ask_overlap_count(asked_set, pw.input_words[k]) > overlap) {
        doubt("the asked quantity is the input " + proc.inputs[k].symbol);
        break;
      }
    }
  }

  // The target output's capability set adds its result words and whole symbol to the capability's
  // words. A hyphenated head word passes when each content piece longer than two code points is
  // known.
  const WordSet& capability = target_out != nullptr ? target_out->capability : pw.capability;
  for (const std::string& word : asked.head) {
    std::string w = ask_normalize_word(word);
    if (!ask_is_content(w)) continue;
    if (utf8_length(w) < 3) {
      doubt("the asked quantity is written as the symbol '" + w + "'");
      break;
    }
    if (capability.count(w)) continue;
    if (w.find('-') != std::string::npos) {
      bool all_known = true;
      for (const std::string& piece : ask_hyphen_pieces(w))
        if (utf8_length(piece) > 2 && ask_is_content(piece) && !capability.count(piece)) all_known = false;
      if (all_known) continue;
    }
    doubt("the asked '" + w + "' is not a word of this capability");
    break;
  }

  // Every content hyphen piece of the asked complement must be among the complement words; the
  // first piece that is not raises the only doubt.
  bool said = false;
  for (const std::string& word : asked.complement) {
    for (const std::string& piece : ask_hyphen_pieces(word)) {
      if (ask_is_content(piece) && !pw.complement_words.count(piece)) {
        doubt("the question asks about a result of '" + piece + "', which this capability does not name");
        said = true;
        break;
      }
    }
    if (said) break;
  }
}

}  // namespace

// Builds the per-input vectors in declared input order, so position k matches proc.inputs[k]
// wherever the reader indexes them. input_percent is a case-insensitive substring test, so a
// meaning with "percentage" also counts.
ProcedureWords ask_procedure_words(const AskIndex& index, const Model& model, const Procedure& procedure) {
  ProcedureWords pw;
  pw.key = procedure.key;
  for (const InputSpec& in : procedure.inputs) {
    pw.input_words.push_back(ask_input_words(in));
    pw.input_meaning_words.push_back(ask_content_words(in.meaning));
    pw.input_symbols_lower.push_back(str_lower(in.symbol));
    pw.input_percent.push_back(str_lower(in.meaning).find("percent") != std::string::npos);
  }
  pw.capability = content_set(procedure.name);
  for (std::string& w : ask_content_words(procedure.topic)) pw.capability.insert(std::move(w));
  for (const std::string& k : procedure.keywords)
    for (std::string& w : ask_content_words(k)) pw.capability.insert(std::move(w));
  pw.complement_words = content_set(procedure.name);
  for (const OutputSpec& o : procedure.outputs) {
    ProcedureWords::Output out;
    const std::string lower = str_lower(o.symbol);
    const std::string whole = ask_normalize_word(lower);
    out.meaning_words = content_set(o.meaning);
    out.result_words = out.meaning_words;
    add_symbol_pieces(out.result_words, o.symbol);
    out.words = out.result_words;
    out.words.insert(whole);
    out.window_words = out.meaning_words;
    out.window_words.insert(whole);
    out.target_words = out.window_words;
    out.capability = pw.capability;
    for (const std::string& w : out.result_words) out.capability.insert(w);
    out.capability.insert(whole);
    NounPhrase np = ask_noun_phrase_of(o.meaning);
    if (!np.head.empty()) out.named_head = ask_normalize_word(np.head.back());
    for (const std::string& h : np.head) out.phrase_words.push_back(ask_normalize_word(h));
    // Qualifiers come only from head phrases of two or more words, and only from words before the
    // last, keeping content pieces of at least three code points.
    for (std::size_t k = 0; np.head.size() >= 2 && k + 1 < np.head.size(); ++k)
      for (const std::string& piece : ask_hyphen_pieces(np.head[k]))
        if (utf8_length(piece) >= 3 && ask_is_content(piece)) out.qualifiers.push_back(piece);
    std::size_t from = 0;
    // Unlike add_symbol_pieces, this keeps empty pieces, so a symbol with n underscores always
    // gives n + 1 pieces.
    while (from <= lower.size()) {
      std::size_t at = lower.find('_', from);
      if (at == std::string::npos) at = lower.size();
      out.symbol_pieces.push_back(ask_normalize_word(std::string_view(lower).substr(from, at - from)));
      from = at + 1;
    }
    for (const std::string& w : out.meaning_words) pw.complement_words.insert(w);
    pw.complement_words.insert(whole);
    pw.outputs.push_back(std::move(out));
  }
  for (const InputSpec& in : procedure.inputs)
    for (std::string& w : ask_content_words(in.meaning)) pw.complement_words.insert(std::move(w));
  for (const std::string& k : procedure.keywords)
    for (std::string& w : ask_content_words(k)) pw.complement_words.insert(std::move(w));
  NounPhrase name = ask_noun_phrase_of(procedure.name);
  if (!name.head.empty()) pw.name_head = ask_normalize_word(name.head.back());

  // The first entry with this key is used; with none, entry stays empty and checks() skips its
  // unknown-word section.
  for (std::size_t e = 0; e < index.entries.size(); ++e) {
    if (index.entries[e].key == procedure.key) {
      pw.entry = e;
      break;
    }
  }

  // Gathers, without duplicates and in first-seen order, the keys sharing this procedure's input
  // signature: the signature built with the flag set, then the full signature with an added ("*",
  // "all") pair.
  std::vector<std::string> keys;
  auto collect_keys = [&](const InputSignature& sig) {
    auto it = index.signatures.find(sig);
    if (it == index.signatures.end()) return;
    for (const std::string& k : it->second)
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  };
  collect_keys(ask_input_signature(procedure.inputs, true));
  InputSignature all = ask_input_signature(procedure.inputs, false);
  all.emplace_back("*", "all");
  collect_keys(all);
  if (keys.size() > 1) {
    const WordSet own = ask_distinctive_words(procedure.name);
    std::size_t seen = 0;
    for (const std::string& k : keys) {
      if (k == procedure.key) continue;
      // Counts every other key visited, including keys not found in the model, and stops after 64.
      if (seen++ == 64) break;
      auto it = model.procedure_index.find(k);
      if (it == model.procedure_index.end()) continue;
      const Procedure& sibling = model.procedures[it->second];
      const WordSet theirs = ask_distinctive_words(sibling.name);
      std::vector<std::string> missing;
      for (const std::string& w : own)
        if (!theirs.count(w)) missing.push_back(w);
      // A sibling whose name has every distinctive word of this name cannot be told apart by words
      // and is left out.
      if (missing.empty()) continue;
      ask_sort_words(missing);
      pw.siblings.emplace_back(std::move(missing), sibling.name);
    }
  }
  return pw;
}

// Keeps a pointer to `tokens`, so the vector must outlive the result. units has one slot per
// token, empty except after number tokens, so it is indexed by token position.
QuestionWords ask_question_words(const std::vector<QuestionToken>& tokens) {
  QuestionWords qw;
  qw.tokens = &tokens;
  qw.pieces = ask_word_pieces(tokens);
  for (const std::string& w : qw.pieces) qw.q.insert(ask_normalize_word(w));
  qw.span = ask_question_span(tokens);
  qw.asked_words = ask_asked_words(tokens);
  qw.asked_forms = ask_word_forms(qw.asked_words);
  const auto [start, end] = qw.span;
  std::size_t begin = start;
  // The asked phrase starts after a question word that opens the span, and is read only when asked
  // words exist.
  if (start < tokens.size() && tokens[start].kind == TokenKind::Word && ask_is_question_word(tokens[start].text))
    begin = start + 1;
  if (!qw.asked_words.empty()) qw.asked = ask_noun_phrase(tokens, begin, end);
  for (std::size_t i = start; i < end && i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word) continue;
    std::string form = ask_normalize_word(without_apostrophes(tokens[i].text));
    if (ask_is_content(form)) qw.window.insert(std::move(form));
  }
  qw.units.resize(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == TokenKind::Number) qw.units[i] = ask_read_unit(tokens, tokens.size(), i);
  return qw;
}

std::optional<std::string> ask_asked_target_with(const Procedure& procedure, const ProcedureWords& words,
                                                 const QuestionWords& question) {
  const std::vector<std::string>& forms = question.asked_forms;
  const std::vector<OutputSpec>& outputs = procedure.outputs;

  std::optional<std::string> head;
  // A single form is taken as the head even at one code point; otherwise the head is the last form
  // of at least two code points. With no head, the output is chosen by window overlap.
  if (forms.size() == 1) {
    head = forms[0];
  } else {
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
      if (utf8_length(*it) >= 2) {
        head = *it;
        break;
      }
    }
  }

  if (head) {
    // Route by name: the outputs whose meaning or symbol names the head word, else all.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      const ProcedureWords::Output& o = words.outputs[i];
      bool named = o.named_head && *o.named_head == *head;
      if (!named) named = std::find(o.symbol_pieces.begin(), o.symbol_pieces.end(), *head) != o.symbol_pieces.end();
      if (named) candidates.push_back(i);
    }
    // When no output names the head, every output is a candidate. An output counts only when its
    // words contain the head, and it is scored by how many asked forms its words hold.
    if (candidates.empty())
      for (std::size_t i = 0; i < outputs.size(); ++i) candidates.push_back(i);
    std::vector<std::pair<std::uint64_t, std::string>> matches;
    for (std::size_t i : candidates) {
      const WordSet& set = words.outputs[i].words;
      if (!set.count(*head)) continue;
      std::uint64_t count = 0;
      for (const std::string& f : forms) count += set.count(f);
      matches.emplace_back(count, outputs[i].symbol);
    }
    if (!matches.empty()) {
      // Every count is at least one: the head word itself is one of the forms.
      if (std::optional<std::size_t> at = ask_asked_output(matches)) return matches[*at].second;
      return std::nullopt;
    }
    // No output's words contain the head, but the capability's name ends in it: the primary output
    // is chosen, or the sole output when the primary is not among them.
    if (words.name_head && *words.name_head == *head && !outputs.empty()) {
      for (const OutputSpec& o : outputs)
        if (o.symbol == procedure.primary) return o.symbol;
      if (outputs.size() == 1) return outputs[0].symbol;
    }
    return std::nullopt;
  }

  // Route by window.
  std::vector<std::pair<std::uint64_t, std::string>> overlaps;
  overlaps.reserve(outputs.size());
  // Every output is listed with its overlap, zero included; ask_asked_output decides among them.
  for (std::size_t i = 0; i < outputs.size(); ++i)
    overlaps.emplace_back(ask_overlap_count(words.outputs[i].window_words, question.window), outputs[i].symbol);
  if (std::optional<std::size_t> at = ask_asked_output(overlaps)) return overlaps[*at].second;
  return std::nullopt;
}

// With an empty index and a default model, no entry or siblings are found. The target routing
// reads only the output and name words, which are built the same way regardless.
std::optional<std::string> ask_asked_target(const Procedure& procedure, const std::vector<QuestionToken>& tokens) {
  static const Model no_model{};
  const ProcedureWords words = ask_procedure_words(AskIndex{}, no_model, procedure);
  return ask_asked_target_with(procedure, words, ask_question_words(tokens));
}

// Finds the procedure's position by its address inside model.procedures, so only an element of
// that vector matches. The prepared words at that position are returned only when their key
// agrees.
const ProcedureWords* ask_index_procedure_words(const AskIndex& index, const Model& model, const Procedure& procedure) {
  if (model.procedures.empty() || &procedure < model.procedures.data() ||
      &procedure >= model.procedures.data() + model.procedures.size())
    return nullptr;
  const std::size_t k = static_cast<std::size_t>(&procedure - model.procedures.data());
  if (k >= index.procedure_words.size() || !index.procedure_words[k] || index.procedure_words[k]->key != procedure.key)
    return nullptr;
  return index.procedure_words[k].get();
}

// The passes run in this order on purpose. Explicit assignments claim tokens and inputs first;
// lists take number runs before single numbers are read; choices fill only inputs still open;
// collect needs all placement done.
ReaderCandidate ask_read_prepared(const AskIndex& index, const Model& model, const Procedure& procedure,
                                  const ProcedureWords& words, const QuestionWords& question) {
  Reading r(index, model, procedure, words, question);
  r.assignments();
  r.lists();
  r.free_numbers();
  r.choices();
  r.collect();
  r.checks();
  return std::move(r.cand);
}

// Uses the index's prepared words when they belong to this procedure, and otherwise builds them
// for this one call.
ReaderCandidate ask_read_procedure(const AskIndex& index, const Model& model, const Procedure& procedure,
                                   const std::vector<QuestionToken>& tokens) {
  const QuestionWords question = ask_question_words(tokens);
  if (const ProcedureWords* words = ask_index_procedure_words(index, model, procedure))
    return ask_read_prepared(index, model, procedure, *words, question);
  const ProcedureWords words = ask_procedure_words(index, model, procedure);
  return ask_read_prepared(index, model, procedure, words, question);
}
