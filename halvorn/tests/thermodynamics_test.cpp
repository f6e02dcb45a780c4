// The atmospheric thermodynamics procedures through native_dispatch: worked examples, every refusal
// in the order the tests run, the stated edge values, work steps, and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/dispatch.h"
#include "procedures/procedure.h"
#include "py/text.h"
#include "support/native_cases.h"
#include "support/replay_check.h"
#include "support/replay_runner.h"
#include "support/solve_text.h"

namespace {

using namespace native_cases;

const NumberCase WORKED[] = {
    {"potential_temperature", {{"T", 298.15}, {"p", 85000.0}}, "theta=312.320747133"},
    {"temperature_from_potential_temperature", {{"theta", 300.0}, {"p", 70000.0}}, "T=270.934026832"},
    {"virtual_temperature", {{"T", 303.15}, {"w", 0.02}}, "Tv=306.763003676"},
    {"scale_height", {{"T", 288.15}}, "H=8434.3516415"},
    {"standard_atmosphere_pressure", {{"z", 1500.0}}, "p=84547.6012724"},
    {"standard_atmosphere_height", {{"p", 50000.0}}, "z=5571.43442321"},
    {"pressure_with_lapse_rate",
     {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", 3000.0}},
     "p=70108.0426498 T=268.65"},
};

TEST(Thermodynamics, WorkedExamples) {
  for (const NumberCase& c : WORKED) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(solve_text(c.key, c.inputs), c.want);
  }
}

TEST(Thermodynamics, Refusals) {
  const char* T_RANGE = "refused: temperature must lie between -123.15 and 76.85 °C";
  const char* P_RANGE = "refused: pressure must lie between 1 and 1100 hPa";
  const char* T_FINITE = "refused: T must be a finite number";
  const char* P_FINITE = "refused: p must be a finite number";
  const char* W_RANGE = "refused: the mixing ratio must be a fraction between 0 and 0.06 kg/kg";
  const char* Z_STD = "refused: the tropospheric standard atmosphere covers -500 m to 11 km";
  const char* P_STD = "refused: the tropospheric standard atmosphere covers about 1075 hPa to 226 hPa";
  const char* GAMMA = "refused: the lapse rate must be positive and at most 9.8 K/km";
  const char* HEIGHT = "refused: height must be between 0 and 20 km";
  const char* COLD = "refused: the temperature at that height would fall below 150 K";
  expect_number_cases({
      {"potential_temperature", {{"T", NaN}, {"p", 85000.0}}, T_FINITE},
      {"potential_temperature", {{"T", 149.99}, {"p", NaN}}, T_RANGE},
      {"potential_temperature", {{"T", 350.01}, {"p", 85000.0}}, T_RANGE},
      {"potential_temperature", {{"T", 298.15}, {"p", -INF}}, P_FINITE},
      {"potential_temperature", {{"T", 298.15}, {"p", 99.99}}, P_RANGE},
      {"potential_temperature", {{"T", 298.15}, {"p", 110000.01}}, P_RANGE},

      {"temperature_from_potential_temperature", {{"theta", INF}, {"p", 85000.0}}, T_FINITE},
      {"temperature_from_potential_temperature",
       {{"theta", 600.01}, {"p", 85000.0}},
       "refused: potential temperature must lie between -123.15 and 326.85 °C"},
      {"temperature_from_potential_temperature",
       {{"theta", 149.0}, {"p", 85000.0}},
       "refused: potential temperature must lie between -123.15 and 326.85 °C"},
      {"temperature_from_potential_temperature", {{"theta", 300.0}, {"p", NaN}}, P_FINITE},
      {"temperature_from_potential_temperature", {{"theta", 300.0}, {"p", 0.0}}, P_RANGE},

      {"virtual_temperature", {{"T", NaN}, {"w", NaN}}, T_FINITE},
      {"virtual_temperature", {{"T", 400.0}, {"w", 0.01}}, T_RANGE},
      {"virtual_temperature", {{"T", 300.0}, {"w", INF}}, "refused: w must be a finite number"},
      {"virtual_temperature", {{"T", 300.0}, {"w", -1e-300}}, W_RANGE},
      {"virtual_temperature", {{"T", 300.0}, {"w", above(0.06)}}, W_RANGE},

      {"scale_height", {{"T", -INF}}, T_FINITE},
      {"scale_height", {{"T", below(150.0)}}, T_RANGE},

      {"standard_atmosphere_pressure", {{"z", NaN}}, "refused: z must be a finite number"},
      {"standard_atmosphere_pressure", {{"z", below(-500.0)}}, Z_STD},
      {"standard_atmosphere_pressure", {{"z", above(11000.0)}}, Z_STD},

      {"standard_atmosphere_height", {{"p", INF}}, P_FINITE},
      {"standard_atmosphere_height", {{"p", below(22632.0)}}, P_STD},
      {"standard_atmosphere_height", {{"p", 22610.0}}, P_STD},
      {"standard_atmosphere_height", {{"p", above(107500.0)}}, P_STD},

      {"pressure_with_lapse_rate", {{"p0", NaN}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", 3000.0}}, P_FINITE},
      {"pressure_with_lapse_rate",
       {{"p0", 500.0}, {"T0", 288.15}, {"gamma", 0.02}, {"z", 3000.0}},
       "refused: surface pressure must lie between 10 and 1100 hPa"},
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", INF}, {"gamma", 0.0065}, {"z", 3000.0}}, T_FINITE},
      {"pressure_with_lapse_rate",
       {{"p0", 101325.0}, {"T0", 351.0}, {"gamma", 0.0065}, {"z", 3000.0}},
       "refused: surface temperature must lie between -123.15 and 76.85 °C"},
      {"pressure_with_lapse_rate",
       {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", NaN}, {"z", NaN}},
       "refused: gamma must be a finite number"},
      {"pressure_with_lapse_rate",
       {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", INF}},
       "refused: z must be a finite number"},
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0}, {"z", -1.0}}, GAMMA},
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", above(0.0098)}, {"z", 0.0}}, GAMMA},
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", -1e-9}}, HEIGHT},
      {"pressure_with_lapse_rate",
       {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", above(20000.0)}},
       HEIGHT},
      // 250 - 0.0078125 * 12800 is exactly 150.
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 250.0}, {"gamma", 0.0078125}, {"z", 12800.0}}, COLD},
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 150.0}, {"gamma", 0.0065}, {"z", 0.0}}, COLD},
  });
}

TEST(Thermodynamics, EdgeValues) {
  expect_number_cases({
      {"potential_temperature", {{"T", 150.0}, {"p", 100000.0}}, "theta=150.0"},
      {"potential_temperature", {{"T", 350.0}, {"p", 100000.0}}, "theta=350.0"},
      {"potential_temperature", {{"T", 298.15}, {"p", 100.0}}, "theta=2145.74283405"},
      {"temperature_from_potential_temperature", {{"theta", 600.0}, {"p", 100.0}}, "T=83.3697296624"},
      {"virtual_temperature", {{"T", 300.0}, {"w", 0.0}}, "Tv=300.0"},
      {"virtual_temperature", {{"T", 300.0}, {"w", -0.0}}, "Tv=300.0"},
      {"virtual_temperature", {{"T", 300.0}, {"w", 0.06}}, "Tv=310.321614788"},
      {"scale_height", {{"T", 150.0}}, "H=4390.60470666"},
      {"scale_height", {{"T", 350.0}}, "H=10244.7443155"},
      {"standard_atmosphere_pressure", {{"z", 0.0}}, "p=101325.0"},
      {"standard_atmosphere_pressure", {{"z", -500.0}}, "p=107480.911365"},
      // Below the lowest pressure standard_atmosphere_height accepts: sea level is 288.0 K here.
      {"standard_atmosphere_pressure", {{"z", 11000.0}}, "p=22610.9657288"},
      {"standard_atmosphere_height", {{"p", 101325.0}}, "z=0.0"},
      {"standard_atmosphere_height", {{"p", 22632.0}}, "z=10994.1070083"},
      {"standard_atmosphere_height", {{"p", 107500.0}}, "z=-501.513949293"},
      {"pressure_with_lapse_rate",
       {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0098}, {"z", 3000.0}},
       "p=69627.6870378 T=258.75"},
      {"pressure_with_lapse_rate",
       {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", 0.0}},
       "p=101325.0 T=288.15"},
      {"pressure_with_lapse_rate",
       {{"p0", 110000.0}, {"T0", 350.0}, {"gamma", 0.0098}, {"z", 20000.0}},
       "p=6286.80786003 T=154.0"},
      {"pressure_with_lapse_rate",
       {{"p0", 1000.0}, {"T0", 250.0}, {"gamma", 0.0078125}, {"z", 12799.99}},
       "p=107.117933705 T=150.000078125"},
  });
  // The unrounded scale height has more than 12 significant digits; the answer has 12.
  Num H = R_D() * F(288.15) / G0();
  ASSERT_TRUE(H.ok());
  EXPECT_EQ(py_repr(H.value()), "8434.351641495896");
}

// Each check, comparison and arithmetic step of the formulas counts one work step, and so does
// the rounding of each non-zero output.
TEST(Thermodynamics, WorkSteps) {
  expect_number_steps({
      {"potential_temperature", {{"T", 298.15}, {"p", 85000.0}}, 11},
      {"potential_temperature", {{"T", 100.0}, {"p", 85000.0}}, 3},
      {"temperature_from_potential_temperature", {{"theta", 300.0}, {"p", 70000.0}}, 11},
      {"virtual_temperature", {{"T", 303.15}, {"w", 0.02}}, 12},
      {"virtual_temperature", {{"T", 303.15}, {"w", -0.5}}, 5},
      {"scale_height", {{"T", 288.15}}, 7},
      {"standard_atmosphere_pressure", {{"z", 1500.0}}, 9},
      {"standard_atmosphere_pressure", {{"z", -600.0}}, 1},
      {"standard_atmosphere_height", {{"p", 50000.0}}, 9},
      {"standard_atmosphere_height", {{"p", 101325.0}}, 8},  // a zero output is not rounded
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 288.15}, {"gamma", 0.0065}, {"z", 3000.0}}, 21},
      {"pressure_with_lapse_rate", {{"p0", 101325.0}, {"T0", 150.0}, {"gamma", 0.0065}, {"z", 0.0}}, 15},
  });
}

// Seeded requests across the accepted ranges, a share with one input moved anywhere (inside or
// outside its range), against the Python replays: the same doubles or the same refusal text.
TEST(Thermodynamics, AgreesWithReplays) {
  expect_replays_agree(
      {"potential_temperature", "temperature_from_potential_temperature", "virtual_temperature", "scale_height",
       "standard_atmosphere_pressure", "standard_atmosphere_height", "pressure_with_lapse_rate"},
      "thermodynamics", 300, 0.3);
}

// Spoiled requests (NaN, infinities, the ends of the double range): the checks and their order.
TEST(Thermodynamics, AgreesWithReplaysOnSpoiledInputs) {
  for (const char* key :
       {"potential_temperature", "temperature_from_potential_temperature", "virtual_temperature", "scale_height",
        "standard_atmosphere_pressure", "standard_atmosphere_height", "pressure_with_lapse_rate"}) {
    SCOPED_TRACE(key);
    ReplayTally t = replay_tally(key, replay_count(300), "thermodynamics-spoiled", 0.0, 0.3);
    EXPECT_EQ(t.differ, 0u) << t.report;
    EXPECT_GT(t.refused, 0u);
  }
}

// The worked example of each pack entry: its inputs in pack order, the outputs of the worked
// examples above in the pack's output order.
TEST(Thermodynamics, PackWorkedExamples) { expect_pack_worked_examples(WORKED); }

}  // namespace
