// The seismic magnitude, sample-list and atmospheric thermodynamics (a-n) procedures, each on its
// worked example (and the sample-list ones on longer lists too): the procedure through
// native_dispatch (its inputs made into values, the body with its checks and rounding, the answer
// finished for the engine), beside the same body in CPython (the Python replays, timed with
// timeit; counter cpython_ns). Targets: at most 10 us per solve, at least 5 times faster than
// CPython.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "model/dispatch.h"
#include "support/cpython_time.h"

namespace {

struct Example {
  const char* name;  // the benchmark's name: the key, or the key and the list size
  const char* key;
  const char* module;  // the replay's module
  NativeArgs args;
  std::string python_args;
};

CoercedValue num(double x) { return CoercedValue::number(x); }
CoercedValue vec(std::vector<double> xs) { return CoercedValue::vector(std::move(xs)); }

std::string python_list(const std::vector<double>& xs) {
  std::string s = "[";
  char buf[32];
  for (std::size_t i = 0; i < xs.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%.17g", xs[i]);
    s += (i ? ", " : "") + std::string(buf);
  }
  return s + "]";
}

// n picks on the hyperbola of V = 2500 m/s and t0 = 1 s, offsets 0 to 5 km.
std::pair<std::vector<double>, std::vector<double>> nmo_picks(std::size_t n) {
  std::vector<double> x, t;
  for (std::size_t i = 0; i < n; ++i) {
    double xi = 5000.0 * static_cast<double>(i) / static_cast<double>(n - 1);
    x.push_back(xi);
    t.push_back(std::sqrt(1.0 + (xi / 2500.0) * (xi / 2500.0)) + (i % 3 == 0 ? 0.0005 : -0.0003));
  }
  return {x, t};
}

// n magnitudes from 2.0 upward, a fixed spread.
std::vector<double> magnitudes(std::size_t n) {
  std::vector<double> m;
  for (std::size_t i = 0; i < n; ++i) m.push_back(2.0 + static_cast<double>((i * 37) % 23) / 10.0);
  return m;
}

std::vector<Example> examples() {
  std::vector<Example> out = {
      {"moment_magnitude", "moment_magnitude", "earth", {{"M0", num(1.1e21)}}, "1.1e21"},
      {"local_magnitude", "local_magnitude", "earth", {{"A", num(0.01)}, {"r", num(100000.0)}}, "0.01, 100000.0"},
      {"nmo_velocity",
       "nmo_velocity",
       "samples",
       {{"x", vec({0, 500, 1000, 1500, 2000})}, {"t", vec({1.0, 1.0198, 1.077, 1.1662, 1.2806})}},
       "[0.0, 500.0, 1000.0, 1500.0, 2000.0], [1.0, 1.0198, 1.077, 1.1662, 1.2806]"},
      {"isochron_age",
       "isochron_age",
       "samples",
       {{"x", vec({0.5, 1.2, 2.8, 4.1})}, {"y", vec({0.7121, 0.7221, 0.7449, 0.7634})}, {"lam", num(1.42e-11)}},
       "[0.5, 1.2, 2.8, 4.1], [0.7121, 0.7221, 0.7449, 0.7634], 1.42e-11"},
      {"gutenberg_richter_b_value",
       "gutenberg_richter_b_value",
       "samples",
       {{"mags", vec({2.1, 2.4, 2.0, 3.1, 2.6, 2.2, 2.9, 2.3, 2.0, 4.0, 2.5, 2.1})},
        {"Mc", num(2.0)},
        {"dM", num(0.1)}},
       "[2.1, 2.4, 2.0, 3.1, 2.6, 2.2, 2.9, 2.3, 2.0, 4.0, 2.5, 2.1], 2.0, 0.1"},
      {"moist_static_energy",
       "moist_static_energy",
       "thermo",
       {{"z", num(1500.0)}, {"T", num(288.15)}, {"q", num(0.008)}},
       "1500.0, 288.15, 0.008"},
      {"moist_air_density",
       "moist_air_density",
       "thermo",
       {{"p", num(100000.0)}, {"T", num(298.15)}, {"w", num(0.015)}},
       "100000.0, 298.15, 0.015"},
      {"moist_adiabatic_lapse_rate",
       "moist_adiabatic_lapse_rate",
       "thermo",
       {{"T", num(293.15)}, {"p", num(100000.0)}},
       "293.15, 100000.0"},
      {"lifting_condensation_level",
       "lifting_condensation_level",
       "thermo",
       {{"p", num(100000.0)}, {"T", num(303.15)}, {"Td", num(293.15)}},
       "100000.0, 303.15, 293.15"},
      {"isothermal_pressure",
       "isothermal_pressure",
       "thermo",
       {{"p0", num(101325.0)}, {"T", num(273.15)}, {"z", num(5000.0)}},
       "101325.0, 273.15, 5000.0"},
      {"hypsometric_thickness",
       "hypsometric_thickness",
       "thermo",
       {{"p1", num(100000.0)}, {"p2", num(50000.0)}, {"Tv", num(263.15)}},
       "100000.0, 50000.0, 263.15"},
      {"geopotential_height", "geopotential_height", "thermo", {{"z", num(10000.0)}}, "10000.0"},
      {"equivalent_potential_temperature",
       "equivalent_potential_temperature",
       "thermo",
       {{"p", num(85000.0)}, {"T", num(293.15)}, {"Td", num(288.15)}},
       "85000.0, 293.15, 288.15"},
      {"dry_adiabatic_ascent",
       "dry_adiabatic_ascent",
       "thermo",
       {{"T", num(293.15)}, {"dz", num(1500.0)}},
       "293.15, 1500.0"},
  };
  // Longer lists: the largest the generated requests use, and a long catalogue.
  auto [x12, t12] = nmo_picks(12);
  out.push_back({"nmo_velocity/12",
                 "nmo_velocity",
                 "samples",
                 {{"x", vec(x12)}, {"t", vec(t12)}},
                 python_list(x12) + ", " + python_list(t12)});
  std::vector<double> m60 = magnitudes(60), m1000 = magnitudes(1000);
  out.push_back({"gutenberg_richter_b_value/60",
                 "gutenberg_richter_b_value",
                 "samples",
                 {{"mags", vec(m60)}, {"Mc", num(2.0)}, {"dM", num(0.1)}},
                 python_list(m60) + ", 2.0, 0.1"});
  out.push_back({"gutenberg_richter_b_value/1000",
                 "gutenberg_richter_b_value",
                 "samples",
                 {{"mags", vec(m1000)}, {"Mc", num(2.0)}, {"dM", num(0.1)}},
                 python_list(m1000) + ", 2.0, 0.1"});
  return out;
}

const std::vector<Example>& EXAMPLES() {
  static const std::vector<Example> all = examples();
  return all;
}

// Seconds per call of each replay body in CPython, by benchmark name; empty when python3 cannot
// run.
const std::map<std::string, double>& cpython_seconds() {
  static const std::map<std::string, double> timed = [] {
    std::vector<CpythonTiming> timings;
    for (const Example& e : EXAMPLES())
      timings.push_back({e.name, std::string(e.module) + "." + e.key + "(" + e.python_args + ")", ""});
    return bench_cpython_seconds("earth, samples, thermo", timings);
  }();
  return timed;
}

// The CPython time of the example beside ours: counters cpython_ns and speedup (CPython's time
// per call over ours, timed around the loop).
void report_cpython(benchmark::State& state, const Example* e, std::chrono::steady_clock::duration elapsed) {
  auto it = cpython_seconds().find(e->name);
  if (it == cpython_seconds().end() || state.iterations() == 0) return;
  double ours = std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
  state.counters["cpython_ns"] = it->second * 1e9;
  state.counters["speedup"] = it->second * 1e9 / ours;
}

void procedure(benchmark::State& state, const Example* e) {
  std::string key = e->key;
  if (!native_dispatch(key, e->args).is_outputs()) state.SkipWithError("the example does not solve");
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    NativeResult r = native_dispatch(key, e->args);
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state, e, std::chrono::steady_clock::now() - start);
}

// The body alone: the procedure on its input values (made once, copied per call), without the
// dispatcher's lookups and the finisher; for reading where the time of a solve goes.
void body(benchmark::State& state, const Example* e) {
  const NativeSignature* signature = native_signature(e->key);
  const ProcedureBinding* binding = native_binding(e->key);
  std::vector<Value> inputs;
  for (std::size_t i = 0; i < signature->count; ++i) {
    auto found = e->args.find(std::string(signature->inputs[i].symbol));
    inputs.push_back(found != e->args.end() ? value_from_input(found->second)
                                            : Value::from_float(signature->inputs[i].value));
  }
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::vector<Value> args = inputs;
    PyResult r = binding->fn(args);
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state, e, std::chrono::steady_clock::now() - start);
}

int register_all() {
  for (const Example& e : EXAMPLES()) benchmark::RegisterBenchmark(e.name, procedure, &e);
  for (const Example& e : EXAMPLES()) benchmark::RegisterBenchmark((std::string("body/") + e.name).c_str(), body, &e);
  return 0;
}
const int REGISTERED = register_all();

}  // namespace
