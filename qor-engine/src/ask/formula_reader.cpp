// The formula reader.
//
// [SECTION] Table phrases
// [SECTION] Question analysis
// [SECTION] Reading one formula capability
// [SECTION] Entry

#include "ask/formula_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "ask/literal.h"
#include "ask/order.h"
#include "ask/phrases.h"
#include "engine/engine_input.h"
#include "json.h"
#include "num.h"
#include "pack/pack.h"
#include "panic.h"

namespace {

// [SECTION] Table phrases

// The words of a table phrase: "-" and "_" read as spaces, tokenized, split into pieces.
std::vector<std::string> phrase_words(std::string_view phrase) { return ask_choice_words(phrase); }

// Whether `words` occur in order as a contiguous run of `list`.
bool occurs_in(const std::vector<std::string>& words, const std::vector<std::string>& list) {
  // Empty `words` never occur, so a table entry with no phrase matches nothing. Example:
  // {"half","life"} occurs in {"the","half","life","of"} at i = 1.
  if (words.empty() || words.size() > list.size()) return false;
  for (std::size_t i = 0; i + words.size() <= list.size(); ++i) {
    if (std::equal(words.begin(), words.end(), list.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  }
  return false;
}

// Duplicates collapse, so a word repeated in a description counts once in the membership tests and
// overlap counts below.
std::unordered_set<std::string> word_set(const std::vector<std::string>& words) {
  return std::unordered_set<std::string>(words.begin(), words.end());
}

// [SECTION] Question analysis

const Json::Array* terms_array(const Model& model, std::string_view key) {
  // A `terms` value that is not an object, a missing key or a non-array value gives null, which
  // every caller here reads as an empty list.
  if (!model.terms.is_object()) return nullptr;
  const Json* v = model.terms.find(key);
  return v != nullptr && v->is_array() ? &v->items() : nullptr;
}

// As terms_array, for object-valued entries such as "kind_tags".
const Json::Object* terms_object(const Model& model, std::string_view key) {
  if (!model.terms.is_object()) return nullptr;
  const Json* v = model.terms.find(key);
  return v != nullptr && v->is_object() ? &v->members() : nullptr;
}

// A string member of an object, or `fallback` when absent or not a string.
std::string member_text(const Json& object, std::string_view key, std::string_view fallback) {
  const Json* v = object.is_object() ? object.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string(fallback);
}

// Quantities stated without a unit carry an all-zero dimension, so a dimensionless kind would
// match every bare number; this test lets its tag be skipped.
bool all_zero(const Dimension& d) {
  return std::all_of(d.begin(), d.end(), [](const DimExponent& e) { return e.is_zero(); });
}

// A phrase of the "sign" or "refine" lists: as "unsupported", and a one-word phrase of 6 bytes or
// more also as the start of a piece at least as long.
bool wording_occurs(const std::vector<std::string>& words, const std::vector<std::string>& pieces) {
  // Example: the phrase "approximate" (11 bytes) also matches the piece "approximately", while a
  // five-byte word such as "about" must equal a whole piece.
  if (occurs_in(words, pieces)) return true;
  if (words.size() != 1 || words[0].size() < 6) return false;
  const std::string& w = words[0];
  return std::any_of(pieces.begin(), pieces.end(),
                     [&](const std::string& p) { return p.size() >= w.size() && p.compare(0, w.size(), w) == 0; });
}

// Each matching string phrase adds one note, so a phrase listed twice gives two notes; non-string
// entries are skipped.
void wording_notes(FormulaQuestion& q, const Json::Array* phrases, bool prefix) {
  if (phrases == nullptr) return;
  for (const Json& phrase : *phrases) {
    if (!phrase.is_string()) continue;
    std::vector<std::string> words = phrase_words(phrase.as_string());
    bool found = prefix ? wording_occurs(words, q.pieces) : occurs_in(words, q.pieces);
    if (found) q.notes.push_back("the wording '" + phrase.as_string() + "' is not read by this reader");
  }
}

}  // namespace

// The analysis runs in a fixed order: wording notes, context situations, stated quantities,
// kind-tag situations, role notes, asked words, the asked label and the unexplained words; the
// role notes read the situations of both earlier steps. The index parameter is not read.
FormulaQuestion ask_formula_question(const Model& model, const AskIndex& /*index*/,
                                     const std::vector<QuestionToken>& tokens) {
  FormulaQuestion q;
  q.pieces = ask_word_pieces(tokens);

  // These three calls fix the order of the first notes: unsupported wordings, then sign, then
  // refine, before any list or role note.
  wording_notes(q, terms_array(model, "unsupported"), false);
  wording_notes(q, terms_array(model, "sign"), true);
  wording_notes(q, terms_array(model, "refine"), true);

  // An entry's tag is added when its phrase runs contiguously in the pieces; an entry without a
  // phrase yields no words and never matches.
  if (const Json::Array* context = terms_array(model, "context")) {
    for (const Json& entry : *context) {
      if (occurs_in(phrase_words(member_text(entry, "phrase", "")), q.pieces)) {
        q.situations.insert(member_text(entry, "tag", ""));
      }
    }
  }

  // The index advances by hand because a number with a unit consumes its unit tokens too.
  for (std::size_t i = 0; i < tokens.size();) {
    const QuestionToken& t = tokens[i];
    if (t.kind == TokenKind::Number) {
      // A number right after "^" is read as an exponent, not as a stated quantity.
      if (i > 0 && tokens[i - 1].text == "^") {
        ++i;
        continue;
      }
      FormulaQuantity quantity;
      std::size_t span = 0;
      // Example: for tokens "3" "m", a unit reading covering one token gives the text "3 m", that
      // unit's dimension and span 1, so i moves on by 2. Without a unit the text is the raw number
      // and the dimension stays all zero.
      if (std::optional<UnitReading> unit = ask_read_unit(tokens, tokens.size(), i)) {
        quantity.text = t.raw + " " + unit->text;
        quantity.dimension = unit->unit.dim;
        span = unit->count;
      } else {
        quantity.text = t.raw;
      }
      quantity.context = ask_value_context(tokens, i, span);
      q.quantities.push_back(std::move(quantity));
      i += span + 1;
      continue;
    }
    // Every list token adds its own note.
    if (t.kind == TokenKind::List) q.notes.emplace_back("a list of values");
    ++i;
  }

  // A kind whose nonzero dimension equals that of any stated quantity adds its tag, so a unit
  // alone can state a situation; kinds missing from the model are skipped.
  if (const Json::Object* kind_tags = terms_object(model, "kind_tags")) {
    for (const auto& [kind_name, tag] : *kind_tags) {
      auto kind = model.kinds.find(kind_name);
      if (kind == model.kinds.end() || all_zero(kind->second.dim)) continue;
      bool stated = std::any_of(q.quantities.begin(), q.quantities.end(),
                                [&](const FormulaQuantity& fq) { return fq.dimension == kind->second.dim; });
      if (stated) q.situations.insert(tag.is_string() ? tag.as_string() : std::string());
    }
  }

  // One note per listed tag that is stated, so two stated tags give the note twice.
  if (const Json::Array* role_tags = terms_array(model, "role_default_tags")) {
    for (const Json& tag : *role_tags) {
      if (tag.is_string() && q.situations.count(tag.as_string())) {
        q.notes.emplace_back("the wording sets which state a stated quantity belongs to");
      }
    }
  }

  // A leading "how" is kept as an asked word; each asked word is split at '-' with empty pieces
  // dropped, so "half-life" gives "half" and "life" and "a--b" gives "a" and "b".
  std::vector<std::string> asked;
  std::size_t p = ask_question_span(tokens).first;
  if (p < tokens.size() && tokens[p].text == "how") asked.emplace_back("how");
  for (const std::string& word : ask_asked_words(tokens)) {
    std::size_t start = 0;
    // The loop ends once start passes the end: after the last piece dash equals the size and start
    // becomes size + 1.
    while (start <= word.size()) {
      std::size_t dash = word.find('-', start);
      if (dash == std::string::npos) dash = word.size();
      if (dash > start) asked.push_back(word.substr(start, dash - start));
      start = dash + 1;
    }
  }
  // Label phrases are matched below against the raw `asked` words, while asked_set holds their
  // normalised forms without stop words.
  for (const std::string& word : asked) {
    std::string form = ask_normalize_word(word);
    if (!ask_is_stop_word(form)) q.asked_set.insert(std::move(form));
  }

  // The longest label phrase running contiguously in the asked words wins; a later label of the
  // same length but another kind or role marks a conflict, which only a longer match clears, and a
  // conflict left standing sets no asked quantity. The else branch runs only with `best` set,
  // since an empty phrase never occurs. Example: with "speed" and "final speed" both present,
  // "final speed" wins at length 2.
  const std::vector<AskLabel> labels = ask_sorted_labels(model);
  std::size_t best_length = 0;
  const AskLabel* best = nullptr;
  std::vector<std::string> best_words;
  bool conflict = false;
  for (const AskLabel& label : labels) {
    std::vector<std::string> words = phrase_words(label.phrase);
    if (words.size() < best_length || words.size() > asked.size() || !occurs_in(words, asked)) continue;
    if (words.size() > best_length) {
      best = &label;
      best_words = std::move(words);
      best_length = best_words.size();
      conflict = false;
    } else if (best->kind != label.kind || best->role != label.role) {
      conflict = true;
    }
  }
  // Without a chosen label every asked word except "how" becomes extra.
  std::unordered_set<std::string> label_words;
  if (best != nullptr && !conflict) {
    q.asked = std::make_pair(std::string(best->kind), std::string(best->role));
    for (const std::string& w : best_words) label_words.insert(ask_normalize_word(w));
  }
  q.extra = ask_next_word_not_in(q.asked_set, label_words);
  // Sorting fixes the order left by the unordered set, so the single extra-word doubt in
  // ask_read_relation picks the same word each run.
  std::sort(q.extra.begin(), q.extra.end());
  return q;
}

// [SECTION] Reading one formula capability

std::optional<ReaderCandidate> ask_read_relation(const Model& model, const FormulaQuestion& question,
                                                 const Relation& relation, const AskIndex& index, float score) {
  // Without a named asked quantity no capability can be read.
  if (!question.asked) return std::nullopt;
  const auto& [asked_kind, asked_role] = *question.asked;

  // An asked role "plain" accepts a symbol of the asked kind in any role; any other role must
  // match exactly.
  std::vector<const RelationSymbol*> matching;
  for (const RelationSymbol& s : relation.symbols) {
    if (s.kind == asked_kind && (asked_role == "plain" || s.role == asked_role)) matching.push_back(&s);
  }
  if (matching.empty()) return std::nullopt;
  const RelationSymbol* target = matching[0];
  // Several candidates are ranked by how many content words of their descriptions appear in
  // asked_set; after ask_sort_symbol_counts the first pair is the target, and a zero count there
  // or a tie with the second pair gives no reading rather than a guess.
  if (matching.size() > 1) {
    std::vector<std::pair<std::uint64_t, const RelationSymbol*>> counted;
    for (const RelationSymbol* s : matching) {
      counted.emplace_back(ask_overlap_count(word_set(ask_content_words(s->desc)), question.asked_set), s);
    }
    ask_sort_symbol_counts(counted);
    if (counted[0].first == 0 || counted[1].first == counted[0].first) return std::nullopt;
    target = counted[0].second;
  }

  ReaderCandidate c;
  c.key = relation.key;
  c.target = target->name;
  // Unstated required situations only add doubts, shown with spaces for underscores, while any
  // stated excluded situation drops the reading.
  for (const std::string& tag : relation.requires_) {
    if (question.situations.count(tag)) continue;
    std::string shown = tag;
    std::replace(shown.begin(), shown.end(), '_', ' ');
    c.doubts.push_back("the situation '" + shown + "' is not stated");
  }
  for (const std::string& tag : relation.excludes) {
    if (question.situations.count(tag)) return std::nullopt;
  }

  // The givens are every symbol whose name differs from the target's.
  std::vector<const RelationSymbol*> givens;
  for (const RelationSymbol& s : relation.symbols) {
    if (s.name != target->name) givens.push_back(&s);
  }
  // Each given's words are its description's content words plus those of every model label phrase
  // naming the same kind and role, so the context of a number can point at a given through a
  // label's wording.
  std::vector<std::unordered_set<std::string>> given_words;
  given_words.reserve(givens.size());
  for (const RelationSymbol* g : givens) {
    std::unordered_set<std::string> words = word_set(ask_content_words(g->desc));
    for (const auto& [phrase, label] : model.labels) {
      if (label.kind != g->kind || label.role != g->role) continue;
      for (std::string& w : ask_content_words(phrase)) words.insert(std::move(w));
    }
    given_words.push_back(std::move(words));
  }

  // The dimension of each given's kind, when the model has the kind.
  std::vector<const Dimension*> given_dims;
  for (const RelationSymbol* g : givens) {
    auto kind = model.kinds.find(g->kind);
    given_dims.push_back(kind == model.kinds.end() ? nullptr : &kind->second.dim);
  }
  // Rows are stated quantities and columns givens; a cell stays 0 unless the given's kind
  // dimension equals the quantity's. When exactly one given fits a quantity's dimension, that cell
  // gets its context score + 1.
  std::vector<std::vector<float>> matrix(question.quantities.size(), std::vector<float>(givens.size(), 0.0f));
  for (std::size_t r = 0; r < question.quantities.size(); ++r) {
    const FormulaQuantity& q = question.quantities[r];
    std::size_t fitting = 0;
    for (const Dimension* d : given_dims) fitting += d != nullptr && *d == q.dimension;
    for (std::size_t g = 0; g < givens.size(); ++g) {
      if (given_dims[g] == nullptr || *given_dims[g] != q.dimension) continue;
      float cell = ask_context_score(q.context, given_words[g], index);
      if (fitting == 1) cell += 1.0f;
      matrix[r][g] = cell;
    }
  }
  // Any row left open means a stated number could not be placed, and the capability gives no
  // reading: every stated quantity must land on a given.
  MarginAssignment assignment = ask_assign_by_margin(matrix, 1.25f);
  if (!assignment.open_rows.empty()) return std::nullopt;
  std::unordered_map<std::string, InputValue> placed;
  for (const auto& [row, column] : assignment.pairs) {
    // Later pairs for the same given replace earlier ones.
    placed.insert_or_assign(givens[column]->name, InputValue::text(question.quantities[row].text));
  }

  // An implied entry whose phrase occurs fills the first given, in symbol order, of its kind and
  // role that nothing has filled yet; its role defaults to "plain" and, unlike the asked role,
  // must then equal the symbol's role exactly. A missing or non-numeric value reads as NaN.
  if (const Json::Array* implied = terms_array(model, "implied")) {
    for (const Json& entry : *implied) {
      if (!occurs_in(phrase_words(member_text(entry, "phrase", "")), question.pieces)) continue;
      std::string kind = member_text(entry, "kind", "");
      std::string role = member_text(entry, "role", "plain");
      for (const RelationSymbol* g : givens) {
        if (g->kind != kind || g->role != role || placed.count(g->name)) continue;
        const Json* value = entry.find("value");
        double v = value != nullptr && value->is_number() ? ask_read_decimal(value->number_text()) : std::nan("");
        placed.emplace(g->name, InputValue::text(fmt_float_repr(v) + " " + member_text(entry, "unit", "")));
        break;
      }
    }
  }

  // A given still unplaced is needed when it has no default, or when any of its default's unless
  // tags is a stated situation.
  for (const RelationSymbol* g : givens) {
    if (placed.count(g->name)) continue;
    if (!g->default_) {
      c.needs.push_back(g->name);
      continue;
    }
    const std::vector<std::string>& unless = g->default_->unless;
    if (std::any_of(unless.begin(), unless.end(), [&](const std::string& tag) { return question.situations.count(tag) > 0; })) {
      c.needs.push_back(g->name);
    }
  }

  // Values follow the relation's symbol order, not the assignment's.
  for (const RelationSymbol& s : relation.symbols) {
    auto found = placed.find(s.name);
    if (found != placed.end()) c.values.emplace_back(s.name, found->second);
  }

  // Every reading repeats the question's notes as its own doubts.
  c.doubts.insert(c.doubts.end(), question.notes.begin(), question.notes.end());

  // At most one doubt: the first extra word, in sorted order, that is neither among the target's
  // description words or its kind and role pieces split at '_', nor a data noun.
  if (!question.extra.empty()) {
    std::unordered_set<std::string> target_words = word_set(ask_content_words(target->desc));
    ask_insert_split_pieces(target_words, target->kind, '_');
    ask_insert_split_pieces(target_words, target->role, '_');
    for (const std::string& word : question.extra) {
      if (target_words.count(word) || ask_is_data_noun(word)) continue;
      c.doubts.push_back("the asked '" + word + "' is not part of " + target->desc);
      break;
    }
  }

  c.score = score;
  return c;
}

// [SECTION] Entry

std::vector<std::string> ask_next_word_not_in(const std::unordered_set<std::string>& first,
                                              const std::unordered_set<std::string>& second) {
  // The first set's iteration order is unspecified, so the caller sorts the result.
  std::vector<std::string> out;
  for (const std::string& w : first) {
    if (w != "how" && !second.count(w)) out.push_back(w);
  }
  return out;
}

void ask_insert_split_pieces(std::unordered_set<std::string>& set, std::string_view text, char separator) {
  // Example: "rate_of_change" inserts the normalised "rate", "of" and "change"; text without a
  // separator is inserted whole.
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      set.insert(ask_normalize_word(text.substr(start)));
      return;
    }
    set.insert(ask_normalize_word(text.substr(start, at - start)));
    start = at + 1;
  }
}

FormulaReaderResult ask_read_formula_of(const Model& model, const AskIndex& index,
                                        const std::vector<QuestionToken>& tokens,
                                        const std::vector<ScoredEntry>& scored) {
  // The question is analysed once and shared by every capability reading.
  FormulaQuestion question = ask_formula_question(model, index, tokens);
  FormulaReaderResult result;
  // Only the first 40 scored entries are visited, and entries whose key has no relation position
  // are skipped.
  const std::size_t visits = std::min(scored.size(), ASK_FORMULA_MAX_ENTRIES);
  for (std::size_t i = 0; i < visits; ++i) {
    qor_assert(scored[i].entry < index.entries.size(), "a scored entry lies within the index");
    auto position = model.relation_index.find(index.entries[scored[i].entry].key);
    if (position == model.relation_index.end()) continue;
    std::optional<ReaderCandidate> reading =
        ask_read_relation(model, question, model.relations[position->second], index, scored[i].score);
    if (reading) result.readings.push_back(std::move(*reading));
  }
  // This note is raised after the readings, so it reaches the result's notes but no reading's
  // doubts; without an asked quantity there are no readings anyway.
  if (!question.asked) question.notes.emplace_back("the asked quantity is not named");
  result.notes = std::move(question.notes);
  return result;
}

FormulaReaderResult ask_read_formula(const AskIndex& index, const std::vector<QuestionToken>& tokens,
                                     const std::vector<ScoredEntry>& scored) {
  // ask_model asserts that a Model has been installed.
  return ask_read_formula_of(ask_model(), index, tokens, scored);
}
