// The atmospheric thermodynamics and moisture procedures and their shared formulas, each on its
// worked example: the procedure through solve_native (its inputs made into values, the body with
// its checks and rounding, the answer finished for the engine), beside the same body in CPython
// (the Python replays, timed with timeit; counter cpython_ns). Target: at least 5 times faster
// than CPython.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lib/dispatch.h"
#include "lib/heat_index.h"
#include "lib/lcl.h"
#include "lib/moist.h"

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

// Nanoseconds per call of each body in CPython, by name; empty when python3 cannot run.
const std::map<std::string, double>& cpython_ns() {
  static const std::map<std::string, double> timed = [] {
    std::string script = "import sys, timeit\nsys.path.insert(0, '" QOR_SOURCE_DIR
                         "/halvorn/tests/support/replays')\nimport lib, thermo, moisture\n"
                         "def t(name, stmt):\n"
                         "    timer = timeit.Timer(stmt, globals=globals())\n"
                         "    n, _ = timer.autorange()\n"
                         "    best = min(timer.repeat(5, n)) / n\n"
                         "    print(name, best * 1e9)\n";
    for (const Example& e : EXAMPLES)
      script += std::string("t('") + e.key + "', '" + e.module + "." + e.key + "(" + e.python_args + ")')\n";
    for (const Formula& f : FORMULAS) script += std::string("t('") + f.name + "', '" + f.python_call + "')\n";
    std::string path = "/tmp/qor_atmosphere_bench.py";
    if (FILE* out = std::fopen(path.c_str(), "w")) {
      std::fputs(script.c_str(), out);
      std::fclose(out);
    }
    std::map<std::string, double> ns;
    if (FILE* py = popen(("/usr/bin/python3 " + path).c_str(), "r")) {
      char name[128];
      double value;
      while (std::fscanf(py, "%127s %lf", name, &value) == 2) ns[name] = value;
      pclose(py);
    }
    std::remove(path.c_str());
    return ns;
  }();
  return timed;
}

void report_cpython(benchmark::State& state, const std::string& name) {
  auto it = cpython_ns().find(name);
  if (it != cpython_ns().end()) state.counters["cpython_ns"] = it->second;
}

void procedure(benchmark::State& state, const Example* e) {
  std::string key = e->key;
  if (!solve_native(key, e->args).is_outputs()) state.SkipWithError("the worked example does not solve");
  for (auto _ : state) {
    NativeResult r = solve_native(key, e->args);
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state, key);
}

void formula(benchmark::State& state, const Formula* f) {
  if (!f->run().ok()) state.SkipWithError("the formula fails");
  for (auto _ : state) {
    Num r = f->run();
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state, f->name);
}

// With --benchmark_repetitions, the fastest repetition is the one least disturbed by other work
// on the machine; CPython's figure is its fastest of five repeats too.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

int register_all() {
  for (const Example& e : EXAMPLES)
    benchmark::RegisterBenchmark(e.key, procedure, &e)->ComputeStatistics("min", fastest);
  for (const Formula& f : FORMULAS)
    benchmark::RegisterBenchmark(f.name, formula, &f)->ComputeStatistics("min", fastest);
  return 0;
}
const int REGISTERED = register_all();

}  // namespace
