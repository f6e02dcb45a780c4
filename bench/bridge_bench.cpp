// The desktop's data bridge: compute_solve of the heat index worked example end to end (request text, solve_json,
// reading the answer, rows, heading and explanation), compute_render_figure warm at scale 1 and 2 on a figure of
// the driver, a search cache hit of 60 hits, and the whole self-test as the program runs it (standard output
// discarded).
#include <benchmark/benchmark.h>

#include <functional>
#include <sstream>

#include "boundary/engine_json.h"
#include "compute/compute.h"
#include "search/search.h"
#include "selftest/selftest.h"

namespace {

const char* const HEAT_INDEX = R"({"key":"heat_index","inputs":{"T":"305.15 K","RH":"0.7000000000000001"},"target":null})";

void BM_ComputeSolveHeatIndex(benchmark::State& state) {
  const ModelEntry& entry = model_registry().front();
  CapForm form = *data_capability_form("heat_index");
  compute_solve(entry, form);
  for (auto _ : state) benchmark::DoNotOptimize(compute_solve(entry, form));
}
BENCHMARK(BM_ComputeSolveHeatIndex)->Unit(benchmark::kMicrosecond);

// The driver's first figure of the heat index worked example, or a figure-like document while the program has no
// figure kinds.
std::string driver_figure() {
  JsonParsed figures = json_parse(figures_json(shared_model(), HEAT_INDEX));
  if (figures.ok() && figures.value->is_array() && !figures.value->items().empty())
    return std::string(json_text(figures.value->items()[0], "svg"));
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" height=\"340\" viewBox=\"0 0 520 340\">"
      "<style>.qorp-g{stroke:#e4e2ea}.qorp-f{fill:none;stroke:#85828f}.qorp-t{font-size:11px;fill:#7f7c8a}"
      ".qorp-c{fill:none;stroke:#2f6fb4;stroke-width:2}</style>";
  for (int i = 0; i <= 10; ++i) {
    std::string x = compute_number_text(96 + 40.8 * i);
    s += "<line class=\"qorp-g\" x1=\"" + x + "\" y1=\"44\" x2=\"" + x + "\" y2=\"278\"/>";
    s += "<text class=\"qorp-t\" x=\"" + x + "\" y=\"298\" text-anchor=\"middle\">" + std::to_string(i * 5) + "</text>";
  }
  s += "<rect class=\"qorp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/><path class=\"qorp-c\" d=\"M96,200";
  for (int i = 1; i <= 60; ++i) s += " L" + compute_number_text(96 + 6.8 * i) + "," + compute_number_text(200 - i * 2.5);
  s += "\"/></svg>";
  return s;
}

void BM_ComputeRenderFigureWarm(benchmark::State& state) {
  std::string svg = driver_figure();
  float scale = static_cast<float>(state.range(0));
  if (!compute_render_figure(svg, false, scale)) state.SkipWithError("the figure does not render");
  for (auto _ : state) benchmark::DoNotOptimize(compute_render_figure(svg, false, scale));
}
BENCHMARK(BM_ComputeRenderFigureWarm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

std::string sixty_hits(std::string_view, std::size_t) {
  std::string s = "[";
  for (int i = 0; i < 60; ++i)
    s += std::string(i ? "," : "") + R"({"key":"cap_)" + std::to_string(i) + R"(","name":"Capability )" +
         std::to_string(i) + R"(","kind":"procedure","topic":"Topic","score":)" + std::to_string(100 - i) +
         R"(,"snippet":""})";
  return s + "]";
}
std::string no_reply(std::string_view) { return "{}"; }

void BM_SearchCacheHit60(benchmark::State& state) {
  SearchCache cache;
  SearchBackend backend{sixty_hits, no_reply};
  if (search_capabilities_on(backend, cache, "energy", 60).size() != 60) state.SkipWithError("not 60 hits");
  for (auto _ : state) benchmark::DoNotOptimize(search_capabilities_on(backend, cache, "energy", 60));
}
BENCHMARK(BM_SearchCacheHit60)->Unit(benchmark::kMicrosecond);

// The whole run, with the ASK pass (every question through the ask bridge) and the MATH pass (context, fonts and
// probes) timed on their own; the workers take the rest.
void BM_SelftestRun(benchmark::State& state) {
  SelftestParts parts = selftest_program_parts("QORVEN Halvorn");
  double ask_ms = 0, math_ms = 0, total_ms = 0;
  auto program_ask = parts.ask;
  auto program_typeset = parts.typeset;
  parts.ask = [&](std::string_view q) {
    double start = parts.now_ms();
    AskAnswer a = program_ask(q);
    ask_ms += parts.now_ms() - start;
    return a;
  };
  parts.typeset = [&](const std::function<void(const SelftestProbe&)>& body) {
    double start = parts.now_ms();
    program_typeset(body);
    math_ms += parts.now_ms() - start;
  };
  for (auto _ : state) {
    std::ostringstream out, err;
    double start = parts.now_ms();
    int code = selftest_run_with(parts, out, err, selftest_processors(), false);
    total_ms += parts.now_ms() - start;
    if (code != 0) state.SkipWithError("the self-test fails");
  }
  double n = static_cast<double>(state.iterations());
  state.counters["ask_ms"] = ask_ms / n;
  state.counters["math_ms"] = math_ms / n;
  state.counters["workers_ms"] = (total_ms - ask_ms - math_ms) / n;
}
BENCHMARK(BM_SelftestRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
