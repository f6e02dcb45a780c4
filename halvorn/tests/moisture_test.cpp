// The atmospheric moisture procedures through native_dispatch: worked examples, every refusal in the
// order the tests run, the stated edge values, work steps, and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/dispatch.h"
#include "support/native_cases.h"
#include "support/replay_check.h"
#include "support/replay_runner.h"
#include "support/solve_text.h"

namespace {

using namespace native_cases;

const NumberCase WORKED[] = {
    {"saturation_vapor_pressure", {{"T", 298.15}}, "es=3162.34559911"},
    {"saturation_mixing_ratio", {{"p", 100000.0}, {"T", 298.15}}, "ws=0.0203107222033 ws_g_per_kg=20.3107222033"},
    {"specific_humidity_from_dewpoint", {{"p", 100000.0}, {"Td", 288.15}}, "q=0.0106612033174 w=0.0107760893974"},
    {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 288.15}}, "RH=0.53855662174 RH_percent=53.855662174"},
};

TEST(Moisture, WorkedExamples) {
  for (const NumberCase& c : WORKED) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(solve_text(c.key, c.inputs), c.want);
  }
}

// An output computed from another uses the unrounded value: here rounding first would change the
// last digit (44.3696944363, 0.0093524513692, 8.17070262699).
TEST(Moisture, DerivedOutputsUseUnroundedValues) {
  expect_number_cases({
      {"saturation_mixing_ratio", {{"p", 41490.0}, {"T", 295.9}}, "ws=0.0443696944363 ws_g_per_kg=44.3696944364"},
      {"specific_humidity_from_dewpoint", {{"p", 66993.0}, {"Td", 280.16}}, "q=0.00935245136919 w=0.00944074548221"},
      {"relative_humidity_from_dewpoint", {{"T", 309.17}, {"Td", 270.01}}, "RH=0.0817070262699 RH_percent=8.170702627"},
  });
}

TEST(Moisture, Refusals) {
  const char* T_FINITE = "refused: T must be a finite number";
  const char* P_FINITE = "refused: p must be a finite number";
  const char* T_RANGE = "refused: temperature must lie between -45 and 60 °C";
  const char* TD_RANGE = "refused: dewpoint must lie between -45 and 60 °C";
  const char* P_RANGE = "refused: pressure must lie between 1 and 1100 hPa";
  const char* SATURATED = "refused: the saturation vapour pressure must be below the total pressure";
  expect_number_cases({
      {"saturation_vapor_pressure", {{"T", NaN}}, T_FINITE},
      {"saturation_vapor_pressure", {{"T", 228.14}}, T_RANGE},
      {"saturation_vapor_pressure", {{"T", 333.16}}, T_RANGE},

      // The temperature is tested before the pressure.
      {"saturation_mixing_ratio", {{"p", NaN}, {"T", INF}}, T_FINITE},
      {"saturation_mixing_ratio", {{"p", 50.0}, {"T", 400.0}}, T_RANGE},
      {"saturation_mixing_ratio", {{"p", -INF}, {"T", 298.15}}, P_FINITE},
      {"saturation_mixing_ratio", {{"p", 99.0}, {"T", 298.15}}, P_RANGE},
      {"saturation_mixing_ratio", {{"p", 110001.0}, {"T", 298.15}}, P_RANGE},
      {"saturation_mixing_ratio", {{"p", 1000.0}, {"T", 298.15}}, SATURATED},  // 10 hPa at 25 °C

      // A dewpoint that is not finite is refused as T.
      {"specific_humidity_from_dewpoint", {{"p", 100000.0}, {"Td", NaN}}, T_FINITE},
      {"specific_humidity_from_dewpoint", {{"p", NaN}, {"Td", 200.0}}, TD_RANGE},
      {"specific_humidity_from_dewpoint", {{"p", INF}, {"Td", 288.15}}, P_FINITE},
      {"specific_humidity_from_dewpoint", {{"p", 0.0}, {"Td", 288.15}}, P_RANGE},
      {"specific_humidity_from_dewpoint", {{"p", 1000.0}, {"Td", 298.15}}, SATURATED},

      {"relative_humidity_from_dewpoint", {{"T", INF}, {"Td", 288.15}}, T_FINITE},
      {"relative_humidity_from_dewpoint", {{"T", 340.0}, {"Td", NaN}}, T_RANGE},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", NaN}}, T_FINITE},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 228.0}}, TD_RANGE},
      {"relative_humidity_from_dewpoint",
       {{"T", 298.15}, {"Td", 298.16}},
       "refused: the dewpoint cannot exceed the temperature"},
  });
}

TEST(Moisture, EdgeValues) {
  expect_number_cases({
      {"saturation_vapor_pressure", {{"T", 273.16}}, "es=611.2"},
      {"saturation_vapor_pressure", {{"T", 228.15}}, "es=11.1770965195"},
      {"saturation_vapor_pressure", {{"T", 333.15}}, "es=19792.3166365"},
      {"relative_humidity_from_dewpoint", {{"T", 300.0}, {"Td", 300.0}}, "RH=1.0 RH_percent=100.0"},
      {"relative_humidity_from_dewpoint",
       {{"T", 333.15}, {"Td", 228.15}},
       "RH=0.000564718962658 RH_percent=0.0564718962658"},
      // es(228.15) is about 11 Pa, below the lowest accepted pressure.
      {"saturation_mixing_ratio", {{"p", 100.0}, {"T", 228.15}}, "ws=0.0782644131447 ws_g_per_kg=78.2644131447"},
      {"saturation_mixing_ratio", {{"p", 110000.0}, {"T", 333.15}}, "ws=0.136462523358 ws_g_per_kg=136.462523358"},
      {"specific_humidity_from_dewpoint", {{"p", 100.0}, {"Td", 228.15}}, "q=0.0725836930076 w=0.0782644131447"},
  });
}

TEST(Moisture, WorkSteps) {
  // Checks 4 each; es 13; the saturation test 1; each non-zero output's rounding 1.
  expect_number_steps({
      {"saturation_vapor_pressure", {{"T", 298.15}}, 18},
      {"saturation_mixing_ratio", {{"p", 100000.0}, {"T", 298.15}}, 28},
      {"saturation_mixing_ratio", {{"p", 1000.0}, {"T", 298.15}}, 22},
      {"specific_humidity_from_dewpoint", {{"p", 100000.0}, {"Td", 288.15}}, 29},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 288.15}}, 39},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 298.16}}, 9},
  });
}

// Seeded requests across the accepted ranges, a share with one input moved anywhere (inside or
// outside its range), against the Python replays: the same doubles or the same refusal text.
TEST(Moisture, AgreesWithReplays) {
  expect_replays_agree({"saturation_vapor_pressure", "saturation_mixing_ratio", "specific_humidity_from_dewpoint",
                        "relative_humidity_from_dewpoint"},
                       "moisture", 300, 0.3);
}

// Spoiled requests (NaN, infinities, the ends of the double range): the checks and their order.
TEST(Moisture, AgreesWithReplaysOnSpoiledInputs) {
  for (const char* key : {"saturation_vapor_pressure", "saturation_mixing_ratio", "specific_humidity_from_dewpoint",
                          "relative_humidity_from_dewpoint"}) {
    SCOPED_TRACE(key);
    ReplayTally t = replay_tally(key, replay_count(300), "moisture-spoiled", 0.0, 0.3);
    EXPECT_EQ(t.differ, 0u) << t.report;
    EXPECT_GT(t.refused, 0u);
  }
}

// The worked example of each pack entry: its inputs in pack order, the outputs of the worked
// examples above in the pack's output order.
TEST(Moisture, PackWorkedExamples) { expect_pack_worked_examples(WORKED); }

}  // namespace
