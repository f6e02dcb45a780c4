// The reader index: the installed Model, the builder and its parts.
//
// [SECTION] The reader's Model
// [SECTION] Word sets and signatures
// [SECTION] Building
#include "ask/index.h"

#include <algorithm>
#include <atomic>

#include "ask/order.h"
#include "panic.h"
#include "py/strmethods.h"
#include "pymath/routines.h"
#include "utf8.h"

// [SECTION] The reader's Model

namespace {
std::atomic<const Model*> installed_model{nullptr};
}

void ask_install_model(const Model& model) { installed_model.store(&model, std::memory_order_release); }

const Model& ask_model() {
  const Model* m = installed_model.load(std::memory_order_acquire);
  qor_assert(m != nullptr, "the question reader has a Model installed");
  return *m;
}

// [SECTION] Word sets and signatures

namespace {

std::string spaced(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

void add_words(WeightedWordSet& set, const std::vector<std::string>& words) {
  for (const std::string& w : words) set.words.insert(w);
}

}  // namespace

void ask_add_word_set(std::vector<WeightedWordSet>& sets, float weight, const std::vector<std::string>& texts) {
  WeightedWordSet set;
  set.weight = weight;
  for (const std::string& text : texts) add_words(set, ask_content_words(text));
  sets.push_back(std::move(set));
}

InputSignature ask_input_signature(const std::vector<InputSpec>& inputs, bool required_only) {
  InputSignature out;
  for (const InputSpec& in : inputs) {
    if (required_only && !in.required) continue;
    out.emplace_back(in.type.empty() ? std::string("number") : in.type, in.kind);
  }
  ask_sort_input_pairs(out);
  return out;
}

std::size_t InputSignatureHash::operator()(const InputSignature& s) const noexcept {
  std::size_t h = s.size();
  std::hash<std::string> hash;
  for (const auto& [type, kind] : s) {
    h = h * 1000003u ^ hash(type);
    h = h * 1000003u ^ hash(kind);
  }
  return h;
}

float ask_idf(std::uint32_t entries, std::uint32_t df) {
  float n = static_cast<float>(entries == 0 ? 1 : entries);
  float x = 1.0f + n / static_cast<float>(df);
  // The logarithm of the f32 argument, computed in double and rounded once to f32: the correctly
  // rounded f32 logarithm but for two of the floats in [1, 2^32 + 1], 0x1.2f1fd6p+3 and
  // 0x1.bacb4ap+25, whose double logarithm falls within two units of its last place of an f32
  // halfway point and rounds to the other side.
  return static_cast<float>(math_ln(static_cast<double>(x)));
}

// [SECTION] Building

namespace {

// The content words of each text, in order.
std::vector<std::vector<std::string>> words_of(const std::vector<std::string>& texts) {
  std::vector<std::vector<std::string>> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(ask_content_words(t));
  return out;
}

void add_set(AskEntry& e, float weight, const std::vector<std::vector<std::string>>& words) {
  WeightedWordSet set;
  set.weight = weight;
  for (const auto& w : words) add_words(set, w);
  e.word_sets.push_back(std::move(set));
}

}  // namespace

AskIndex ask_build_word_index(const Model& model) {
  AskIndex index;
  index.entries.reserve(model.relations.size() + model.procedures.size());
  index.example_words.reserve(model.relations.size() + model.procedures.size());

  // Formula entries.
  for (const Relation& r : model.relations) {
    AskEntry e;
    e.key = r.key;
    e.name = r.name;
    e.topic = r.family.empty() ? "formulas" : spaced(r.family);
    e.kind = "formula";
    e.method = r.equation;
    e.examples = r.examples;
    e.examples.push_back(r.equation);
    std::vector<std::vector<std::string>> example_words = words_of(e.examples);
    ask_add_word_set(e.word_sets, 4.0f, {r.name});
    ask_add_word_set(e.word_sets, 3.5f, {spaced(r.key)});
    ask_add_word_set(e.word_sets, 2.0f, {spaced(r.family)});
    std::vector<std::string> symbol_texts;
    for (const RelationSymbol& s : r.symbols) symbol_texts.push_back(s.desc + " " + spaced(s.kind));
    ask_add_word_set(e.word_sets, 1.5f, symbol_texts);
    add_set(e, 1.0f, {example_words.begin(), example_words.end() - 1});
    ask_add_word_set(e.word_sets, 0.7f, r.assumptions);
    index.entries.push_back(std::move(e));
    index.example_words.push_back(std::move(example_words));
  }

  // Procedure entries.
  for (const Procedure& p : model.procedures) {
    AskEntry e;
    e.key = p.key;
    e.name = p.name;
    e.topic = p.topic.empty() ? "other" : spaced(p.topic);
    e.kind = "procedure";
    e.method = p.method;
    e.examples = p.templates;
    e.examples.insert(e.examples.end(), p.questions.begin(), p.questions.end());
    e.examples.push_back(p.method);
    std::vector<std::vector<std::string>> example_words = words_of(e.examples);
    ask_add_word_set(e.word_sets, 4.0f, {p.name});
    ask_add_word_set(e.word_sets, 3.5f, {spaced(p.key)});
    ask_add_word_set(e.word_sets, 3.0f, p.keywords);
    ask_add_word_set(e.word_sets, 2.0f, p.topic.empty() ? std::vector<std::string>{} : std::vector{spaced(p.topic)});
    std::vector<std::string> meanings;
    for (const InputSpec& in : p.inputs) meanings.push_back(in.meaning);
    for (const OutputSpec& out : p.outputs) meanings.push_back(out.meaning);
    ask_add_word_set(e.word_sets, 1.5f, meanings);
    add_set(e, 1.0f, {example_words.begin(), example_words.end() - 1});
    add_set(e, 0.7f, {example_words.back()});
    index.entries.push_back(std::move(e));
    index.example_words.push_back(std::move(example_words));
  }

  // Document frequency: once per entry for each of its distinct words.
  std::unordered_map<std::string, std::uint32_t> df;
  for (const AskEntry& e : index.entries) {
    std::unordered_set<std::string_view> distinct;
    for (const WeightedWordSet& s : e.word_sets) {
      for (const std::string& w : s.words) {
        if (distinct.insert(w).second) ++df[w];
      }
    }
  }

  // Inverse document frequency and the vocabulary.
  const std::uint32_t n = static_cast<std::uint32_t>(index.entries.size());
  index.idf.reserve(df.size());
  index.vocabulary.reserve(df.size());
  for (const auto& [word, count] : df) {
    index.idf.emplace(word, ask_idf(n, count));
    index.vocabulary.push_back(word);
  }
  std::sort(index.vocabulary.begin(), index.vocabulary.end());

  // Symbols.
  for (const Relation& r : model.relations) {
    for (const RelationSymbol& s : r.symbols) index.symbols.insert(str_lower(s.name));
  }
  for (const Procedure& p : model.procedures) {
    for (const InputSpec& in : p.inputs) index.symbols.insert(str_lower(in.symbol));
  }

  // Name words.
  index.name_words.reserve(index.entries.size());
  for (const AskEntry& e : index.entries) {
    NameWords nw;
    nw.words = ask_content_words(e.name);
    std::sort(nw.words.begin(), nw.words.end());
    nw.words.erase(std::unique(nw.words.begin(), nw.words.end()), nw.words.end());
    for (const std::string& w : nw.words) {
      auto it = index.idf.find(w);
      nw.idf_total += it == index.idf.end() ? 0.0f : it->second;
    }
    index.name_words.push_back(std::move(nw));
  }

  // Signatures: under the required inputs, and under all inputs with the ("*", "all") marker.
  for (const Procedure& p : model.procedures) {
    index.signatures[ask_input_signature(p.inputs, true)].push_back(p.key);
    InputSignature all = ask_input_signature(p.inputs, false);
    all.emplace_back("*", "all");
    index.signatures[std::move(all)].push_back(p.key);
  }

  // What the scoring and the fuzzy matcher read instead of hashing each word: word ids, their idf,
  // their characters, and per word the entries whose sets hold it with the greatest such weight
  // (the best set weight gives the best product, f32 rounding being monotonic).
  const std::size_t v = index.vocabulary.size();
  index.word_ids.reserve(v);
  index.vocabulary_idf.resize(v);
  index.vocabulary_chars.resize(v);
  index.postings.resize(v);
  for (std::size_t k = 0; k < v; ++k) {
    const std::string& w = index.vocabulary[k];
    index.word_ids.emplace(w, static_cast<std::uint32_t>(k));
    index.vocabulary_idf[k] = index.idf.at(w);
    VocabularyChars& vc = index.vocabulary_chars[k];
    std::size_t i = 0;
    while (i < w.size()) {
      char32_t c = utf8_next(w, i);
      if (vc.head.size() < 40) vc.head.push_back(c);
      ++vc.count;
    }
  }
  for (std::uint32_t e = 0; e < n; ++e) {
    std::unordered_map<std::uint32_t, float> best;
    for (const WeightedWordSet& s : index.entries[e].word_sets) {
      for (const std::string& w : s.words) {
        float& b = best[index.word_ids.at(w)];
        b = std::max(b, s.weight);
      }
    }
    for (const auto& [word, weight] : best) index.postings[word].push_back({e, weight});
  }
  return index;
}
