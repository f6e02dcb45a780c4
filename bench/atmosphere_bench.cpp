// The atmospheric thermodynamics and moisture procedures and their shared formulas, each on its
// worked example: the procedure through native_dispatch (its inputs made into values, the body with
// its checks and rounding, the answer finished for the engine) and its body alone (key/body),
// beside the same body in CPython (the Python replays, timed with timeit; counter cpython_ns).
// Target: bodies at least 5 times faster than CPython.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lib/heat_index.h"
#include "lib/lcl.h"
#include "lib/moist.h"
#include "model/dispatch.h"
#include "support/cpython_time.h"

namespace {

struct Example {
  const char* key;
  const char* module;  // the replay's module
  NativeArgs args;
  const char* python_args;
};

CoercedValue num(double x) { return CoercedValue::number(x); }

const Example EXAMPLES[] = {
    {"potential_temperature", "thermo", {{"T", num(298.15)}, {"p", num(85000.0)}}, "298.15, 85000.0"},
    {"temperature_from_potential_temperature",
     "thermo",
     {{"theta", num(300.0)}, {"p", num(70000.0)}},
     "300.0, 70000.0"},
    {"virtual_temperature", "thermo", {{"T", num(303.15)}, {"w", num(0.02)}}, "303.15, 0.02"},
    {"scale_height", "thermo", {{"T", num(288.15)}}, "288.15"},
    {"standard_atmosphere_pressure", "thermo", {{"z", num(1500.0)}}, "1500.0"},
    {"standard_atmosphere_height", "thermo", {{"p", num(50000.0)}}, "50000.0"},
    {"pressure_with_lapse_rate",
     "thermo",
     {{"p0", num(101325.0)}, {"T0", num(288.15)}, {"gamma", num(0.0065)}, {"z", num(3000.0)}},
     "101325.0, 288.15, 0.0065, 3000.0"},
    {"saturation_vapor_pressure", "moisture", {{"T", num(298.15)}}, "298.15"},
    {"saturation_mixing_ratio", "moisture", {{"p", num(100000.0)}, {"T", num(298.15)}}, "100000.0, 298.15"},
    {"specific_humidity_from_dewpoint", "moisture", {{"p", num(100000.0)}, {"Td", num(288.15)}}, "100000.0, 288.15"},
    {"relative_humidity_from_dewpoint", "moisture", {{"T", num(298.15)}, {"Td", num(288.15)}}, "298.15, 288.15"},
};

struct Formula {
  const char* name;
  const char* python_call;
  Num (*run)();
};

const Formula FORMULAS[] = {
    {"sat_vapor_pressure", "lib.sat_vapor_pressure(298.15)", [] { return sat_vapor_pressure(F(298.15)); }},
    {"theta_e_bolton", "lib.theta_e_bolton(85000.0, 293.15, 283.15, True)",
     [] { return theta_e_bolton(F(85000.0), F(293.15), F(283.15), true); }},
    {"lcl_exact", "lib.lcl_exact(100000.0, 303.15, 293.15, None)",
     [] { return lcl_exact(F(100000.0), F(303.15), F(293.15)); }},
    {"lambert_w_m1", "lib.lambert_w_m1(-0.2)", [] { return lambert_w_m1(F(-0.2)); }},
    {"heat_index_nws", "lib.heat_index_nws(90.0, 0.5)", [] { return heat_index_nws(F(90.0), F(0.5)); }},
};

// Nanoseconds per call of a statement in CPython (timeit, the best of five repeats), or a negative
// number when python3 cannot run. Each is timed when its benchmark first runs, so that both
// figures meet the same load of the machine.
double cpython_time(const std::string& stmt) {
  static std::map<std::string, double> timed;
  auto it = timed.find(stmt);
  if (it != timed.end()) return it->second;
  std::map<std::string, double> seconds = bench_cpython_seconds("lib, thermo, moisture", {{"stmt", stmt, ""}});
  auto found = seconds.find("stmt");
  return timed[stmt] = found == seconds.end() ? -1.0 : found->second * 1e9;
}

std::string python_call(const Example& e) { return std::string(e.module) + "." + e.key + "(" + e.python_args + ")"; }

void report_cpython(benchmark::State& state, const std::string& stmt) {
  double ns = cpython_time(stmt);
  if (ns > 0) state.counters["cpython_ns"] = ns;
}

void procedure(benchmark::State& state, const Example* e) {
  std::string key = e->key;
  if (!native_dispatch(key, e->args).is_outputs()) state.SkipWithError("the worked example does not solve");
  for (auto _ : state) {
    NativeResult r = native_dispatch(key, e->args);
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state, python_call(*e));
}

// The body alone, as CPython's figure times it: the procedure called with its input values in pack
// order, answering its dictionary.
void body(benchmark::State& state, const Example* e) {
  const NativeSignature* signature = native_signature(e->key);
  const ProcedureBinding* binding = native_binding(e->key);
  if (!signature || !binding) {
    state.SkipWithError("no such procedure");
    return;
  }
  std::vector<double> inputs;
  for (std::size_t i = 0; i < signature->count; ++i)
    inputs.push_back(std::get<0>(e->args.at(std::string(signature->inputs[i].symbol)).data));
  std::vector<Value> args(inputs.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < inputs.size(); ++i) args[i] = Value::from_float(inputs[i]);
    PyResult r = binding->fn(args);
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state, python_call(*e));
}

void formula(benchmark::State& state, const Formula* f) {
  if (!f->run().ok()) state.SkipWithError("the formula fails");
  for (auto _ : state) {
    Num r = f->run();
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state, f->python_call);
}

// With --benchmark_repetitions, the fastest repetition is the one least disturbed by other work
// on the machine; CPython's figure is its fastest of five repeats too.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

int register_all() {
  for (const Example& e : EXAMPLES) {
    benchmark::RegisterBenchmark(e.key, procedure, &e)->ComputeStatistics("min", fastest);
    benchmark::RegisterBenchmark((std::string(e.key) + "/body").c_str(), body, &e)->ComputeStatistics("min", fastest);
  }
  for (const Formula& f : FORMULAS)
    benchmark::RegisterBenchmark(f.name, formula, &f)->ComputeStatistics("min", fastest);
  return 0;
}
const int REGISTERED = register_all();

}  // namespace
