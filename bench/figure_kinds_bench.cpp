// The figure kinds for words, logic, networks, points and series: the truth table's formula route
// over 6 variables with two formula inputs on the figures fixture (about 200 fixture solves), the
// network graph of 32 nodes and 60 weighted edges, 400 points with 20 squares, an x-y series of
// 400 points and the Karnaugh grid of 6 variables.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/driver.h"
#include "figures/kinds.h"
#include "figures/outputs.h"
#include "num.h"
#include "pack/pack.h"
#include "pycore/value.h"
#include "support/figures_fixture.h"

namespace {

// Numbers enter the Json as the text fmt_float_repr gives for the double.
Json num(double x) { return Json::number(fmt_float_repr(x)); }

// The spec copies the view's symbol and type and takes kind "number", so the figure kinds can read
// these inputs without a model.
InputView view(std::string symbol, std::string type) {
  InputView v;
  v.symbol = std::move(symbol);
  v.type = std::move(type);
  InputSpec spec;
  spec.symbol = v.symbol;
  spec.type = v.type;
  spec.kind = "number";
  v.spec = spec;
  return v;
}

void BM_TruthTableFormulas6(benchmark::State& state) {
  const Model& model = figures_fixture_model();
  // Two formulas over six variables a to f.
  const InputList inputs = {{"f1", InputValue::text("a and b or c")}, {"f2", InputValue::text("d xor e -> f")}};
  FigureContext ctx;
  // Solved once before timing; its outputs, the primary "holds", the input views and the inputs
  // form the context each truth table starts from.
  Outcome o = solve(model, "logic", inputs);
  ctx.outputs = fig_outcome_outputs(model, "logic", o);
  ctx.primary = "holds";
  ctx.views = fig_input_views(model, "logic");
  ctx.inputs = inputs;
  std::uint64_t solves = 0;
  for (auto _ : state) {
    FigureManualClock clock;
    // A fresh clock and budget each iteration, so solves reports one table's fixture solves, taken
    // from the last iteration.
    FigureBudget budget = fig_budget_new(model, "logic", std::nullopt, std::nullopt, std::nullopt, clock);
    auto body = fig_truth_table(budget, ctx);
    benchmark::DoNotOptimize(body);
    solves = budget.solves;
  }
  state.counters["solves"] = static_cast<double>(solves);
}
BENCHMARK(BM_TruthTableFormulas6)->Unit(benchmark::kMicrosecond);

void BM_Graph32x60(benchmark::State& state) {
  FigureContext ctx;
  ctx.views = {view("links", "edges")};
  std::string edges;
  // Edge i joins n(i mod 32) to n((7i + 3) mod 32) with weight 1.5 + i, so i = 5 gives "n5-n6
  // 6.5"; 6i would have to be congruent to 29 mod 32 for a self-loop, which no even number is, and
  // the first ends alone cover all 32 nodes.
  for (int i = 0; i < 60; ++i)
    edges += (i ? ", " : "") + std::string("n") + std::to_string(i % 32) + "-n" + std::to_string((i * 7 + 3) % 32) +
             " " + std::to_string(1.5 + i);
  ctx.inputs = {{"links", InputValue::text(edges)}};
  for (auto _ : state) {
    auto body = fig_graph(ctx);
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_Graph32x60);

void BM_Points400(benchmark::State& state) {
  FigureContext ctx;
  ctx.views = {view("X", "matrix"), view("S", "matrix")};
  Json x = Json::array(), s = Json::array(), labels = Json::array();
  // Points lie on a spiral (i cos 0.1i, i sin 0.1i); every third point, from i = 0, is labelled
  // "neg", which makes 134 "neg" and 266 "pos".
  for (int i = 0; i < 400; ++i) {
    Json row = Json::array();
    row.push(num(std::cos(i * 0.1) * i));
    row.push(num(std::sin(i * 0.1) * i));
    x.push(std::move(row));
    labels.push(Json::string(i % 3 ? "pos" : "neg"));
  }
  // The 20 rows of S are (3i, -2i).
  for (int i = 0; i < 20; ++i) {
    Json row = Json::array();
    row.push(num(i * 3.0));
    row.push(num(-i * 2.0));
    s.push(std::move(row));
  }
  ctx.inputs = {{"X", json_to_input(x)}, {"S", json_to_input(s)}};
  // The labels come in as an output of the figure, not as an input.
  ctx.outputs = {FigureOutput{"labels", "", "", labels}};
  for (auto _ : state) {
    auto body = fig_points(ctx);
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_Points400);

void BM_SeriesXy400(benchmark::State& state) {
  FigureContext ctx;
  Json x = Json::array(), y = Json::array();
  // Depths run from 0 to 997.5 in steps of 2.5, against a sine of amplitude 12.3 raised by 0.5.
  for (int i = 0; i < 400; ++i) {
    x.push(num(i * 2.5));
    y.push(num(std::sin(i * 0.05) * 12.3 + 0.5));
  }
  ctx.outputs = {FigureOutput{"depth", "m", "Depth", x}, FigureOutput{"temperature", "K", "Water temperature", y}};
  for (auto _ : state) {
    auto body = fig_series(ctx);
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_SeriesXy400);

void BM_KarnaughGrid6(benchmark::State& state) {
  const std::vector<std::string> vars = {"a", "b", "c", "d", "e", "f"};
  std::vector<std::optional<double>> values;
  // 64 rows cover every assignment of six variables; rows with r divisible by 5 (13 of them) are
  // left without a value, and the rest hold r mod 3.
  for (int r = 0; r < 64; ++r) values.push_back(r % 5 == 0 ? std::nullopt : std::optional<double>(r % 3));
  for (auto _ : state) {
    std::string body = fig_karnaugh_grid(vars, values, true, 11, "holds = true");
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_KarnaughGrid6);

}  // namespace
