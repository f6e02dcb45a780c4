/*
 * Runs named formula calls through lib.py under CPython and compares each answer, as text, with
 * the library's own results. replay_formulas writes one JSON array per call to the script's
 * standard input and collects one printed line per call. formula_text renders a runtime result in
 * the same form the script prints, so expect_formulas_agree can compare the two strings index by
 * index.
 */
#include "support/formula_replay.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "json.h"
#include "py/text.h"
#include "support/python_oracle.h"

namespace {

// theta_e_bolton and lcl_exact get a trailing argument when called with three, so callers pass
// only Floats; a ValueError prints as "refused: " and its message, and any other exception prints
// as its type name, matching formula_text.
constexpr const char* SCRIPT = R"(import json, sys
sys.path.insert(0, REPLAYS)
import lib
for line in sys.stdin:
    name, *args = json.loads(line)
    if name == "theta_e_bolton" and len(args) == 3:
        args.append(True)
    if name == "lcl_exact" and len(args) == 3:
        args.append(None)
    try:
        print(repr(getattr(lib, name)(*args)))
    except ValueError as e:
        print("refused: " + str(e))
    except Exception as e:
        print(type(e).__name__)
)";

}  // namespace

std::vector<std::string> replay_formulas(const std::vector<FormulaCall>& calls) {
  // REPLAYS is put ahead of the script as a Python string literal, so the script can add the
  // replays directory to its path before importing lib.
  std::string script = "REPLAYS = " + json_quote(QOR_SOURCE_DIR "/halvorn/tests/support/replays") + "\n" + SCRIPT;
  std::string input;
  for (const FormulaCall& c : calls) {
    Json::Array items{Json::string(c.function)};
    // The repr of a finite double is a JSON number that reads back to the same double.
    for (double x : c.args) items.push_back(Json::number(py_repr(Value::from_float(x))));
    input += json_write(Json::array(std::move(items))) + "\n";
  }
  std::vector<std::string> out;
  int status = python_run(script, input, [&](std::string_view line) { out.emplace_back(line); });
  // Lines are matched to calls only by position, so a failed run or a wrong line count gives an
  // empty vector rather than misaligned answers.
  if (status != 0 || out.size() != calls.size()) out.clear();
  return out;
}

std::string formula_text(const PyResult& result) {
  if (result.ok()) return py_repr(result.value());
  const PyError& e = result.error();
  switch (e.kind) {
    case PyErrorKind::Value:
      return "refused: " + e.message;
    case PyErrorKind::ZeroDivision:
      return "ZeroDivisionError";
    case PyErrorKind::Overflow:
      return "OverflowError";
    default:
      return py_error_kind_name(e.kind);
  }
}

std::size_t expect_formulas_agree(const std::vector<FormulaCall>& calls, const std::vector<Num>& ours) {
  std::vector<std::string> want = replay_formulas(calls);
  EXPECT_EQ(want.size(), calls.size());
  // `ours` is indexed by the same i as `calls`, so it must hold at least as many results.
  if (want.size() != calls.size()) return 0;
  std::size_t differ = 0, refused = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    std::string got = text(ours[i]);
    refused += got.starts_with("refused: ");
    // Only the first ten differences get a report, but differ keeps counting so the final
    // expectation shows the total.
    if (got != want[i] && ++differ <= 10) {
      std::string args;
      for (double x : calls[i].args) {
        char buf[32];
        // %.17g prints enough digits for each argument to read back as the same double.
        std::snprintf(buf, sizeof buf, "%s%.17g", args.empty() ? "" : ", ", x);
        args += buf;
      }
      ADD_FAILURE() << calls[i].function << "(" << args << ") #" << i << ": " << got << " vs " << want[i];
    }
  }
  EXPECT_EQ(differ, 0u);
  return refused;
}
