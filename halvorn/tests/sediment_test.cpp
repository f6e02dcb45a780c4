// The sediment settling and stream power procedures through native_dispatch: worked examples,
// refusals in the order the checks run, the stated edge values, work steps, and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/native_cases.h"
#include "support/procedure_check.h"

namespace {

using namespace native_cases;

constexpr const char* STREAM = "stream_power";
constexpr const char* STOKES = "stokes_settling_velocity";
constexpr const char* DISCHARGE = "refused: the discharge must be positive";
constexpr const char* SLOPE = "refused: the slope must be between 0 and 1 (m/m)";
constexpr const char* DENSITY = "refused: the water density must be positive";
constexpr const char* WIDTH = "refused: the channel width must be positive";
constexpr const char* DIAMETER = "refused: grain diameter must be between 0 and 1 mm";
constexpr const char* FLUID = "refused: need rho_s > rho_f > 0 and mu > 0";
constexpr const char* REYNOLDS = "refused: the grain Reynolds number exceeds 1: Stokes' law does not apply";
// The grain diameter (m) at which quartz in water (2650 and 1000 kg/m^3, 0.001 Pa s) settles with Re = 1.0.
constexpr double STOKES_RE_ONE = 0.00010361499930923307;

TEST(Sediment, WorkedExamples) {
  expect_number_cases({
      // rho G0 Q S with the default density; no width, no unit stream power.
      {STREAM, {{"Q", 100.0}, {"S", 0.002}}, "Omega=1961.33"},
      {STOKES,
       {{"d", 5e-05}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}},
       "w=0.00224735729167 Re=0.112367864583"},
  });
}

TEST(Sediment, Refusals) {
  expect_number_cases({
      {STREAM, {{"Q", NaN}, {"S", NaN}}, "refused: Q must be a finite number"},
      {STREAM, {{"Q", 100.0}, {"S", INF}}, "refused: S must be a finite number"},
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"rho", NaN}}, "refused: rho must be a finite number"},
      {STREAM, {{"Q", 0.0}, {"S", 0.0}}, DISCHARGE},
      {STREAM, {{"Q", -100.0}, {"S", 0.002}}, DISCHARGE},
      {STREAM, {{"Q", 100.0}, {"S", 0.0}}, SLOPE},
      {STREAM, {{"Q", 100.0}, {"S", 1.5}}, SLOPE},
      {STREAM, {{"Q", 100.0}, {"S", above(1.0)}}, SLOPE},
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"rho", 0.0}}, DENSITY},
      // The width is checked last, and a bad one refuses the whole answer.
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"w", NaN}}, "refused: w must be a finite number"},
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"w", 0.0}}, WIDTH},
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"w", -5.0}}, WIDTH},
      {STREAM, {{"Q", 0.0}, {"S", 0.002}, {"w", 0.0}}, DISCHARGE},
      {STREAM, {{"Q", 1e308}, {"S", 1.0}, {"w", 0.0}}, WIDTH},
      {STOKES, {{"d", NaN}, {"rho_s", NaN}, {"rho_f", NaN}, {"mu", NaN}}, "refused: d must be a finite number"},
      {STOKES,
       {{"d", 5e-05}, {"rho_s", INF}, {"rho_f", 1000.0}, {"mu", 0.001}},
       "refused: rho_s must be a finite number"},
      {STOKES,
       {{"d", 5e-05}, {"rho_s", 2650.0}, {"rho_f", NaN}, {"mu", 0.001}},
       "refused: rho_f must be a finite number"},
      {STOKES,
       {{"d", 5e-05}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", -INF}},
       "refused: mu must be a finite number"},
      {STOKES, {{"d", 0.0}, {"rho_s", 1.0}, {"rho_f", 1000.0}, {"mu", 0.0}}, DIAMETER},
      {STOKES, {{"d", above(0.001)}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, DIAMETER},
      {STOKES, {{"d", 5e-05}, {"rho_s", 1000.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, FLUID},
      {STOKES, {{"d", 5e-05}, {"rho_s", 900.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, FLUID},
      {STOKES, {{"d", 5e-05}, {"rho_s", 2650.0}, {"rho_f", 0.0}, {"mu", 0.001}}, FLUID},
      {STOKES, {{"d", 5e-05}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.0}}, FLUID},
      // Accepted by the diameter check, Re near 899.
      {STOKES, {{"d", 0.001}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, REYNOLDS},
  });
}

TEST(Sediment, EdgeValues) {
  expect_number_cases({
      // omega from the unrounded Omega.
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"w", 50.0}}, "Omega=1961.33 omega=39.2266"},
      {STREAM, {{"Q", 100.0}, {"S", 1.0}}, "Omega=980665.0"},
      {STREAM, {{"Q", 1e308}, {"S", 1.0}}, "refused: the inputs give no finite value for Omega"},
      // w grows with d squared; at d = 0.1 mm Re is still below 1.
      {STOKES,
       {{"d", 1e-4}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}},
       "w=0.00898942916667 Re=0.898942916667"},
      {STOKES, {{"d", 5e-324}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, "w=0.0 Re=0.0"},
      // The law's bound held at its edge: this diameter gives a grain Reynolds number of exactly 1.0 in the
      // procedure's arithmetic, which is accepted; the next double above it gives 1.0000000000000002, refused.
      {STOKES,
       {{"d", STOKES_RE_ONE}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}},
       "w=0.00965111235503 Re=1.0"},
      {STOKES, {{"d", above(STOKES_RE_ONE)}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, REYNOLDS},
  });
}

TEST(Sediment, WorkSteps) {
  expect_number_steps({
      {STREAM, {{"Q", 100.0}, {"S", 0.002}}, 8},
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"w", 50.0}}, 11},
      {STREAM, {{"Q", 100.0}, {"S", 0.002}, {"w", 0.0}}, 9},
      {STREAM, {{"Q", 100.0}, {"S", 0.0}}, 2},
      {STOKES, {{"d", 5e-05}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, 17},
      {STOKES, {{"d", 5e-324}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, 15},
      {STOKES, {{"d", 0.001}, {"rho_s", 2650.0}, {"rho_f", 1000.0}, {"mu", 0.001}}, 15},
  });
}

TEST(Sediment, AgreesWithReplays) { procedure_check::expect_generated_agree({STREAM, STOKES}, "sediment"); }

}  // namespace
