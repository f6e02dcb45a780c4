// Runtime operators and value texts: Float + and *, Int +, BigInt * on 1000-bit operands,
// Fraction +, repr of a Float and fmt_sig(x, 12) through the runtime.
// CPython's figures for the same work: python3 tools/pyeval/timeit_runtime.py
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "num.h"
#include "py/numeric.h"
#include "py/text.h"

namespace {

// Doubles of every magnitude: quotients with long digit strings and values spread over 2^-100..2^100.
const std::vector<double>& doubles() {
  // Built once with a fixed seed, so every run formats the same 1024 values; odd slots hold i/7.0
  // (i = 3 gives 3/7), even slots a 53-bit random integer scaled by 2^e with e from -153 to 46.
  static const std::vector<double> xs = [] {
    std::vector<double> v(1024);
    std::mt19937_64 rng(7);
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i] =
          (i % 2) ? static_cast<double>(i) / 7.0 : std::ldexp(static_cast<double>(rng() >> 11), int(rng() % 200) - 153);
    }
    return v;
  }();
  return xs;
}

// Operands are built before the loop, so only the operator call is timed; DoNotOptimize keeps the
// result from being discarded.
template <class Op>
void binary(benchmark::State& state, const Value& a, const Value& b, Op op) {
  for (auto _ : state) {
    PyResult r = op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void BM_FloatAdd(benchmark::State& state) { binary(state, Value::from_float(1.5), Value::from_float(2.25), py_add); }
BENCHMARK(BM_FloatAdd);

void BM_FloatMul(benchmark::State& state) { binary(state, Value::from_float(1.5), Value::from_float(2.25), py_mul); }
BENCHMARK(BM_FloatMul);

void BM_IntAdd(benchmark::State& state) {
  binary(state, Value::from_int(123456789), Value::from_int(987654321), py_add);
}
BENCHMARK(BM_IntAdd);

// get_z_bits(999) draws a value below 2^999 and OR-ing in bit 999 makes each operand exactly 1000
// bits, so the product has 1999 or 2000 bits.
void BM_BigIntMul1000Bits(benchmark::State& state) {
  gmp_randclass rng(gmp_randinit_default);
  rng.seed(1);
  mpz_class one = 1;
  mpz_class top = one << 999;
  Value a = py_int_from_big(rng.get_z_bits(999) | top);
  Value b = py_int_from_big(rng.get_z_bits(999) | top);
  binary(state, a, b, py_mul);
}
BENCHMARK(BM_BigIntMul1000Bits);

// 355/113 plus -22/7 gives (2485 - 2486)/791, that is -1/791.
void BM_FractionAdd(benchmark::State& state) {
  binary(state, py_fraction_new(mpq_class(355, 113)), py_fraction_new(mpq_class(-22, 7)), py_add);
}
BENCHMARK(BM_FractionAdd);

void BM_FloatRepr(benchmark::State& state) {
  std::vector<Value> values;
  // Values are boxed before the loop so only py_repr is timed.
  for (double x : doubles()) values.push_back(Value::from_float(x));
  std::size_t i = 0;
  for (auto _ : state) {
    std::string s = py_repr(values[i]);
    benchmark::DoNotOptimize(s.data());
    // 1024 is a power of two, so the mask wraps the index: 1023 + 1 = 1024 masks to 0.
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_FloatRepr);

void BM_FmtSig12(benchmark::State& state) {
  const std::vector<double>& xs = doubles();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string s = fmt_sig(xs[i], 12);
    benchmark::DoNotOptimize(s.data());
    i = (i + 1) & 1023;
  }
}
BENCHMARK(BM_FmtSig12);

}  // namespace
