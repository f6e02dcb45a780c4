// The builtins and subscripts on containers: sum over 1000 floats, and a dict lookup by a str key
// in a 20-item dict (every key in turn, so the scan goes half-way on average).
// CPython's figures for the same work:
//   python3 -m timeit -s "import math; xs = [math.sqrt(i) * 0.1 for i in range(1, 1001)]" "sum(xs)"
//   python3 -m timeit -s "ks = ['input_%02d' % i for i in range(20)]; d = {k: float(i) for i, k in enumerate(ks)};
//     q = [('input_%02d' % i) for i in range(20)]" "for k in q: d[k]"     (divide by 20)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "py/containers.h"

namespace {

void BM_SumFloats1000(benchmark::State& state) {
  std::vector<Value> xs;
  for (int i = 1; i <= 1000; ++i) xs.push_back(Value::from_float(std::sqrt(double(i)) * 0.1));
  Value list = py_list_new(std::move(xs));
  for (auto _ : state) {
    PyResult r = py_sum(list);
    benchmark::DoNotOptimize(r.value().as_float());
  }
}
BENCHMARK(BM_SumFloats1000);

void BM_DictLookupStrKey20(benchmark::State& state) {
  std::vector<std::pair<Value, Value>> pairs;
  std::vector<Value> queries;  // equal texts in bodies of their own, as a procedure's keys are
  for (int i = 0; i < 20; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "input_%02d", i);
    pairs.emplace_back(py_str_new(key), Value::from_float(i));
    queries.push_back(py_str_new(key));
  }
  Value dict = py_dict_new(std::move(pairs));
  std::size_t i = 0;
  for (auto _ : state) {
    PyResult r = py_getitem(dict, queries[i]);
    benchmark::DoNotOptimize(r.value().as_float());
    i = i == 19 ? 0 : i + 1;
  }
}
BENCHMARK(BM_DictLookupStrKey20);

}  // namespace
