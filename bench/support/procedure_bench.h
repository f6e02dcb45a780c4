// Procedure benchmarks: a worked example solved from the engine's coerced inputs to the finished
// answer, and the procedure's body alone on its own inputs.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_data.h"
#include "model/dispatch.h"

// The Values the bound procedure of `key` takes for these coerced inputs, in pack order: each given
// input as the dispatcher passes it, an absent one as its default (its Float, or None).
inline std::vector<Value> bench_procedure_inputs(std::string_view key, const NativeArgs& args) {
  const NativeSignature* signature = native_signature(key);
  std::vector<Value> inputs;
  for (std::size_t i = 0; i < signature->count; ++i) {
    const NativeInput& input = signature->inputs[i];
    auto given = args.find(std::string(input.symbol));
    if (given != args.end()) {
      inputs.push_back(value_from_input(given->second));
    } else {
      inputs.push_back(input.absent == NativeDefault::Float ? Value::from_float(input.value) : Value::none());
    }
  }
  return inputs;
}

// native_dispatch of the worked example, timed; false (the benchmark skipped) when it does not solve.
inline bool bench_procedure_solve(benchmark::State& state, const std::string& key, const NativeArgs& args) {
  if (!native_dispatch(key, args).is_outputs()) {
    state.SkipWithError("the worked example does not solve");
    return false;
  }
  for (auto _ : state) {
    NativeResult r = native_dispatch(key, args);
    benchmark::DoNotOptimize(r);
  }
  return true;
}

// The procedure body alone: its Values in pack order, straight into the bound function (no
// dispatch, no conversion of the answer), the same work as the replay function.
inline void bench_procedure_body(benchmark::State& state, const std::string& key, const NativeArgs& args) {
  const ProcedureBinding* binding = native_binding(key);
  std::vector<Value> inputs = bench_procedure_inputs(key, args);
  std::vector<Value> values(inputs.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < inputs.size(); ++i) values[i] = inputs[i];
    PyResult r = binding->fn(values);
    benchmark::DoNotOptimize(r);
  }
}
