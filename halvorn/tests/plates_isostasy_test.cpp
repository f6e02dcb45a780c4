// The plate tectonics, isostasy and palaeomagnetism procedures through native_dispatch: worked
// examples, refusals in the order the checks run, the stated edge values, work steps, and the
// Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/native_cases.h"
#include "support/procedure_check.h"

namespace {

using namespace native_cases;

// The refusal texts below are compared in full, so any change to a procedure's wording has to be
// made here as well.
constexpr const char* SEAFLOOR = "seafloor_depth_age";
constexpr const char* PRATT = "pratt_isostasy";
constexpr const char* PLATE = "plate_velocity";
constexpr const char* PALEO = "paleolatitude";
// The lower end is open and the upper end closed: t = 0 is refused, while 5e-324 and 200 are
// accepted. Both 200.5 and anything just above 200 are refused.
constexpr const char* AGE = "refused: the seafloor age must be between 0 and 200 Myr";
// A Tw of 1573.15 with the default Tm already fails Tm > Tw. A rho_m of 1000 fails rho_m > rho_w
// against the default rho_w.
constexpr const char* COLUMN = "refused: need Tm > Tw, alpha > 0, kappa > 0, rho_m > rho_w";
constexpr const char* ELEVATION = "refused: the elevation must be positive";
constexpr const char* PRATT_POSITIVE = "refused: the reference density and the compensation depth must be positive";
// Both signed zeros are refused. A rate of exactly 10 or -10 is accepted, as the EdgeValues cases
// show, and anything beyond that is refused.
constexpr const char* RATE = "refused: the rotation rate must be non-zero and at most 10 degrees per Myr";
// The bound is inclusive: with the pole at 90 N, a site at lat 89.5 or -89.5 is accepted, and one
// a hair closer to either pole is refused.
constexpr const char* NEAR_POLE = "refused: the site must not lie within 0.5 degrees of the pole or its antipode";
constexpr const char* INCLINATION = "refused: the inclination must be strictly between -90 and 90 degrees";

// The plate velocity inputs in pack order.
#define PLATE_INPUTS(pole_lat, pole_lon, omega, lat, lon)                                          \
  {                                                                                                \
    {"pole_lat", pole_lat}, {"pole_lon", pole_lon}, {"omega", omega}, {"lat", lat}, { "lon", lon } \
  }

TEST(PlatesIsostasy, WorkedExamples) {
  expect_number_cases({
      {SEAFLOOR, {{"t", 50.0}}, "depth=5008.08791695 subsidence=2508.08791695"},
      {PRATT, {{"h", 3000.0}, {"rho0", 2800.0}, {"D", 100000.0}}, "rho=2718.44660194 drho=81.5533980583"},
      {PLATE, PLATE_INPUTS(61.5, -73.7, 0.75, 35.0, -120.0), "speed=52.79395817 azimuth=123.020116662"},
      {PALEO, {{"I_deg", 60.0}}, "paleolatitude=40.8933946491 pole_distance=49.1066053509"},
  });
}

// Each case keeps the inputs checked earlier valid, so the text names the first failing check. For
// Pratt, h = 0 is reported even though rho0 = -1 is also bad. For the plate, finiteness runs
// through pole_lat, pole_lon, lat, lon and then omega, which is not the pack order of
// PLATE_INPUTS.
TEST(PlatesIsostasy, Refusals) {
  expect_number_cases({
      {SEAFLOOR, {{"t", NaN}, {"dr", NaN}}, "refused: t must be a finite number"},
      {SEAFLOOR, {{"t", 50.0}, {"dr", INF}}, "refused: dr must be a finite number"},
      {SEAFLOOR, {{"t", 50.0}, {"Tm", NaN}}, "refused: Tm must be a finite number"},
      {SEAFLOOR, {{"t", 50.0}, {"Tw", -INF}}, "refused: Tw must be a finite number"},
      {SEAFLOOR, {{"t", 50.0}, {"alpha", NaN}}, "refused: alpha must be a finite number"},
      {SEAFLOOR, {{"t", 50.0}, {"kappa", INF}}, "refused: kappa must be a finite number"},
      {SEAFLOOR, {{"t", 50.0}, {"rho_m", NaN}}, "refused: rho_m must be a finite number"},
      {SEAFLOOR, {{"t", 50.0}, {"rho_w", NaN}}, "refused: rho_w must be a finite number"},
      {SEAFLOOR, {{"t", 0.0}, {"Tm", 0.0}}, AGE},
      {SEAFLOOR, {{"t", 200.5}}, AGE},
      {SEAFLOOR, {{"t", above(200.0)}}, AGE},
      {SEAFLOOR, {{"t", 50.0}, {"Tw", 1573.15}}, COLUMN},
      {SEAFLOOR, {{"t", 50.0}, {"alpha", 0.0}}, COLUMN},
      {SEAFLOOR, {{"t", 50.0}, {"kappa", -1e-6}}, COLUMN},
      {SEAFLOOR, {{"t", 50.0}, {"rho_m", 1000.0}}, COLUMN},
      // rho_w > 0 is checked although the message leaves it out.
      {SEAFLOOR, {{"t", 50.0}, {"rho_w", 0.0}}, COLUMN},
      {SEAFLOOR, {{"t", 50.0}, {"rho_w", -1000.0}}, COLUMN},
      {PRATT, {{"h", NaN}, {"rho0", NaN}, {"D", NaN}}, "refused: h must be a finite number"},
      {PRATT, {{"h", 3000.0}, {"rho0", INF}, {"D", 100000.0}}, "refused: rho0 must be a finite number"},
      {PRATT, {{"h", 3000.0}, {"rho0", 2800.0}, {"D", NaN}}, "refused: D must be a finite number"},
      {PRATT, {{"h", 0.0}, {"rho0", -1.0}, {"D", 100000.0}}, ELEVATION},
      {PRATT, {{"h", -3000.0}, {"rho0", 2800.0}, {"D", 100000.0}}, ELEVATION},
      {PRATT, {{"h", 3000.0}, {"rho0", 0.0}, {"D", 100000.0}}, PRATT_POSITIVE},
      {PRATT, {{"h", 3000.0}, {"rho0", 2800.0}, {"D", -1.0}}, PRATT_POSITIVE},
      {PLATE, PLATE_INPUTS(NaN, 0.0, 1.0, 0.0, 0.0), "refused: pole_lat must be a finite number"},
      {PLATE, PLATE_INPUTS(90.0, INF, 1.0, 0.0, 0.0), "refused: pole_lon must be a finite number"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, NaN, 0.0), "refused: lat must be a finite number"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, 0.0, -INF), "refused: lon must be a finite number"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, NaN, 0.0, 0.0), "refused: omega must be a finite number"},
      // The coordinates are checked before omega; only lat has the limit 90 here.
      {PLATE, PLATE_INPUTS(61.5, -73.7, 0.0, 95.0, 0.0), "refused: lat must be between -90 and 90 degrees"},
      {PLATE, PLATE_INPUTS(400.0, 0.0, 1.0, 0.0, 0.0), "refused: pole_lat must be between -360 and 360 degrees"},
      {PLATE, PLATE_INPUTS(90.0, -361.0, 1.0, 0.0, 0.0), "refused: pole_lon must be between -360 and 360 degrees"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, 0.0, 360.5), "refused: lon must be between -360 and 360 degrees"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 0.0, 0.0, 0.0), RATE},
      {PLATE, PLATE_INPUTS(90.0, 0.0, -0.0, 0.0, 0.0), RATE},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 10.5, 0.0, 0.0), RATE},
      {PLATE, PLATE_INPUTS(90.0, 0.0, below(-10.0), 0.0, 0.0), RATE},
      // A pole latitude beyond 90 passes the first check and is refused by the distance, as lat2.
      {PLATE, PLATE_INPUTS(100.0, 0.0, 1.0, 0.0, 0.0), "refused: lat2 must be between -90 and 90 degrees"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, 90.0, 0.0), NEAR_POLE},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, -90.0, 120.0), NEAR_POLE},
      {PALEO, {{"I_deg", NaN}}, "refused: I_deg must be a finite number"},
      {PALEO, {{"I_deg", 90.0}}, INCLINATION},
      {PALEO, {{"I_deg", -90.0}}, INCLINATION},
      {PALEO, {{"I_deg", 95.0}}, INCLINATION},
      {PALEO, {{"I_deg", above(89.999)}}, INCLINATION},
  });
}

TEST(PlatesIsostasy, EdgeValues) {
  expect_number_cases({
      {SEAFLOOR, {{"t", 200.0}}, "depth=7516.17583391 subsidence=5016.17583391"},
      {SEAFLOOR, {{"t", 5e-324}}, "depth=2500.0 subsidence=7.8840629059e-160"},
      // The speed is the same; a negative rotation turns the azimuth by 180 degrees.
      {PLATE, PLATE_INPUTS(61.5, -73.7, -0.75, 35.0, -120.0), "speed=52.79395817 azimuth=303.020116662"},
      // One degree of arc on MEAN_RADIUS_KM per million years, in mm/yr.
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, 0.0, 0.0), "speed=111.194926645 azimuth=90.0"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, -1.0, 0.0, 0.0), "speed=111.194926645 azimuth=270.0"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 10.0, 0.0, 0.0), "speed=1111.94926645 azimuth=90.0"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, -10.0, 0.0, 0.0), "speed=1111.94926645 azimuth=270.0"},
      // A delta that comes back as exactly 0.5 or 179.5 is accepted.
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, 89.5, 0.0), "speed=0.970346474603 azimuth=90.0"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, 89.50000000001, 0.0), NEAR_POLE},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, -89.5, 0.0), "speed=0.970346474603 azimuth=90.0"},
      {PLATE, PLATE_INPUTS(90.0, 0.0, 1.0, -89.5000001, 0.0), NEAR_POLE},
      {PLATE, PLATE_INPUTS(61.5, -73.7, 0.75, 35.0, 200.0), "speed=70.7566325502 azimuth=124.140449077"},
      {PALEO, {{"I_deg", -60.0}}, "paleolatitude=-40.8933946491 pole_distance=130.893394649"},
      {PALEO, {{"I_deg", 0.0}}, "paleolatitude=0.0 pole_distance=90.0"},
      {PALEO, {{"I_deg", 89.999}}, "paleolatitude=89.998 pole_distance=0.00199999999938"},
      {PALEO, {{"I_deg", -89.999}}, "paleolatitude=-89.998 pole_distance=179.998"},
  });
}

// A refusal stops the count where it happens. t = 0 stops after one age comparison. kappa = 0
// stops after five, which fits two age comparisons and three column comparisons. With omega 0 the
// plate stops after the eight coordinate comparisons and with omega 11 after nine, so the bound of
// 10 adds a counted step and the zero test does not.
TEST(PlatesIsostasy, WorkSteps) {
  expect_number_steps({
      {SEAFLOOR, {{"t", 50.0}}, 21},
      {SEAFLOOR, {{"t", 0.0}}, 1},
      {SEAFLOOR, {{"t", 50.0}, {"kappa", 0.0}}, 5},
      {PRATT, {{"h", 3000.0}, {"rho0", 2800.0}, {"D", 100000.0}}, 11},
      // Eight coordinate comparisons, omega, the spherical distance (24), the separation and the
      // formula.
      {PLATE, PLATE_INPUTS(61.5, -73.7, 0.75, 35.0, -120.0), 49},
      {PLATE, PLATE_INPUTS(61.5, -73.7, 0.0, 35.0, -120.0), 8},
      {PLATE, PLATE_INPUTS(61.5, -73.7, 11.0, 35.0, -120.0), 9},
      {PALEO, {{"I_deg", 60.0}}, 6},
      {PALEO, {{"I_deg", 0.0}}, 5},
  });
}

// Compares the native answers for the four keys with the generated Python replays kept under
// plates_isostasy.
TEST(PlatesIsostasy, AgreesWithReplays) {
  procedure_check::expect_generated_agree({SEAFLOOR, PRATT, PLATE, PALEO}, "plates_isostasy");
}

}  // namespace
