// Asking a question end to end on the program's model, the reader index warm: the documented
// heat-index question (template match, asked target, solve, reply) <= 25 µs; a free question read
// against up to 12 capabilities <= 150 µs.
#include <benchmark/benchmark.h>

#include <string>

#include "ask/ask.h"
#include "ask/index.h"
#include "model/registry.h"

namespace {

void ask_question(benchmark::State& state, const std::string& q) {
  ask_install_model(shared_model());
  benchmark::DoNotOptimize(ask(q));  // builds the index
  for (auto _ : state) benchmark::DoNotOptimize(ask(q));
}

void BM_AskHeatIndexForm(benchmark::State& state) {
  ask_question(state, "Heat index with temperature = 32 °C and relative humidity = 70 %.");
}
BENCHMARK(BM_AskHeatIndexForm)->Unit(benchmark::kMicrosecond);

void BM_AskFreeDewpoint(benchmark::State& state) {
  ask_question(state, "What is the dewpoint at 25 °C and 60 % relative humidity?");
}
BENCHMARK(BM_AskFreeDewpoint)->Unit(benchmark::kMicrosecond);

}  // namespace
