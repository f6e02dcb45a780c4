#include "support/solve_text.h"

#include "model/dispatch.h"
#include "pycore/value.h"
#include "support/replay_runner.h"

namespace {

NativeArgs number_args(const NumberInputs& inputs) {
  NativeArgs args;
  for (const auto& [symbol, x] : inputs) args.emplace(symbol, CoercedValue::number(x));
  return args;
}

}  // namespace

std::string solve_text(std::string_view key, const NumberInputs& inputs) {
  return native_answer_text(native_dispatch(std::string(key), number_args(inputs)));
}

std::uint64_t solve_steps(std::string_view key, const NumberInputs& inputs) {
  NativeArgs args = number_args(inputs);
  std::string k(key);
  std::uint64_t before = work_budget().steps;
  NativeResult r = native_dispatch(k, args);
  return work_budget().steps - before;
}
