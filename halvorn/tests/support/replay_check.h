// Differential checks of the native procedures against their Python replays
// (tests/support/replays) with spoiled inputs that JSON cannot carry (NaN, infinities), beside
// replay_compare of replay_runner.h; and the worked examples of the embedded pack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/native.h"

struct ReplayTally {
  std::size_t requests = 0;
  std::size_t outputs = 0;  // both answered outputs, the same doubles
  std::size_t refused = 0;  // both refused, the same text
  std::size_t failed = 0;   // the replay failed (a case the library refuses), refused here
  std::size_t differ = 0;
  std::string report;  // the first few disagreements, one per line
};

// Draws `n` requests of `key` with gen_inputs.py (seed `seed`, a share `refused_share` of them kept
// even when refused), spoils a share `spoiled_share` of them (one or two number inputs replaced by
// NaN, an infinity, a value at the ends of the double range or beyond a usual bound, so that the
// checks and their order are compared too), answers each with the replay and with native_dispatch,
// and counts.
ReplayTally replay_tally(std::string_view key, std::size_t n, std::string_view seed, double refused_share,
                         double spoiled_share = 0.0);

// A request's inputs as the engine hands them to the dispatcher: a JSON number becomes a Number
// (the Int input N of greenhouse_n_layers an Integer), {"float": "nan"} (or "inf", "-inf") that
// Number, a text a Text, a list of numbers a Vector.
NativeArgs replay_args(const Json& inputs);

// Whether the native answer is the one the replay gave: the same output symbols in order with
// the same doubles (sign of zero included), the same refusal text, or, where the replay's formula
// fails on accepted inputs, the library's refusal for that failure. Otherwise `why` says how
// they differ.
bool replay_agrees(const Json& want, const NativeResult& got, std::string& why);

// Counts one request (its line `request`) whose replay answered `want` and the library `got`: an
// agreement by the replay's kind of answer, a disagreement with the first few reported.
void replay_tally_add(ReplayTally& tally, const std::string& request, const Json& want, const NativeResult& got);

// The worked example of a capability's pack entry ("solve('key', a='5 m/s', b=45)") as the
// dispatcher's inputs: each argument's number, which must be written in the SI unit of its
// input's kind (or be a plain number for the kind "number"). Empty, with `why` set, when the
// pack has no such native entry or an argument does not read that way.
NativeArgs pack_example_args(std::string_view key, std::string& why);

// The output symbols of the capability's pack entry, in pack order (empty when it has none).
std::vector<std::string> pack_output_symbols(std::string_view key);
