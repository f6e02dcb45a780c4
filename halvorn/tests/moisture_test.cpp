// The atmospheric moisture procedures through solve_native: worked examples, every refusal in the
// order the tests run, the stated edge values, work steps, and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/replay_oracle.h"
#include "support/solve_text.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char* key;
  NumberInputs inputs;
  const char* want;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " -> " + c.want);
    EXPECT_EQ(solve_text(c.key, c.inputs), c.want);
  }
}

TEST(Moisture, WorkedExamples) {
  expect_cases({
      {"saturation_vapor_pressure", {{"T", 298.15}}, "es=3162.34559911"},
      {"saturation_mixing_ratio", {{"p", 100000.0}, {"T", 298.15}}, "ws=0.0203107222033, ws_g_per_kg=20.3107222033"},
      {"specific_humidity_from_dewpoint", {{"p", 100000.0}, {"Td", 288.15}}, "q=0.0106612033174, w=0.0107760893974"},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 288.15}}, "RH=0.53855662174, RH_percent=53.855662174"},
  });
}

// An output computed from another uses the unrounded value: here rounding first would change the
// last digit (44.3696944363, 0.0093524513692, 8.17070262699).
TEST(Moisture, DerivedOutputsUseUnroundedValues) {
  expect_cases({
      {"saturation_mixing_ratio", {{"p", 41490.0}, {"T", 295.9}}, "ws=0.0443696944363, ws_g_per_kg=44.3696944364"},
      {"specific_humidity_from_dewpoint", {{"p", 66993.0}, {"Td", 280.16}}, "q=0.00935245136919, w=0.00944074548221"},
      {"relative_humidity_from_dewpoint", {{"T", 309.17}, {"Td", 270.01}}, "RH=0.0817070262699, RH_percent=8.170702627"},
  });
}

TEST(Moisture, Refusals) {
  const char* T_FINITE = "refused: T must be a finite number";
  const char* P_FINITE = "refused: p must be a finite number";
  const char* T_RANGE = "refused: temperature must lie between -45 and 60 °C";
  const char* TD_RANGE = "refused: dewpoint must lie between -45 and 60 °C";
  const char* P_RANGE = "refused: pressure must lie between 1 and 1100 hPa";
  const char* SATURATED = "refused: the saturation vapour pressure must be below the total pressure";
  expect_cases({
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
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 298.16}},
       "refused: the dewpoint cannot exceed the temperature"},
  });
}

TEST(Moisture, EdgeValues) {
  expect_cases({
      {"saturation_vapor_pressure", {{"T", 273.16}}, "es=611.2"},
      {"saturation_vapor_pressure", {{"T", 228.15}}, "es=11.1770965195"},
      {"saturation_vapor_pressure", {{"T", 333.15}}, "es=19792.3166365"},
      {"relative_humidity_from_dewpoint", {{"T", 300.0}, {"Td", 300.0}}, "RH=1.0, RH_percent=100.0"},
      {"relative_humidity_from_dewpoint", {{"T", 333.15}, {"Td", 228.15}}, "RH=0.000564718962658, RH_percent=0.0564718962658"},
      // es(228.15) is about 11 Pa, below the lowest accepted pressure.
      {"saturation_mixing_ratio", {{"p", 100.0}, {"T", 228.15}}, "ws=0.0782644131447, ws_g_per_kg=78.2644131447"},
      {"saturation_mixing_ratio", {{"p", 110000.0}, {"T", 333.15}}, "ws=0.136462523358, ws_g_per_kg=136.462523358"},
      {"specific_humidity_from_dewpoint", {{"p", 100.0}, {"Td", 228.15}}, "q=0.0725836930076, w=0.0782644131447"},
  });
}

TEST(Moisture, WorkSteps) {
  struct StepCase {
    const char* key;
    NumberInputs inputs;
    std::uint64_t steps;
  };
  // Checks 4 each; es 13; the saturation test 1; each non-zero output's rounding 1.
  StepCase cases[] = {
      {"saturation_vapor_pressure", {{"T", 298.15}}, 18},
      {"saturation_mixing_ratio", {{"p", 100000.0}, {"T", 298.15}}, 28},
      {"saturation_mixing_ratio", {{"p", 1000.0}, {"T", 298.15}}, 22},
      {"specific_humidity_from_dewpoint", {{"p", 100000.0}, {"Td", 288.15}}, 29},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 288.15}}, 39},
      {"relative_humidity_from_dewpoint", {{"T", 298.15}, {"Td", 298.16}}, 9},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(solve_steps(c.key, c.inputs), c.steps);
  }
}

TEST(Moisture, AgreesWithReplays) {
  std::size_t n = replay_samples(300);
  for (const char* key : {"saturation_vapor_pressure", "saturation_mixing_ratio", "specific_humidity_from_dewpoint",
                          "relative_humidity_from_dewpoint"}) {
    SCOPED_TRACE(key);
    ReplayOracleComparison c = replay_oracle_compare(key, n, "moisture", 0.2);
    EXPECT_EQ(c.requests, n);
    EXPECT_GT(c.solved, n / 2);
    for (std::size_t i = 0; i < c.disagreements.size() && i < 5; ++i) ADD_FAILURE() << c.disagreements[i];
    EXPECT_TRUE(c.disagreements.empty()) << c.disagreements.size() << " disagreements";
    std::printf("%s: %zu requests, %zu solved, %zu refused\n", key, c.requests, c.solved, c.refused);
  }
}

TEST(Moisture, AgreesWithReplaysAcrossAndBeyondRanges) {
  std::size_t n = replay_samples(300);
  struct Draw {
    const char* key;
    std::vector<ReplayInputs> requests;
  };
  Draw draws[] = {
      {"saturation_vapor_pressure", replay_draw(n, 11, {{"T", 220.0, 340.0}})},
      {"saturation_mixing_ratio", replay_draw(n, 12, {{"p", 0.0, 120000.0}, {"T", 220.0, 340.0}})},
      {"specific_humidity_from_dewpoint", replay_draw(n, 13, {{"p", 0.0, 120000.0}, {"Td", 220.0, 340.0}})},
      {"relative_humidity_from_dewpoint", replay_draw(n, 14, {{"T", 220.0, 340.0}, {"Td", 220.0, 340.0}})},
  };
  for (const Draw& d : draws) {
    SCOPED_TRACE(d.key);
    ReplayOracleComparison c = replay_compare_inputs(d.key, d.requests);
    EXPECT_EQ(c.requests, n);
    EXPECT_GT(c.solved, 0u);
    EXPECT_GT(c.refused, 0u);
    for (std::size_t i = 0; i < c.disagreements.size() && i < 5; ++i) ADD_FAILURE() << c.disagreements[i];
    EXPECT_TRUE(c.disagreements.empty()) << c.disagreements.size() << " disagreements";
    std::printf("%s: %zu requests, %zu solved, %zu refused\n", d.key, c.requests, c.solved, c.refused);
  }
}

}  // namespace
