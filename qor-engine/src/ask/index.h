// The reader index: the question reader's prepared, read-only view of one Model. For every
// capability an entry whose describing texts are broken into weighted word sets; over all entries
// the inverse document frequency of every word, the sorted vocabulary, the content words of each
// capability name with their idf total, the documented-question templates, the input symbols and
// the procedures by input signature. Built once per model and shared between threads.
//
// [SECTION] The reader's Model
// [SECTION] Documented-question templates
// [SECTION] Index

// [SECTION] Building
// [SECTION] Cache
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "ask/words.h"
#include "json.h"
#include "pack/pack.h"

// [SECTION] The reader's Model

// The process-wide Model that the question reader reads. The program installs it once it is built
// (the procedure library's shared_model); drivers and tests install a pack of their own. Using the
// reader before any Model is installed is a defect of the program (a panic).
void ask_install_model(const Model& model);
const Model& ask_model();

// [SECTION] Documented-question templates

// How a question token relates to the value a documented question states for an input.
struct SlotPlain {
  bool integer = false;  // read as a whole number
};
struct SlotPercent {};
struct SlotWithUnit {
  std::string unit_text;
  bool negated = false;
};
struct SlotConverted {
  std::string unit_text;
};
struct SlotElement {
  std::size_t index = 0;
  bool integer = false;
};
struct SlotWholeList {};
struct SlotListText {
  bool bracketed = false;
};
using SlotForm =
    std::variant<SlotPlain, SlotPercent, SlotWithUnit, SlotConverted, SlotElement, SlotWholeList, SlotListText>;

// The input is carried by no token: the form's own value.
struct SlotFixed {
  Json value;
};
// The input is read from token `token` of the question.
struct SlotFromToken {
  SlotForm form;
  std::size_t token = 0;
};
using SlotBinding = std::variant<SlotFixed, SlotFromToken>;

struct FormSlot {
  std::string name;  // the input symbol
  SlotBinding binding;
};

// A documented question made ready for matching.
struct FormTemplate {
  std::vector<QuestionToken> tokens;     // the example question, tokenized and trimmed
  std::vector<unsigned char> unit_mask;  // 1 for a token of the unit written after a unit slot
  std::string outcome;                   // the form's outcome code
  std::string key;                       // the capability key of a "SOLVED" form, else empty
  std::vector<FormSlot> slots;           // one per input of a "SOLVED" form, in document order
  std::optional<std::string> target;     // the asked output of a "SOLVED" form
};

// [SECTION] Index

struct ProcedureWords;  // the procedure reader's words of one procedure (ask/reader.h)

struct WeightedWordSet {
  float weight = 0.0f;
  std::unordered_set<std::string> words;  // content words, lower case
};

// One capability.
struct AskEntry {
  std::string key;
  std::string name;
  std::string topic;  // "_" shown as a space; "other" (procedure) or "formulas" (formula) when empty
  std::vector<WeightedWordSet> word_sets;  // seven for a procedure, six for a formula capability
  std::vector<std::string> examples;       // templates, questions, then the method (formula: examples, equation)
  std::string method;                      // the method text (formula: the equation)
  std::string kind;                        // "procedure" or "formula"
};

// The content words of an entry's name, sorted and distinct, with the f32 sum of their idf.
struct NameWords {
  std::vector<std::string> words;
  float idf_total = 0.0f;
};

// (type, kind) pairs of a procedure's inputs, sorted; see ask_input_signature.
using InputSignature = std::vector<std::pair<std::string, std::string>>;

struct InputSignatureHash {
  std::size_t operator()(const InputSignature& s) const noexcept;
};

// Where a word occurs: an entry and the greatest weight of that entry's sets that hold the word.
struct Posting {
  std::uint32_t entry = 0;
  float weight = 0.0f;
};

// A vocabulary word as the fuzzy matcher reads it: its first 40 characters and its full count.
struct VocabularyChars {
  std::vector<char32_t> head;  // at most 40 characters
  std::uint32_t count = 0;     // characters of the whole word
};

struct AskIndex {
  std::vector<AskEntry> entries;               // formula capabilities first, then procedures, in model order
  std::vector<std::string> vocabulary;         // every word of every word set, distinct, ascending by bytes
  std::vector<FormTemplate> forms;             // documented-question templates, in the model's form order
  std::vector<NameWords> name_words;           // one per entry
  std::unordered_map<std::string, float> idf;  // word -> ln(1 + N/df) in f32; keys = vocabulary
  std::unordered_set<std::string> symbols;     // lower-cased input and formula symbol names
  std::unordered_map<InputSignature, std::vector<std::string>, InputSignatureHash> signatures;

  // Derived from the fields above for fast reading; they add no information.
  std::vector<std::vector<Posting>> postings;                        // per vocabulary word, entries ascending
  std::unordered_map<std::string, std::uint32_t> word_ids;           // vocabulary word -> its position
  std::vector<float> vocabulary_idf;                                 // per vocabulary word
  std::vector<VocabularyChars> vocabulary_chars;                     // per vocabulary word
  std::vector<std::vector<std::vector<std::string>>> example_words;  // per entry, per example: content words
  std::vector<std::shared_ptr<const ProcedureWords>> procedure_words;  // per procedure of the Model, in order
};

// [SECTION] Building

// Appends one set of the given weight holding the content words of all the texts.
void ask_add_word_set(std::vector<WeightedWordSet>& sets, float weight, const std::vector<std::string>& texts);

// The (type, kind) pairs of the inputs ("number" for an empty type), the required ones only when
// `required_only`, sorted by type, then kind, bytewise.
InputSignature ask_input_signature(const std::vector<InputSpec>& inputs, bool required_only);

// ln(1 + N/df) in single precision at every step.
float ask_idf(std::uint32_t entries, std::uint32_t df);

// The index of a Model but for the documented-question templates and the procedure reader's words, which are
// built on it: its entries, vocabulary, idf, name words, symbols, signatures and postings. The whole index is
// ask_build_index_of's (ask/build.h).
AskIndex ask_build_word_index(const Model& model);

// [SECTION] Cache

// The fingerprint that keys a Model's index: SipHash-1-3 (key 0) over its id, version, number of
// forms, relation keys and procedure keys, names, template and input counts.
std::uint64_t ask_model_fingerprint(const Model& model);
std::uint64_t ask_siphash13(std::string_view bytes);

// A cache of indexes by Model identity and fingerprint: at most ASK_CACHE_CAPACITY entries, first
// in first out; indexes are built with no lock held. The process-wide one serves ask_index; tests
// make their own.
inline constexpr std::size_t ASK_CACHE_CAPACITY = 64;

class AskIndexCache {
 public:
  using Builder = std::function<AskIndex(const Model&)>;

  // The index for `model`: the first stored entry with its identity and fingerprint, or a new one
  // from `build` (called with no lock held), stored unless the cache is broken.
  std::shared_ptr<const AskIndex> get(const Model& model, const Builder& build);

  std::size_t size() const;
  bool broken() const;
  // Runs `f` while the cache's lock is held, as a lookup does; a panic that escapes it leaves the
  // cache broken. For tests of that state.
  void with_lock_held(const std::function<void()>& f);

 private:
  struct Entry {
    const Model* model;
    std::uint64_t fingerprint;
    std::shared_ptr<const AskIndex> index;
  };
  mutable std::mutex lock_;
  bool broken_ = false;
  std::vector<Entry> entries_;
};
