// Distances, geochronology, seismology, plate tectonics and isostasy, sediment procedures on their
// worked examples (and the geodesic's slowest iteration met in a random search): each through
// native_dispatch, from the engine's coerced inputs to the finished answer, and its body alone (the
// bound procedure on ready Values), beside the same procedure in the CPython replays
// (halvorn/tests/support/replays) timed with timeit when the program starts.
// Counters on the body runs: cpython_us is the replay's time per call; speedup is that time over ours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "model/dispatch.h"
#include "support/cpython_time.h"
#include "support/procedure_bench.h"

namespace {

struct Example {
  const char* name;
  const char* key;
  NativeArgs args;
  const char* python_inputs;  // the same request's inputs as a Python dict
};

CoercedValue num(double x) { return CoercedValue::number(x); }

const std::vector<Example>& examples() {
  static const std::vector<Example> all = {
      {"epicentral_distance",
       "epicentral_distance",
       {{"lat1", num(35.7)}, {"lon1", num(139.7)}, {"lat2", num(51.5)}, {"lon2", num(-0.1)}},
       "dict(lat1=35.7, lon1=139.7, lat2=51.5, lon2=-0.1)"},
      {"geodesic_distance_azimuth",
       "geodesic_distance_azimuth",
       {{"lat1", num(35.7)}, {"lon1", num(139.7)}, {"lat2", num(51.5)}, {"lon2", num(-0.1)}},
       "dict(lat1=35.7, lon1=139.7, lat2=51.5, lon2=-0.1)"},
      {"geodesic_distance_azimuth/7_iterations",
       "geodesic_distance_azimuth",
       {{"lat1", num(-12.176339675146878)},
        {"lon1", num(-45.92874805718705)},
        {"lat2", num(-0.6850148492473238)},
        {"lon2", num(73.03703780011458)}},
       "dict(lat1=-12.176339675146878, lon1=-45.92874805718705, lat2=-0.6850148492473238, "
       "lon2=73.03703780011458)"},
      {"radiometric_age",
       "radiometric_age",
       {{"ratio", num(0.5)}, {"half_life", num(1.25e9)}},
       "dict(ratio=0.5, half_life=1.25e9)"},
      {"radiocarbon_age", "radiocarbon_age", {{"F", num(0.5)}}, "dict(F=0.5)"},
      {"radioactive_decay_remaining",
       "radioactive_decay_remaining",
       {{"half_life", num(5730)}, {"t", num(10000)}},
       "dict(half_life=5730.0, t=10000.0)"},
      {"potassium_argon_age", "potassium_argon_age", {{"ratio", num(0.0055)}}, "dict(ratio=0.0055)"},
      {"sp_epicentral_distance",
       "sp_epicentral_distance",
       {{"dt", num(10)}, {"vp", num(6000)}, {"vs", num(3500)}},
       "dict(dt=10.0, vp=6000.0, vs=3500.0)"},
      {"seismic_velocities_from_young",
       "seismic_velocities_from_young",
       {{"E", num(7e10)}, {"nu", num(0.25)}, {"rho", num(2700)}},
       "dict(E=7e10, nu=0.25, rho=2700.0)"},
      {"seismic_velocities_from_moduli",
       "seismic_velocities_from_moduli",
       {{"K", num(5e10)}, {"mu", num(3e10)}, {"rho", num(2700)}},
       "dict(K=5e10, mu=3e10, rho=2700.0)"},
      {"seafloor_depth_age", "seafloor_depth_age", {{"t", num(50)}}, "dict(t=50.0)"},
      {"pratt_isostasy",
       "pratt_isostasy",
       {{"h", num(3000)}, {"rho0", num(2800)}, {"D", num(100000)}},
       "dict(h=3000.0, rho0=2800.0, D=100000.0)"},
      {"plate_velocity",
       "plate_velocity",
       {{"pole_lat", num(61.5)}, {"pole_lon", num(-73.7)}, {"omega", num(0.75)}, {"lat", num(35)}, {"lon", num(-120)}},
       "dict(pole_lat=61.5, pole_lon=-73.7, omega=0.75, lat=35.0, lon=-120.0)"},
      {"paleolatitude", "paleolatitude", {{"I_deg", num(60)}}, "dict(I_deg=60.0)"},
      {"stream_power", "stream_power", {{"Q", num(100)}, {"S", num(0.002)}}, "dict(Q=100.0, S=0.002)"},
      {"stokes_settling_velocity",
       "stokes_settling_velocity",
       {{"d", num(5e-05)}, {"rho_s", num(2650)}, {"rho_f", num(1000)}, {"mu", num(0.001)}},
       "dict(d=5e-05, rho_s=2650.0, rho_f=1000.0, mu=0.001)"},
  };
  return all;
}

// Seconds per call of each replay procedure on its arguments (defaults filled in as the
// dispatcher fills them): the best of five timeit repeats.
const std::map<std::string, double>& cpython_seconds() {
  static const std::map<std::string, double> times = [] {
    std::vector<CpythonTiming> timings;
    for (const Example& e : examples()) {
      timings.push_back({e.name, "f(*a)",
                         std::string("f = registry.TABLE['") + e.key + "'][0]\n" + "a = registry.arguments('" + e.key +
                             "', " + e.python_inputs + ")\n"});
    }
    return bench_cpython_seconds("registry", timings);
  }();
  return times;
}

// From the engine's coerced inputs to the finished answer.
void BM_Solve(benchmark::State& state, const Example* e) { bench_procedure_solve(state, e->key, e->args); }

// The procedure alone: its Values in pack order (defaults as the dispatcher passes them), copied
// for each call since the procedure owns them, and its result dictionary.
void BM_Body(benchmark::State& state, const Example* e) {
  const ProcedureBinding* binding = native_binding(e->key);
  std::vector<Value> inputs = bench_procedure_inputs(e->key, e->args);
  for (auto _ : state) {
    std::vector<Value> args = inputs;
    PyResult r = binding->fn(args);
    benchmark::DoNotOptimize(r);
  }
  bench_report_cpython(state, cpython_seconds(), e->name);
}

const bool REGISTERED = [] {
  for (const Example& e : examples()) {
    benchmark::RegisterBenchmark((std::string("BM_Solve/") + e.name).c_str(), BM_Solve, &e);
    benchmark::RegisterBenchmark((std::string("BM_Body/") + e.name).c_str(), BM_Body, &e);
  }
  return true;
}();

}  // namespace
