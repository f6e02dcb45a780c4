// The formula reader: reads a question for the model's formula capabilities (its relations). The
// question is analysed once through the pack's "labels" (a phrase names a quantity of a kind in a
// role) and "terms" (situations, wordings this reader does not read, phrases that imply values):
// the situations it states, the numbers it gives with their units and the quantity it asks for.
// Each of the best-scored formula capabilities is then read against that analysis, giving one
// reading per capability that could be read, and the formula notes: remarks on the whole question.
//
// Nothing here fails: missing or ill-typed table entries count as empty, and a capability that
// cannot be read gives no reading.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ask/index.h"
#include "ask/phrases.h"
#include "ask/reader.h"
#include "ask/search.h"
#include "ask/words.h"
#include "pack/pack.h"
#include "units/units.h"

// At most this many scored entries are visited for formula capabilities.
inline constexpr std::size_t ASK_FORMULA_MAX_ENTRIES = 40;

// One number stated in the question.
struct FormulaQuantity {
  std::string text;                         // raw number text, or "{number} {unit}"
  std::vector<ContextWord> context;  // the weighted words around it
  Dimension dimension{};                    // the unit's exponents; all zero without a unit
};

// The analysis of one question, read by every capability reading.
struct FormulaQuestion {
  std::vector<std::string> pieces;                         // the word pieces of all tokens
  std::unordered_set<std::string> situations;              // stated situation tags
  std::vector<std::string> notes;                          // formula notes, in the order raised
  std::vector<FormulaQuantity> quantities;                 // stated numbers, in token order
  std::optional<std::pair<std::string, std::string>> asked;  // the asked (kind, role)
  std::unordered_set<std::string> asked_set;               // normalised asked words, no stop words
  std::vector<std::string> extra;                          // asked words the label does not explain, sorted
};

struct FormulaReaderResult {
  std::vector<ReaderCandidate> readings;  // in the order of the scored list
  std::vector<std::string> notes;         // the formula notes
};

// Reads the question (all its tokens) for the formula capabilities among the first 40 entries of
// the scored list, against the installed Model.
FormulaReaderResult ask_read_formula(const AskIndex& index, const std::vector<QuestionToken>& tokens,
                                     const std::vector<ScoredEntry>& scored);
// The same against a given Model.
FormulaReaderResult ask_read_formula_of(const Model& model, const AskIndex& index,
                                        const std::vector<QuestionToken>& tokens,
                                        const std::vector<ScoredEntry>& scored);

// The analysis of a question against a Model (its labels, kinds and terms).
FormulaQuestion ask_formula_question(const Model& model, const AskIndex& index,
                                     const std::vector<QuestionToken>& tokens);

// One formula capability read against the analysis, with its retrieval score; none when the
// capability cannot be read.
std::optional<ReaderCandidate> ask_read_relation(const Model& model, const FormulaQuestion& question,
                                                 const Relation& relation, const AskIndex& index, float score);

// The words of the first set that are not in the second and are not "how", in the first set's
// iteration order.
std::vector<std::string> ask_next_word_not_in(const std::unordered_set<std::string>& first,
                                          const std::unordered_set<std::string>& second);

// Splits `text` at every `separator` (empty pieces kept) and inserts each piece's normalised form.
void ask_insert_split_pieces(std::unordered_set<std::string>& set, std::string_view text, char separator);
