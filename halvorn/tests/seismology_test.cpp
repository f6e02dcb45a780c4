// The seismology procedures through native_dispatch: worked examples, refusals in the order the
// checks run, the stated edge values, speeds that underflow to zero, work steps, and the Python
// replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/native_cases.h"
#include "support/procedure_check.h"

namespace {

using namespace native_cases;

// These are the dispatch keys of the three procedures.
constexpr const char* SP = "sp_epicentral_distance";
constexpr const char* YOUNG = "seismic_velocities_from_young";
constexpr const char* MODULI = "seismic_velocities_from_moduli";
// These are the refusal texts the procedures return; the cases compare them exactly.
constexpr const char* INTERVAL = "refused: the S-P interval must be positive";
constexpr const char* SPEEDS = "refused: need vp > vs > 0";
constexpr const char* E_RHO = "refused: Young's modulus and density must be positive";
constexpr const char* POISSON = "refused: Poisson's ratio must be between -1 and 0.5";
constexpr const char* MODULI_RHO = "refused: bulk modulus, shear modulus and density must be positive";
constexpr const char* YOUNG_UNDERFLOW =
    "refused: Young's modulus is too small for the density: the S-wave speed underflows to zero";
constexpr const char* MU_UNDERFLOW =
    "refused: the shear modulus is too small for the density: the S-wave speed underflows to zero";

// The S-P case works out as distance = dt·vp·vs/(vp - vs) = 10·6000·3500/2500 = 84000 m. Then tp =
// 84000/6000 = 14 s and ts = 84000/3500 = 24 s, and their difference is the given dt of 10 s. For
// the moduli case, Vp = sqrt((K + 4/3 mu)/rho) = sqrt(9e10/2700).
TEST(Seismology, WorkedExamples) {
  expect_number_cases({
      {SP, {{"dt", 10.0}, {"vp", 6000.0}, {"vs", 3500.0}}, "distance=84000.0 distance_km=84.0 tp=14.0 ts=24.0"},
      // A Poisson's ratio of 0.25 gives Vp/Vs = sqrt(3).
      {YOUNG, {{"E", 7e10}, {"nu", 0.25}, {"rho", 2700.0}}, "Vp=5577.73351023 Vs=3220.3059436 Vp_Vs=1.73205080757"},
      // Vs = sqrt(mu / rho), Vp = Vs sqrt(3).
      {MODULI, {{"K", 5e10}, {"mu", 3e10}, {"rho", 2700.0}}, "Vp=5773.5026919 Vs=3333.33333333 Vp_Vs=1.73205080757"},
  });
}

// All finite-number tests run first, in argument order (a bad dt is named even when vs is also
// infinite). The sign and order tests come next: dt = 0 with vp < vs reports the interval. For
// Young's modulus, positivity is checked before Poisson's ratio, and both ends of that ratio's
// range are refused.
TEST(Seismology, Refusals) {
  expect_number_cases({
      {SP, {{"dt", INF}, {"vp", 6000.0}, {"vs", INF}}, "refused: dt must be a finite number"},
      {SP, {{"dt", 10.0}, {"vp", NaN}, {"vs", 3500.0}}, "refused: vp must be a finite number"},
      {SP, {{"dt", 10.0}, {"vp", 6000.0}, {"vs", -INF}}, "refused: vs must be a finite number"},
      {SP, {{"dt", 0.0}, {"vp", 3000.0}, {"vs", 3500.0}}, INTERVAL},
      {SP, {{"dt", -1.0}, {"vp", 6000.0}, {"vs", 3500.0}}, INTERVAL},
      {SP, {{"dt", 10.0}, {"vp", 3500.0}, {"vs", 3500.0}}, SPEEDS},
      {SP, {{"dt", 10.0}, {"vp", 3000.0}, {"vs", 3500.0}}, SPEEDS},
      {SP, {{"dt", 10.0}, {"vp", 6000.0}, {"vs", 0.0}}, SPEEDS},
      {SP, {{"dt", 10.0}, {"vp", -1.0}, {"vs", -2.0}}, SPEEDS},
      {YOUNG, {{"E", NaN}, {"nu", NaN}, {"rho", NaN}}, "refused: E must be a finite number"},
      {YOUNG, {{"E", 7e10}, {"nu", INF}, {"rho", 2700.0}}, "refused: nu must be a finite number"},
      {YOUNG, {{"E", 7e10}, {"nu", 0.25}, {"rho", NaN}}, "refused: rho must be a finite number"},
      {YOUNG, {{"E", 0.0}, {"nu", 0.7}, {"rho", 2700.0}}, E_RHO},
      {YOUNG, {{"E", 7e10}, {"nu", 0.7}, {"rho", -2700.0}}, E_RHO},
      {YOUNG, {{"E", 7e10}, {"nu", 0.5}, {"rho", 2700.0}}, POISSON},
      {YOUNG, {{"E", 7e10}, {"nu", -1.0}, {"rho", 2700.0}}, POISSON},
      {MODULI, {{"K", INF}, {"mu", NaN}, {"rho", 2700.0}}, "refused: K must be a finite number"},
      {MODULI, {{"K", 5e10}, {"mu", NaN}, {"rho", 2700.0}}, "refused: mu must be a finite number"},
      {MODULI, {{"K", 5e10}, {"mu", 3e10}, {"rho", INF}}, "refused: rho must be a finite number"},
      {MODULI, {{"K", 0.0}, {"mu", 3e10}, {"rho", 2700.0}}, MODULI_RHO},
      {MODULI, {{"K", 5e10}, {"mu", -3e10}, {"rho", 2700.0}}, MODULI_RHO},
      {MODULI, {{"K", 5e10}, {"mu", 3e10}, {"rho", 0.0}}, MODULI_RHO},
  });
}

TEST(Seismology, EdgeValues) {
  expect_number_cases({
      // Not exact decimals: each output rounded by itself, ts = tp + 45 up to rounding.
      {SP,
       {{"dt", 45.0}, {"vp", 8000.0}, {"vs", 4500.0}},
       "distance=462857.142857 distance_km=462.857142857 tp=57.8571428571 ts=102.857142857"},
      {SP, {{"dt", 1e308}, {"vp", 8000.0}, {"vs", 4500.0}}, "refused: the inputs give no finite value for distance"},
      // A negative Poisson's ratio gives a negative Lame parameter but a real Vp.
      {YOUNG, {{"E", 7e10}, {"nu", -0.5}, {"rho", 2700.0}}, "Vp=6236.09564462 Vs=5091.75077217 Vp_Vs=1.22474487139"},
      {YOUNG,
       {{"E", 7e10}, {"nu", below(0.5)}, {"rho", 2700.0}},
       "Vp=278998196337.0 Vs=2939.72367896 Vp_Vs=94906265.6243"},
      {YOUNG,
       {{"E", 7e10}, {"nu", above(-1.0)}, {"rho", 2700.0}},
       "Vp=394563033138.0 Vs=341701610092.0 Vp_Vs=1.15470053838"},
      {YOUNG, {{"E", 1e308}, {"nu", -0.9999}, {"rho", 2700.0}}, "refused: the inputs give no finite value for Vp"},
  });
}

// A speed whose square underflows to zero leaves nothing to divide Vp by: refused with a sentence
// of its own, not with a division by zero. Just inside, tiny speeds are answered.
TEST(Seismology, SpeedsThatUnderflow) {
  // In the first two cases E/rho falls below the smallest subnormal: 1e-300/1e30 = 1e-330 becomes
  // zero. With rho = 1e10 the quotient is 1e-310, which is still a nonzero subnormal, so speeds
  // near 1e-155 are answered.
  expect_number_cases({
      {YOUNG, {{"E", 5e-324}, {"nu", 0.25}, {"rho", 2700.0}}, YOUNG_UNDERFLOW},
      {YOUNG, {{"E", 1e-300}, {"nu", 0.25}, {"rho", 1e30}}, YOUNG_UNDERFLOW},
      {YOUNG,
       {{"E", 1e-300}, {"nu", 0.25}, {"rho", 1e10}},
       "Vp=1.09544511501e-155 Vs=6.32455532034e-156 Vp_Vs=1.73205080757"},
      {MODULI, {{"K", 5e10}, {"mu", 5e-324}, {"rho", 2700.0}}, MU_UNDERFLOW},
      {MODULI, {{"K", 5e10}, {"mu", 1e-300}, {"rho", 1e10}}, "Vp=2.2360679775 Vs=1e-155 Vp_Vs=2.2360679775e155"},
  });
}

TEST(Seismology, WorkSteps) {
  // A refusal costs only the steps that run before it: E = 0 stops after one step, and the
  // underflow refusal comes after 17 of the 21 steps of a full answer.
  expect_number_steps({
      {SP, {{"dt", 10.0}, {"vp", 6000.0}, {"vs", 3500.0}}, 14},
      {SP, {{"dt", 10.0}, {"vp", 3000.0}, {"vs", 3500.0}}, 2},
      {YOUNG, {{"E", 7e10}, {"nu", 0.25}, {"rho", 2700.0}}, 21},
      {YOUNG, {{"E", 0.0}, {"nu", 0.25}, {"rho", 2700.0}}, 1},
      {YOUNG, {{"E", 5e-324}, {"nu", 0.25}, {"rho", 2700.0}}, 17},
      {MODULI, {{"K", 5e10}, {"mu", 3e10}, {"rho", 2700.0}}, 12},
  });
}

// The three procedures are checked against the replays of the "seismology" group.
TEST(Seismology, AgreesWithReplays) { procedure_check::expect_generated_agree({SP, YOUNG, MODULI}, "seismology"); }

}  // namespace
