#include "support/solve_text.h"

#include "lib/dispatch.h"
#include "py/value.h"

std::string native_text(const NativeResult& result) {
  if (result.is_none()) return "none";
  if (result.is_refused()) return "refused: " + std::get<NativeRefused>(result.data).message;
  std::string out;
  for (const auto& [symbol, value] : std::get<NativeOutputs>(result.data).values) {
    if (!out.empty()) out += ", ";
    out += symbol + "=" + (value.is_number() ? value.number_text() : json_write(value));
  }
  return out;
}

namespace {
NativeArgs number_args(NumberInputs inputs) {
  NativeArgs args;
  for (const auto& [symbol, x] : inputs) args.emplace(symbol, CoercedValue::number(x));
  return args;
}
}  // namespace

std::string solve_text(std::string_view key, NumberInputs inputs) {
  return native_text(solve_native(std::string(key), number_args(inputs)));
}

std::uint64_t solve_steps(std::string_view key, NumberInputs inputs) {
  NativeArgs args = number_args(inputs);
  std::string k(key);
  std::uint64_t before = work_budget().steps;
  NativeResult r = solve_native(k, args);
  return work_budget().steps - before;
}
