// The procedure library's own costs: one formula step on `Num` beside the runtime operation it
// runs, a comparison, clean_number, the input checks, potential_temperature (body and through
// native_dispatch) beside its CPython replay, and the dispatcher's input and answer conversions.
// Counters: cpython_us is the replay's time per call (timeit, best of five); speedup is that time
// over ours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine_data.h"
#include "lib/finish.h"
#include "lib/seawater.h"
#include "model/dispatch.h"
#include "procedures/procedure.h"
#include "py/containers.h"
#include "py/numeric.h"
#include "support/cpython_time.h"

namespace {

// [SECTION] One step

void BM_runtime_py_mul(benchmark::State& state) {
  // Each product is fed back as a, so every multiply waits on the last; each step scales a by
  // about 1.0000005, about e^0.5 per million iterations, so it grows slowly rather than
  // overflowing.
  Value a = Value::from_float(1.000001), b = Value::from_float(0.9999995);
  for (auto _ : state) {
    PyResult r = py_mul(a, b);
    a = r.take();
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_runtime_py_mul);

void BM_num_mul_float(benchmark::State& state) {
  // The same chain as BM_runtime_py_mul, on Num floats.
  Num a = F(1.000001), b = F(0.9999995);
  for (auto _ : state) {
    a = a * b;
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_num_mul_float);

void BM_num_add_float(benchmark::State& state) {
  // 1e-300 is far below half an ulp of 1.5, so a stays exactly 1.5 for the whole run.
  Num a = F(1.5), b = F(1e-300);
  for (auto _ : state) {
    a = a + b;
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_num_add_float);

void BM_num_div_float(benchmark::State& state) {
  // Each step divides a by about 1.0000009, so a shrinks slowly and stays far from underflow over
  // a run.
  Num a = F(1.000001), b = F(1.0000001);
  for (auto _ : state) {
    a = a / b;
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_num_div_float);

void BM_num_mul_int_float(benchmark::State& state) {
  Num a = F(1.000001);
  for (auto _ : state) {
    // An int on the left of a float Num; multiplying by 1 leaves a unchanged, so only the
    // mixed-type path is timed.
    a = 1 * a;
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_num_mul_int_float);

// A Horner polynomial of 8 steps with float literals, as the seawater formulas write them.
void BM_num_horner8(benchmark::State& state) {
  Num t = F(12.5);
  for (auto _ : state) {
    // Passing t through DoNotOptimize each time keeps the compiler from folding the whole
    // polynomial into a constant.
    benchmark::DoNotOptimize(t);
    // Four multiplications and four additions, which the steps counter records as 8.
    Num r = 999.842594 + (0.06793952 + (-0.00909529 + (1.001685e-4 + 6.536332e-9 * t) * t) * t) * t;
    benchmark::DoNotOptimize(r);
  }
  state.counters["steps"] = 8;
}
BENCHMARK(BM_num_horner8);

void BM_num_exp(benchmark::State& state) {
  Num x = F(0.5);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    Num r = exp(x);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_num_exp);

void BM_num_pow(benchmark::State& state) {
  Num x = F(1.17), k = F(KAPPA_VALUE);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    Num r = pow(x, k);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_num_pow);

void BM_condition_range(benchmark::State& state) {
  Num S = F(35.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(S);
    // S = 35 lies in 0 to 42, so the passing path of require is timed.
    PyResult r = require(0 <= S && S <= 42, "practical salinity must be between 0 and 42");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_condition_range);

// [SECTION] Rounding and checks

void BM_clean_number(benchmark::State& state) {
  // Outputs as procedures make them: full doubles of many digits, and a short one.
  const double xs[] = {1507.8867454290134, 0.000123456789012345, 1025.9717984124412, 3.4217,
                       -17.38712002223,    2.0e-7 / 3.0,         316.29173617365254, 9.80665e5 / 7.0};
  // The low three bits of i cycle through the eight values in turn.
  std::size_t i = 0;
  for (auto _ : state) {
    PyResult r = clean_number(Value::from_float(xs[i++ & 7]));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_clean_number);

void BM_check_finite_two(benchmark::State& state) {
  Num T = F(10.0), h = F(20.0);
  for (auto _ : state) {
    PyResult r = check_finite({{"T", T}, {"h", h}});
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_check_finite_two);

void BM_check_temperature(benchmark::State& state) {
  Num T = F(298.15);
  for (auto _ : state) {
    // 298.15 lies inside 150 to 350, so the check passes.
    PyResult r = check_temperature(T, 150, 350, "temperature");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_check_temperature);

void BM_check_seawater(benchmark::State& state) {
  Num S = F(35.0), T = F(283.15), p = F(1e7);
  for (auto _ : state) {
    // One fixed seawater state, checked the same way every iteration.
    PyResult r = check_seawater(S, T, p);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_check_seawater);

// [SECTION] Dispatch and answer

void BM_value_from_input(benchmark::State& state) {
  CoercedValue in = CoercedValue::number(298.15);
  for (auto _ : state) {
    Value v = value_from_input(in);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_value_from_input);

void BM_finish_native_one_output(benchmark::State& state) {
  for (auto _ : state) {
    // The one-entry dictionary is built inside the loop, so its construction is timed along with
    // finish_native.
    NativeResult r = finish_native(py_dict_new({{py_str_new("theta"), Value::from_float(311.974528751)}}));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_finish_native_one_output);

void BM_signature_lookup(benchmark::State& state) {
  std::string key = "wind_speed_direction";
  for (auto _ : state) {
    // Both lookups use the same key on every iteration, so each result goes through DoNotOptimize
    // to keep the calls in place.
    benchmark::DoNotOptimize(native_signature(key));
    benchmark::DoNotOptimize(native_binding(key));
  }
}
BENCHMARK(BM_signature_lookup);

// [SECTION] potential_temperature

void report_cpython(benchmark::State& state) {
  // Static, so the CPython timing runs once, on the first report after a timed loop, and both
  // potential_temperature benchmarks share it.
  static const std::map<std::string, double> seconds =
      bench_cpython_seconds("thermo", {{"potential_temperature", "thermo.potential_temperature(298.15, 85000.0)", ""}});
  bench_report_cpython(state, seconds, "potential_temperature");
}

void BM_potential_temperature_body(benchmark::State& state) {
  const ProcedureBinding* binding = native_binding("potential_temperature");
  // The two Values are set again before each call, since the procedure takes its Values, as
  // BM_Body in the earth benchmarks also copies them per call.
  std::vector<Value> args(2);
  for (auto _ : state) {
    args[0] = Value::from_float(298.15);
    args[1] = Value::from_float(85000.0);
    PyResult r = binding->fn(args);
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state);
}
BENCHMARK(BM_potential_temperature_body);

void BM_potential_temperature_native_dispatch(benchmark::State& state) {
  // Coerced numbers as the engine hands them over, so the run covers conversion, the procedure and
  // the answer.
  NativeArgs args{{"T", CoercedValue::number(298.15)}, {"p", CoercedValue::number(85000.0)}};
  std::string key = "potential_temperature";
  for (auto _ : state) {
    NativeResult r = native_dispatch(key, args);
    benchmark::DoNotOptimize(r);
  }
  report_cpython(state);
}
BENCHMARK(BM_potential_temperature_native_dispatch);

}  // namespace
