// Documented questions: building the templates of the pack's forms (done once, when the reader
// index is built in the warm-up) and matching one question against all of them (every question
// asked). Targets: the build of the 170 templates with their checks <= 8 ms; one question against
// all templates <= 2 µs, the templates bucketed by token count.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ask/forms.h"
#include "ask/match.h"
#include "ask/words.h"
#include "model/registry.h"

namespace {

std::vector<FormTemplate> build_all(const Model& model) {
  std::vector<FormTemplate> forms;
  for (const Json& form : model.forms)
    if (std::optional<FormTemplate> built = ask_build_forms(model, form)) forms.push_back(std::move(*built));
  return forms;
}

std::vector<QuestionToken> trimmed(const std::string& q) {
  std::vector<QuestionToken> tokens = ask_tokenize(q);
  auto [start, end] = ask_strip_fillers(tokens);
  return {tokens.begin() + static_cast<std::ptrdiff_t>(start), tokens.begin() + static_cast<std::ptrdiff_t>(end)};
}

void BM_BuildTemplates(benchmark::State& state) {
  const Model& model = shared_model();
  for (auto _ : state) benchmark::DoNotOptimize(build_all(model));
  state.counters["forms"] = static_cast<double>(model.forms.size());
}
BENCHMARK(BM_BuildTemplates)->Unit(benchmark::kMillisecond);

void match_question(benchmark::State& state, const std::string& q) {
  const std::vector<FormTemplate> forms = build_all(shared_model());
  const FormBuckets buckets = ask_form_buckets(forms);
  const std::vector<QuestionToken> question = trimmed(q);
  std::size_t matches = 0;
  for (auto _ : state) {
    std::vector<FormMatch> found = ask_match_forms(forms, buckets, question);
    matches = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = static_cast<double>(matches);
}

// A documented question with a check's value: one match, read through its slots.
void BM_MatchDocumentedQuestion(benchmark::State& state) {
  match_question(state, "Heat index with temperature = 33 °C and relative humidity = 70 %.");
}
BENCHMARK(BM_MatchDocumentedQuestion);

// A question in other words: no template matches.
void BM_MatchOtherQuestion(benchmark::State& state) {
  match_question(state, "What is the heat index at 32 °C and 70 % humidity?");
}
BENCHMARK(BM_MatchOtherQuestion);

}  // namespace
