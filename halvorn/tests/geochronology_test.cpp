// The geochronology procedures through native_dispatch: worked examples, refusals in the order the
// checks run, the stated edge values, decay constants at the bottom of the double range, work
// steps, and the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/native_cases.h"
#include "support/procedure_check.h"

namespace {

using namespace native_cases;

// The smallest positive double, a subnormal. As a half-life it makes ln 2 / half-life overflow,
// and as lam_e it makes the age leave the doubles.
constexpr double TINY = 5e-324;
// The largest finite double. As a half-life it gives an infinite age for ratio 1e6. With t equal
// to it, the decay is exactly one half-life.
constexpr double HUGE_ = std::numeric_limits<double>::max();

// The refusal sentences are compared whole with the dispatch text, so any change in the library's
// wording must be copied here.
constexpr const char* RATIO = "refused: the daughter/parent ratio must be positive";
constexpr const char* HALF_LIFE = "refused: the half-life must be positive";
// Both ends are inclusive: F = 1 and F = 1e-5 are answered in EdgeValues, while F = 0, 1.01 and a
// value below 1e-5 are refused.
constexpr const char* FRACTION = "refused: the fraction modern must be between 1e-5 and 1";
// Inclusive at both ends: t = 0 and t = 60 × 5730 are answered, while -1e-300 is already refused.
constexpr const char* TIME = "refused: time must be between 0 and 60 half-lives";
constexpr const char* AR_K = "refused: the 40Ar*/40K ratio must be positive";
constexpr const char* LAMBDAS = "refused: need 0 < lambda_e < lambda";
// Separate from the library's generic "no finite value for age" refusal, which a huge half-life
// still reaches.
constexpr const char* NO_DECAY_CONSTANT = "refused: the half-life is too small to give a finite decay constant";
constexpr const char* NO_AGE = "refused: the decay constants are too small to give a finite age";

TEST(Geochronology, WorkedExamples) {
  // Each case gives the procedure, its named inputs and the expected text. Inputs left out take
  // the procedure's defaults, as potassium_argon_age does here with only a ratio.
  expect_number_cases({
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", 1.25e9}}, "age=731203125.901 lambda=5.54517744448e-10"},
      // 8033 ln 2.
      {"radiocarbon_age", {{"F", 0.5}}, "age=5568.05130144"},
      {"radioactive_decay_remaining",
       {{"half_life", 5730.0}, {"t", 10000.0}},
       "fraction=0.298292436424 decayed=0.701707563576 lambda=0.000120968094339"},
      {"potassium_argon_age", {{"ratio", 0.0055}}, "age=92264335.5068"},
  });
}

// The finiteness of every input comes first, in argument order, so the first NaN or infinity names
// itself. After that the range checks run: half-life before ratio, half-life before t, and ratio
// before the decay constants. Pairs such as ratio 0 with half_life 0 show which check wins.
TEST(Geochronology, Refusals) {
  expect_number_cases({
      {"radiometric_age", {{"ratio", NaN}, {"half_life", NaN}}, "refused: ratio must be a finite number"},
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", INF}}, "refused: half_life must be a finite number"},
      {"radiometric_age", {{"ratio", 0.0}, {"half_life", 0.0}}, HALF_LIFE},
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", -1.0}}, HALF_LIFE},
      {"radiometric_age", {{"ratio", 0.0}, {"half_life", 1.0}}, RATIO},
      {"radiometric_age", {{"ratio", -0.5}, {"half_life", 1.0}}, RATIO},
      {"radiometric_age", {{"ratio", above(1000000.0)}, {"half_life", 1.0}}, RATIO},
      {"radiocarbon_age", {{"F", NaN}}, "refused: F must be a finite number"},
      {"radiocarbon_age", {{"F", 0.0}}, FRACTION},
      {"radiocarbon_age", {{"F", below(1e-05)}}, FRACTION},
      {"radiocarbon_age", {{"F", 1.01}}, FRACTION},
      {"radioactive_decay_remaining", {{"half_life", -INF}, {"t", NaN}}, "refused: half_life must be a finite number"},
      {"radioactive_decay_remaining", {{"half_life", 1.0}, {"t", INF}}, "refused: t must be a finite number"},
      {"radioactive_decay_remaining", {{"half_life", 0.0}, {"t", -1.0}}, HALF_LIFE},
      {"radioactive_decay_remaining", {{"half_life", 5730.0}, {"t", -1e-300}}, TIME},
      {"radioactive_decay_remaining", {{"half_life", 5730.0}, {"t", above(60 * 5730.0)}}, TIME},
      {"potassium_argon_age", {{"ratio", NaN}, {"lam", NaN}, {"lam_e", NaN}}, "refused: ratio must be a finite number"},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam", INF}}, "refused: lam must be a finite number"},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam_e", NaN}}, "refused: lam_e must be a finite number"},
      {"potassium_argon_age", {{"ratio", 0.0}, {"lam", -1.0}}, AR_K},
      {"potassium_argon_age", {{"ratio", 100.5}}, AR_K},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam_e", 0.0}}, LAMBDAS},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam", 5.81e-11}, {"lam_e", 5.81e-11}}, LAMBDAS},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam", 2e-06}, {"lam_e", 5.81e-11}}, LAMBDAS},
      // The default lam_e 5.81e-11 is larger than this lam.
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam", 5e-11}}, LAMBDAS},
  });
}

// Each bound the refusals name is answered exactly at the bound. F = 1e-5 gives 8033 ln 1e5 =
// 92483.33. Sixty half-lives leave 2^-60 = 8.67e-19. A ratio of 1 gives an age of exactly one
// half-life. The last case matches ln(1 + 0.0055 × 1e-6 / 1e-7) / 1e-6 = ln 1.055 × 1e6 =
// 53540.77.
TEST(Geochronology, EdgeValues) {
  expect_number_cases({
      {"radiocarbon_age", {{"F", 1.0}}, "age=0.0"},
      {"radiocarbon_age", {{"F", 1e-05}}, "age=92483.3302601"},
      {"radioactive_decay_remaining",
       {{"half_life", 5730.0}, {"t", 0.0}},
       "fraction=1.0 decayed=0.0 lambda=0.000120968094339"},
      {"radioactive_decay_remaining",
       {{"half_life", 5730.0}, {"t", 5730.0}},
       "fraction=0.5 decayed=0.5 lambda=0.000120968094339"},
      {"radioactive_decay_remaining",
       {{"half_life", 5730.0}, {"t", 60 * 5730.0}},
       "fraction=8.67361737988e-19 decayed=1.0 lambda=0.000120968094339"},
      // The decayed part keeps its full precision through expm1.
      {"radioactive_decay_remaining",
       {{"half_life", 1.0}, {"t", 1e-10}},
       "fraction=0.999999999931 decayed=6.93147180536e-11 lambda=0.69314718056"},
      {"radiometric_age", {{"ratio", 1000000.0}, {"half_life", 1.25e9}}, "age=24914462515.0 lambda=5.54517744448e-10"},
      {"radiometric_age", {{"ratio", 1.0}, {"half_life", 1.25e9}}, "age=1250000000.0 lambda=5.54517744448e-10"},
      {"radiometric_age", {{"ratio", 1.0}, {"half_life", 1.0}}, "age=1.0 lambda=0.69314718056"},
      {"potassium_argon_age", {{"ratio", 100.0}}, "age=12379141617.3"},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam", 1e-06}, {"lam_e", 1e-07}}, "age=53540.766928"},
  });
}

// A half-life so short that ln 2 / half-life leaves the doubles, or decay constants so small that
// the age does: refused with a sentence of their own, not answered with an infinite decay
// constant, a NaN fraction decayed or an infinite age. Just inside, the answer stands.
TEST(Geochronology, DecayConstantsAtTheEndsOfTheDoubles) {
  // ln 2 / 3.8e-309 = 1.82e308 is above the largest double, but ln 2 / 4e-309 = 1.73e308 fits.
  // With that half-life, t = 1e-307 is 25 half-lives and leaves 2^-25 = 2.98e-8. For
  // potassium_argon_age, ln(1 + 100 × 2) / 1e-308 overflows, while lam 1e-300 gives ln 1.055 ×
  // 1e300.
  expect_number_cases({
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", TINY}}, NO_DECAY_CONSTANT},
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", 3.8e-309}}, NO_DECAY_CONSTANT},
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", 4e-309}}, "age=2.33985000288e-309 lambda=1.7328679514e308"},
      {"radioactive_decay_remaining", {{"half_life", TINY}, {"t", 0.0}}, NO_DECAY_CONSTANT},
      {"radioactive_decay_remaining", {{"half_life", TINY}, {"t", 1e-322}}, NO_DECAY_CONSTANT},
      {"radioactive_decay_remaining",
       {{"half_life", 4e-309}, {"t", 1e-307}},
       "fraction=2.98023223877e-8 decayed=0.999999970198 lambda=1.7328679514e308"},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam_e", TINY}}, NO_AGE},
      {"potassium_argon_age", {{"ratio", 100.0}, {"lam", 1e-308}, {"lam_e", 5e-309}}, NO_AGE},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam", 1e-300}, {"lam_e", 1e-301}}, "age=5.3540766928e298"},
      // At the other end a huge half-life gives an age beyond the doubles: the library's refusal.
      {"radiometric_age",
       {{"ratio", 1000000.0}, {"half_life", HUGE_}},
       "refused: the inputs give no finite value for age"},
      {"radioactive_decay_remaining",
       {{"half_life", HUGE_}, {"t", HUGE_}},
       "fraction=0.5 decayed=0.5 lambda=3.8557591789e-309"},
  });
}

// Each + - * / < <= counts one step, and the rounding of each non-zero output one more; 60
// half-lives are computed only when t is not negative.
TEST(Geochronology, WorkSteps) {
  // A refusal stops the count where it is raised: F = 0 costs a single step, and a TINY half-life
  // or a lam below the default lam_e costs 4. F = 1 costs one fewer than F = 0.5 because its zero
  // age is not rounded.
  expect_number_steps({
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", 1.25e9}}, 7},
      {"radiometric_age", {{"ratio", 0.5}, {"half_life", TINY}}, 4},
      {"radiocarbon_age", {{"F", 0.5}}, 4},
      {"radiocarbon_age", {{"F", 1.0}}, 3},
      {"radiocarbon_age", {{"F", 0.0}}, 1},
      {"radioactive_decay_remaining", {{"half_life", 5730.0}, {"t", 10000.0}}, 10},
      {"radioactive_decay_remaining", {{"half_life", 5730.0}, {"t", -1.0}}, 2},
      {"radioactive_decay_remaining", {{"half_life", 5730.0}, {"t", 1e300}}, 4},
      {"potassium_argon_age", {{"ratio", 0.0055}}, 9},
      {"potassium_argon_age", {{"ratio", 0.0055}, {"lam", 5e-11}}, 4},
  });
}

TEST(Geochronology, AgreesWithReplays) {
  // Runs the Python replays of these four procedures under the geochronology group and expects the
  // same results as the native ones.
  procedure_check::expect_generated_agree(
      {"radiometric_age", "radiocarbon_age", "radioactive_decay_remaining", "potassium_argon_age"}, "geochronology");
}

}  // namespace
