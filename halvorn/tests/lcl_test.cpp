// The lower Lambert W branch and the exact lifting condensation level: stated values, the domain,
// both start values, the bounded iteration, work steps, and agreement with the Python replays.
#include "lib/lcl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "lib/rounding.h"
#include "py/text.h"
#include "support/formula_replay.h"
#include "support/replay_runner.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double LO = -1.0 / 2.718281828459045;  // the double nearest -1/e, as the formula makes it

// Work steps of lambert_w_m1: -1/e (1), the domain test (2), the branch-point test (2), the start
// test (1), the start value (10 for the series, 3 for the logarithms) and 15 per Halley step.
constexpr std::uint64_t lambert_steps(bool series, std::uint64_t halley) { return 6 + (series ? 10 : 3) + 15 * halley; }

TEST(LambertWm1, DomainAndBranchPoint) {
  const std::string OUTSIDE = std::string("refused: ") + LAMBERT_DOMAIN_MESSAGE;
  struct Case {
    double x;
    std::string want;
    std::uint64_t steps;
  };
  Case cases[] = {
      {LO, "-1.0", 5},    {std::nextafter(LO, -1.0), OUTSIDE, 2},
      {-1.0, OUTSIDE, 2}, {0.0, OUTSIDE, 3},
      {-0.0, OUTSIDE, 3}, {0.5, OUTSIDE, 3},
      {NaN, OUTSIDE, 2},  {std::nextafter(LO, 0.0), "-1.0000000124475066", lambert_steps(true, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(text(lambert_w_m1(F(c.x))), c.want);
    EXPECT_EQ(steps_of([&] { return lambert_w_m1(F(c.x)); }), c.steps);
  }
}

TEST(LambertWm1, StartValuesAndIterations) {
  struct Case {
    double x;
    const char* want;
    bool series;
    std::uint64_t halley;
  };
  Case cases[] = {
      {-0.25, "-2.15329236411035", false, 4},  // -0.25 is not below -0.25: the logarithms
      {-0.3, "-1.7813370234216277", true, 3},
      {-0.1, "-3.577152063957297", false, 3},
      {-1e-300, "-697.3227762954601", false, 2},
      // Close to -1/e the iterates alternate between two doubles: the 100th is the answer.
      {-0.3678794411714384, "-1.0000001467594248", true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(text(lambert_w_m1(F(c.x))), c.want);
    EXPECT_EQ(steps_of([&] { return lambert_w_m1(F(c.x)); }), lambert_steps(c.series, c.halley));
  }
  // Where exp(w) underflows the denominator of the smallest arguments becomes zero.
  EXPECT_EQ(text(lambert_w_m1(F(-5e-324))), "ZeroDivisionError");
  EXPECT_EQ(text(lambert_w_m1(F(-1e-310))), "-720.3811592879922");
}

TEST(LambertWm1, SolvesItsEquationOnTheLowerBranch) {
  std::mt19937_64 rng(108);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 2000; ++i) {
    double x = i % 2 ? LO * unit(rng) : -std::exp(-700.0 * unit(rng)) * 0.25;
    if (x == 0.0 || x < LO) continue;
    Num w = lambert_w_m1(F(x));
    ASSERT_TRUE(w.ok()) << x;
    double v = w.value().as_float();
    EXPECT_LE(v, -1.0) << x;
    // exp(v) in doubles is good to about |v| units in the last place.
    EXPECT_NEAR(v * std::exp(v), x, 1e-15 * (1.0 - v) * std::abs(x)) << x;
  }
}

TEST(LclExact, StatedValues) {
  struct Case {
    const char* what;
    double p, T, Td;
    const char* want;
  };
  Case cases[] = {
      {"worked example", 100000.0, 303.15, 293.15, "(86421.30262324378, 290.8124963524074)"},
      {"saturated air is at its level", 100000.0, 293.15, 293.15, "(100000.0, 293.15)"},
      {"es(333.15) above p", 10000.0, 333.15, 333.15,
       "refused: the saturation vapour pressure must be below the total pressure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(lcl_exact(F(c.p), F(c.T), F(c.Td))), c.want);
  }
  // Below the dewpoint and the starting pressure.
  Num level = lcl_exact(F(100000.0), F(303.15), F(293.15));
  ASSERT_TRUE(level.ok());
  EXPECT_LT(level.value().tuple().items[0].as_float(), 100000.0);
  EXPECT_LT(level.value().tuple().items[1].as_float(), 293.15);
  // Saturated air: the level is where the parcel starts, to 12 significant digits.
  for (double T : {228.15, 260.0, 300.0, 333.15}) {
    SCOPED_TRACE(T);
    Num at = lcl_exact(F(110000.0), F(T), F(T));
    ASSERT_TRUE(at.ok());
    EXPECT_EQ(py_repr(clean_number(at.value().tuple().items[0]).value()), "110000.0");
    EXPECT_EQ(py_repr(clean_number(at.value().tuple().items[1]).value()), py_repr(Value::from_float(T)));
  }
}

TEST(LclExact, WorkStepsAndExponent) {
  // 68 steps besides the Lambert W (three saturation pressures among them), refused after 14.
  EXPECT_EQ(steps_of([] { return lcl_exact(F(100000.0), F(303.15), F(293.15)); }), 68 + lambert_steps(false, 4));
  EXPECT_EQ(steps_of([] { return lcl_exact(F(10000.0), F(333.15), F(333.15)); }), 14u);
  // A function in place of None gives the exponent of RH.
  EXPECT_EQ(text(lcl_exact(F(100000.0), F(303.15), F(293.15), Num(make_wrap_degrees()))),
            "(1298.5288497133529, 88.01238367599436)");
}

TEST(LclExact, AgreesWithReplays) {
  std::size_t n = replay_count(300);
  std::mt19937_64 rng(3108);
  std::uniform_real_distribution<double> T(228.15, 333.15), p(10000.0, 110000.0), unit(0.0, 1.0);
  std::vector<FormulaCall> calls;
  std::vector<Num> ours;
  for (std::size_t i = 0; i < n; ++i) {
    double t = T(rng), pp = p(rng);
    double td = i % 10 == 0 ? t : 228.15 + (t - 228.15) * unit(rng);
    calls.push_back({"lcl_exact", {pp, t, td}});
    ours.push_back(lcl_exact(F(pp), F(t), F(td)));
    double x = i % 3 == 0 ? LO * unit(rng) : i % 3 == 1 ? -0.24 + 0.15 * unit(rng) : -std::exp(-700.0 * unit(rng));
    calls.push_back({"lambert_w_m1", {x}});
    ours.push_back(lambert_w_m1(F(x)));
  }
  expect_formulas_agree(calls, ours);
}

}  // namespace
