// The binding of a procedure function to its capability key: the function with its inputs type-erased, called
// with one owned Value per input in the pack's input order. Each topic file lists its bindings
// (procedures/procedures.h); the native dispatcher (model/dispatch.h) searches them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "pycore/value.h"

// A procedure with its inputs type-erased: `args` holds exactly `arity` owned Values, which the
// procedure takes over.
using NativeProcedureFn = PyResult (*)(std::span<Value> args);

struct ProcedureBinding {
  std::string_view key;
  NativeProcedureFn fn = nullptr;
  std::size_t arity = 0;
};

template <class R, class... A>
constexpr std::size_t procedure_arity(R (*)(A...)) {
  return sizeof...(A);
}

// Calls F with args[0], ..., args[n-1] moved into its parameters (Value or Num, in pack order).
template <auto F>
PyResult procedure_call(std::span<Value> args) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) { return F(std::move(args[I])...); }
  (std::make_index_sequence<procedure_arity(F)>{});
}

// The binding of a procedure function of any number of inputs to its capability key.
template <auto F>
constexpr ProcedureBinding bind(std::string_view key) {
  return {key, &procedure_call<F>, procedure_arity(F)};
}
