// The replays' shared formulas (replays/lib.py) as an oracle for the library's formulas: the same
// calls answered by CPython and by the runtime, compared as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/formula.h"
#include "pycore/value.h"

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

// The library's results `ours` beside the replay's for the same calls: every text must be the
// same (the first few differences are reported with the call). Answers how many of the calls the
// library refused.
std::size_t expect_formulas_agree(const std::vector<FormulaCall>& calls, const std::vector<Num>& ours);

// A library result in the same form.
inline std::string text(const Num& x) { return formula_text(x.result()); }

// The steps the work budget counts while `f` runs.
template <class Fn>
std::uint64_t steps_of(Fn f) {
  std::uint64_t before = work_budget().steps;
  (void)f();
  return work_budget().steps - before;
}
