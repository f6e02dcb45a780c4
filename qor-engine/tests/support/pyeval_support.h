// Runtime tests through the pyeval driver, in process, and differential runs against CPython.
//
// Tables of expected lines (each case runs in a fresh session; `line` may hold set-up lines before
// the one whose output is checked, separated by '\n'; `expected` is everything the case prints,
// lines joined by '\n'):
//
//   expect_pyeval({
//       {"7 % -3", "-2"},
//       {"x = [1]\nx += (2,)\nx", "[1, 2]"},
//       {"1 / 0", "!ZeroDivision"},
//   });
//
// Differential runs: all lines run in one session under pyeval and under CPython's twin
// (tools/pyeval/cpython_eval.py on QOR_PYTHON3) and their outputs are compared line by line. The
// runtime's deliberate differences from CPython are listed as deviations: input line -> the line
// pyeval must print instead of CPython's. With errors_by_kind, two error lines agree when their
// kinds agree (the runtime's messages are its own).
//
//   CpythonDiffOptions opt;
//   opt.deviations = {{"2**53 + 1 == 9007199254740992.0", "True"}};
//   expect_same_as_cpython({"1 + 2", "2**53 + 1 == 9007199254740992.0"}, opt);
//
// Lines must be cheap for CPython too (no 2 ** (2**32)).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct PyevalCase {
  std::string line;
  std::string expected;
};

// Runs each case in a fresh session and expects its printed lines (a gtest failure per mismatch).
void expect_pyeval(const std::vector<PyevalCase>& cases);

// What each line prints in one session: exactly one entry per line, empty where nothing prints.
std::vector<std::string> pyeval_per_line(const std::vector<std::string>& lines);
std::vector<std::string> cpython_per_line(const std::vector<std::string>& lines);

struct CpythonDiffOptions {
  bool errors_by_kind = false;
  std::map<std::string, std::string> deviations;  // input line -> what pyeval prints instead
  std::size_t max_reports = 20;                   // mismatches reported in full; the rest counted
};

// Compares the two runs line by line; reports every mismatch, and every deviation whose line is
// not among the lines, as a gtest failure. Answers the number of lines that agreed (deviations
// that held count as agreeing).
std::size_t expect_same_as_cpython(const std::vector<std::string>& lines, const CpythonDiffOptions& options = {});
