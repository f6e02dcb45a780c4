// The procedure reader: one question read against one procedure. It places the values the
// question states (explicit "symbol = value" assignments, bracketed lists and runs of numbers,
// free numbers with their units, choices), lists the required inputs left out, finds the asked
// output, checks the question's words against the capability and scores how well the asked words
// fit the asked output. What it cannot settle becomes a doubt; it never refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ask/index.h"
#include "ask/literal.h"
#include "ask/phrases.h"
#include "ask/words.h"
#include "engine/engine_input.h"
#include "pack/pack.h"

// One reading of a question for one capability.
struct ReaderCandidate {
  std::string key;
  InputList values;                // at most one per input, in the capability's input order
  std::vector<std::string> needs;  // required inputs without a value, in input order
  std::vector<std::string> doubts;
  std::optional<std::string> target;  // the asked output
  std::uint64_t unread = 0;           // stated values placed on no input
  float score = 0.0f;                 // set by the caller: retrieval score + reading score
  float reading_score = 0.0f;

  bool complete() const { return needs.empty() && doubts.empty() && unread == 0; }
};

// What the reader needs of one procedure's own texts, computed once when the index is built:
// the word sets of its inputs and outputs, the phrases of its meanings and name, the words of the
// capability, its entry and the words that tell it from its siblings.
struct ProcedureWords {
  struct Output {
    WordSet words;          // content words of the meaning, symbol pieces, whole symbol
    WordSet result_words;   // content words of the meaning and symbol pieces
    WordSet meaning_words;  // content words of the meaning
    WordSet window_words;   // content words of the meaning and the whole symbol
    WordSet target_words;   // the same, for the reading score
    WordSet capability;     // the capability's words with this output asked
    std::optional<std::string> named_head;  // normalised last head word of the meaning
    std::vector<std::string> symbol_pieces;  // normalised pieces of the symbol, empty ones included
    std::vector<std::string> qualifiers;     // pieces of the meaning's head words but the last
    std::vector<std::string> phrase_words;   // the meaning's head words, normalised
  };
  std::string key;
  std::vector<WordSet> input_words;
  std::vector<std::vector<std::string>> input_meaning_words;
  std::vector<std::string> input_symbols_lower;
  std::vector<bool> input_percent;
  std::vector<Output> outputs;
  std::optional<std::string> name_head;  // normalised last head word of the name
  WordSet capability;                    // name, topic and keywords
  WordSet complement_words;              // name, outputs, inputs and keywords
  std::optional<std::size_t> entry;      // position of the capability's entry in the index
  // Per sibling of the same inputs, in order, at most 64: the words of this name that its name
  // lacks, sorted, and its name.
  std::vector<std::pair<std::vector<std::string>, std::string>> siblings;
};

ProcedureWords ask_procedure_words(const AskIndex& index, const Model& model, const Procedure& procedure);

// What every procedure reading needs of the question, computed once per question.
struct QuestionWords {
  const std::vector<QuestionToken>* tokens = nullptr;
  std::vector<std::string> pieces;  // word pieces
  WordSet q;                        // word pieces, normalised
  std::pair<std::size_t, std::size_t> span;
  std::vector<std::string> asked_words;
  std::vector<std::string> asked_forms;
  NounPhrase asked;  // the asked phrase read from after the question word
  WordSet window;    // the route-by-window words
  std::vector<std::optional<UnitReading>> units;  // the unit after each number token
};

QuestionWords ask_question_words(const std::vector<QuestionToken>& tokens);

// The asked output from prepared words (the same answer as ask_asked_target).
std::optional<std::string> ask_asked_target_with(const Procedure& procedure, const ProcedureWords& words,
                                                 const QuestionWords& question);

// The reading of prepared question words against a procedure; `words` are the procedure's.
ReaderCandidate ask_read_prepared(const AskIndex& index, const Model& model, const Procedure& procedure,
                                  const ProcedureWords& words, const QuestionWords& question);

// The procedure's prepared words in the index, or none (an index of another Model).
const ProcedureWords* ask_index_procedure_words(const AskIndex& index, const Model& model, const Procedure& procedure);

// The reading of `tokens` (the whole question) against `procedure` of `model`.
ReaderCandidate ask_read_procedure(const AskIndex& index, const Model& model, const Procedure& procedure,
                                   const std::vector<QuestionToken>& tokens);
