// Distances on the sphere and the ellipsoid through native_dispatch: worked examples, refusals in
// the order the checks run, the stated edge values, work steps, and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "procedures/procedure.h"
#include "py/text.h"
#include "support/native_cases.h"
#include "support/procedure_check.h"

namespace {

using namespace native_cases;

constexpr const char* E = "epicentral_distance";
constexpr const char* G = "geodesic_distance_azimuth";
constexpr const char* APART =
    "refused: the points must be 0.01 to 120 degrees apart (Vincenty's iteration converges slowly towards "
    "antipodes)";
constexpr const char* EQUATOR = "refused: two points on the equator are not supported";

struct Case {
  const char* key;
  double lat1, lon1, lat2, lon2;
  const char* want;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " -> " + c.want);
    EXPECT_EQ(solve_text(c.key, {{"lat1", c.lat1}, {"lon1", c.lon1}, {"lat2", c.lat2}, {"lon2", c.lon2}}), c.want);
  }
}

TEST(Distances, WorkedExamples) {
  expect_cases({
      {E, 35.7, 139.7, 51.5, -0.1, "delta=85.953885479 distance_km=9557.63599066"},
      {G, 35.7, 139.7, 51.5, -0.1, "distance=9581233.26404 azimuth=336.249359942 back_azimuth=31.6632176332"},
  });
}

TEST(Distances, Refusals) {
  for (const char* key : {E, G}) {
    expect_cases({
        {key, NaN, 0.0, 10.0, 10.0, "refused: lat1 must be a finite number"},
        {key, 10.0, INF, 10.0, 10.0, "refused: lon1 must be a finite number"},
        {key, 10.0, 0.0, -INF, 10.0, "refused: lat2 must be a finite number"},
        {key, 10.0, 0.0, 10.0, NaN, "refused: lon2 must be a finite number"},
        {key, 91.0, 0.0, 10.0, 10.0, "refused: lat1 must be between -90 and 90 degrees"},
        {key, 91.0, NaN, 10.0, 10.0, "refused: lat1 must be between -90 and 90 degrees"},
        {key, 10.0, 361.0, 10.0, 10.0, "refused: lon1 must be between -360 and 360 degrees"},
        {key, 10.0, 0.0, -90.5, 10.0, "refused: lat2 must be between -90 and 90 degrees"},
        {key, 10.0, 0.0, 10.0, -360.5, "refused: lon2 must be between -360 and 360 degrees"},
    });
  }
  expect_cases({
      {G, 10.0, 10.0, 10.0, 10.0, APART},
      {G, 10.0, 10.0, -10.0, -170.0, APART},
      {G, 0.0, 0.0, 0.0, 0.01, EQUATOR},
      {G, 5e-10, 0.0, -5e-10, 30.0, EQUATOR},
      {G, -9.9e-10, 0.0, 9.9e-10, 30.0, EQUATOR},
      // cos^2(alpha) is exactly zero: the library's refusal for a division by zero.
      {G, 0.0, 0.0, 1e-09, 30.0, "refused: these inputs make the formula divide by zero"},
  });
}

TEST(Distances, EdgeValues) {
  expect_cases({
      // Coincident and antipodal points; the half circumference from delta = 180.0.
      {E, 10.0, 10.0, 10.0, 10.0, "delta=0.0 distance_km=0.0"},
      {E, 10.0, 10.0, -10.0, -170.0, "delta=180.0 distance_km=20015.086796"},
      {E, 90.0, -360.0, -90.0, 360.0, "delta=180.0 distance_km=20015.086796"},
      // The separation bounds are inclusive on the rounded spherical angle.
      {G, 60.0, 0.0, -60.0, 0.0, "distance=13308145.639 azimuth=180.0 back_azimuth=0.0"},
      {G, 60.0, 0.0, -60.00000000001, 0.0, "distance=13308145.639 azimuth=180.0 back_azimuth=0.0"},
      {G, 60.0, 0.0, -60.0000001, 0.0, APART},
      {G, 10.0, 0.0, 10.01, 0.0, "distance=1106.07798267 azimuth=0.0 back_azimuth=180.0"},
      {G, 10.0, 0.0, 10.0099999, 0.0, APART},
      // Latitude 90 and longitudes of +-360 are accepted; longitudes are wrapped before the difference.
      {G, 90.0, -360.0, 45.0, 360.0, "distance=5017021.35133 azimuth=180.0 back_azimuth=0.0"},
      {G, 10.0, 200.0, 20.0, -150.0, "distance=1541856.43395 azimuth=42.9929548883 back_azimuth=225.597278516"},
      {G, 10.0, -160.0, 20.0, -150.0, "distance=1541856.43395 azimuth=42.9929548883 back_azimuth=225.597278516"},
      // Along a meridian, both ways.
      {G, 10.0, 20.0, 50.0, 20.0, "distance=4434992.20845 azimuth=0.0 back_azimuth=180.0"},
      {G, 50.0, 20.0, 10.0, 20.0, "distance=4434992.20845 azimuth=180.0 back_azimuth=0.0"},
      // One point on the equator is enough to be accepted.
      {G, 0.0, 0.0, 10.0, 30.0, "distance=3501556.15456 azimuth=70.6888089697 back_azimuth=253.375095789"},
  });
}

// The spherical angle alone, called as a library function (as geodesic_distance_azimuth and
// plate_velocity call it): the dict with both outputs already rounded.
TEST(Distances, EpicentralDistanceAsFunction) {
  PyResult r = epicentral_distance(F(35.7), F(139.7), F(51.5), F(-0.1));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(py_repr(r.value()), "{'delta': 85.953885479, 'distance_km': 9557.63599066}");
  PyResult refused = epicentral_distance(F(10.0), F(0.0), F(95.0), F(0.0));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "lat2 must be between -90 and 90 degrees");
}

// A step is each + - * / < <= of the formulas and checks, and the rounding of each non-zero
// output. The geodesic costs 122 steps outside its loop, 41 per Vincenty iteration, one more
// when lat1 lies on the equator and one per non-zero output; the meridians converge in the first
// iteration and the worked example in the sixth.
TEST(Distances, WorkSteps) {
  struct StepCase {
    const char* key;
    double lat1, lon1, lat2, lon2;
    std::uint64_t steps;
  };
  StepCase cases[] = {
      {E, 35.7, 139.7, 51.5, -0.1, 24},
      {E, 10.0, 10.0, 10.0, 10.0, 22},
      {E, 91.0, 0.0, 10.0, 10.0, 2},
      {E, 10.0, 0.0, 10.0, 400.0, 8},
      {G, 35.7, 139.7, 51.5, -0.1, 122 + 6 * 41 + 3},
      {G, 10.0, 20.0, 50.0, 20.0, 122 + 41 + 2},
      {G, 60.0, 0.0, -60.0, 0.0, 122 + 41 + 2},
      {G, 0.0, 0.0, 10.0, 30.0, 122 + 1 + 6 * 41 + 3},
      {G, 10.0, 10.0, 10.0, 10.0, 8 + 22 + 1},
      {G, 0.0, 0.0, 0.0, 0.01, 8 + 24 + 2 + 2},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.lat1) + " " + std::to_string(c.lon2));
    EXPECT_EQ(solve_steps(c.key, {{"lat1", c.lat1}, {"lon1", c.lon1}, {"lat2", c.lat2}, {"lon2", c.lon2}}), c.steps);
  }
}

TEST(Distances, AgreesWithReplays) { procedure_check::expect_generated_agree({E, G}, "distances"); }

}  // namespace
