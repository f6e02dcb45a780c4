// The question reader's phrase toolkit: the noun phrase that names a quantity, the word sets of
// inputs, outputs and choices, where a question's asked phrase stands, the weighted words around
// a stated value with their score against an input, the pairing of values with inputs by a
// margin, and the output a question asks for.
//
// [SECTION] Word lists
// [SECTION] Noun phrases and input words
// [SECTION] Question words
// [SECTION] Value context and assignment by margin
// [SECTION] Asked target
//
// Words compare by exact equality of their lower-cased, normalised texts. Scores are f32.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ask/index.h"
#include "ask/words.h"
#include "pack/pack.h"

using WordSet = std::unordered_set<std::string>;

// [SECTION] Word lists

extern const std::array<std::string_view, 14> QUESTION_WORDS;
extern const std::array<std::string_view, 26> DATA_NOUNS;
extern const std::array<std::string_view, 50> LEAD_IN_WORDS;
extern const std::array<std::string_view, 29> PHRASE_FILLERS;
extern const std::array<std::string_view, 55> BOUNDARY_WORDS;
extern const std::array<std::string_view, 30> ARITHMETIC_WORDS;

bool ask_is_question_word(std::string_view w);
bool ask_is_data_noun(std::string_view w);

// [SECTION] Noun phrases and input words

// The head words (at most 8) of the noun phrase that starts at `start`, read no further than
// min(end, token count), and the words of its "of"/"in"/"for"/"about"/"around" complement (at
// most 6).
struct NounPhrase {
  std::vector<std::string> head;
  std::vector<std::string> complement;
};
NounPhrase ask_noun_phrase(const std::vector<QuestionToken>& tokens, std::size_t start, std::size_t end);
// The phrase of a whole text (a meaning, a name), tokenized.
NounPhrase ask_noun_phrase_of(std::string_view text);

bool ask_is_list_type(std::string_view type);
bool ask_is_number_type(std::string_view type);

// The word set of an input: the content words of its meaning and the normalised non-empty
// pieces of its lower-cased symbol split at "_".
WordSet ask_input_words(const InputSpec& input);

// The word pieces of the word tokens: split at "-", empty pieces dropped, apostrophes removed.
std::vector<std::string> ask_word_pieces(const std::vector<QuestionToken>& tokens);

// The word pieces of a choice text lower-cased with "-" and "_" read as spaces.
std::vector<std::string> ask_choice_words(std::string_view text);

// [SECTION] Question words

// (position of the last question word or 0, the first sentence end after it or the token count).
std::pair<std::size_t, std::size_t> ask_question_span(const std::vector<QuestionToken>& tokens);
// The head words of the asked phrase; empty when the question names none.
std::vector<std::string> ask_asked_words(const std::vector<QuestionToken>& tokens);
// Each text's normalised form, then its normalised non-empty hyphen pieces; stop words and data
// nouns left out.
std::vector<std::string> ask_word_forms(const std::vector<std::string>& texts);
// The content words of a text of at least 3 characters, without "-", that are not data nouns.
WordSet ask_distinctive_words(std::string_view text);
std::size_t ask_overlap_count(const WordSet& a, const WordSet& b);
// The normalised forms of every piece of the word split at "-", empty pieces included.
std::vector<std::string> ask_hyphen_pieces(std::string_view word);
// Whether any word set of the entry at `position` holds the word.
bool ask_entry_has_word(const std::vector<AskEntry>& entries, std::size_t position, std::string_view word);
// Whether a text is neither a stop word nor a data noun.
bool ask_is_content(std::string_view w);

// [SECTION] Value context and assignment by margin

struct ContextWord {
  std::string text;
  float weight = 0.0f;
};

// The weighted words around the value at position p spanning s further tokens: up to 6 words
// before it (1.0, 1.0, then 0.8) and up to 3 after it (1.5, 0.5, 0.5).
std::vector<ContextWord> ask_value_context(const std::vector<QuestionToken>& tokens, std::size_t p, std::size_t s);
// The sum over distinct context words that the set holds of max(idf, 0.5) (1.0 for an unknown
// word) times the word's weight.
float ask_context_score(const std::vector<ContextWord>& context, const WordSet& words, const AskIndex& index);

struct MarginAssignment {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<std::size_t> open_rows;
  std::vector<std::size_t> open_columns;
};
// Pairs rows with columns greedily by the best cell, where the best cell beats the runner-up of
// its row and of its column by the margin. Every row must be as long as the first (a panic).
MarginAssignment ask_assign_by_margin(const std::vector<std::vector<float>>& matrix, float margin);

// [SECTION] Asked target

// The symbol of the output that the question asks for, or none when it cannot tell.
std::optional<std::string> ask_asked_target(const Procedure& procedure, const std::vector<QuestionToken>& tokens);
