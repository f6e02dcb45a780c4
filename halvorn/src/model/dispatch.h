// The native dispatcher: the model's NativeDispatch, from a capability key and the engine's inputs
// to the procedure of that key, called with one owned Value per input in the pack's input order.
//
// Procedures are bound in their topic files (procedures/*.cpp), each of which lists its bindings
// through one function declared in procedures/procedures.h:
//   std::span<const ProcedureBinding> procedures_thermodynamics() {
//     static constexpr ProcedureBinding BOUND[] = {
//         bind<potential_temperature>("potential_temperature"),
//     };
//     return BOUND;
//   }
// A key of the dispatch table that no topic file binds answers None, as an unknown key does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/native.h"
#include "lib/binding.h"
#include "pack/pack.h"

// [SECTION] Dispatch table

// The largest number of inputs of any capability.
inline constexpr std::size_t NATIVE_MAX_INPUTS = 8;

// What the dispatcher passes for an input the request left out: nothing (a required input: the
// call answers None), the Float `value`, or None.
enum class NativeDefault : std::uint8_t { Required, Float, None };

struct NativeInput {
  std::string_view symbol;
  NativeDefault absent = NativeDefault::Required;
  double value = 0.0;
};

struct NativeSignature {
  std::string_view key;
  std::array<NativeInput, NATIVE_MAX_INPUTS> inputs{};
  std::size_t count = 0;
};

// The 85 capabilities with their inputs in pack order and their defaults.
std::span<const NativeSignature> native_signatures();

// The signature of a key, or nullptr.
const NativeSignature* native_signature(std::string_view key);

// The bound procedure of a key (searched in every topic file), or nullptr.
const ProcedureBinding* native_binding(std::string_view key);

// [SECTION] Dispatcher

// The model's native dispatcher, which the registry puts in Model::native: matches the key, builds
// the Values of its inputs (value_from_input, or the default), calls the procedure and finishes its
// result (finish_native). None for a key that is not one of the 85, a key whose procedure is not
// bound, or a required input missing from `args`.
NativeResult native_dispatch(const std::string& key, const NativeArgs& args);

// The part of native_dispatch after the key is matched: the inputs of `signature` from `args` (or
// their defaults) passed to `procedure`, whose result is finished. None when a required input is
// missing; a procedure whose arity is not the signature's is a program defect (a panic).
NativeResult native_call(const NativeSignature& signature, const ProcedureBinding& procedure, const NativeArgs& args);
