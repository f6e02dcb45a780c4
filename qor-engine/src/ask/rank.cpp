// Search ranking: terms from the typed words, retrieval score, name-coverage, key and name
// bonuses, ordering, snippets and the RankedHit JSON.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "ask/build.h"
#include "ask/search.h"
#include "json.h"
#include "num.h"
#include "py/strmethods.h"
#include "utf8.h"

namespace {

// The first ASK_SEARCH_CHARS characters of the text; bytes that are not UTF-8 read as U+FFFD.
std::string cut_search_text(std::string_view text) {
  // A character takes at most 4 bytes, so this prefix holds at least ASK_SEARCH_CHARS characters
  // of valid text. A character split at the cut may become U+FFFD in the lossy copy; the walk then
  // keeps the first ASK_SEARCH_CHARS characters.
  std::string_view head = text.substr(0, std::min(text.size(), 4 * ASK_SEARCH_CHARS));
  std::string valid = utf8_valid(head) ? std::string(head) : utf8_lossy(head);
  std::size_t i = 0, chars = 0;
  while (i < valid.size() && chars < ASK_SEARCH_CHARS) {
    utf8_next(valid, i);
    ++chars;
  }
  valid.resize(i);
  return valid;
}

char32_t last_char(const std::string& text) {
  // Steps back over continuation bytes to the last character's lead byte; the only call passes a
  // non-empty text.
  std::size_t i = text.size();
  while (i > 0 && utf8_is_continuation(static_cast<unsigned char>(text[i - 1]))) --i;
  if (i > 0) --i;
  return utf8_next(text, i);
}

std::size_t char_count(std::string_view text) { return utf8_length(text); }

std::string without_apostrophes(const std::string& word) {
  std::string out;
  out.reserve(word.size());
  for (char c : word) {
    if (c != '\'') out.push_back(c);
  }
  return out;
}

// The snippet: the first example sentence that holds a matched word, else the method text, cut
// to ASK_SNIPPET_CHARS characters with U+2026 after a cut.
std::string snippet(const AskIndex& index, std::size_t e, const std::unordered_set<std::string_view>& matched) {
  const AskEntry& entry = index.entries[e];
  // Each example's word list is searched in order for a matched word. The method text is the
  // fallback, and is always used when nothing matched.
  const std::string* source = &entry.method;
  if (!matched.empty()) {
    const auto& words = index.example_words[e];
    for (std::size_t k = 0; k < entry.examples.size(); ++k) {
      bool hit = std::any_of(words[k].begin(), words[k].end(), [&](const std::string& w) { return matched.count(w); });
      if (hit) {
        source = &entry.examples[k];
        break;
      }
    }
  }
  if (char_count(*source) <= ASK_SNIPPET_CHARS) return *source;
  std::string out = source->substr(0, utf8_offset(*source, ASK_SNIPPET_CHARS));
  out += "\u2026";
  return out;
}

// The score to three decimals: the f32 widened, × 1000, rounded half away from zero, / 1000.
void append_score(std::string& out, float score) {
  // A score of 1.23456 becomes 1234.56, rounds to 1235 and prints as 1.235; an infinite or NaN
  // result is written as JSON null.
  double x = std::round(static_cast<double>(score) * 1000.0) / 1000.0;
  if (std::isfinite(x)) {
    out += fmt_float_repr(x);
  } else {
    out += "null";
  }
}

}  // namespace

std::string ask_rank_in(const AskIndex& index, std::string_view text, std::size_t limit) {
  const std::string cut = cut_search_text(text);
  // typing is true when the text does not end in white space. The last word is then still being
  // typed, so it is kept even if it is a stop word, and it is looked up with final set.
  const bool typing = cut.empty() || !utf8_is_space(last_char(cut));

  std::vector<std::string> words;
  for (const QuestionToken& t : ask_tokenize(cut)) {
    if (words.size() == ASK_SEARCH_WORDS) break;
    if (t.kind == TokenKind::Word) words.push_back(without_apostrophes(t.text));
  }

  std::vector<QueryTerm> terms;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string& word = words[k];
    const bool final = typing && k + 1 == words.size();
    if (!final && ask_is_stop_word(word)) continue;
    terms.push_back(ask_fuzzy_matches_in(index, ask_normalize_word(word), final));
    // A hyphenated word also adds one non-final term per piece of at least 2 bytes: "x-ray-tube"
    // adds terms for the whole word, then "ray" and "tube", skipping "x".
    if (word.find('-') == std::string::npos) continue;
    std::string_view rest = word;
    while (true) {
      std::size_t dash = rest.find('-');
      std::string_view piece = rest.substr(0, dash);
      if (piece.size() >= 2) terms.push_back(ask_fuzzy_matches_in(index, ask_normalize_word(piece), false));
      if (dash == std::string_view::npos) break;
      rest.remove_prefix(dash + 1);
    }
  }

  // Each space in the trimmed, lower-cased query becomes "_", so "heat capacity" matches a key
  // "heat_capacity" for the +10 bonus.
  const std::string query = str_lower(utf8_trim_space(cut));
  std::string query_key = query;
  std::replace(query_key.begin(), query_key.end(), ' ', '_');
  const std::size_t query_chars = char_count(query);

  std::vector<ScoredEntry> scored = ask_score_capabilities(index, terms);

  std::unordered_map<std::string_view, float> best_weight;
  for (const QueryTerm& term : terms) {
    for (const auto& [word, weight] : term) {
      // Each word keeps its highest weight over all terms; these best weights feed the name bonus
      // and the snippet choice.
      float& b = best_weight[word];
      b = std::max(b, weight);
    }
  }
  for (ScoredEntry& s : scored) {
    const AskEntry& entry = index.entries[s.entry];
    const NameWords& name = index.name_words[s.entry];
    if (!name.words.empty()) {
      float sum = 0.0f;
      for (const std::string& w : name.words) {
        auto it = best_weight.find(w);
        sum = sum + (it == best_weight.end() ? 0.0f : it->second);
      }
      // Name coverage adds 3 × the mean best weight of the name's words: with heat (1.0) and
      // capacity (0.5) it adds 3 × 1.5 / 2 = 2.25.
      s.score = s.score + (sum * 3.0f) / static_cast<float>(name.words.size());
    }
    // An exact key match adds 10. Otherwise, a query of at least 3 characters found in the
    // lower-cased name adds 3; the two bonuses never combine.
    if (!query.empty() && query_key == str_lower(entry.key)) {
      s.score = s.score + 10.0f;
    } else if (query_chars >= 3 && str_lower(entry.name).find(query) != std::string::npos) {
      s.score = s.score + 3.0f;
    }
  }
  std::stable_sort(scored.begin(), scored.end(), [&](const ScoredEntry& a, const ScoredEntry& b) {
    // Score descending, with ties by key ascending bytewise, so equal scores list in a fixed
    // order.
    if (a.score != b.score) return a.score > b.score;
    return index.entries[a.entry].key < index.entries[b.entry].key;
  });

  std::unordered_set<std::string_view> matched;
  for (const auto& [word, weight] : best_weight) matched.insert(word);

  std::string out = "[";
  // At most limit hits are written; a limit of 0 yields "[]".
  const std::size_t count = std::min(limit, scored.size());
  for (std::size_t k = 0; k < count; ++k) {
    const AskEntry& entry = index.entries[scored[k].entry];
    if (k) out += ",";
    out += "{\"key\":" + json_quote(entry.key);
    out += ",\"name\":" + json_quote(entry.name);
    out += ",\"kind\":" + json_quote(entry.kind);
    out += ",\"topic\":" + json_quote(entry.topic);
    out += ",\"score\":";
    append_score(out, scored[k].score);
    out += ",\"snippet\":" + json_quote(snippet(index, scored[k].entry, matched)) + "}";
  }
  out += "]";
  return out;
}

std::string rank_capabilities(std::string_view text, std::size_t limit) {
  // The shared_ptr keeps the index alive for the whole ranking.
  std::shared_ptr<const AskIndex> index = ask_index();
  return ask_rank_in(*index, text, limit);
}
