// Any bytes as a question for the formula reader, on the fixture pack of three formula
// capabilities with labels and terms. Every capability is scored, in index order. A reading is of
// a relation, has a target among its symbols, values on its symbols in their order, needs that
// are symbols without a value, nothing unread, and the formula notes among its doubts; without an
// asked quantity there is no reading and the last note says so. Nothing crashes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "ask/build.h"
#include "ask/formula_reader.h"
#include "ask/index.h"
#include "ask/words.h"
#include "pack/pack.h"

namespace {

const Model& fixture_model() {
  static const Model model = [] {
    std::ifstream in(QOR_SOURCE_DIR "/qor-engine/tests/fixtures/ask_formula_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    PackLoaded loaded = pack_load_text(text.str());
    if (!loaded.ok()) std::abort();
    return std::move(*loaded.model);
  }();
  return model;
}

const AskIndex& fixture_index() {
  static const AskIndex index = ask_build_index_of(fixture_model());
  return index;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Model& model = fixture_model();
  const AskIndex& index = fixture_index();
  std::string_view question(reinterpret_cast<const char*>(data), size);
  std::vector<ScoredEntry> scored;
  for (std::size_t i = 0; i < index.entries.size(); ++i) scored.push_back({i, 1.0f});
  std::vector<QuestionToken> tokens = ask_tokenize(question);
  FormulaReaderResult r = ask_read_formula_of(model, index, tokens, scored);
  FormulaQuestion q = ask_formula_question(model, index, tokens);
  check(r.readings.size() <= scored.size());
  if (!q.asked) {
    check(r.readings.empty());
    check(!r.notes.empty() && r.notes.back() == "the asked quantity is not named");
  }
  for (const ReaderCandidate& c : r.readings) {
    auto rel = model.relation_index.find(c.key);
    check(rel != model.relation_index.end());
    const Relation& relation = model.relations[rel->second];
    check(c.target.has_value() && relation.symbol_index.count(*c.target) == 1);
    std::size_t last = 0;
    for (const auto& [name, value] : c.values) {
      auto at = relation.symbol_index.find(name);
      check(at != relation.symbol_index.end() && at->second >= last);
      last = at->second + 1;
      check(value.tag() == InputTag::Text);
    }
    for (const std::string& need : c.needs) {
      check(relation.symbol_index.count(need) == 1 && need != *c.target);
      check(std::none_of(c.values.begin(), c.values.end(), [&](const auto& v) { return v.first == need; }));
    }
    check(c.unread == 0 && c.reading_score == 0.0f && c.score == 1.0f);
    check(std::search(c.doubts.begin(), c.doubts.end(), q.notes.begin(), q.notes.end()) != c.doubts.end() ||
          q.notes.empty());
  }
  return 0;
}
