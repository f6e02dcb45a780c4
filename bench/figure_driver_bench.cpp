// The figure driver on the Halvorn model. BM_BudgetedSolves: 400 solves of heat_index through the
// figure budget, each with its input rewritten at a sweep axis and its output read back, against
// BM_PlainSolves, the same 400 solves through `solve` alone; the difference per solve is the figure
// layer's share. BM_WorkedExamples: build_figures on each of the 85 worked examples (the outcome
// reused, the clock standing still), reporting the median and the slowest request and their solve
// counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "figures/driver.h"
#include "figures/outputs.h"
#include "model/registry.h"
#include "pycore/value.h"

namespace {

// Both BM_BudgetedSolves and BM_PlainSolves run this many solves per benchmark iteration, so their
// per_solve_us counters divide by the same count.
constexpr int SOLVES = 400;

// T carries its unit in the text and RH is a bare fraction; only T is rewritten by the sweep, so
// RH stays 0.7 in every solve.
InputList heat_index_inputs() { return {{"T", InputValue::text("305.15 K")}, {"RH", InputValue::text("0.7")}}; }

// The axis names the same input and the same value and unit as heat_index_inputs, so the sweep
// only moves T away from the request's own 305.15 K.
SweepAxis heat_index_axis() {
  SweepAxis axis;
  axis.input = "T";
  axis.value = 305.15;
  axis.unit_text = "K";
  axis.unit = "K";
  return axis;
}

void BM_BudgetedSolves(benchmark::State& state) {
  const Model& model = shared_model();
  const InputList inputs = heat_index_inputs();
  const SweepAxis axis = heat_index_axis();
  const WatchedOutput hi{"HI", std::nullopt};
  FigureManualClock clock;
  double sum = 0;
  for (auto _ : state) {
    // A new budget each iteration, so the check on budget.solves below counts only this
    // iteration's solves.
    FigureBudget budget = fig_budget_new(model, "heat_index", std::nullopt, 400, std::nullopt, clock);
    budget.cost = 2000;
    for (int i = 0; i < SOLVES; ++i) {
      // T runs from 300.0 up to 300.0 + 0.05 * 399 = 319.95, the same values BM_PlainSolves writes
      // as text; a refused solve gives an empty outcome and adds nothing to sum.
      auto outcome = fig_solve_within_budget(budget, fig_inputs_at_axis(inputs, axis, 300.0 + 0.05 * i));
      if (outcome) sum += fig_output_number(fig_outcome_outputs(model, "heat_index", *outcome), hi).value_or(0.0);
    }
    // A refused solve leaves the count short of SOLVES, and the run is marked failed rather than
    // reported as a faster time.
    if (budget.solves != SOLVES) state.SkipWithError("the budget refused a solve");
  }
  // Keeps the read-back outputs from being optimised away with the loop.
  benchmark::DoNotOptimize(sum);
  // A rate divides the value by elapsed seconds, and kInvert flips it, giving seconds per million
  // solves, that is µs per solve: 10 iterations (4000 solves) in 0.02 s give 0.02 / 0.004 = 5 µs.
  state.counters["per_solve_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * SOLVES * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BudgetedSolves)->Unit(benchmark::kMillisecond);

void BM_PlainSolves(benchmark::State& state) {
  const Model& model = shared_model();
  std::vector<InputList> variants;
  // The 400 texts are built before timing; std::to_string writes six decimals, so i = 1 gives
  // "300.050000 K".
  for (int i = 0; i < SOLVES; ++i)
    variants.push_back({{"T", InputValue::text(std::to_string(300.0 + 0.05 * i) + " K")}, {"RH", InputValue::text("0.7")}});
  std::size_t solved = 0;
  for (auto _ : state) {
    // The comparison adds 1 for each Solved outcome and 0 otherwise.
    for (const auto& in : variants) solved += solve(model, "heat_index", in).outcome == OutcomeCode::Solved;
  }
  benchmark::DoNotOptimize(solved);
  state.counters["per_solve_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * SOLVES * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSolves)->Unit(benchmark::kMillisecond);

struct WorkedExample {
  std::string key;
  InputList inputs;
};

// For each procedure of the shared model, takes the first item of each input's entry under
// caps.<key>.example in the model file; inputs without an entry are skipped, and a procedure
// without a cap still yields an example with no inputs.
std::vector<WorkedExample> worked_examples() {
  std::ifstream in(std::string(QOR_SOURCE_DIR) + "/assets/halvorn.model.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const Json doc = *json_parse(text.str()).value;
  const Json* caps = doc.find("caps");
  std::vector<WorkedExample> out;
  for (const Procedure& p : shared_model().procedures) {
    const Json* cap = caps ? caps->find(p.key) : nullptr;
    const Json* example = cap ? cap->find("example") : nullptr;
    WorkedExample w{p.key, {}};
    for (const auto& spec : p.inputs) {
      const Json* entry = example ? example->find(spec.symbol) : nullptr;
      if (!entry) continue;
      const std::string v = entry->items()[0].as_string();
      const std::string unit = kind_si_unit(shared_model(), spec.kind);
      // The SI unit of the input's kind is appended, so "3000" of a kind in metres becomes "3000
      // m"; an empty unit or "1" leaves the text bare.
      w.inputs.emplace_back(spec.symbol, InputValue::text(unit.empty() || unit == "1" ? v : v + " " + unit));
    }
    out.push_back(std::move(w));
  }
  return out;
}

void BM_WorkedExamples(benchmark::State& state) {
  const Model& model = shared_model();
  const std::vector<WorkedExample> examples = worked_examples();
  // Each slot keeps the fastest time seen for its example, with its key; starting at 1e300 makes
  // the first run always replace it.
  std::vector<std::pair<double, std::string>> times(examples.size());
  std::vector<std::uint64_t> solves(examples.size());
  for (auto& t : times) t.first = 1e300;
  for (auto _ : state) {
    for (std::size_t i = 0; i < examples.size(); ++i) {
      const auto& w = examples[i];
      const auto t0 = std::chrono::steady_clock::now();
      // Work steps before the solve; the difference afterwards is handed over with a solved
      // outcome, while other outcomes give build_figures nothing.
      const std::uint64_t c0 = work_budget().steps;
      Outcome outcome = solve(model, w.key, w.inputs);
      std::optional<FigureGiven> given;
      if (outcome.outcome == OutcomeCode::Solved) given = FigureGiven{std::move(outcome), work_budget().steps - c0};
      FigureManualClock clock;
      FigureStats stats;
      auto figures = build_figures_stats(model, w.key, w.inputs, std::nullopt, std::nullopt, std::nullopt,
                                         std::move(given), clock, &stats);
      benchmark::DoNotOptimize(figures);
      // The time covers the solve and build_figures together.
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      times[i] = {std::min(times[i].first, ms), w.key};
      // Solve counts come from the last iteration only.
      solves[i] = stats.solves;
    }
  }
  // Indices sorted by best time; with 85 examples the median is order[42], the 43rd fastest, and
  // the slowest is the last.
  std::vector<std::size_t> order(times.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a].first < times[b].first; });
  const std::size_t median = order[order.size() / 2], slowest = order.back();
  state.counters["median_ms"] = times[median].first;
  state.counters["median_solves"] = static_cast<double>(solves[median]);
  state.counters["slowest_ms"] = times[slowest].first;
  state.counters["slowest_solves"] = static_cast<double>(solves[slowest]);
  state.SetLabel("median " + times[median].second + ", slowest " + times[slowest].second);
}
// Five fixed iterations, each over every example, so each time is the best of five.
BENCHMARK(BM_WorkedExamples)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
