// The typesetter on the model document's formulas, with the window's fonts on a headless GUI context: typeset_node
// of every formula at 21 (mean and slowest per formula), the probes of every formula (21) and condition (15.5) as
// the self-test runs them (QOR_MODEL_DOCUMENT may name the document to take them from), and fonts_install with the font
// atlas it builds at the next frame. While the document holds no formulas, a handful of written ones stand in for them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "data/data.h"
#include "fonts/fonts.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

GuiContext& gui() {
  static std::unique_ptr<GuiContext> g = [] {
    auto c = GuiContext::create_headless();
    fonts_install(*c);
    c->run_frame([] {});
    return c;
  }();
  return *g;
}

const char* const STAND_INS[] = {
    R"J(["g", [["i", "HI"], ["o", "="], ["n", "−42.379"], ["o", "+"], ["n", "2.049"], ["i", "T"], ["o", "+"], ["n", "10.143"], ["i", "RH"], ["o", "−"], ["n", "0.2248"], ["i", "T"], ["s", 0.17], ["i", "RH"], ["s", 1.0], ["o", "−"], ["n", "6.838"], ["o", "·"], ["^", ["n", "10"], ["n", "−3"]], ["^", ["i", "T"], ["n", "2"]], ["o", "+"], ["r", "…"]]])J",
    R"J(["g", [["_", ["i", "T"], ["r", "v"]], ["o", "="], ["i", "T"], ["d", "(", ")", ["f", ["g", [["i", "r"], ["o", "+"], ["i", "ε"]]], ["g", [["i", "ε"], ["d", "(", ")", ["g", [["n", "1"], ["o", "+"], ["i", "r"]]]]]]]]]])J",
    R"J(["g", [["i", "c"], ["o", "="], ["q", ["g", [["f", ["i", "g"], ["i", "k"]], ["r", "tanh"], ["d", "(", ")", ["i", "kh"]]]]]]])J",
    R"J(["g", [["_", ["i", "M"], ["r", "w"]], ["o", "="], ["f", ["n", "2"], ["n", "3"]], ["_", ["r", "log"], ["n", "10"]], ["_", ["i", "M"], ["n", "0"]], ["o", "−"], ["n", "10.7"]]])J",
    R"J(["g", [["i", "p"], ["o", "="], ["_", ["i", "p"], ["n", "0"]], ["s", 0.17], ["r", "exp"], ["d", "(", ")", ["g", [["o", "−"], ["L", "∫", ["n", "0"], ["i", "z"]], ["f", ["i", "g"], ["g", [["_", ["i", "R"], ["r", "d"]], ["i", "T"]]]], ["s", 0.17], ["r", "d"], ["i", "z"]]]]]])J",
    R"J(["g", [["a", "bar", ["i", "u"]], ["o", "="], ["f", ["n", "1"], ["i", "N"]], ["^_", ["L", "∑", null, null], ["g", [["i", "i"], ["o", "="], ["n", "1"]]], ["i", "N"]], ["_", ["i", "u"], ["i", "i"]]]])J",
};
const char* const CONDITION_STAND_INS[] = {
    R"J(["g", [["n", "150"], ["s", 0.17], ["r", "K"], ["o", "≤"], ["i", "T"], ["o", "≤"], ["n", "350"], ["s", 0.17], ["r", "K"]]])J",
    R"J(["g", [["n", "0"], ["o", "<"], ["i", "RH"], ["o", "≤"], ["n", "1"]]])J",
};

struct Trees {
  std::vector<Json> formulas, conditions;
};

const Trees& trees() {
  static const Trees t = [] {
    Trees t;
    // QOR_MODEL_DOCUMENT names another model document to read the trees from (a branch's document, say).
    ModelData other;
    if (const char* path = std::getenv("QOR_MODEL_DOCUMENT")) {
      std::ifstream in(path, std::ios::binary);
      other = data_model_from(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    const ModelData& doc = std::getenv("QOR_MODEL_DOCUMENT") ? other : data_model(0);
    for (const auto& [key, cap] : doc.caps) {
      if (cap.math) t.formulas.push_back(*cap.math);
      for (const auto& c : cap.cond_math)
        if (c) t.conditions.push_back(*c);
    }
    if (t.formulas.empty())
      for (const char* s : STAND_INS) t.formulas.push_back(*json_parse(s).value);
    if (t.conditions.empty())
      for (const char* s : CONDITION_STAND_INS) t.conditions.push_back(*json_parse(s).value);
    return t;
  }();
  return t;
}

double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// All formulas, one after the other: the CPU time per formula is the mean.
void BM_TypesetFormulas(benchmark::State& state) {
  GuiTypesetFonts fonts(gui());
  TypesetContext ctx{&fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  const std::vector<Json>& formulas = trees().formulas;
  for (auto _ : state)
    for (const Json& f : formulas) benchmark::DoNotOptimize(typeset_node(f, ctx, MathStyle{21, 21, true}));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formulas.size()));
  state.counters["formulas"] = static_cast<double>(formulas.size());
}
BENCHMARK(BM_TypesetFormulas);

// Each formula alone, 2000 times over, on the thread's CPU clock (the figures hold on a machine busy with other
// work): the slowest formula and its cost.
void BM_TypesetSlowest(benchmark::State& state) {
  GuiTypesetFonts fonts(gui());
  TypesetContext ctx{&fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  const std::vector<Json>& formulas = trees().formulas;
  constexpr int REPEAT = 2000;
  double slowest = 0, total = 0;
  std::size_t worst = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      double t0 = thread_cpu_us();
      for (int k = 0; k < REPEAT; ++k) benchmark::DoNotOptimize(typeset_node(formulas[i], ctx, MathStyle{21, 21, true}));
      double each = (thread_cpu_us() - t0) / REPEAT;
      total += each;
      if (each > slowest) slowest = each, worst = i;
    }
  }
  state.counters["mean_us"] = total / static_cast<double>(formulas.size());
  state.counters["slowest_us"] = slowest;
  state.SetLabel("slowest: formula " + std::to_string(worst));
}
BENCHMARK(BM_TypesetSlowest)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every formula at 21 and every condition at 15.5, as the self-test probes them.
void BM_ProbeAll(benchmark::State& state) {
  const Trees& t = trees();
  for (auto _ : state) {
    for (const Json& f : t.formulas) benchmark::DoNotOptimize(typeset_probe(gui(), f, 21.0f));
    for (const Json& c : t.conditions) benchmark::DoNotOptimize(typeset_probe(gui(), c, 15.5f));
  }
  state.counters["trees"] = static_cast<double>(t.formulas.size() + t.conditions.size());
}
BENCHMARK(BM_ProbeAll)->Unit(benchmark::kMillisecond);

// A fresh context: fonts installed, then the frame that builds the atlas. The context's own making is outside
// the timing.
void BM_InstallFontsWithAtlas(benchmark::State& state) {
  fonts_glyph_ranges();  // built once per run, as the program does
  for (auto _ : state) {
    state.PauseTiming();
    auto g = GuiContext::create_headless();
    state.ResumeTiming();
    fonts_install(*g);
    g->run_frame([] {});
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstallFontsWithAtlas)->Unit(benchmark::kMillisecond)->Iterations(10);

// The definitions alone (the characters of the documents are gathered once per run, before the first).
void BM_FontDefinitions(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fonts_definitions());
}
BENCHMARK(BM_FontDefinitions)->Unit(benchmark::kMicrosecond);

}  // namespace
