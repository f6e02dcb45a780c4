// The wind and dynamics procedures and the radiation and solar position procedures on their
// worked examples: each through the native dispatcher (key lookup, input values, checks, formula,
// rounding, the finished answer), and each body alone (checks, formula, rounding: the procedure
// function called with its input values). CPython's figures for the same bodies (the replays):
//   python3 halvorn/tests/support/replays/timeit_replays.py KEY...
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>

#include "engine/engine_data.h"
#include "model/dispatch.h"

namespace {

CoercedValue num(double x) { return CoercedValue::number(x); }

const std::map<std::string, NativeArgs>& examples() {
  static const std::map<std::string, NativeArgs> table = {
      {"wind_speed_direction", {{"u", num(5.0)}, {"v", num(-3.0)}}},
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(225.0)}}},
      {"wind_chill", {{"T", num(263.15)}, {"V", num(8.33333)}}},
      {"rossby_wave_speed", {{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(6e6)}}},
      {"rossby_number", {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(45.0)}}},
      {"wien_peak_wavelength", {{"T", num(5772.0)}}},
      {"solar_elevation_angle", {{"lat", num(40.0)}, {"decl", num(23.44)}, {"H", num(0.0)}}},
      {"planetary_equilibrium_temperature", {{"S", num(1361.0)}, {"albedo", num(0.3)}}},
  };
  return table;
}

void BM_SolveNative(benchmark::State& state, const char* key) {
  const std::string k = key;
  const NativeArgs& args = examples().at(k);
  if (!native_dispatch(k, args).is_outputs()) state.SkipWithError("the worked example has no outputs");
  for (auto _ : state) {
    NativeResult r = native_dispatch(k, args);
    benchmark::DoNotOptimize(r);
  }
}

// The procedure function alone, given fresh input values in pack order on each call.
void BM_Body(benchmark::State& state, const char* key) {
  const NativeSignature* signature = native_signature(key);
  const ProcedureBinding* binding = native_binding(key);
  const NativeArgs& args = examples().at(key);
  std::array<Value, NATIVE_MAX_INPUTS> inputs;
  for (std::size_t i = 0; i < signature->count; ++i) {
    inputs[i] = value_from_input(args.at(std::string(signature->inputs[i].symbol)));
  }
  for (auto _ : state) {
    std::array<Value, NATIVE_MAX_INPUTS> values = inputs;
    PyResult r = binding->fn(std::span<Value>(values.data(), signature->count));
    benchmark::DoNotOptimize(r);
  }
}

#define BENCH_PROCEDURE(key)                    \
  BENCHMARK_CAPTURE(BM_SolveNative, key, #key); \
  BENCHMARK_CAPTURE(BM_Body, key, #key)

BENCH_PROCEDURE(wind_speed_direction);
BENCH_PROCEDURE(wind_components);
BENCH_PROCEDURE(wind_chill);
BENCH_PROCEDURE(rossby_wave_speed);
BENCH_PROCEDURE(rossby_number);
BENCH_PROCEDURE(wien_peak_wavelength);
BENCH_PROCEDURE(solar_elevation_angle);
BENCH_PROCEDURE(planetary_equilibrium_temperature);

}  // namespace
