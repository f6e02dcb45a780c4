// A procedure's own inputs for benchmarks that time its body alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/dispatch.h"
#include "py/engine_data.h"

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
