// qor-solve: the engine's line-driven test driver.
//
// Each input line is one of:
// - blank, or starting with "#" (after blanks): prints nothing;
// - a request, a JSON object {"key": text, "inputs": ..., "target": text or null}: prints the
//   Outcome of solve as its compact JSON. "inputs" is an object of symbol to value, or a list of
//   [symbol, value] pairs (a symbol may repeat); absent or null means no inputs. "target" may be
//   absent. Each value is converted with json_to_input;
// - anything else: prints one line "!Driver: {reason}".
// Any bytes give one of these answers; every answer that is not a driver line is a JSON object.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/engine.h"

struct QorSolveRequest {
  std::string key;
  InputList inputs;
  std::optional<std::string> target;
};

// The request a line holds, or the reason it is not one (the text after "!Driver: ").
std::variant<QorSolveRequest, std::string> qor_solve_read_request(std::string_view line);

// The line a request line prints, or nothing for a blank or comment line.
std::optional<std::string> qor_solve_line(const Model& model, std::string_view line);

// A native dispatcher for packs made for tests: every argument comes back as an output of the
// same symbol (its value as the runtime would hand it over and convert it back), residual 0.
NativeResult qor_solve_echo_native(const std::string& key, const NativeArgs& args);
