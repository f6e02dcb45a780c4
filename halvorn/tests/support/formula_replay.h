// The replays' shared formulas (replays/lib.py) as an oracle for the library's formulas: the same
// calls answered by CPython and by the runtime, compared as text.
#pragma once

#include <string>
#include <vector>

#include "py/value.h"

// One call: the function's name in lib.py and its Float arguments (theta_e_bolton gets its flag
// True and lcl_exact its exponent None after them).
struct FormulaCall {
  std::string function;
  std::vector<double> args;
};

// For each call, in order: the repr of the result, "refused: {message}" for a ValueError, or the
// exception's name. Empty when the replay could not run.
std::vector<std::string> replay_formulas(const std::vector<FormulaCall>& calls);

// A result of the runtime in the same form: the repr of the value, "refused: {message}" for a
// Value error, "ZeroDivisionError", "OverflowError", or the kind's name for another error.
std::string formula_text(const PyResult& result);
