// format(value, spec) through the runtime: format(x, '.3f'), format(x, ',.2f'), format(n, ',').
// CPython's figures for the same calls: python3 tools/numcheck/timeit_num.py
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "pyfmt/pyfmt.h"

namespace {

// Floats of the sizes a result table shows, and integers from one to eighteen digits.
const std::vector<Value>& floats() {
  static const std::vector<Value> xs = [] {
    std::vector<Value> v;
    for (int i = 1; i <= 1024; ++i) v.push_back(Value::from_float(std::sqrt(double(i)) * std::pow(10.0, i % 9 - 2)));
    return v;
  }();
  return xs;
}

const std::vector<Value>& ints() {
  static const std::vector<Value> xs = [] {
    std::vector<Value> v;
    std::int64_t n = 7;
    for (int i = 1; i <= 1024; ++i) {
      v.push_back(Value::from_int(i % 2 ? n : -n));
      n = n > 100000000000000000 ? 7 : n * 13 + 1;
    }
    return v;
  }();
  return xs;
}

void run_format(benchmark::State& state, const std::vector<Value>& values, const char* spec) {
  std::size_t i = 0;
  for (auto _ : state) {
    PyResult r = py_format(values[i], spec);
    benchmark::DoNotOptimize(r.value().body());
    i = (i + 1) & 1023;
  }
}

void BM_FormatFloatFixed3(benchmark::State& state) { run_format(state, floats(), ".3f"); }
BENCHMARK(BM_FormatFloatFixed3);

void BM_FormatFloatGroupedFixed2(benchmark::State& state) { run_format(state, floats(), ",.2f"); }
BENCHMARK(BM_FormatFloatGroupedFixed2);

void BM_FormatIntGrouped(benchmark::State& state) { run_format(state, ints(), ","); }
BENCHMARK(BM_FormatIntGrouped);

}  // namespace
