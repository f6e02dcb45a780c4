// The math module through its value interface: math_call for exp, log, sinh and gamma, math_hypot,
// and pow (math_pow on two converted Floats, as math.pow does), each over 1024 arguments spread
// over the function's domain. CPython's figures for the same calls on the same arguments:
// python3 tools/mathcheck/timeit_math.py
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "py/mathmodule.h"
#include "py/numeric.h"
#include "pymath/routines.h"

namespace {

constexpr std::size_t N = 1024;

// The k-th of N arguments evenly over [lo, hi], nudged off the integers (gamma's table).
std::vector<Value> spread(double lo, double hi) {
  std::vector<Value> v;
  for (std::size_t k = 0; k < N; ++k) v.push_back(Value::from_float(lo + (hi - lo) * (k + 0.37) / N));
  return v;
}

void run_call(benchmark::State& state, const char* name, const std::vector<Value>& xs) {
  std::size_t i = 0;
  for (auto _ : state) {
    PyResult r = math_call(name, xs[i]);
    benchmark::DoNotOptimize(r.value().as_float());
    i = (i + 1) & (N - 1);
  }
}

void BM_exp(benchmark::State& s) { run_call(s, "exp", spread(-700.0, 700.0)); }
void BM_log(benchmark::State& s) { run_call(s, "log", spread(1e-3, 1e6)); }
void BM_sinh(benchmark::State& s) { run_call(s, "sinh", spread(-700.0, 700.0)); }
void BM_gamma(benchmark::State& s) { run_call(s, "gamma", spread(-170.0, 170.0)); }

// math.pow(x, y): both converted with py_to_float, then math_pow.
PyResult value_pow(const Value& x, const Value& y) {
  PyOr<double> a = py_to_float(x);
  if (!a.ok()) return a.take_error();
  PyOr<double> b = py_to_float(y);
  if (!b.ok()) return b.take_error();
  return Value::from_float(math_pow(a.value(), b.value()));
}

void BM_pow(benchmark::State& state) {
  std::vector<Value> xs = spread(0.01, 100.0), ys = spread(-100.0, 100.0);
  std::size_t i = 0;
  for (auto _ : state) {
    PyResult r = value_pow(xs[i], ys[(i * 7) & (N - 1)]);
    benchmark::DoNotOptimize(r.value().as_float());
    i = (i + 1) & (N - 1);
  }
}

void BM_hypot(benchmark::State& state) {
  std::vector<Value> xs = spread(-1e3, 1e3), ys = spread(-1e-3, 1e5);
  std::size_t i = 0;
  for (auto _ : state) {
    std::array<Value, 2> args{xs[i], ys[(i * 7) & (N - 1)]};
    PyResult r = math_hypot(args);
    benchmark::DoNotOptimize(r.value().as_float());
    i = (i + 1) & (N - 1);
  }
}

BENCHMARK(BM_exp);
BENCHMARK(BM_log);
BENCHMARK(BM_pow);
BENCHMARK(BM_sinh);
BENCHMARK(BM_gamma);
BENCHMARK(BM_hypot);

}  // namespace
