// The heat index regression: the values of each branch and adjustment at their bounds, work steps,
// and agreement with the Python replay of the same steps.
#include "lib/heat_index.h"

#include <gtest/gtest.h>

#include <random>

#include "py/text.h"
#include "support/formula_replay.h"
#include "support/replay_runner.h"

namespace {

// The cases run from the cold branch through the simple value and the regression. The dry
// adjustment adds 10 steps to both the simple value and the regression, and the humid adjustment
// adds 8. RH is a fraction, and the humid test on it is strict: 0.85 takes no adjustment, while T
// = 87 with RH 0.86 does.
TEST(HeatIndexNws, Branches) {
  struct Case {
    const char* what;
    Num T, RH;
    const char* want;
    // How far the global work counter moves during the one call.
    std::uint64_t steps;
  };
  Case cases[] = {
      {"cold: T itself, unconverted", I(35), F(0.5), "35", 7},
      {"cold: T itself", F(35.0), F(0.5), "35.0", 7},
      {"simple value below 80 °F", F(75.0), F(0.5), "74.55", 8},
      {"simple value, humidity above 0.13", F(80.0), F(0.2), "78.64", 8},
      {"simple value lowered for dry air", F(80.0), F(0.05), "77.24900565942997", 18},
      {"simple value lowered, no humidity", F(80.0), F(0.0), "76.5852591965737", 18},
      {"regression", F(90.0), F(0.5), "94.5969412", 34},
      {"regression", F(89.6), F(0.7), "104.73669262320023", 34},
      {"regression, dry", F(100.0), F(0.1), "94.12248266218745", 44},
      {"regression, dry at both inclusive bounds", F(112.0), F(0.13), "108.98888765999999", 44},
      {"regression, humid", F(85.0), F(0.9), "101.78080360000023", 42},
      {"regression, humid at the inclusive bound of T", F(87.0), F(0.86), "106.5850450599999", 42},
      {"regression, humidity 0.85 is not humid", F(85.0), F(0.85), "99.11403150000024", 34},
      {"regression alone above 112 °F", F(130.0), F(1.0), "501.70134990000014", 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter is cumulative, so steps are measured as its difference around the call.
    std::uint64_t before = work_budget().steps;
    Num HI = heat_index_nws(c.T, c.RH);
    EXPECT_EQ(work_budget().steps - before, c.steps);
    EXPECT_EQ(text(HI), c.want);
  }
  // A string temperature is not computed on: the result's text is "Type".
  EXPECT_EQ(text(heat_index_nws(S("90"), F(0.5))), "Type");
}

TEST(HeatIndexNws, AgreesWithReplay) {
  // The seed is fixed, so every run replays the same inputs.
  std::size_t n = replay_count(2000);
  std::mt19937_64 rng(3111);
  std::uniform_real_distribution<double> wide(20.0, 140.0), hot(80.0, 130.0), unit(0.0, 1.0);
  std::vector<FormulaCall> calls;
  std::vector<Num> ours;
  for (std::size_t i = 0; i < n; ++i) {
    // Every fourth T spans 20–140 °F, and the rest lie in 80–130 °F, where the regression applies.
    double T = i % 4 == 0 ? wide(rng) : hot(rng);
    // One RH in five is below 0.13 for the dry adjustment and one in five lies in 0.85–1 for the
    // humid one. The rest are uniform over 0–1.
    double RH = i % 5 == 0 ? unit(rng) * 0.13 : i % 5 == 1 ? 0.85 + 0.15 * unit(rng) : unit(rng);
    calls.push_back({"heat_index_nws", {T, RH}});
    ours.push_back(heat_index_nws(F(T), F(RH)));
  }
  // Every call is replayed at once and compared one to one with the native results in the same
  // order.
  expect_formulas_agree(calls, ours);
}

}  // namespace
