// Number texts of doubles: float repr, %g with 12 figures, fixed and exponent forms.
// CPython's figures for the same work: python3 tools/numcheck/timeit_num.py
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "num.h"

namespace {

// A mix of the doubles a computation prints: results of arithmetic (thirds, roots, logarithms),
// short decimals, integers, and values spread over the whole exponent range.
const std::vector<double>& mixed_doubles() {
  static const std::vector<double> xs = [] {
    std::vector<double> v;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 1; v.size() < 1024; ++i) {
      v.push_back(1.0 / i);
      v.push_back(std::sqrt(double(i)) * 101.325);
      v.push_back(std::log(double(i)) - 273.15);
      v.push_back(i * 0.1);
      v.push_back(double(i * 37));
      v.push_back(std::ldexp(unit(rng), int(rng() % 200) - 100));
      v.push_back(-unit(rng) * 1e-6);
      v.push_back(unit(rng) * 6.02214076e23);
    }
    return v;
  }();
  return xs;
}

template <typename F>
void run_mix(benchmark::State& state, F f) {
  const std::vector<double>& xs = mixed_doubles();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string s = f(xs[i]);
    benchmark::DoNotOptimize(s.data());
    i = (i + 1) & 1023;
  }
}

void BM_FloatRepr(benchmark::State& state) {
  run_mix(state, [](double x) { return fmt_float_repr(x); });
}
BENCHMARK(BM_FloatRepr);

void BM_Sig12(benchmark::State& state) {
  run_mix(state, [](double x) { return fmt_sig(x, 12); });
}
BENCHMARK(BM_Sig12);

void BM_Sig17(benchmark::State& state) {
  run_mix(state, [](double x) { return fmt_sig(x, 17); });
}
BENCHMARK(BM_Sig17);

void BM_Fixed3(benchmark::State& state) {
  run_mix(state, [](double x) { return fmt_float_fixed(x, 3); });
}
BENCHMARK(BM_Fixed3);

void BM_Exp6(benchmark::State& state) {
  run_mix(state, [](double x) { return fmt_float_exp(x, 6); });
}
BENCHMARK(BM_Exp6);

}  // namespace
