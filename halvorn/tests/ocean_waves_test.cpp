// Ocean pressure, depth and wave procedures: worked examples, every refusal, the stated edge
// values, the refusal of a depth too small for the dispersion relation, and the comparison with
// the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "lib/finish.h"
#include "model/dispatch.h"
#include "support/native_cases.h"
#include "support/replay_runner.h"

namespace {

using namespace native_cases;

TEST(OceanWaveProcedures, WorkedExamples) {
  check_native_cases({
      {"wave_dispersion",
       {{"T", num(10)}, {"h", num(20)}},
       "L=121.209844039 c=12.1209844039 cg=9.27161212056 kh=1.03674505268 L0=156.077682267"},
      {"shallow_water_wave",
       {{"h", num(4000)}, {"distance", num(5e6)}},
       "c=198.057062485 travel_time=25245.2497138 travel_time_h=7.01256936494"},
      {"ocean_pressure_from_depth", {{"depth", num(1000)}, {"lat", num(30)}}, "p=10095540.3006 p_dbar=1009.55403006"},
      {"ocean_depth_from_pressure", {{"p", num(1e7)}, {"lat", num(30)}}, "depth=990.808210695"},
  });
}

const char* PERIOD = "refused: the wave period must be between 0.5 and 60 s";
const char* WAVE_DEPTH = "refused: the depth must be between 0 and 11,000 m";
const char* DEPTH = "refused: depth must be between 0 and 11,000 m";
const char* SEA_PRESSURE = "refused: sea pressure must be between 0 and 12,000 dbar";
const char* LATITUDE = "refused: latitude must be between -90 and 90 degrees";
const char* TOO_SHALLOW = "refused: the depth is too small to compute a wavelength";

TEST(OceanWaveProcedures, Refusals) {
  check_native_cases({
      {"wave_dispersion", {{"T", num(std::nextafter(0.5, 0.0))}, {"h", num(20)}}, PERIOD},
      {"wave_dispersion", {{"T", num(std::nextafter(60.0, 61.0))}, {"h", num(20)}}, PERIOD},
      {"wave_dispersion", {{"T", num(10)}, {"h", num(0)}}, WAVE_DEPTH},
      {"wave_dispersion", {{"T", num(10)}, {"h", num(-1)}}, WAVE_DEPTH},
      {"wave_dispersion", {{"T", num(10)}, {"h", num(std::nextafter(11000.0, 12000.0))}}, WAVE_DEPTH},
      {"wave_dispersion", {{"T", num(NaN)}, {"h", num(NaN)}}, "refused: T must be a finite number"},
      {"wave_dispersion", {{"T", num(10)}, {"h", num(INF)}}, "refused: h must be a finite number"},
      {"wave_dispersion", {{"T", num(100)}, {"h", num(0)}}, PERIOD},
      {"shallow_water_wave", {{"h", num(0)}}, WAVE_DEPTH},
      {"shallow_water_wave", {{"h", num(11001)}, {"distance", num(-1)}}, WAVE_DEPTH},
      {"shallow_water_wave", {{"h", num(NaN)}}, "refused: h must be a finite number"},
      {"shallow_water_wave", {{"h", num(4000)}, {"distance", num(0)}}, "refused: the distance must be positive"},
      {"shallow_water_wave", {{"h", num(4000)}, {"distance", num(-5e6)}}, "refused: the distance must be positive"},
      {"shallow_water_wave", {{"h", num(4000)}, {"distance", num(INF)}}, "refused: distance must be a finite number"},
      {"ocean_pressure_from_depth", {{"depth", num(-1)}, {"lat", num(30)}}, DEPTH},
      {"ocean_pressure_from_depth", {{"depth", num(std::nextafter(11000.0, 12000.0))}, {"lat", num(30)}}, DEPTH},
      {"ocean_pressure_from_depth", {{"depth", num(1000)}, {"lat", num(90.5)}}, LATITUDE},
      {"ocean_pressure_from_depth", {{"depth", num(1000)}, {"lat", num(NaN)}}, "refused: lat must be a finite number"},
      {"ocean_pressure_from_depth", {{"depth", num(NaN)}, {"lat", num(91)}}, "refused: depth must be a finite number"},
      // The latitude is tested between the finiteness and the range of the depth.
      {"ocean_pressure_from_depth", {{"depth", num(-1)}, {"lat", num(-91)}}, LATITUDE},
      {"ocean_depth_from_pressure", {{"p", num(-1)}, {"lat", num(30)}}, SEA_PRESSURE},
      {"ocean_depth_from_pressure", {{"p", num(std::nextafter(1.2e8, 2e8))}, {"lat", num(30)}}, SEA_PRESSURE},
      {"ocean_depth_from_pressure", {{"p", num(1e7)}, {"lat", num(-90.5)}}, LATITUDE},
      {"ocean_depth_from_pressure", {{"p", num(-INF)}, {"lat", num(30)}}, "refused: p must be a finite number"},
      {"ocean_depth_from_pressure", {{"p", num(-1)}, {"lat", num(100)}}, LATITUDE},
  });
}

// A positive depth so small that omega^2 h / g underflows to zero passes the range test but leaves
// Newton's method nothing to solve: a refusal, not an internal error. Where the product does not
// underflow, the smallest depths still solve.
TEST(OceanWaveProcedures, DepthTooSmallForTheDispersionRelation) {
  check_native_cases({
      {"wave_dispersion", {{"T", num(60)}, {"h", num(5e-324)}}, TOO_SHALLOW},
      {"wave_dispersion", {{"T", num(60)}, {"h", num(1e-321)}}, TOO_SHALLOW},
      {"wave_dispersion", {{"T", num(10)}, {"h", num(5e-324)}}, TOO_SHALLOW},
  });
  for (double T : {0.5, 60.0}) {
    for (double h : {1e-300, 1e-100}) {
      SCOPED_TRACE(std::to_string(T) + " " + std::to_string(h));
      NativeArgs args{{"T", num(T)}, {"h", num(h)}};
      ASSERT_TRUE(native_dispatch("wave_dispersion", args).is_outputs());
      // Shallow water: kh tiny, the group speed equal to the phase speed.
      EXPECT_LT(output("wave_dispersion", args, "kh"), 0.01);
      EXPECT_EQ(output("wave_dispersion", args, "cg"), output("wave_dispersion", args, "c"));
    }
  }
  EXPECT_TRUE(native_dispatch("wave_dispersion", {{"T", num(0.5)}, {"h", num(5e-324)}}).is_outputs());
}

TEST(OceanWaveProcedures, EdgeValues) {
  // Worked example shape: kh a little above 1, L shorter than L0, c = L / T, cg below c.
  NativeArgs example{{"T", num(10)}, {"h", num(20)}};
  double L = output("wave_dispersion", example, "L"), c = output("wave_dispersion", example, "c");
  EXPECT_GT(output("wave_dispersion", example, "kh"), 1.0);
  EXPECT_LT(L, output("wave_dispersion", example, "L0"));
  EXPECT_NEAR(c, L / 10, 1e-9);
  EXPECT_LT(output("wave_dispersion", example, "cg"), c);

  // Deep water at the bounds: tanh gives 1.0, the first step stops, kh >= 350 so cg = c / 2 and L = L0.
  EXPECT_EQ(solve("wave_dispersion", {{"T", num(0.5)}, {"h", num(11000)}}),
            "L=0.390194205668 c=0.780388411336 cg=0.390194205668 kh=177129.842973 L0=0.390194205668");
  EXPECT_TRUE(native_dispatch("wave_dispersion", {{"T", num(60)}, {"h", num(11000)}}).is_outputs());

  // Long wave: c = sqrt(G0 h); without a distance only c.
  EXPECT_EQ(solve("shallow_water_wave", {{"h", num(4000)}}), "c=198.057062485");
  EXPECT_EQ(solve("shallow_water_wave", {{"h", num(11000)}, {"distance", num(1)}}),
            "c=328.440481671 travel_time=0.00304469167416 travel_time_h=8.45747687267e-7");
  // A travel time beyond the doubles is no finite value.
  EXPECT_EQ(solve("shallow_water_wave", {{"h", num(5e-324)}, {"distance", num(1e308)}}),
            std::string("refused: ") + FINISH_NOT_FINITE + "travel_time");

  // Pressure and depth: zero at the surface; the hemisphere does not matter.
  EXPECT_EQ(solve("ocean_pressure_from_depth", {{"depth", num(0)}, {"lat", num(30)}}), "p=0.0 p_dbar=0.0");
  EXPECT_EQ(solve("ocean_depth_from_pressure", {{"p", num(0)}, {"lat", num(30)}}), "depth=0.0");
  EXPECT_EQ(solve("ocean_pressure_from_depth", {{"depth", num(1000)}, {"lat", num(-30)}}),
            solve("ocean_pressure_from_depth", {{"depth", num(1000)}, {"lat", num(30)}}));
  EXPECT_EQ(solve("ocean_depth_from_pressure", {{"p", num(1e7)}, {"lat", num(-30)}}),
            solve("ocean_depth_from_pressure", {{"p", num(1e7)}, {"lat", num(30)}}));
  EXPECT_TRUE(native_dispatch("ocean_pressure_from_depth", {{"depth", num(11000)}, {"lat", num(-90)}}).is_outputs());
  EXPECT_TRUE(native_dispatch("ocean_depth_from_pressure", {{"p", num(1.2e8)}, {"lat", num(90)}}).is_outputs());
  // The UNESCO 1983 check value: 10000 dbar at 30 degrees is 9712.653 m.
  EXPECT_EQ(solve("ocean_depth_from_pressure", {{"p", num(1e8)}, {"lat", num(30)}}), "depth=9712.6530721");
}

TEST(OceanWaveProcedures, AgreeWithReplays) {
  expect_replays_agree(
      {"wave_dispersion", "shallow_water_wave", "ocean_pressure_from_depth", "ocean_depth_from_pressure"}, "ocean");
}

}  // namespace
