// Wind and atmospheric dynamics procedures through the native dispatcher: worked examples, the
// stated values and bounds, every refusal, the library's refusals for formulas that fail on
// accepted inputs, work-step counts, and agreement with the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/dispatch.h"
#include "support/native_cases.h"
#include "support/replay_check.h"
#include "support/replay_runner.h"  // native_answer_text, replay_count

namespace {

using namespace native_cases;

// Worked examples, the values stated for them and the edges of each accepted range. The expected
// texts are the CPython results of the same steps (the replays), written as the engine writes
// numbers.
TEST(WindDynamics, WorkedExamplesAndStatedValues) {
  check_native_cases({
      // speed sqrt(34), a wind from the west-north-west
      {"wind_speed_direction", {{"u", num(5.0)}, {"v", num(-3.0)}}, "speed=5.83095189485 direction=300.963756532"},
      // calm, also with a negative zero; a wind from due north is 360, never 0
      {"wind_speed_direction", {{"u", num(0.0)}, {"v", num(0.0)}}, "speed=0.0 direction=0.0"},
      {"wind_speed_direction", {{"u", num(-0.0)}, {"v", num(0.0)}}, "speed=0.0 direction=0.0"},
      {"wind_speed_direction", {{"u", num(0.0)}, {"v", num(-0.0)}}, "speed=0.0 direction=0.0"},
      {"wind_speed_direction", {{"u", num(0.0)}, {"v", num(-5.0)}}, "speed=5.0 direction=360.0"},
      {"wind_speed_direction", {{"u", num(0.0)}, {"v", num(5.0)}}, "speed=5.0 direction=180.0"},
      {"wind_speed_direction", {{"u", num(5.0)}, {"v", num(0.0)}}, "speed=5.0 direction=270.0"},
      {"wind_speed_direction", {{"u", num(5.0)}, {"v", num(-0.0)}}, "speed=5.0 direction=270.0"},
      {"wind_speed_direction", {{"u", num(-5.0)}, {"v", num(0.0)}}, "speed=5.0 direction=90.0"},
      {"wind_speed_direction", {{"u", num(3.0)}, {"v", num(4.0)}}, "speed=5.0 direction=216.869897646"},
      {"wind_speed_direction", {{"u", num(-1e-300)}, {"v", num(0.0)}}, "speed=1e-300 direction=90.0"},
      {"wind_speed_direction", {{"u", num(5e-324)}, {"v", num(-5e-324)}}, "speed=5e-324 direction=315.0"},
      {"wind_speed_direction", {{"u", num(1e308)}, {"v", num(-1e308)}}, "speed=1.41421356237e308 direction=315.0"},
      // 10 / sqrt(2) each; the residue at multiples of 90 degrees snapped to 0.0
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(225.0)}}, "u=7.07106781187 v=7.07106781187"},
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(0.0)}}, "u=0.0 v=-10.0"},
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(360.0)}}, "u=0.0 v=-10.0"},
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(90.0)}}, "u=-10.0 v=0.0"},
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(180.0)}}, "u=0.0 v=10.0"},
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(270.0)}}, "u=10.0 v=0.0"},
      {"wind_components", {{"speed", num(0.0)}, {"direction", num(123.0)}}, "u=0.0 v=0.0"},
      {"wind_components", {{"speed", num(-0.0)}, {"direction", num(45.0)}}, "u=0.0 v=0.0"},
      {"wind_components", {{"speed", num(1e-300)}, {"direction", num(90.0)}}, "u=-1e-300 v=0.0"},
      {"wind_components",
       {{"speed", num(1.7976931348623157e308)}, {"direction", num(33.0)}},
       "u=-9.79093854225e307 v=-1.50767232241e308"},
      // below T; the inclusive temperature bound, the strict speed bounds
      {"wind_chill", {{"T", num(263.15)}, {"V", num(8.33333)}}, "WCT=253.629503658"},
      {"wind_chill", {{"T", num(283.15)}, {"V", num(1.35)}}, "WCT=282.948547149"},
      {"wind_chill", {{"T", num(200.0)}, {"V", num(5.0)}}, "WCT=176.69442092"},
      {"wind_chill", {{"T", num(250.0)}, {"V", num(59.99)}}, "WCT=223.320876892"},
      // a small eastward c; the southern mirror alike; a westward c
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(6e6)}},
       "c=0.239432065076 beta=1.61867740281e-11 Ls=6048467.42382"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(-45.0)}, {"Lx", num(6e6)}},
       "c=0.239432065076 beta=1.61867740281e-11 Ls=6048467.42382"},
      {"rossby_wave_speed",
       {{"U", num(5.0)}, {"lat", num(60.0)}, {"Lx", num(1e7)}},
       "c=-23.9924935582 beta=1.14457776808e-11 Ls=4152811.49019"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(5.0)}, {"Lx", num(6e6)}},
       "c=-5.79516122433 beta=2.28044460823e-11 Ls=5095839.41947"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(-5.0)}, {"Lx", num(6e6)}},
       "c=-5.79516122433 beta=2.28044460823e-11 Ls=5095839.41947"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(85.0)}, {"Lx", num(6e6)}},
       "c=13.1806591367 beta=1.99513051019e-12 Ls=17228197.5433"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(-85.0)}, {"Lx", num(6e6)}},
       "c=13.1806591367 beta=1.99513051019e-12 Ls=17228197.5433"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(100000.0)}},
       "c=14.9958998422 beta=1.61867740281e-11 Ls=6048467.42382"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(40000000.0)}},
       "c=-641.025241552 beta=1.61867740281e-11 Ls=6048467.42382"},
      {"rossby_wave_speed",
       {{"U", num(5e-324)}, {"lat", num(60.0)}, {"Lx", num(1e7)}},
       "c=-28.9924935582 beta=1.14457776808e-11 Ls=4.128093675e-156"},
      // Ro just below 0.1; f is |f| in both hemispheres; the equator bound inclusive
      {"rossby_number",
       {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(45.0)}},
       "Ro=0.0969686820883 f=0.000103126079314"},
      {"rossby_number",
       {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(-45.0)}},
       "Ro=0.0969686820883 f=0.000103126079314"},
      {"rossby_number", {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(1.0)}}, "Ro=3.92881135984 f=2.54529909535e-6"},
      {"rossby_number", {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(-1.0)}}, "Ro=3.92881135984 f=2.54529909535e-6"},
      {"rossby_number", {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(90.0)}}, "Ro=0.0685672126674 f=0.0001458423"},
  });
}

// Every refusal with its text, in the order the checks run: the first failing check wins.
TEST(WindDynamics, Refusals) {
  check_native_cases({
      {"wind_speed_direction", {{"u", num(NAN)}, {"v", num(0.0)}}, "refused: u must be a finite number"},
      {"wind_speed_direction", {{"u", num(1.0)}, {"v", num(INFINITY)}}, "refused: v must be a finite number"},
      {"wind_speed_direction", {{"u", num(NAN)}, {"v", num(NAN)}}, "refused: u must be a finite number"},
      {"wind_components",
       {{"speed", num(INFINITY)}, {"direction", num(45.0)}},
       "refused: speed must be a finite number"},
      {"wind_components",
       {{"speed", num(10.0)}, {"direction", num(NAN)}},
       "refused: direction must be a finite number"},
      {"wind_components",
       {{"speed", num(-1.0)}, {"direction", num(400.0)}},
       "refused: the wind speed cannot be negative"},
      {"wind_components",
       {{"speed", num(-5e-324)}, {"direction", num(45.0)}},
       "refused: the wind speed cannot be negative"},
      {"wind_components",
       {{"speed", num(10.0)}, {"direction", num(360.5)}},
       "refused: the direction must be between 0 and 360 degrees"},
      {"wind_components",
       {{"speed", num(10.0)}, {"direction", num(-0.5)}},
       "refused: the direction must be between 0 and 360 degrees"},
      {"wind_components",
       {{"speed", num(10.0)}, {"direction", num(std::nextafter(360.0, 400.0))}},
       "refused: the direction must be between 0 and 360 degrees"},
      {"wind_chill", {{"T", num(NAN)}, {"V", num(5.0)}}, "refused: T must be a finite number"},
      {"wind_chill", {{"T", num(250.0)}, {"V", num(-INFINITY)}}, "refused: V must be a finite number"},
      {"wind_chill",
       {{"T", num(283.16)}, {"V", num(1.0)}},
       "refused: the wind chill index is defined for temperatures of 10 °C (50 °F) or below"},
      {"wind_chill",
       {{"T", num(283.16)}, {"V", num(70.0)}},
       "refused: the wind chill index is defined for temperatures of 10 °C (50 °F) or below"},
      {"wind_chill",
       {{"T", num(283.15)}, {"V", num(1.34112)}},
       "refused: the wind chill index is defined for wind speeds above 3 mph (4.8 km/h)"},
      {"wind_chill",
       {{"T", num(150.0)}, {"V", num(1.0)}},
       "refused: the wind chill index is defined for wind speeds above 3 mph (4.8 km/h)"},
      {"wind_chill", {{"T", num(250.0)}, {"V", num(60.0)}}, "refused: temperature or wind speed out of range"},
      {"wind_chill", {{"T", num(199.99)}, {"V", num(5.0)}}, "refused: temperature or wind speed out of range"},
      {"rossby_wave_speed",
       {{"U", num(NAN)}, {"lat", num(NAN)}, {"Lx", num(6e6)}},
       "refused: U must be a finite number"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(NAN)}, {"Lx", num(INFINITY)}},
       "refused: Lx must be a finite number"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(INFINITY)}, {"Lx", num(6e6)}},
       "refused: lat must be a finite number"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(95.0)}, {"Lx", num(6e6)}},
       "refused: latitude must be between -90 and 90 degrees"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(-90.5)}, {"Lx", num(6e6)}},
       "refused: latitude must be between -90 and 90 degrees"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(4.9)}, {"Lx", num(6e6)}},
       "refused: the beta-plane is used here for 5 to 85 degrees latitude"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(85.1)}, {"Lx", num(6e6)}},
       "refused: the beta-plane is used here for 5 to 85 degrees latitude"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(-4.9)}, {"Lx", num(6e6)}},
       "refused: the beta-plane is used here for 5 to 85 degrees latitude"},
      {"rossby_wave_speed",
       {{"U", num(-1.0)}, {"lat", num(1.0)}, {"Lx", num(6e6)}},
       "refused: the beta-plane is used here for 5 to 85 degrees latitude"},
      {"rossby_wave_speed",
       {{"U", num(0.0)}, {"lat", num(45.0)}, {"Lx", num(6e6)}},
       "refused: a westerly mean wind U > 0 is required (it sets the stationary wavelength)"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(99999.99)}},
       "refused: the zonal wavelength must be between 100 km and 40,000 km"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(40000000.1)}},
       "refused: the zonal wavelength must be between 100 km and 40,000 km"},
      {"rossby_number", {{"U", num(NAN)}, {"L", num(1e6)}, {"lat", num(NAN)}}, "refused: lat must be a finite number"},
      {"rossby_number",
       {{"U", num(10.0)}, {"L", num(INFINITY)}, {"lat", num(45.0)}},
       "refused: L must be a finite number"},
      {"rossby_number",
       {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(90.5)}},
       "refused: latitude must be between -90 and 90 degrees"},
      {"rossby_number",
       {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(0.99)}},
       "refused: the Rossby number is not defined at the equator (|latitude| >= 1 degree)"},
      {"rossby_number",
       {{"U", num(-10.0)}, {"L", num(1e6)}, {"lat", num(-0.5)}},
       "refused: the Rossby number is not defined at the equator (|latitude| >= 1 degree)"},
      {"rossby_number",
       {{"U", num(0.0)}, {"L", num(1e6)}, {"lat", num(45.0)}},
       "refused: the speed and the length scale must be positive"},
      {"rossby_number",
       {{"U", num(10.0)}, {"L", num(-1.0)}, {"lat", num(45.0)}},
       "refused: the speed and the length scale must be positive"},
  });
}

// Inputs that are not numbers (the engine never sends them, the dispatcher accepts any) are
// refused by the finiteness check, not crashed on.
TEST(WindDynamics, InputsOfOtherKindsAreRefused) {
  check_native_cases({
      {"wind_speed_direction", {{"u", CoercedValue::text("5")}, {"v", num(1.0)}}, "refused: u must be a finite number"},
      {"wind_components",
       {{"speed", CoercedValue::boolean(true)}, {"direction", num(1.0)}},
       "refused: speed must be a finite number"},
      {"wind_chill", {{"T", CoercedValue::integer(250)}, {"V", CoercedValue::integer(5)}}, "WCT=239.251020939"},
      {"rossby_wave_speed",
       {{"U", num(15.0)}, {"lat", CoercedValue::vector({45.0})}, {"Lx", num(6e6)}},
       "refused: lat must be a finite number"},
      {"rossby_number",
       {{"U", num(10.0)}, {"L", CoercedValue::text("")}, {"lat", num(45.0)}},
       "refused: L must be a finite number"},
  });
}

// Accepted inputs whose formula divides by zero or leaves the double range: the library's
// refusals, never an internal error.
TEST(WindDynamics, FormulaFailuresOnAcceptedInputs) {
  check_native_cases({
      {"wind_speed_direction",
       {{"u", num(1.7976931348623157e308)}, {"v", num(1.7976931348623157e308)}},
       "refused: the inputs give no finite value for speed"},
      {"rossby_wave_speed",
       {{"U", num(1e308)}, {"lat", num(60.0)}, {"Lx", num(1e7)}},
       "refused: the inputs give no finite value for Ls"},
      // |f| L underflows to zero
      {"rossby_number",
       {{"U", num(10.0)}, {"L", num(5e-324)}, {"lat", num(45.0)}},
       "refused: these inputs make the formula divide by zero"},
      {"rossby_number",
       {{"U", num(1e308)}, {"L", num(1e-10)}, {"lat", num(45.0)}},
       "refused: the inputs give no finite value for Ro"},
  });
}

// The counted steps (+ - * / < <=) of the checks, the formula and the rounding of each output.
TEST(WindDynamics, WorkSteps) {
  expect_native_steps({
      // 90 - b, the test <= 0, two roundings
      {"wind_speed_direction", {{"u", num(0.0)}, {"v", num(5.0)}}, 4},
      // and the += 360
      {"wind_speed_direction", {{"u", num(5.0)}, {"v", num(-3.0)}}, 5},
      {"wind_speed_direction", {{"u", num(0.0)}, {"v", num(-5.0)}}, 5},
      // calm: zero outputs are not rounded by an addition
      {"wind_speed_direction", {{"u", num(0.0)}, {"v", num(-0.0)}}, 0},
      // 3 comparisons, 2 products, 3 per snap, 2 roundings
      {"wind_components", {{"speed", num(10.0)}, {"direction", num(225.0)}}, 13},
      {"wind_components", {{"speed", num(-1.0)}, {"direction", num(225.0)}}, 1},
      // 4 comparisons, 9 steps, 1 rounding
      {"wind_chill", {{"T", num(263.15)}, {"V", num(8.33333)}}, 14},
      {"wind_chill", {{"T", num(199.0)}, {"V", num(8.33333)}}, 3},
      // 7 comparisons, beta 3, k 2, c 3, Ls 3, 3 roundings
      {"rossby_wave_speed", {{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(6e6)}}, 21},
      // 5 comparisons, f 2, Ro 2, 2 roundings
      {"rossby_number", {{"U", num(10.0)}, {"L", num(1e6)}, {"lat", num(45.0)}}, 11},
  });
}

// A work limit reached inside a procedure is an internal failure (no answer), never a refusal
// or a partial answer.
TEST(WindDynamics, WorkLimitIsNoAnswer) {
  NativeArgs args{{"U", num(15.0)}, {"lat", num(45.0)}, {"Lx", num(6e6)}};
  for (std::uint64_t allowed = 0; allowed < 21; ++allowed) {
    SCOPED_TRACE(allowed);
    NativeResult r = solve_within("rossby_wave_speed", args, allowed);
    EXPECT_TRUE(r.is_none());
  }
}

// The embedded pack's entries and the procedures agree.
TEST(WindDynamics, PackEntriesAgree) {
  expect_pack_entries_agree(
      {"wind_speed_direction", "wind_components", "wind_chill", "rossby_wave_speed", "rossby_number"});
}

TEST(WindDynamics, AgreesWithReplays) {
  for (const char* key :
       {"wind_speed_direction", "wind_components", "wind_chill", "rossby_wave_speed", "rossby_number"}) {
    SCOPED_TRACE(key);
    // spoiled with NaN, infinities and values beyond the bounds
    ReplayTally t = replay_tally(key, replay_count(400), "wind", 0.0, 0.25);
    EXPECT_EQ(t.differ, 0u) << t.report;
    EXPECT_GT(t.outputs, t.requests / 2);
  }
}

}  // namespace
