// The seismic magnitude procedures through native_dispatch: worked examples, every refusal in the
// order the checks run, the bounds, work steps, and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "procedures/procedure.h"
#include "support/native_cases.h"
#include "support/pack_entry.h"
#include "support/replay_check.h"
#include "support/replay_requests.h"
#include "support/replay_runner.h"
#include "support/solve_text.h"

namespace {

using namespace native_cases;

TEST(Magnitudes, WorkedExamples) {
  expect_number_cases({
      // log10(1.1e28) / 1.5 - 10.7
      {"moment_magnitude", {{"M0", 1.1e21}}, "Mw=7.99426179011 M0_dyne_cm=1.1e28"},
      {"moment_magnitude", {{"M0", 3.5e17}}, "Mw=5.66271202957 M0_dyne_cm=3.5e24"},
      // Both logarithms and the distance term are exact: 1 + 0 + 0 + 3.
      {"local_magnitude", {{"A", 0.01}, {"r", 100000.0}}, "ML=4.0"},
  });
}

TEST(Magnitudes, Refusals) {
  const char* MOMENT = "refused: the seismic moment must be between 1e6 and 1e25 N m";
  const char* AMPLITUDE = "refused: the amplitude must be positive";
  const char* DISTANCE = "refused: the hypocentral distance must be between 10 and 600 km";
  expect_number_cases({
      {"moment_magnitude", {{"M0", NaN}}, "refused: M0 must be a finite number"},
      {"moment_magnitude", {{"M0", INF}}, "refused: M0 must be a finite number"},
      {"moment_magnitude", {{"M0", below(1e6)}}, MOMENT},
      {"moment_magnitude", {{"M0", above(1e25)}}, MOMENT},
      {"moment_magnitude", {{"M0", -1.1e21}}, MOMENT},
      {"moment_magnitude", {{"M0", 0.0}}, MOMENT},

      {"local_magnitude", {{"A", INF}, {"r", 100000.0}}, "refused: A must be a finite number"},
      // A is tested before r, and its finiteness before its sign.
      {"local_magnitude", {{"A", INF}, {"r", 1.0}}, "refused: A must be a finite number"},
      {"local_magnitude", {{"A", -INF}, {"r", NaN}}, "refused: A must be a finite number"},
      {"local_magnitude", {{"A", 0.01}, {"r", NaN}}, "refused: r must be a finite number"},
      {"local_magnitude", {{"A", -1.0}, {"r", INF}}, "refused: r must be a finite number"},
      {"local_magnitude", {{"A", 0.0}, {"r", 100000.0}}, AMPLITUDE},
      {"local_magnitude", {{"A", -0.0}, {"r", 100000.0}}, AMPLITUDE},
      {"local_magnitude", {{"A", -1.0}, {"r", 1.0}}, AMPLITUDE},
      {"local_magnitude", {{"A", 0.01}, {"r", below(10000.0)}}, DISTANCE},
      {"local_magnitude", {{"A", 0.01}, {"r", above(600000.0)}}, DISTANCE},
      {"local_magnitude", {{"A", 0.01}, {"r", -100000.0}}, DISTANCE},
  });
}

TEST(Magnitudes, RefusesInputsThatAreNotNumbers) {
  NativeArgs flag{{"M0", CoercedValue::boolean(true)}};
  EXPECT_EQ(native_answer_text(native_dispatch("moment_magnitude", flag)), "refused: M0 must be a finite number");
  NativeArgs text{{"A", CoercedValue::number(0.01)}, {"r", CoercedValue::text("100 km")}};
  EXPECT_EQ(native_answer_text(native_dispatch("local_magnitude", text)), "refused: r must be a finite number");
  NativeArgs missing{{"A", CoercedValue::number(0.01)}};
  EXPECT_EQ(native_answer_text(native_dispatch("local_magnitude", missing)), "none");
}

TEST(Magnitudes, BoundsAreAccepted) {
  expect_number_cases({
      {"moment_magnitude", {{"M0", 1e6}}, "Mw=-2.03333333333 M0_dyne_cm=10000000000000.0"},
      {"moment_magnitude", {{"M0", 1e25}}, "Mw=10.6333333333 M0_dyne_cm=1e32"},
      {"local_magnitude", {{"A", 0.01}, {"r", 10000.0}}, "ML=2.7291"},
      {"local_magnitude", {{"A", 0.01}, {"r", 600000.0}}, "ML=6.28315125038"},
      // The smallest positive amplitude is a magnitude far below zero, not a refusal.
      {"local_magnitude", {{"A", 5e-324}, {"r", 100000.0}}, "ML=-317.306215343"},
      {"local_magnitude", {{"A", 1e300}, {"r", 100000.0}}, "ML=306.0"},
  });
}

// Each comparison and arithmetic step counts one work step, and so does the rounding of each
// non-zero output; the logarithms and the finiteness checks count none.
TEST(Magnitudes, WorkSteps) {
  expect_number_steps({
      {"moment_magnitude", {{"M0", 1.1e21}}, 8},
      {"moment_magnitude", {{"M0", 1.0}}, 1},  // the upper bound is not compared
      {"moment_magnitude", {{"M0", 2e25}}, 2},
      {"local_magnitude", {{"A", 0.01}, {"r", 200000.0}}, 12},
      {"local_magnitude", {{"A", 0.0}, {"r", 200000.0}}, 1},
      {"local_magnitude", {{"A", 0.01}, {"r", 1.0}}, 2},
  });
}

TEST(Magnitudes, AgreesWithReplays) {
  std::size_t n = replay_count(300);
  for (const char* key : {"moment_magnitude", "local_magnitude"}) {
    SCOPED_TRACE(key);
    ReplayComparison c = replay_compare(key, n, "magnitudes", 0.2);
    EXPECT_GT(c.outputs, n / 2);
    expect_agreement(key, c, n);
  }
}

// Inputs drawn around and beyond the accepted ranges: refusals and answers alike.
TEST(Magnitudes, AgreesWithReplaysAcrossAndBeyondRanges) {
  std::size_t n = replay_count(300);
  expect_requests_agree({
      {"moment_magnitude", replay_draw_inputs(n, 11, {{"M0", -1e6, 3e6}})},
      {"moment_magnitude", replay_draw_inputs(n, 12, {{"M0", -1e24, 1.2e25}})},
      {"local_magnitude", replay_draw_inputs(n, 13, {{"A", -0.002, 0.02}, {"r", -1000.0, 700000.0}})},
      {"local_magnitude", replay_draw_inputs(n, 14, {{"A", -1e-9, 1e-6}, {"r", 5000.0, 20000.0}})},
  });
}

// Inputs spoiled with NaN, infinities and values at the ends of the double range, one or two at a
// time: the checks and their order alike.
TEST(Magnitudes, AgreesWithReplaysOnSpoiledInputs) {
  std::size_t n = replay_count(300);
  for (const char* key : {"moment_magnitude", "local_magnitude"}) {
    SCOPED_TRACE(key);
    expect_agreement(key, replay_tally(key, n, "magnitudes", 0.1, 0.4), n);
  }
}

// The embedded pack's entries: the name and structured example the procedures are written for,
// the inputs in the dispatcher's order, the outputs in the answer's order.
TEST(Magnitudes, PackEntriesAgree) {
  expect_pack_entries({
      {"moment_magnitude",
       "Moment magnitude from seismic moment",
       "solve('moment_magnitude', M0='1.1e+21 N*m')",
       {{"M0", CoercedValue::number(1.1e21)}}},
      {"local_magnitude",
       "Local (Richter) magnitude from Wood-Anderson amplitude",
       "solve('local_magnitude', A='0.01 m', r='100000 m')",
       {{"A", CoercedValue::number(0.01)}, {"r", CoercedValue::number(100000.0)}}},
  });
}

}  // namespace
