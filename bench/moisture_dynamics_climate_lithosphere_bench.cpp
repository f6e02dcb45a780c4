// The moisture and heat index, atmosphere and ocean dynamics, radiation and climate, and
// lithosphere and groundwater procedures through native_dispatch (from the engine's coerced inputs
// to the finished answer), each on its worked example, and their bodies alone, beside the same
// procedure in the CPython replays (halvorn/tests/support/replays), timed with timeit when the
// program starts. Counters: cpython_us is the replay's time per call; speedup is that time over ours.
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

// One worked example: the key names both the native procedure and its CPython timing, args holds
// the engine's coerced inputs by symbol, and python_call is the replay expression given to timeit
// as written.
struct Example {
  const char* key;
  NativeArgs args;
  // Spells out every positional argument of the replay, including ones args leaves unnamed:
  // half_space_heat_flow passes 1300.0, 3.3 and 1e-06 beside t alone, and co2_radiative_forcing
  // passes None.
  const char* python_call;  // the same call of the replay function
};

// Whole values such as num(2000) still go in as numbers, so inputs that must be an integer or a
// text (N of greenhouse_n_layers, flow of gradient_wind) use CoercedValue::integer and
// CoercedValue::text directly.
CoercedValue num(double x) { return CoercedValue::number(x); }

// A static array, so the &e pointers handed to RegisterBenchmark stay valid for the whole run;
// each key appears once, since benchmark names and CPython times are both looked up by key.
const Example EXAMPLES[] = {
    {"mixing_ratio", {{"e", num(2000)}, {"p", num(100000)}}, "moisture.mixing_ratio(2000.0, 100000.0)"},
    {"dewpoint_from_vapor_pressure", {{"e", num(1700)}}, "moisture.dewpoint_from_vapor_pressure(1700.0)"},
    {"dewpoint_from_relative_humidity",
     {{"T", num(303.15)}, {"RH", num(0.6)}},
     "moisture.dewpoint_from_relative_humidity(303.15, 0.6)"},
    {"heat_index", {{"T", num(305.15)}, {"RH", num(0.7)}}, "moisture.heat_index(305.15, 0.7)"},
    {"coriolis_parameter", {{"lat", num(45)}}, "dynamics.coriolis_parameter(45.0)"},
    {"inertial_period", {{"lat", num(45)}}, "dynamics.inertial_period(45.0)"},
    {"geostrophic_wind",
     {{"lat", num(45)}, {"dz", num(60)}, {"dn", num(500000)}},
     "dynamics.geostrophic_wind(45.0, 60.0, 500000.0)"},
    {"gradient_wind",
     {{"lat", num(45)}, {"R", num(500000)}, {"Vg", num(20)}, {"flow", CoercedValue::text("cyclonic")}},
     "dynamics.gradient_wind(45.0, 500000.0, 20.0, 'cyclonic')"},
    {"ekman_transport",
     {{"tau", num(0.1)}, {"lat", num(45)}, {"rho", num(1025)}},
     "dynamics.ekman_transport(0.1, 45.0, 1025.0)"},
    {"ekman_depth", {{"Az", num(0.05)}, {"lat", num(45)}}, "dynamics.ekman_depth(0.05, 45.0)"},
    {"brunt_vaisala_frequency",
     {{"theta", num(300)}, {"dtheta_dz", num(0.003)}},
     "dynamics.brunt_vaisala_frequency(300.0, 0.003)"},
    {"dipole_inclination", {{"lat", num(45)}}, "dynamics.dipole_inclination(45.0)"},
    {"blackbody_flux", {{"T", num(288)}, {"eps", num(1)}}, "radiation.blackbody_flux(288.0, 1.0)"},
    {"greenhouse_single_layer",
     {{"S", num(1361)}, {"albedo", num(0.3)}, {"eps", num(0.78)}},
     "radiation.greenhouse_single_layer(1361.0, 0.3, 0.78)"},
    {"greenhouse_n_layers",
     {{"S", num(1361)}, {"albedo", num(0.3)}, {"N", CoercedValue::integer(2)}},
     "radiation.greenhouse_n_layers(1361.0, 0.3, 2)"},
    {"daily_mean_insolation",
     {{"lat", num(45)}, {"decl", num(23.44)}, {"S0", num(1361)}},
     "radiation.daily_mean_insolation(45.0, 23.44, 1361.0)"},
    {"co2_radiative_forcing",
     {{"C", num(560)}, {"C0", num(280)}},
     "radiation.co2_radiative_forcing(560.0, 280.0, None)"},
    {"energy_balance_response",
     {{"F", num(3.7)}, {"lam", num(0.8)}, {"C", num(4.2e8)}, {"t", num(10)}},
     "radiation.energy_balance_response(3.7, 0.8, 4.2e8, 10.0)"},
    {"half_space_heat_flow", {{"t", num(50)}}, "lithosphere.half_space_heat_flow(50.0, 1300.0, 3.3, 1e-06)"},
    {"gravity_at_latitude", {{"lat", num(45)}, {"z", num(0)}}, "lithosphere.gravity_at_latitude(45.0, 0.0)"},
    {"geotherm_radiogenic",
     {{"T0", num(283.15)}, {"q0", num(0.065)}, {"k", num(2.5)}, {"A", num(1e-06)}, {"z", num(10000)}},
     "lithosphere.geotherm_radiogenic(283.15, 0.065, 2.5, 1e-06, 10000.0)"},
    {"elastic_constants_from_velocities",
     {{"Vp", num(6000)}, {"Vs", num(3460)}, {"rho", num(2700)}},
     "lithosphere.elastic_constants_from_velocities(6000.0, 3460.0, 2700.0)"},
    {"darcy_flow",
     {{"K", num(0.0001)}, {"A", num(50)}, {"dh", num(2)}, {"L", num(100)}},
     "lithosphere.darcy_flow(0.0001, 50.0, 2.0, 100.0, None)"},
    {"buried_sphere_anomaly",
     {{"drho", num(500)}, {"R", num(100)}, {"z", num(200)}},
     "lithosphere.buried_sphere_anomaly(500.0, 100.0, 200.0)"},
    {"bouguer_slab", {{"drho", num(2670)}, {"h", num(100)}}, "lithosphere.bouguer_slab(2670.0, 100.0)"},
    {"airy_isostasy",
     {{"h", num(3000)}, {"rho_c", num(2800)}, {"rho_m", num(3300)}},
     "lithosphere.airy_isostasy(3000.0, 2800.0, 3300.0, None)"},
};

// Seconds per call of each replay procedure: the best of five timeit repeats.
const std::map<std::string, double>& cpython_seconds() {
  // The lambda runs once, on the first call from any benchmark, so every replay is timed in one
  // batch before that first benchmark reports its counters.
  static const std::map<std::string, double> times = [] {
    std::vector<CpythonTiming> timings;
    // Each timing is keyed by the procedure key, the same string report_cpython looks up later.
    for (const Example& e : EXAMPLES) timings.push_back({e.key, e.python_call, ""});
    // Every python_call reaches its function through one of these four modules.
    return bench_cpython_seconds("moisture, dynamics, radiation, lithosphere", timings);
  }();
  return times;
}

// Looks the key up in the single timing table built above.
void report_cpython(benchmark::State& state, const std::string& key) {
  bench_report_cpython(state, cpython_seconds(), key);
}

// The CPython counters are added only when bench_procedure_solve returns true, so a procedure that
// fails its example reports no speedup.
void BM_Procedure(benchmark::State& state, const Example* e) {
  if (bench_procedure_solve(state, e->key, e->args)) report_cpython(state, e->key);
}

// Reports the CPython time whatever bench_procedure_body does, so the body's speedup sets the bare
// body against the whole replay call.
void BM_Body(benchmark::State& state, const Example* e) {
  bench_procedure_body(state, e->key, e->args);
  report_cpython(state, e->key);
}

// Runs during static initialization, before main, registering a solve/ and a body/ benchmark for
// each example; all the solve/ ones come first.
const bool REGISTERED = [] {
  for (const Example& e : EXAMPLES)
    benchmark::RegisterBenchmark((std::string("solve/") + e.key).c_str(), BM_Procedure, &e);
  for (const Example& e : EXAMPLES) benchmark::RegisterBenchmark((std::string("body/") + e.key).c_str(), BM_Body, &e);
  return true;
}();

}  // namespace
