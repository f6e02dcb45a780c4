// The moist-air formulas: their stated values, their work steps, failures passed on unchanged, and
// agreement with the Python replays of the same steps.
#include "lib/moist.h"

#include <gtest/gtest.h>

#include <random>

#include "lib/constants.h"
#include "py/text.h"
#include "support/formula_replay.h"
#include "support/replay_runner.h"

namespace {

// Each case holds a label, an already computed Num and the text it must print; text() renders
// answers and refusals alike, so both compare as strings.
TEST(MoistFormulas, StatedValues) {
  struct Case {
    const char* what;
    Num got;
    const char* want;
  };
  // Every formula runs when this array is built, before any check; SCOPED_TRACE then names the
  // case that failed.
  Case cases[] = {
      {"L at the reference temperature", latent_heat(F(273.16)), "2500840.0"},
      // One kelvin (in doubles, 274.16 - 273.16) above it, lower by C_PL - C_PV = 2359.32...
      {"L a kelvin above", latent_heat(F(274.16)), "2498480.678011866"},
      {"es at the reference temperature", sat_vapor_pressure(F(273.16)), "611.2"},
      {"es just below the reference temperature", sat_vapor_pressure(F(273.15)), "610.7562873151444"},
      {"Bolton's dewpoint of E0", dewpoint_from_e(F(611.2)), "273.15"},
      {"not the inverse of es", dewpoint_from_e(sat_vapor_pressure(F(273.16))), "273.15"},
      {"es equal to p is refused", sat_mixing_ratio(F(611.2), F(273.16)),
       "refused: the saturation vapour pressure must be below the total pressure"},
      {"theta_e refused before anything else", theta_e_bolton(F(1000.0), F(300.0), F(298.15), true),
       "refused: the saturation vapour pressure must be below the total pressure"},
      {"theta_e", theta_e_bolton(F(85000.0), F(293.15), F(283.15), true), "334.9305916723304"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(c.got), c.want);
  }
}

TEST(MoistFormulas, SaturationPressureRisesOverTheAcceptedRange) {
  Num last = sat_vapor_pressure(F(228.15));
  // T grows by adding 0.1 again and again, so rounding builds up and the last T visited need not
  // be exactly 333.15.
  for (double T = 228.25; T <= 333.15; T += 0.1) {
    Num es = sat_vapor_pressure(F(T));
    // The comparison itself yields a PyOr<bool>, so an error on either side fails through ok() as
    // well as a false result does.
    PyOr<bool> rises = test(last < es);
    ASSERT_TRUE(rises.ok() && rises.value()) << T;
    last = es;
  }
}

// A zero temperature fails as a division, a zero vapour pressure as a log domain refusal, and text
// inputs as a type error, each printed unchanged.
TEST(MoistFormulas, FailuresPassUnchanged) {
  EXPECT_EQ(text(sat_vapor_pressure(F(0.0))), "ZeroDivisionError");
  EXPECT_EQ(text(dewpoint_from_e(F(0.0))), "refused: math domain error");
  EXPECT_EQ(text(latent_heat(S("300"))), "Type");
  EXPECT_EQ(text(sat_mixing_ratio(S("1000"), F(300.0))), "Type");
}

// Counted steps: + - * / < <=; powers, exp and log count none.
TEST(MoistFormulas, WorkSteps) {
  EXPECT_EQ(steps_of([] { return latent_heat(F(300.0)); }), 4u);
  EXPECT_EQ(steps_of([] { return sat_vapor_pressure(F(300.0)); }), 13u);
  EXPECT_EQ(steps_of([] { return dewpoint_from_e(F(1000.0)); }), 5u);
  // At 1000 Pa and 300 K the saturation test refuses, 3 steps fewer than the 17 at 100000 Pa.
  EXPECT_EQ(steps_of([] { return sat_mixing_ratio(F(100000.0), F(300.0)); }), 17u);
  EXPECT_EQ(steps_of([] { return sat_mixing_ratio(F(1000.0), F(300.0)); }), 14u);
  EXPECT_EQ(steps_of([] { return theta_e_bolton(F(85000.0), F(293.15), F(283.15), true); }), 50u);
  // The fourth argument set true costs 1 step more than false.
  EXPECT_EQ(steps_of([] { return theta_e_bolton(F(85000.0), F(293.15), F(283.15), false); }), 49u);
  // The same 14 steps as the refused mixing ratio, since the saturation refusal comes before any
  // other step.
  EXPECT_EQ(steps_of([] { return theta_e_bolton(F(1000.0), F(300.0), F(298.15), true); }), 14u);
}

TEST(MoistFormulas, AgreeWithReplays) {
  std::size_t n = replay_count(300);
  // The fixed seed makes every run draw the same inputs.
  std::mt19937_64 rng(3107);
  std::uniform_real_distribution<double> T(228.15, 333.15), p(100.0, 110000.0), e(10.0, 20000.0), unit(0.0, 1.0);
  std::vector<FormulaCall> calls;
  std::vector<Num> ours;
  for (std::size_t i = 0; i < n; ++i) {
    double t = T(rng), pp = p(rng), ee = e(rng);
    // The dewpoint is drawn between 228.15 and t, so it never exceeds the temperature.
    double td = 228.15 + (t - 228.15) * unit(rng);
    // calls and ours grow in step, so the i-th call matches the i-th result.
    calls.push_back({"latent_heat", {t}});
    ours.push_back(latent_heat(F(t)));
    calls.push_back({"sat_vapor_pressure", {t}});
    ours.push_back(sat_vapor_pressure(F(t)));
    calls.push_back({"dewpoint_from_e", {ee}});
    ours.push_back(dewpoint_from_e(F(ee)));
    calls.push_back({"sat_mixing_ratio", {pp, t}});
    ours.push_back(sat_mixing_ratio(F(pp), F(t)));
    calls.push_back({"theta_e_bolton", {pp, t, td}});
    ours.push_back(theta_e_bolton(F(pp), F(t), F(td), true));
  }
  std::size_t refused = expect_formulas_agree(calls, ours);
  // Pressures start at 100 Pa while es reaches thousands of pascals, so some draws must be
  // refused, and a count of zero fails.
  EXPECT_GT(refused, 0u);
}

}  // namespace
