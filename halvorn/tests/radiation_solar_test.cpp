// Radiation and solar position procedures through the native dispatcher: worked examples, the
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
TEST(RadiationSolar, WorkedExamplesAndStatedValues) {
  check_native_cases({
      {"wien_peak_wavelength", {{"T", num(5772.0)}}, "lambda_max=5.02039493243e-7 lambda_um=0.502039493243"},
      // both bounds accepted; at 1 K the peak is the constant b itself
      {"wien_peak_wavelength", {{"T", num(1.0)}}, "lambda_max=0.002897771955 lambda_um=2897.771955"},
      {"wien_peak_wavelength", {{"T", num(100000.0)}}, "lambda_max=2.897771955e-8 lambda_um=0.02897771955"},
      // noon: east is -0.0 and north negative, so the azimuth is due south
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(23.44)}, {"H", num(0.0)}},
       "elevation=73.44 zenith=16.56 azimuth=180.0"},
      // afternoon sun in the south-west, morning sun in the east
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(0.0)}, {"H", num(45.0)}},
       "elevation=32.7977513311 zenith=57.2022486689 azimuth=237.26759279"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(23.44)}, {"H", num(-45.0)}},
       "elevation=48.8220334284 zenith=41.1779665716 azimuth=99.8195712297"},
      {"solar_elevation_angle",
       {{"lat", num(90.0)}, {"decl", num(23.5)}, {"H", num(0.0)}},
       "elevation=23.5 zenith=66.5 azimuth=180.0"},
      {"solar_elevation_angle",
       {{"lat", num(-90.0)}, {"decl", num(-23.5)}, {"H", num(0.0)}},
       "elevation=23.5 zenith=66.5 azimuth=0.0"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(23.5)}, {"H", num(180.0)}},
       "elevation=-26.5 zenith=116.5 azimuth=360.0"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(-23.5)}, {"H", num(-180.0)}},
       "elevation=-73.5 zenith=163.5 azimuth=2.26563249882e-14"},
      // an angle of about -5.7e-15 degrees: the floor modulo gives 360.0, not 0.0
      {"solar_elevation_angle",
       {{"lat", num(0.0)}, {"decl", num(10.0)}, {"H", num(1e-15)}},
       "elevation=80.0 zenith=10.0 azimuth=360.0"},
      // absorbed is a quarter of S at albedo 0; a larger albedo, less absorbed and a lower Te
      {"planetary_equilibrium_temperature",
       {{"S", num(1361.0)}, {"albedo", num(0.3)}},
       "Te=254.578140117 absorbed=238.175"},
      {"planetary_equilibrium_temperature",
       {{"S", num(1361.0)}, {"albedo", num(0.0)}},
       "Te=278.321399358 absorbed=340.25"},
      {"planetary_equilibrium_temperature",
       {{"S", num(1361.0)}, {"albedo", num(0.6)}},
       "Te=221.340862099 absorbed=136.1"},
      {"planetary_equilibrium_temperature",
       {{"S", num(1361.0)}, {"albedo", num(std::nextafter(1.0, 0.0))}},
       "Te=0.0285692708751 absorbed=3.77753384129e-14"},
      {"planetary_equilibrium_temperature",
       {{"S", num(1e300)}, {"albedo", num(0.0)}},
       "Te=4.58228469317e76 absorbed=2.5e299"},
      {"planetary_equilibrium_temperature", {{"S", num(5e-324)}, {"albedo", num(0.5)}}, "Te=0.0 absorbed=0.0"},
  });
}

// Every refusal with its text, in the order the checks run: the first failing check wins.
TEST(RadiationSolar, Refusals) {
  check_native_cases({
      {"wien_peak_wavelength", {{"T", num(INFINITY)}}, "refused: T must be a finite number"},
      {"wien_peak_wavelength", {{"T", num(NAN)}}, "refused: T must be a finite number"},
      {"wien_peak_wavelength", {{"T", num(0.5)}}, "refused: temperature must be between 1 K and 100,000 K"},
      {"wien_peak_wavelength",
       {{"T", num(std::nextafter(1.0, 0.0))}},
       "refused: temperature must be between 1 K and 100,000 K"},
      {"wien_peak_wavelength",
       {{"T", num(std::nextafter(100000.0, 1e6))}},
       "refused: temperature must be between 1 K and 100,000 K"},
      {"wien_peak_wavelength", {{"T", num(-300.0)}}, "refused: temperature must be between 1 K and 100,000 K"},
      {"solar_elevation_angle",
       {{"lat", num(NAN)}, {"decl", num(NAN)}, {"H", num(0.0)}},
       "refused: lat must be a finite number"},
      {"solar_elevation_angle",
       {{"lat", num(90.5)}, {"decl", num(NAN)}, {"H", num(0.0)}},
       "refused: latitude must be between -90 and 90 degrees"},
      {"solar_elevation_angle",
       {{"lat", num(10.0)}, {"decl", num(NAN)}, {"H", num(NAN)}},
       "refused: decl must be a finite number"},
      {"solar_elevation_angle",
       {{"lat", num(10.0)}, {"decl", num(30.0)}, {"H", num(INFINITY)}},
       "refused: H must be a finite number"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(23.6)}, {"H", num(500.0)}},
       "refused: the solar declination must be between -23.5 and 23.5 degrees"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(-23.6)}, {"H", num(0.0)}},
       "refused: the solar declination must be between -23.5 and 23.5 degrees"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(10.0)}, {"H", num(180.5)}},
       "refused: the hour angle must be between -180 and 180 degrees (negative before solar noon)"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(10.0)}, {"H", num(-180.5)}},
       "refused: the hour angle must be between -180 and 180 degrees (negative before solar noon)"},
      // the sun overhead, and straight below (horizontal about 1.2e-16)
      {"solar_elevation_angle",
       {{"lat", num(23.44)}, {"decl", num(23.44)}, {"H", num(0.0)}},
       "refused: the sun is at the zenith: the azimuth is undefined"},
      {"solar_elevation_angle",
       {{"lat", num(0.0)}, {"decl", num(0.0)}, {"H", num(180.0)}},
       "refused: the sun is at the zenith: the azimuth is undefined"},
      {"planetary_equilibrium_temperature",
       {{"S", num(NAN)}, {"albedo", num(NAN)}},
       "refused: S must be a finite number"},
      {"planetary_equilibrium_temperature",
       {{"S", num(1361.0)}, {"albedo", num(INFINITY)}},
       "refused: albedo must be a finite number"},
      {"planetary_equilibrium_temperature",
       {{"S", num(0.0)}, {"albedo", num(0.3)}},
       "refused: the solar flux must be positive"},
      {"planetary_equilibrium_temperature",
       {{"S", num(-1.0)}, {"albedo", num(2.0)}},
       "refused: the solar flux must be positive"},
      {"planetary_equilibrium_temperature",
       {{"S", num(1361.0)}, {"albedo", num(1.0)}},
       "refused: albedo must be in [0, 1)"},
      {"planetary_equilibrium_temperature",
       {{"S", num(1361.0)}, {"albedo", num(-0.01)}},
       "refused: albedo must be in [0, 1)"},
  });
}

// Inputs that are not numbers (the engine never sends them, the dispatcher accepts any) are
// refused by the finiteness check, not crashed on; Ints are computed as the runtime computes them.
TEST(RadiationSolar, InputsOfOtherKinds) {
  check_native_cases({
      {"wien_peak_wavelength", {{"T", CoercedValue::text("5772")}}, "refused: T must be a finite number"},
      {"wien_peak_wavelength",
       {{"T", CoercedValue::integer(5772)}},
       "lambda_max=5.02039493243e-7 lambda_um=0.502039493243"},
      {"solar_elevation_angle",
       {{"lat", CoercedValue::boolean(false)}, {"decl", num(0.0)}, {"H", num(0.0)}},
       "refused: lat must be a finite number"},
      {"solar_elevation_angle",
       {{"lat", num(40.0)}, {"decl", num(0.0)}, {"H", CoercedValue::vector({})}},
       "refused: H must be a finite number"},
      {"planetary_equilibrium_temperature",
       {{"S", CoercedValue::integer(1361)}, {"albedo", CoercedValue::integer(0)}},
       "Te=278.321399358 absorbed=340.25"},
  });
}

// Accepted inputs whose formula leaves the double range: the library's refusal.
TEST(RadiationSolar, FormulaFailuresOnAcceptedInputs) {
  check_native_cases({
      {"planetary_equilibrium_temperature",
       {{"S", num(1.7976931348623157e308)}, {"albedo", num(0.0)}},
       "refused: the inputs give no finite value for Te"},
  });
}

// The counted steps (+ - * / < <=) of the checks, the formula and the rounding of each output.
TEST(RadiationSolar, WorkSteps) {
  expect_native_steps({
      // 2 comparisons, b / T, lam * 1e6, 2 roundings
      {"wien_peak_wavelength", {{"T", num(5772.0)}}, 6},
      {"wien_peak_wavelength", {{"T", num(0.5)}}, 1},
      // 6 comparisons, up 4, east 1, north 4, the zenith test, 90 - elevation, 3 roundings
      {"solar_elevation_angle", {{"lat", num(40.0)}, {"decl", num(23.44)}, {"H", num(0.0)}}, 20},
      {"solar_elevation_angle", {{"lat", num(23.44)}, {"decl", num(23.44)}, {"H", num(0.0)}}, 16},
      // 3 comparisons, absorbed 3, the division by sigma, 2 roundings
      {"planetary_equilibrium_temperature", {{"S", num(1361.0)}, {"albedo", num(0.3)}}, 9},
  });
}

// A work limit reached inside a procedure is an internal failure (no answer), never a refusal
// or a partial answer; the zenith test included.
TEST(RadiationSolar, WorkLimitIsNoAnswer) {
  for (double lat : {40.0, 23.44}) {
    NativeArgs args{{"lat", num(lat)}, {"decl", num(23.44)}, {"H", num(0.0)}};
    for (std::uint64_t allowed = 0; allowed < 16; ++allowed) {
      SCOPED_TRACE(allowed);
      NativeResult r = solve_within("solar_elevation_angle", args, allowed);
      EXPECT_TRUE(r.is_none());
    }
  }
}

// The embedded pack's entries and the procedures agree.
TEST(RadiationSolar, PackEntriesAgree) {
  expect_pack_entries_agree({"wien_peak_wavelength", "solar_elevation_angle", "planetary_equilibrium_temperature"});
}

TEST(RadiationSolar, AgreesWithReplays) {
  for (const char* key : {"wien_peak_wavelength", "solar_elevation_angle", "planetary_equilibrium_temperature"}) {
    SCOPED_TRACE(key);
    // spoiled with NaN, infinities and values beyond the bounds
    ReplayTally t = replay_tally(key, replay_count(400), "radiation", 0.0, 0.25);
    EXPECT_EQ(t.differ, 0u) << t.report;
    EXPECT_GT(t.outputs, t.requests / 2);
  }
}

}  // namespace
