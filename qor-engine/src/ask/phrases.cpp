// The question reader's phrase toolkit; see phrases.h.
#include "ask/phrases.h"

#include <algorithm>
#include <string>

#include "panic.h"
#include "py/strmethods.h"
#include "utf8.h"

namespace {

template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& list, std::string_view w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

std::string without_apostrophes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '\'') out.push_back(c);
  return out;
}

// Every piece of `s` split at `sep`, empty pieces included.
std::vector<std::string_view> split_all(std::string_view s, char sep) {
  // Splitting "a--b" at '-' gives "a", "", "b", and an empty text gives one empty piece, so
  // callers that want words drop empty pieces themselves.
  std::vector<std::string_view> out;
  std::size_t from = 0;
  while (true) {
    std::size_t at = s.find(sep, from);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

constexpr std::array<std::string_view, 5> COMPLEMENT_OPENERS = {"of", "in", "for", "about", "around"};
constexpr std::array<std::string_view, 10> COMPLEMENT_FILLERS = {"a",   "an",   "of",   "the",   "its",
                                                                 "for", "this", "each", "these", "their"};

bool is_sentence_end(const QuestionToken& t) {
  // True when the token is of kind Other and its raw text occurs inside ".?!;", which holds for
  // each of those single characters.
  return t.kind == TokenKind::Other && !t.raw.empty() && std::string_view(".?!;").find(t.raw) != std::string_view::npos;
}

}  // namespace

// [SECTION] Word lists

const std::array<std::string_view, 14> QUESTION_WORDS = {
    "how",     "what",    "find",     "give",     "which",     "state",     "obtain",
    "compute", "express", "predict", "estimate", "evaluate", "calculate", "determine"};

const std::array<std::string_view, 26> DATA_NOUNS = {
    "set",    "data",   "list",    "item",    "value",     "given",      "score",      "point",      "these",
    "those",  "above",  "below",   "entry",   "group",     "sample",     "number",     "series",     "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement"};

// When a question has no question word, a first token from this list means the question names no
// asked phrase.
const std::array<std::string_view, 50> LEAD_IN_WORDS = {
    "verify", "check", "show", "prove",   "decide", "test",   "confirm", "is",    "are",  "does",
    "do",     "can",   "will", "would",   "should", "could",  "if",      "given", "suppose", "assume",
    "consider", "let", "use",  "using",   "with",   "for",    "in",      "a",     "an",   "there",
    "we",     "i",     "you",  "they",    "it",     "here",   "this",    "that",  "these", "those",
    "imagine", "assess", "tell", "say",   "on",     "at",     "after",   "when",  "two",  "three"};

// Skipped only before a noun phrase's first word; once the phrase has begun they are kept as head
// words.
const std::array<std::string_view, 29> PHRASE_FILLERS = {
    "a",      "is",     "an",        "be",       "are",       "was",         "the",        "its",
    "new",    "were",   "this",      "that",     "will",      "much",        "many",       "their",
    "these",  "would",  "value",     "exact",    "total",     "values",      "needed",     "required",
    "expected", "resulting", "numerical", "approximate", "corresponding"};

// These end a noun phrase or its complement, but only after the phrase's first word.
const std::array<std::string_view, 55> BOUNDARY_WORDS = {
    "given", "with",   "when",    "if",     "where",  "using", "that",  "which",  "whose",  "assuming", "for",
    "from",  "of",     "in",      "at",     "to",     "by",    "on",    "after",  "before", "under",    "between",
    "while", "as",     "than",    "and",    "or",     "is",    "are",   "was",    "were",   "be",       "will",
    "does",  "do",     "would",   "should", "can",    "could", "must",  "has",    "have",   "had",      "about",
    "around", "over",  "across",  "among",  "within", "per",   "versus", "vs",    "into",   "onto",     "through"};

const std::array<std::string_view, 30> ARITHMETIC_WORDS = {
    "divided", "divide",  "ratio",      "times",    "plus",     "minus",    "multiplied", "multiply",
    "product", "squared", "square",     "root",     "twice",    "double",   "triple",     "half",
    "adding",  "add",     "subtract",   "subtracting", "difference", "quotient", "reciprocal", "inverse",
    "percent", "percentage", "fraction", "proportion", "total",  "combined"};

bool ask_is_question_word(std::string_view w) { return in_list(QUESTION_WORDS, w); }
bool ask_is_data_noun(std::string_view w) { return in_list(DATA_NOUNS, w); }
bool ask_is_content(std::string_view w) { return !ask_is_stop_word(w) && !ask_is_data_noun(w); }

// [SECTION] Noun phrases and input words

NounPhrase ask_noun_phrase(const std::vector<QuestionToken>& tokens, std::size_t start, std::size_t end) {
  NounPhrase np;
  const std::size_t limit = std::min(end, tokens.size());
  std::size_t p = start;
  bool begun = false;
  while (p < limit) {
    const QuestionToken& t = tokens[p];
    if (t.kind != TokenKind::Word) {
      if (begun) break;
      // Before the first head word, numbers and lone "'" or "%" tokens are passed over. Any other
      // non-word token, or any non-word after the phrase has begun, ends the head.
      if (t.kind == TokenKind::Number || t.raw == "'" || t.raw == "%") {
        ++p;
        continue;
      }
      break;
    }
    // Apostrophes are removed before the list checks, so "it's" is compared as "its".
    std::string cand = without_apostrophes(t.text);
    if (!begun) {
      if (in_list(PHRASE_FILLERS, cand)) {
        ++p;
        continue;
      }
      begun = true;
    } else if (in_list(BOUNDARY_WORDS, cand)) {
      break;
    }
    np.head.push_back(std::move(cand));
    ++p;
    // At 8 head words the head stops with p at the next token, which may still open a complement.
    if (np.head.size() == 8) break;
  }
  // A complement is read only when the token right after the head is an opener, compared by its
  // text as is. For "the total mass of the car is", "the" and "total" are skipped and the head is
  // [mass]. Then "of" opens the complement, "the" is skipped, "car" is taken and "is" ends it,
  // giving [car].
  if (p < limit && in_list(COMPLEMENT_OPENERS, tokens[p].text)) {
    ++p;
    while (p < limit && np.complement.size() < 6) {
      const QuestionToken& t = tokens[p];
      if (t.kind != TokenKind::Word) break;
      std::string cand = without_apostrophes(t.text);
      if (in_list(COMPLEMENT_FILLERS, cand)) {
        ++p;
        continue;
      }
      if (in_list(BOUNDARY_WORDS, cand)) break;
      np.complement.push_back(std::move(cand));
      ++p;
    }
  }
  return np;
}

NounPhrase ask_noun_phrase_of(std::string_view text) {
  std::vector<QuestionToken> tokens = ask_tokenize(text);
  return ask_noun_phrase(tokens, 0, tokens.size());
}

bool ask_is_list_type(std::string_view type) { return type == "edges" || type == "vector" || type == "matrix"; }
bool ask_is_number_type(std::string_view type) { return type.empty() || type == "number" || type == "integer"; }

WordSet ask_input_words(const InputSpec& input) {
  WordSet set;
  for (std::string& w : ask_content_words(input.meaning)) set.insert(std::move(w));
  // A symbol "V_max" adds the normalised forms of "v" and "max"; "a__b" yields no empty piece.
  std::string lower = str_lower(input.symbol);
  for (std::string_view piece : split_all(lower, '_'))
    if (!piece.empty()) set.insert(ask_normalize_word(piece));
  return set;
}

std::vector<std::string> ask_word_pieces(const std::vector<QuestionToken>& tokens) {
  std::vector<std::string> out;
  for (const QuestionToken& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    for (std::string_view piece : split_all(t.text, '-'))
      if (!piece.empty()) out.push_back(without_apostrophes(piece));
  }
  return out;
}

std::vector<std::string> ask_choice_words(std::string_view text) {
  // "Heat_Capacity-ratio" becomes "heat capacity ratio" before tokenizing, so each part is its own
  // word token.
  std::string lower = str_lower(text);
  for (char& c : lower)
    if (c == '-' || c == '_') c = ' ';
  return ask_word_pieces(ask_tokenize(lower));
}

// [SECTION] Question words

std::pair<std::size_t, std::size_t> ask_question_span(const std::vector<QuestionToken>& tokens) {
  std::size_t start = 0;
  // The last question word wins. In "Given x, find v. What is t?" the span runs from "What" to
  // "?". With no question word, start stays 0, which callers must tell apart from a question word
  // at position 0.
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == TokenKind::Word && ask_is_question_word(tokens[i].text)) start = i;
  std::size_t end = tokens.size();
  // The sentence end is searched only after start; without one, the span runs to the token count.
  for (std::size_t i = start + 1; i < tokens.size(); ++i) {
    if (is_sentence_end(tokens[i])) {
      end = i;
      break;
    }
  }
  return {start, end};
}

std::vector<std::string> ask_asked_words(const std::vector<QuestionToken>& tokens) {
  auto [start, end] = ask_question_span(tokens);
  // Checked again because a start of 0 also means that no question word was found.
  if (start < tokens.size() && tokens[start].kind == TokenKind::Word && ask_is_question_word(tokens[start].text))
    return ask_noun_phrase(tokens, start + 1, end).head;
  // Without a question word, the phrase is read from the first token, unless that token is not a
  // word or is a lead-in such as "given" or "is".
  if (tokens.empty() || tokens[0].kind != TokenKind::Word || in_list(LEAD_IN_WORDS, tokens[0].text)) return {};
  return ask_noun_phrase(tokens, 0, end).head;
}

std::vector<std::string> ask_word_forms(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) {
    // Each text adds its whole normalised form, and a hyphenated text also adds its pieces' forms.
    // Each is kept only when it is content, and repeats are not removed.
    std::string form = ask_normalize_word(t);
    if (ask_is_content(form)) out.push_back(std::move(form));
    if (t.find('-') == std::string::npos) continue;
    for (std::string_view piece : split_all(t, '-')) {
      if (piece.empty()) continue;
      std::string f = ask_normalize_word(piece);
      if (ask_is_content(f)) out.push_back(std::move(f));
    }
  }
  return out;
}

WordSet ask_distinctive_words(std::string_view text) {
  WordSet set;
  for (std::string& w : ask_content_words(text))
    if (utf8_length(w) >= 3 && w.find('-') == std::string::npos && !ask_is_data_noun(w)) set.insert(std::move(w));
  return set;
}

std::size_t ask_overlap_count(const WordSet& a, const WordSet& b) {
  // Iterates the smaller set. Since both are sets, each count is 0 or 1, so the result is the size
  // of the intersection.
  const WordSet& small = a.size() <= b.size() ? a : b;
  const WordSet& large = a.size() <= b.size() ? b : a;
  std::size_t n = 0;
  for (const std::string& w : small) n += large.count(w);
  return n;
}

std::vector<std::string> ask_hyphen_pieces(std::string_view word) {
  std::vector<std::string> out;
  for (std::string_view piece : split_all(word, '-')) out.push_back(ask_normalize_word(piece));
  return out;
}

bool ask_entry_has_word(const std::vector<AskEntry>& entries, std::size_t position, std::string_view word) {
  qor_assert(position < entries.size(), "ask_entry_has_word: entry position outside the index");
  const std::string w(word);
  for (const WeightedWordSet& s : entries[position].word_sets)
    if (s.words.count(w)) return true;
  return false;
}

// [SECTION] Value context and assignment by margin

namespace {

// Adds a counted word's contributions: the whole text, then every hyphen piece.
void add_context(std::vector<ContextWord>& out, std::string_view text, float weight) {
  // The whole text and each hyphen piece are added with the same weight, each after apostrophe
  // removal and normalisation; stop words among them are dropped.
  auto add = [&](std::string_view part) {
    std::string form = ask_normalize_word(without_apostrophes(part));
    if (!ask_is_stop_word(form)) out.push_back({std::move(form), weight});
  };
  add(text);
  if (text.find('-') != std::string_view::npos)
    for (std::string_view piece : split_all(text, '-')) add(piece);
}

// Whether the token ends a context walk; `skip` is set for punctuation that is passed over.
bool ends_walk(const QuestionToken& t, bool& skip) {
  skip = false;
  // Numbers and lists end the walk, as do the word "and" and Other tokens whose raw text occurs in
  // ".?!;,". All other Other tokens are passed over.
  if (t.kind == TokenKind::Number || t.kind == TokenKind::List) return true;
  if (t.kind == TokenKind::Other) {
    if (!t.raw.empty() && std::string_view(".?!;,").find(t.raw) != std::string_view::npos) return true;
    skip = true;
    return false;
  }
  return t.text == "and";
}

}  // namespace

std::vector<ContextWord> ask_value_context(const std::vector<QuestionToken>& tokens, std::size_t p, std::size_t s) {
  std::vector<ContextWord> out;
  std::size_t counted = 0;
  // The walk goes backwards from p - 1. A word counts toward the 6 even when add_context drops it
  // as a stop word, while skipped punctuation does not count. The first two counted words weigh
  // 1.0 and later ones 0.8.
  for (std::size_t q = p; q > 0 && counted < 6;) {
    --q;
    bool skip = false;
    if (ends_walk(tokens[q], skip)) break;
    if (skip) continue;
    ++counted;
    add_context(out, tokens[q].text, counted <= 2 ? 1.0f : 0.8f);
  }
  counted = 0;
  // The forward walk starts after the s tokens that belong to the value. For "mass 5 kg of iron"
  // with p at "5" and s = 1, "of" is counted first at 1.5, though dropped if it is a stop word,
  // and "iron" second at 0.5.
  for (std::size_t q = p + s + 1; q < tokens.size() && counted < 3; ++q) {
    bool skip = false;
    if (ends_walk(tokens[q], skip)) break;
    if (skip) continue;
    ++counted;
    add_context(out, tokens[q].text, counted == 1 ? 1.5f : 0.5f);
  }
  return out;
}

float ask_context_score(const std::vector<ContextWord>& context, const WordSet& words, const AskIndex& index) {
  if (context.empty() || words.empty()) return 0.0f;
  float score = 0.0f;
  std::vector<std::string_view> counted;
  for (const ContextWord& c : context) {
    if (!words.count(c.text)) continue;
    // Only a word's first occurrence counts, so its weight is that of its earliest context entry,
    // and backward words precede forward ones. The views in counted stay valid because context is
    // not changed here.
    if (std::find(counted.begin(), counted.end(), std::string_view(c.text)) != counted.end()) continue;
    counted.push_back(c.text);
    auto it = index.idf.find(c.text);
    // Words missing from the idf table count 1.0 and known ones are floored at 0.5, so idf 0.2
    // counts as 0.5, and idf 2.0 at weight 1.5 adds 3.0.
    float factor = it == index.idf.end() ? 1.0f : std::max(it->second, 0.5f);
    score = score + factor * c.weight;
  }
  return score;
}

MarginAssignment ask_assign_by_margin(const std::vector<std::vector<float>>& matrix, float margin) {
  MarginAssignment result;
  const std::size_t rows = matrix.size();
  const std::size_t cols = rows == 0 ? 0 : matrix[0].size();
  for (const auto& row : matrix) qor_assert(row.size() == cols, "ask_assign_by_margin: rows of unequal length");
  std::vector<unsigned char> row_state(rows, 0), col_state(cols, 0);  // 0 open, 1 closed, 2 ambiguous
  if (rows != 0 && cols != 0) {
    // Each pass closes or marks as ambiguous at least one row or column, so rows + cols passes
    // suffice. A pass ends the loop early when no open cell is above 0.
    for (std::size_t pass = 0; pass < rows + cols; ++pass) {
      bool found = false;
      std::size_t br = 0, bc = 0;
      float best = 0.0f;
      for (std::size_t r = 0; r < rows; ++r) {
        if (row_state[r] != 0) continue;
        for (std::size_t c = 0; c < cols; ++c) {
          if (col_state[c] != 0) continue;
          float v = matrix[r][c];
          // Only cells strictly above 0 can be chosen, so zero, negative and NaN cells are never
          // paired. Ties keep the first cell in row-major order.
          if (v > best) {  // false for NaN
            best = v;
            br = r;
            bc = c;
            found = true;
          }
        }
      }
      if (!found) break;
      // Runners-up are taken over all other cells of the row and column, including closed and
      // ambiguous ones, and are at least 0.
      float row_runner = 0.0f, col_runner = 0.0f;
      for (std::size_t c = 0; c < cols; ++c)
        if (c != bc && matrix[br][c] > row_runner) row_runner = matrix[br][c];
      for (std::size_t r = 0; r < rows; ++r)
        if (r != br && matrix[r][bc] > col_runner) col_runner = matrix[r][bc];
      // The row is tested first; if its runner-up times the margin beats the best, only the row is
      // set aside. With [[5,1],[1,4]] and margin 2, 5 beats 1 × 2 both ways, so (0,0) pairs; 4
      // then beats 1 × 2, so (1,1) pairs.
      if (row_runner * margin > best) {
        row_state[br] = 2;
      } else if (col_runner * margin > best) {
        col_state[bc] = 2;
      } else {
        row_state[br] = 1;
        col_state[bc] = 1;
        result.pairs.emplace_back(br, bc);
      }
    }
  }
  // Open rows and columns include the ambiguous ones and any never reached.
  for (std::size_t r = 0; r < rows; ++r)
    if (row_state[r] != 1) result.open_rows.push_back(r);
  for (std::size_t c = 0; c < cols; ++c)
    if (col_state[c] != 1) result.open_columns.push_back(c);
  return result;
}

// [SECTION] Asked target
//
// ask_asked_target is defined with the procedure reader (reader.cpp), which prepares the words it
// compares once per procedure and once per question.
