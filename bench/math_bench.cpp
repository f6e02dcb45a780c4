// The typesetter on the model document's formulas, with the window's fonts on a headless GUI context: typeset_node
// of every formula at 21 (mean and slowest per formula), the probes of every formula (21) and condition (15.5) as
// the self-test runs them, and theme_install_fonts with the font atlas it builds at the next frame. While the
// document holds no formulas, a handful of written ones stand in for them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/fonts.h"
#include "data/data.h"
#include "math/typeset.h"
#include "platform/gui.h"

namespace {

GuiContext& gui() {
  static std::unique_ptr<GuiContext> g = [] {
    auto c = GuiContext::create_headless();
    theme_install_fonts(*c);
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
    const ModelData& doc = data_model(0);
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

void BM_TypesetFormulas(benchmark::State& state) {
  GuiTypesetFonts fonts(gui());
  TypesetContext ctx{&fonts, IM_COL32_WHITE, IM_COL32_WHITE};
  const std::vector<Json>& formulas = trees().formulas;
  std::vector<double> spent(formulas.size(), 0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      auto t0 = std::chrono::steady_clock::now();
      MathBox b = typeset_node(formulas[i], ctx, MathStyle{21, 21, true});
      benchmark::DoNotOptimize(b);
      spent[i] += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    }
  }
  double total = 0, slowest = 0;
  for (double s : spent) total += s, slowest = std::max(slowest, s);
  double n = static_cast<double>(state.iterations());
  state.counters["formulas"] = static_cast<double>(formulas.size());
  state.counters["mean_us"] = total / n / static_cast<double>(formulas.size());
  state.counters["slowest_us"] = slowest / n;
}
BENCHMARK(BM_TypesetFormulas);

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
  theme_glyph_ranges();  // built once per run, as the program does
  for (auto _ : state) {
    state.PauseTiming();
    auto g = GuiContext::create_headless();
    state.ResumeTiming();
    theme_install_fonts(*g);
    g->run_frame([] {});
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstallFontsWithAtlas)->Unit(benchmark::kMillisecond)->Iterations(10);

// The definitions alone (the characters of the documents are gathered once per run, before the first).
void BM_FontDefinitions(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(theme_font_definitions());
}
BENCHMARK(BM_FontDefinitions)->Unit(benchmark::kMicrosecond);

}  // namespace
