// The Python replays of the procedures (support/replays) as a differential oracle: seeded random
// requests for one capability, answered by the replay and by solve_native, compared exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "native.h"
#include "py/value.h"

struct ReplayComparison {
  std::size_t requests = 0;
  std::size_t solved = 0;   // both answered outputs, the same doubles in the same order
  std::size_t refused = 0;  // both refused with the same text
  std::size_t failed = 0;   // the replay failed (ZeroDivisionError, ...), the library refused
  std::vector<std::string> disagreements;  // request, replay answer and ours, one line each
};

// How many requests per capability a differential test compares: `fallback`, or the number in
// the environment variable QOR_REPLAY_SAMPLES when it is set (for longer local runs).
std::size_t replay_samples(std::size_t fallback);

// Generates `n` requests for `key` with the replays' generator (seeded; a share `refused_share`
// of them kept even when the replay refuses them, so the checks are compared too), answers each
// with the replay and with solve_native, and compares: outputs by symbol order and exact double
// (sign of zero included), refusals by text; where the replay fails on accepted input (division
// by zero, overflow, an output that is not finite) the library must refuse with its own text for
// that failure. A replay that cannot run is one disagreement.
ReplayComparison replay_compare(std::string_view key, std::size_t n, std::string_view seed, double refused_share);

// Number inputs of one request: symbol and SI value, finite.
using ReplayInputs = std::vector<std::pair<std::string, double>>;

// The same comparison for requests made by the caller (for instance drawn around and beyond the
// accepted ranges, so that refusals are compared too).
ReplayComparison replay_compare_inputs(std::string_view key, const std::vector<ReplayInputs>& requests);

// The same comparison for request lines written by the caller, one compact JSON object
// {"key": ..., "inputs": {...}} each, for inputs that are not all numbers (vectors).
ReplayComparison replay_compare_lines(std::string_view key, const std::vector<std::string>& lines);

// One input drawn uniformly on [lo, hi].
struct ReplayRange {
  const char* symbol;
  double lo, hi;
};

// `n` requests of the inputs drawn on their ranges (seeded, the same requests every run), each
// range's bounds drawn now and then.
std::vector<ReplayInputs> replay_draw(std::size_t n, std::uint64_t seed, std::initializer_list<ReplayRange> ranges);

// The replays' shared formulas (lib.py) called with Float arguments: for each call, the function's
// name and its arguments (theta_e_bolton gets its flag True and lcl_exact its exponent None as
// the last argument), the answer is the repr of its result, "refused: {message}" for a
// ValueError, or the name of any other exception. Empty when the replay could not run.
struct FormulaCall {
  std::string function;
  std::vector<double> args;
};
std::vector<std::string> replay_formulas(const std::vector<FormulaCall>& calls);

// A formula's result in the same form: the repr of the value, "refused: {message}" for a Value
// error, "ZeroDivisionError", "OverflowError" or the runtime's kind name otherwise.
std::string formula_text(const PyResult& result);

// The inputs of a request object ({"key": ..., "inputs": {...}}) as the engine passes them: a
// number as a Number (an Integer for greenhouse_n_layers' N), an array of numbers as a Vector, a
// text as a Text.
NativeArgs replay_request_args(const Json& request);
