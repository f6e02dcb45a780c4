// The question reader's word layer, index and search ranking on the program's pack. Targets:
// tokenizing a 70-character question <= 3 us; ask_index warm <= 3 us; ask_build_index cold
// (no documented-question templates) <= 15 ms; rank_capabilities("heat ind", 60) <= 50 us and
// with three words of 8 or more letters <= 150 us. The search ranks on every keystroke on the UI
// thread, so these are per-call figures.
#include <benchmark/benchmark.h>

#include "ask/build.h"
#include "ask/index.h"
#include "ask/search.h"
#include "model/registry.h"

namespace {

const std::string QUESTION = "What is the heat index with temperature = 32 \u00B0C and relative humidity 70 %?";

void install() {
  static bool done = [] {
    ask_install_model(shared_model());
    return true;
  }();
  (void)done;
}

void BM_Tokenize70(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ask_tokenize(QUESTION));
  state.SetLabel(std::to_string(QUESTION.size()) + " bytes");
}
BENCHMARK(BM_Tokenize70);

void BM_ContentWords70(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ask_content_words(QUESTION));
}
BENCHMARK(BM_ContentWords70);

void BM_IndexWarm(benchmark::State& state) {
  install();
  ask_index();
  for (auto _ : state) benchmark::DoNotOptimize(ask_index());
}
BENCHMARK(BM_IndexWarm);

void BM_BuildIndexCold(benchmark::State& state) {
  install();
  for (auto _ : state) benchmark::DoNotOptimize(ask_build_index());
}
BENCHMARK(BM_BuildIndexCold)->Unit(benchmark::kMillisecond);

void BM_Rank(benchmark::State& state, const char* text) {
  install();
  ask_index();
  for (auto _ : state) benchmark::DoNotOptimize(rank_capabilities(text, 60));
}
BENCHMARK_CAPTURE(BM_Rank, heat_ind, "heat ind");
BENCHMARK_CAPTURE(BM_Rank, three_long_words, "temperature pressure humidity");
BENCHMARK_CAPTURE(BM_Rank, three_long_misspelt, "temprature presure humidty");
BENCHMARK_CAPTURE(BM_Rank, energy_warm_up, "energy");

}  // namespace

namespace {

void BM_Fingerprint(benchmark::State& state) {
  install();
  const Model& m = ask_model();
  for (auto _ : state) benchmark::DoNotOptimize(ask_model_fingerprint(m));
}
BENCHMARK(BM_Fingerprint);

// The hash alone over as many bytes as the program's model feeds the fingerprint (its id, version,
// procedure keys, names and counts): the floor under BM_Fingerprint.
void BM_SipHashOfFingerprintSize(benchmark::State& state) {
  install();
  const Model& m = ask_model();
  std::size_t bytes = m.model.size() + m.version.size() + 10;
  for (const Relation& r : m.relations) bytes += r.key.size() + 1;
  for (const Procedure& p : m.procedures) bytes += p.key.size() + p.name.size() + 18;
  const std::string text(bytes, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(ask_siphash13(text));
  state.SetLabel(std::to_string(bytes) + " bytes");
}
BENCHMARK(BM_SipHashOfFingerprintSize);

}  // namespace
