// Seawater property procedures: worked examples, every refusal, the stated edge values, and the
// comparison with the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "model/dispatch.h"
#include "support/native_cases.h"
#include "support/replay_runner.h"

namespace {

using namespace native_cases;

// Inputs are in kelvin and pascal. Derived outputs follow from the main one: theta_C is theta -
// 273.15 (275.663203213 gives 2.513203213), and dtheta is theta - T (275.663203213 - 276.15 =
// -0.486796787).
TEST(SeawaterProcedures, WorkedExamples) {
  check_native_cases({
      {"sound_speed_seawater", {{"S", num(35)}, {"T", num(283.15)}, {"p", num(1e7)}}, "c=1506.34678363"},
      {"seawater_potential_temperature",
       {{"S", num(35)}, {"T", num(276.15)}, {"p", num(5e7)}, {"pr", num(0)}},
       "theta=275.663203213 theta_C=2.513203213 dtheta=-0.486796786996"},
      {"seawater_freezing_point", {{"S", num(35)}, {"p", num(0)}}, "Tf=271.2281599 Tf_C=-1.92184009952"},
      {"seawater_density_surface", {{"S", num(35)}, {"T", num(288.15)}}, "rho=1025.97196289 sigma_t=25.971962894"},
      {"seawater_density",
       {{"S", num(35)}, {"T", num(275.15)}, {"p", num(4e7)}},
       "rho=1046.01684344 sigma=46.0168434363"},
      {"seawater_adiabatic_gradient",
       {{"S", num(35)}, {"T", num(283.15)}, {"p", num(1e7)}},
       "gamma=0.000127387056532 gamma_per_km_dbar=0.127387056532"},
      {"pure_water_density", {{"T", num(277.15)}}, "rho=999.974957887"},
  });
}

// These are the check_seawater range messages with the refusal prefix added. FREEZING_SALINITY,
// FREEZING_PRESSURE and PURE_WATER are narrower bounds that belong to single procedures.
const char* SALINITY = "refused: practical salinity must be between 0 and 42";
const char* TEMPERATURE = "refused: temperature must be between -2 and 40 °C";
const char* PRESSURE = "refused: sea pressure must be between 0 and 10,000 dbar";
const char* FREEZING_SALINITY = "refused: the freezing-point formula holds for salinities 4 to 40";
const char* FREEZING_PRESSURE = "refused: the freezing-point formula holds to 500 dbar";
const char* PURE_WATER = "refused: temperature must be between 0 and 40 °C";

TEST(SeawaterProcedures, Refusals) {
  // One double above 1e8 Pa, that is, just past 10,000 dbar.
  const double above_1e8 = std::nextafter(1e8, 2e8);
  // The order of checks is shown by cases with several bad inputs. S is checked before T and p (S
  // = 43, T = 400, p = -1 gives the salinity message). Even a bad pr is reported under the name p.
  // The general seawater check runs before the freezing-point limits (S = 43 and p = 2e8 get the
  // general messages). The freezing salinity limit comes before the freezing pressure limit (S = 2
  // with 600 dbar). S's range test comes before T's finite-number test (S = -1 with a NaN T).
  check_native_cases({
      {"sound_speed_seawater", {{"S", num(-0.1)}, {"T", num(283.15)}, {"p", num(0)}}, SALINITY},
      {"sound_speed_seawater", {{"S", num(std::nextafter(42.0, 43.0))}, {"T", num(283.15)}, {"p", num(0)}}, SALINITY},
      {"sound_speed_seawater", {{"S", num(35)}, {"T", num(271.14)}, {"p", num(0)}}, TEMPERATURE},
      {"sound_speed_seawater", {{"S", num(35)}, {"T", num(313.16)}, {"p", num(0)}}, TEMPERATURE},
      {"sound_speed_seawater", {{"S", num(35)}, {"T", num(283.15)}, {"p", num(-1)}}, PRESSURE},
      {"sound_speed_seawater", {{"S", num(35)}, {"T", num(283.15)}, {"p", num(above_1e8)}}, PRESSURE},
      {"sound_speed_seawater",
       {{"S", num(NaN)}, {"T", num(283.15)}, {"p", num(0)}},
       "refused: S must be a finite number"},
      {"sound_speed_seawater", {{"S", num(35)}, {"T", num(INF)}, {"p", num(0)}}, "refused: T must be a finite number"},
      {"sound_speed_seawater",
       {{"S", num(35)}, {"T", num(283.15)}, {"p", num(-INF)}},
       "refused: p must be a finite number"},
      {"sound_speed_seawater", {{"S", num(43)}, {"T", num(400)}, {"p", num(-1)}}, SALINITY},
      {"seawater_potential_temperature", {{"S", num(35)}, {"T", num(280)}, {"p", num(1e7)}, {"pr", num(-1)}}, PRESSURE},
      {"seawater_potential_temperature",
       {{"S", num(35)}, {"T", num(280)}, {"p", num(1e7)}, {"pr", num(NaN)}},
       "refused: p must be a finite number"},
      {"seawater_potential_temperature", {{"S", num(35)}, {"T", num(280)}, {"p", num(-1)}, {"pr", num(-1)}}, PRESSURE},
      {"seawater_potential_temperature", {{"S", num(35)}, {"T", num(270)}, {"p", num(0)}}, TEMPERATURE},
      {"seawater_freezing_point", {{"S", num(3.9)}}, FREEZING_SALINITY},
      {"seawater_freezing_point", {{"S", num(40.5)}}, FREEZING_SALINITY},
      {"seawater_freezing_point", {{"S", num(43)}, {"p", num(0)}}, SALINITY},
      {"seawater_freezing_point", {{"S", num(35)}, {"p", num(std::nextafter(5e6, 1e7))}}, FREEZING_PRESSURE},
      {"seawater_freezing_point", {{"S", num(35)}, {"p", num(2e8)}}, PRESSURE},
      {"seawater_freezing_point", {{"S", num(35)}, {"p", num(-1)}}, PRESSURE},
      {"seawater_freezing_point", {{"S", num(2)}, {"p", num(6e6)}}, FREEZING_SALINITY},
      {"seawater_density_surface", {{"S", num(35)}, {"T", num(271.1)}}, TEMPERATURE},
      {"seawater_density_surface", {{"S", num(-1)}, {"T", num(NaN)}}, SALINITY},
      {"seawater_density", {{"S", num(35)}, {"T", num(283.15)}, {"p", num(1.5e8)}}, PRESSURE},
      {"seawater_adiabatic_gradient", {{"S", num(42.5)}, {"T", num(283.15)}, {"p", num(0)}}, SALINITY},
      {"pure_water_density", {{"T", num(273.14)}}, PURE_WATER},
      {"pure_water_density", {{"T", num(std::nextafter(313.15, 400.0))}}, PURE_WATER},
      {"pure_water_density", {{"T", num(NaN)}}, "refused: T must be a finite number"},
  });
}

TEST(SeawaterProcedures, EdgeValues) {
  // This asks only whether the dispatch produced outputs; the values themselves are not checked
  // here.
  auto solved = [](const std::string& key, const NativeArgs& args) { return native_dispatch(key, args).is_outputs(); };
  // Accepted: the whole range of the seawater check, wider than the assumptions text.
  EXPECT_TRUE(solved("sound_speed_seawater", {{"S", num(42)}, {"T", num(271.15)}, {"p", num(1e8)}}));
  EXPECT_TRUE(solved("sound_speed_seawater", {{"S", num(0)}, {"T", num(313.15)}, {"p", num(0)}}));
  // Salinities 4 and 40 and 5e6 Pa (500 dbar) are the inclusive edges of the freezing-point
  // limits.
  EXPECT_TRUE(solved("seawater_freezing_point", {{"S", num(4)}}));
  EXPECT_TRUE(solved("seawater_freezing_point", {{"S", num(40)}, {"p", num(5e6)}}));
  EXPECT_TRUE(solved("pure_water_density", {{"T", num(273.15)}}));
  EXPECT_TRUE(solved("pure_water_density", {{"T", num(313.15)}}));
  // A reference pressure above p is accepted.
  EXPECT_TRUE(
      solved("seawater_potential_temperature", {{"S", num(35)}, {"T", num(280)}, {"p", num(0)}, {"pr", num(1e8)}}));

  // Defaults: an absent p or pr behaves as a given 0.
  EXPECT_EQ(solve("seawater_freezing_point", {{"S", num(35)}}),
            solve("seawater_freezing_point", {{"S", num(35)}, {"p", num(0)}}));
  // Comparing the rendered texts shows that a missing pr gives the same answer, digit for digit,
  // as an explicit pr of 0.
  EXPECT_EQ(
      solve("seawater_potential_temperature", {{"S", num(35)}, {"T", num(276.15)}, {"p", num(5e7)}}),
      solve("seawater_potential_temperature", {{"S", num(35)}, {"T", num(276.15)}, {"p", num(5e7)}, {"pr", num(0)}}));

  // Freezing point: a little below -1.9 °C at S = 35; a higher pressure lowers it.
  NativeArgs surface{{"S", num(35)}}, deep{{"S", num(35)}, {"p", num(5e6)}};
  // The answer is read in °C, and Tf must equal Tf_C + 273.15 to within 1e-9.
  double tf = output("seawater_freezing_point", surface, "Tf_C");
  EXPECT_LT(tf, -1.9);
  EXPECT_GT(tf, -1.95);
  EXPECT_NEAR(output("seawater_freezing_point", surface, "Tf"), tf + 273.15, 1e-9);
  // Pressure lowers the freezing point, in both °C and kelvin.
  EXPECT_LT(output("seawater_freezing_point", deep, "Tf_C"), tf);
  EXPECT_LT(output("seawater_freezing_point", deep, "Tf"), output("seawater_freezing_point", surface, "Tf"));
  // The UNESCO 1983 check value of the freezing point (S = 40, 500 dbar: -2.588567 °C on IPTS-68).
  EXPECT_NEAR(output("seawater_freezing_point", {{"S", num(40)}, {"p", num(5e6)}}, "Tf_C") * 1.00024, -2.588567,
              0.5e-6);

  // At the surface the in-situ density is the one-atmosphere density exactly.
  for (double S : {0.0, 35.0, 42.0}) {
    for (double T : {271.15, 288.15, 313.15}) {
      SCOPED_TRACE(std::to_string(S) + " " + std::to_string(T));
      // The match must be exact, not merely close, so at p = 0 the pressure correction must leave
      // rho unchanged.
      EXPECT_EQ(output("seawater_density", {{"S", num(S)}, {"T", num(T)}, {"p", num(0)}}, "rho"),
                output("seawater_density_surface", {{"S", num(S)}, {"T", num(T)}}, "rho"));
    }
  }
  // sigma_t carries 12 significant digits of rho - 1000, not what is left of a rounded rho.
  EXPECT_EQ(solve("seawater_density_surface", {{"S", num(35)}, {"T", num(288.15)}}),
            "rho=1025.97196289 sigma_t=25.971962894");
}

// All seven procedures are checked against the replays of the "seawater" group.
TEST(SeawaterProcedures, AgreeWithReplays) {
  expect_replays_agree(
      {"sound_speed_seawater", "seawater_potential_temperature", "seawater_freezing_point", "seawater_density_surface",
       "seawater_density", "seawater_adiabatic_gradient", "pure_water_density"},
      "seawater");
}

}  // namespace
