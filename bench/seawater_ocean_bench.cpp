// Seawater, ocean pressure and wave procedures through native_dispatch (from the engine's coerced
// inputs to the finished answer), each on its worked example, beside the same procedure in the
// CPython replays (halvorn/tests/support/replays), timed with timeit when the program starts.
// Counters: cpython_us is the replay's time per call; speedup is that time over ours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "model/dispatch.h"
#include "support/cpython_time.h"
#include "support/procedure_bench.h"

namespace {

struct Example {
  const char* key;
  NativeArgs args;
  const char* python_args;  // the same call's arguments for the replay function
};

CoercedValue num(double x) { return CoercedValue::number(x); }

const Example EXAMPLES[] = {
    {"sound_speed_seawater", {{"S", num(35)}, {"T", num(283.15)}, {"p", num(1e7)}}, "35.0, 283.15, 1e7"},
    {"seawater_potential_temperature",
     {{"S", num(35)}, {"T", num(276.15)}, {"p", num(5e7)}, {"pr", num(0)}},
     "35.0, 276.15, 5e7, 0.0"},
    {"seawater_freezing_point", {{"S", num(35)}, {"p", num(0)}}, "35.0, 0.0"},
    {"seawater_density_surface", {{"S", num(35)}, {"T", num(288.15)}}, "35.0, 288.15"},
    {"seawater_density", {{"S", num(35)}, {"T", num(275.15)}, {"p", num(4e7)}}, "35.0, 275.15, 4e7"},
    {"seawater_adiabatic_gradient", {{"S", num(35)}, {"T", num(283.15)}, {"p", num(1e7)}}, "35.0, 283.15, 1e7"},
    {"pure_water_density", {{"T", num(277.15)}}, "277.15"},
    {"wave_dispersion", {{"T", num(10)}, {"h", num(20)}}, "10.0, 20.0"},
    {"shallow_water_wave", {{"h", num(4000)}, {"distance", num(5e6)}}, "4000.0, 5e6"},
    {"ocean_pressure_from_depth", {{"depth", num(1000)}, {"lat", num(30)}}, "1000.0, 30.0"},
    {"ocean_depth_from_pressure", {{"p", num(1e7)}, {"lat", num(30)}}, "1e7, 30.0"},
};

// Seconds per call of each replay procedure: the best of five timeit repeats.
const std::map<std::string, double>& cpython_seconds() {
  static const std::map<std::string, double> times = [] {
    std::vector<CpythonTiming> timings;
    for (const Example& e : EXAMPLES)
      timings.push_back({e.key, std::string("ocean.") + e.key + "(" + e.python_args + ")", ""});
    return bench_cpython_seconds("ocean", timings);
  }();
  return times;
}

void report_cpython(benchmark::State& state, const std::string& key) {
  bench_report_cpython(state, cpython_seconds(), key);
}

void BM_Procedure(benchmark::State& state, const Example* e) {
  if (bench_procedure_solve(state, e->key, e->args)) report_cpython(state, e->key);
}

void BM_Body(benchmark::State& state, const Example* e) {
  bench_procedure_body(state, e->key, e->args);
  report_cpython(state, e->key);
}

const bool REGISTERED = [] {
  for (const Example& e : EXAMPLES)
    benchmark::RegisterBenchmark((std::string("solve/") + e.key).c_str(), BM_Procedure, &e);
  for (const Example& e : EXAMPLES) benchmark::RegisterBenchmark((std::string("body/") + e.key).c_str(), BM_Body, &e);
  return true;
}();

}  // namespace
