// The procedures over sample lists through native_dispatch: worked examples, every refusal in the
// order the checks run, the stated edge values, work steps, and the Python replays on generated
// and on wild lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "procedures/procedure.h"
#include "support/native_cases.h"
#include "support/pack_entry.h"
#include "support/replay_check.h"
#include "support/replay_requests.h"
#include "support/replay_runner.h"

namespace {

using namespace native_cases;

// Tests the three sample-list procedures (nmo_velocity, isochron_age, gutenberg_richter_b_value)
// by calling native_dispatch directly and comparing native_answer_text with fixed strings. Most
// tests are tables of Case rows run through expect_cases; WorkSteps instead reads the work_budget
// step counter before and after each call. The replay tests hand generated requests to the support
// helpers, which compare them with Python runs. WildLists is a seeded generator whose lists are
// written as request text with replay_inputs_text, so every run produces the same requests.
CoercedValue N(double x) { return CoercedValue::number(x); }
CoercedValue V(std::vector<double> xs) { return CoercedValue::vector(std::move(xs)); }
std::vector<double> repeat(std::size_t n, double x) { return std::vector<double>(n, x); }
std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One table row: a description for the trace, the dispatcher key, the arguments, and the exact
// answer text expected ("none" where the dispatcher gives no result).
struct Case {
  const char* what;
  const char* key;
  NativeArgs args;
  const char* want;
};

// Each case is traced with its key and description, so a failed comparison names the row, and the
// remaining rows still run because EXPECT_EQ does not stop the loop.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + ": " + c.what);
    EXPECT_EQ(native_answer_text(native_dispatch(c.key, c.args)), c.want);
  }
}

// With t0 = 1.0 these picks lie close to t^2 = t0^2 + x^2 / V^2 for V near 2500; at x = 2000, t^2
// = 1.63993 gives V of about 2499.6.
const std::vector<double> NMO_X = {0, 500, 1000, 1500, 2000};
const std::vector<double> NMO_T = {1.0, 1.0198, 1.077, 1.1662, 1.2806};
const std::vector<double> ISO_X = {0.5, 1.2, 2.8, 4.1};
const std::vector<double> ISO_Y = {0.7121, 0.7221, 0.7449, 0.7634};
// These twelve magnitudes sum to 30.2, so the mean is 2.51666666667 and every entry is at or above
// Mc = 2.0. The expected b values match log10(e) / (mean - (Mc - dM/2)): 0.43429 / 0.56667 =
// 0.76640 with dM 0.1, and 0.43429 / 0.51667 = 0.84057 with dM 0.
const std::vector<double> MAGS = {2.1, 2.4, 2.0, 3.1, 2.6, 2.2, 2.9, 2.3, 2.0, 4.0, 2.5, 2.1};

// The isochron ages match ln(1 + slope) / lam: ln(1.014249) = 0.014148, and dividing by 1.42e-11
// gives about 9.96e8. The row without lam gives the same text, so the default equals 1.42e-11.
TEST(SampleLists, WorkedExamples) {
  expect_cases({
      {"structured example",
       "nmo_velocity",
       {{"x", V(NMO_X)}, {"t", V(NMO_T)}},
       "V_nmo=2500.0695575 t0=0.999994661227 depth=1250.0281051"},
      {"structured example",
       "isochron_age",
       {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(1.42e-11)}},
       "age=996371909.389 slope=0.014249044586 initial_ratio=0.70498955414"},
      {"the default decay constant",
       "isochron_age",
       {{"x", V(ISO_X)}, {"y", V(ISO_Y)}},
       "age=996371909.389 slope=0.014249044586 initial_ratio=0.70498955414"},
      // All twelve magnitudes are at or above Mc: n is 12.0.
      {"structured example",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(0.1)}},
       "b=0.766402026888 a=2.61198529982 n=12.0 mean=2.51666666667"},
      {"the default bin width 0",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", N(2.0)}},
       "b=0.840569964974 a=2.760321176 n=12.0 mean=2.51666666667"},
  });
}

// Each message is written once and shared by every row that must produce it, so a change of
// wording breaks all of those rows together.
TEST(SampleLists, Refusals) {
  const char* NMO_COUNT = "refused: give as many offsets as times (at least two)";
  const char* NMO_SPREAD = "refused: at least two different offsets are needed";
  const char* NMO_FIT = "refused: the picks do not fit a reflection hyperbola (t^2 must grow with x^2 from t0^2 > 0)";
  const char* ISO_COUNT = "refused: give at least three samples, as many x as y values";
  const char* ISO_LAM = "refused: the decay constant must be positive";
  const char* ISO_SPREAD = "refused: the parent/daughter ratios must differ between samples";
  const char* ISO_SLOPE = "refused: the isochron slope must be positive";
  const char* B_WIDTH = "refused: the magnitude bin width must be between 0 and 0.5";
  const char* B_COUNT = "refused: at least 10 magnitudes at or above the completeness magnitude are needed";
  const char* B_MEAN = "refused: the mean magnitude must exceed Mc - dM/2";
  // Several rows break two rules at once, and the message they expect shows which check runs
  // first. A NaN lam wins over mismatched lengths, while a count failure wins over lam = -1. Mc
  // wins over dM, and a negative dM wins over an empty magnitude list.
  expect_cases({
      {"3 offsets, 2 times", "nmo_velocity", {{"x", V({0, 500, 1000})}, {"t", V({1.0, 1.1})}}, NMO_COUNT},
      {"one pick", "nmo_velocity", {{"x", V({0})}, {"t", V({1.0})}}, NMO_COUNT},
      {"no picks", "nmo_velocity", {{"x", V({})}, {"t", V({})}}, NMO_COUNT},
      {"x and -x", "nmo_velocity", {{"x", V({-500, 500})}, {"t", V({1.0, 1.2})}}, NMO_SPREAD},
      {"one offset twice", "nmo_velocity", {{"x", V({700, 700, 700})}, {"t", V({1.0, 1.1, 1.2})}}, NMO_SPREAD},
      {"constant times", "nmo_velocity", {{"x", V({0, 500})}, {"t", V({1.0, 1.0})}}, NMO_FIT},
      {"falling times", "nmo_velocity", {{"x", V({0, 500, 1000})}, {"t", V({1.2, 1.1, 1.0})}}, NMO_FIT},
      // t^2 = x^2 / 1e6 exactly: the intercept is 0.0, refused as not positive.
      {"zero intercept", "nmo_velocity", {{"x", V({1000, 2000})}, {"t", V({1.0, 2.0})}}, NMO_FIT},
      // Squares overflow to infinity: the mean minus infinity is NaN and the spread NaN.
      {"infinite squares", "nmo_velocity", {{"x", V({0, 1e200})}, {"t", V({1.0, 2.0})}}, NMO_SPREAD},
      // A finite deviation of 5e299 whose square the power refuses: the library's overflow refusal.
      {"a square beyond the double range",
       "nmo_velocity",
       {{"x", V({0, 1e150})}, {"t", V({1.0, 2.0})}},
       "refused: these inputs make the result too large to compute"},

      {"lam checked first",
       "isochron_age",
       {{"x", V({1, 2, 3, 4})}, {"y", V({1, 2})}, {"lam", N(NaN)}},
       "refused: lam must be a finite number"},
      {"infinite lam",
       "isochron_age",
       {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(INF)}},
       "refused: lam must be a finite number"},
      {"4 x, 3 y", "isochron_age", {{"x", V(ISO_X)}, {"y", V({0.7121, 0.7221, 0.7449})}}, ISO_COUNT},
      {"two samples", "isochron_age", {{"x", V({1, 2})}, {"y", V({1, 2})}}, ISO_COUNT},
      {"no samples", "isochron_age", {{"x", V({})}, {"y", V({})}, {"lam", N(-1.0)}}, ISO_COUNT},
      {"lam 0", "isochron_age", {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(0.0)}}, ISO_LAM},
      {"lam negative", "isochron_age", {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(-1.42e-11)}}, ISO_LAM},
      {"lam above 0.001", "isochron_age", {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(above(0.001))}}, ISO_LAM},
      {"all x equal", "isochron_age", {{"x", V({1, 1, 1})}, {"y", V({0.71, 0.72, 0.73})}}, ISO_SPREAD},
      {"y falling", "isochron_age", {{"x", V({1, 2, 3})}, {"y", V({0.73, 0.72, 0.71})}}, ISO_SLOPE},
      {"y constant", "isochron_age", {{"x", V({1, 2, 3})}, {"y", V({0.7, 0.7, 0.7})}}, ISO_SLOPE},

      {"Mc not finite",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", N(NaN)}, {"dM", N(NaN)}},
       "refused: Mc must be a finite number"},
      {"dM not finite",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(-INF)}},
       "refused: dM must be a finite number"},
      {"dM above 0.5",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(above(0.5))}},
       B_WIDTH},
      {"dM given as true", "gutenberg_richter_b_value", {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(1.0)}}, B_WIDTH},
      {"dM negative", "gutenberg_richter_b_value", {{"mags", V({})}, {"Mc", N(2.0)}, {"dM", N(-0.1)}}, B_WIDTH},
      {"9 of 10 kept",
       "gutenberg_richter_b_value",
       {{"mags", V(joined(repeat(9, 2.5), {1.9}))}, {"Mc", N(2.0)}},
       B_COUNT},
      {"an entry at Mc - 2e-09 dropped",
       "gutenberg_richter_b_value",
       {{"mags", V(joined(repeat(9, 2.5), {2.0 - 2e-09}))}, {"Mc", N(2.0)}},
       B_COUNT},
      {"no magnitudes", "gutenberg_richter_b_value", {{"mags", V({})}, {"Mc", N(2.0)}}, B_COUNT},
      {"every magnitude at Mc, dM 0",
       "gutenberg_richter_b_value",
       {{"mags", V(repeat(10, 2.0))}, {"Mc", N(2.0)}},
       B_MEAN},
      {"mean below Mc - dM/2",
       "gutenberg_richter_b_value",
       {{"mags", V(repeat(12, 2.0 - 5e-10))}, {"Mc", N(2.0)}},
       B_MEAN},
  });
}

// Two picks at x = 0 and 1000 give t0^2 = 1 and a slope of 1.159929 - 1 = 0.159929 = 1e6 / V^2.
// That makes V = 2500.55487, and the depth V * t0 / 2 = 1250.277. With lam = 0.001 the age becomes
// 0.014148 / 0.001 = 14.148.
TEST(SampleLists, EdgeValues) {
  expect_cases({
      // The smallest lists accepted; t0 is 1.0 and depth V t0 / 2 of the unrounded V and t0.
      {"two picks",
       "nmo_velocity",
       {{"x", V({0, 1000})}, {"t", V({1.0, 1.077})}},
       "V_nmo=2500.55487218 t0=1.0 depth=1250.27743609"},
      {"negative offsets count by their squares",
       "nmo_velocity",
       {{"x", V({0, -1000})}, {"t", V({1.0, 1.077})}},
       "V_nmo=2500.55487218 t0=1.0 depth=1250.27743609"},
      {"lam exactly 0.001",
       "isochron_age",
       {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(0.001)}},
       "age=14.1484811133 slope=0.014249044586 initial_ratio=0.70498955414"},
      // A negative intercept is answered: no check applies to it.
      {"a negative initial ratio",
       "isochron_age",
       {{"x", V({1, 2, 3})}, {"y", V({0.1, 1.1, 2.1})}},
       "age=48813181729.6 slope=1.0 initial_ratio=-0.9"},
      {"ten entries at Mc",
       "gutenberg_richter_b_value",
       {{"mags", V(repeat(10, 2.0))}, {"Mc", N(2.0)}, {"dM", N(0.1)}},
       "b=8.68588963807 a=18.3717792761 n=10.0 mean=2.0"},
      {"dM exactly 0.5",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(0.5)}},
       "b=0.566471063352 a=2.21212337275 n=12.0 mean=2.51666666667"},
      {"dM -0.0",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(-0.0)}},
       "b=0.840569964974 a=2.760321176 n=12.0 mean=2.51666666667"},
      // Entries at Mc - 1e-09 as computed and at Mc - 5e-10 are kept, each at its own value.
      {"entries just below Mc kept",
       "gutenberg_richter_b_value",
       {{"mags", V(joined(repeat(8, 2.5), {2.0 - 1e-09, 2.0 - 5e-10}))}, {"Mc", N(2.0)}, {"dM", N(0.1)}},
       "b=0.965098848996 a=2.93019769799 n=10.0 mean=2.39999999985"},
      {"entries below Mc - 1e-09 are not counted",
       "gutenberg_richter_b_value",
       {{"mags", V(joined(MAGS, {1.0, 1.9, 2.0 - 2e-09}))}, {"Mc", N(2.0)}, {"dM", N(0.1)}},
       "b=0.766402026888 a=2.61198529982 n=12.0 mean=2.51666666667"},
  });
}

// Only the list inputs give "none" when missing or of the wrong kind; a scalar of the wrong kind
// gets the ordinary finiteness refusal instead.
TEST(SampleLists, InputsOfTheWrongKindAreNoResult) {
  // The engine passes vectors as lists; anything else is a program defect the finisher reports.
  expect_cases({
      {"a number for a list", "nmo_velocity", {{"x", N(1.0)}, {"t", V({1.0, 1.1})}}, "none"},
      {"a missing list", "isochron_age", {{"x", V(ISO_X)}}, "none"},
      {"lam as text",
       "isochron_age",
       {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", CoercedValue::text("x")}},
       "refused: lam must be a finite number"},
      {"Mc as a flag",
       "gutenberg_richter_b_value",
       {{"mags", V(MAGS)}, {"Mc", CoercedValue::boolean(true)}},
       "refused: Mc must be a finite number"},
      // NaN entries compare false with Mc and are dropped.
      {"NaN magnitudes",
       "gutenberg_richter_b_value",
       {{"mags", V(joined(MAGS, repeat(5, NaN)))}, {"Mc", N(2.0)}},
       "b=0.840569964974 a=2.760321176 n=12.0 mean=2.51666666667"},
  });
}

// Per entry the loops count their subtractions, products and comparisons; the sums count none.
TEST(SampleLists, WorkSteps) {
  struct StepCase {
    const char* what;
    const char* key;
    NativeArgs args;
    std::uint64_t steps;
  };
  // A length mismatch is refused before any counted step, while a single pick costs one step
  // before its refusal.
  std::vector<StepCase> cases = {
      // 1 + 5 + 5 squares + 2 means + 5 deviations + 1 + 15 cross terms + 1 slope + 2 intercept
      // + 2 tests + 1 V + 2 depth + 3 roundings
      {"structured example", "nmo_velocity", {{"x", V(NMO_X)}, {"t", V(NMO_T)}}, 45},
      {"count refused", "nmo_velocity", {{"x", V({0, 500, 1000})}, {"t", V({1.0, 1.1})}}, 0},
      {"one pick", "nmo_velocity", {{"x", V({0})}, {"t", V({1.0})}}, 1},
      // 2 tests + 2 means + 4 deviations + 1 + 12 cross terms + 1 slope + 1 + 1 age
      // + 2 intercept + 3 roundings
      {"structured example", "isochron_age", {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(1.42e-11)}}, 30},
      // 2 tests + 12 x 2 per entry + 1 + 1 mean + 3 denominator + 1 + 1 b + 3 a + 1 mean rounding
      {"structured example", "gutenberg_richter_b_value", {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(0.1)}}, 38},
  };
  for (StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + ": " + c.what);
    // The budget counter is cumulative across tests, so only the difference around the one call is
    // compared; the result itself is not inspected.
    std::uint64_t before = work_budget().steps;
    NativeResult r = native_dispatch(c.key, c.args);
    EXPECT_EQ(work_budget().steps - before, c.steps);
  }
}

TEST(SampleLists, AgreesWithReplays) {
  // replay_count(300) sets the number of generated requests per procedure, and the same n bounds
  // the checks below.
  std::size_t n = replay_count(300);
  for (const char* key : {"nmo_velocity", "isochron_age", "gutenberg_richter_b_value"}) {
    SCOPED_TRACE(key);
    ReplayComparison c = replay_compare(key, n, "sample_lists", 0.2);
    // More than half of the replays must produce outputs rather than refusals (more than 150 when
    // n is 300), so the comparison is not made up mostly of refusals.
    EXPECT_GT(c.outputs, n / 2);
    expect_agreement(key, c, n);
  }
}

// Wild lists: lengths from 0, repeated and negative entries, values spread over decades, and
// numbers around and beyond their accepted ranges, so that every refusal is compared too.
class WildLists {
 public:
  explicit WildLists(std::uint64_t seed) : rng_(seed) {}

  // unit_ draws from [0, 1), so the result lies in [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit_(rng_); }
  // The bounds are inclusive: count(0, 9) returns 0 through 9.
  std::size_t count(std::size_t lo, std::size_t hi) { return lo + rng_() % (hi - lo + 1); }
  bool chance(double p) { return unit_(rng_) < p; }

  std::vector<double> list(std::size_t n, double lo, double hi) {
    std::vector<double> xs;
    for (std::size_t i = 0; i < n; ++i) {
      double x = uniform(lo, hi);
      // Rounding to one decimal makes equal entries and exact ties likely, which reach the
      // equal-offset and equal-ratio refusals.
      if (chance(0.3)) x = std::round(x * 10.0) / 10.0;  // repeats and ties
      // This copies an earlier entry chosen at random. The emptiness test is needed because
      // xs.size() - 1 would wrap around for an empty list.
      if (!xs.empty() && chance(0.1)) x = xs[count(0, xs.size() - 1)];
      xs.push_back(x);
    }
    return xs;
  }

 private:
  std::mt19937_64 rng_;
  std::uniform_real_distribution<double> unit_{0.0, 1.0};
};

TEST(SampleLists, AgreesWithReplaysOnWildLists) {
  std::size_t n = replay_count(300);
  // Every call on w consumes draws from the one engine, so adding, removing or reordering a call
  // changes every request generated after it.
  WildLists w(20240611);
  std::vector<std::string> nmo, iso, gr;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t k = w.count(0, 9);
    // The two lengths match in about 80% of iterations. Otherwise an independent length is drawn,
    // which reaches the count refusal whenever it differs.
    std::size_t k2 = w.chance(0.8) ? k : w.count(0, 9);
    // About one list in ten uses offsets near 1e150, whose squares reach the overflow refusals
    // shown in Refusals.
    double scale = w.chance(0.1) ? 1e150 : 3000.0;
    // With a 30% chance the offsets straddle zero, giving negative offsets and pairs that cancel
    // in the squares.
    std::vector<double> x = w.list(k, w.chance(0.3) ? -scale : 0.0, scale);
    // The low end of -1.0 allows non-positive times, and the narrow top of 1.5 keeps some picks
    // from fitting a hyperbola.
    std::vector<double> t = w.list(k2, w.chance(0.1) ? -1.0 : 0.5, w.chance(0.5) ? 1.5 : 4.0);
    nmo.push_back(replay_inputs_text({}, {{"x", x}, {"t", t}}));

    std::size_t m = w.count(1, 8);
    std::size_t m2 = w.chance(0.85) ? m : w.count(1, 8);
    std::vector<double> px = w.list(m, 0.0, w.chance(0.1) ? 1e-3 : 5.0);
    std::vector<double> py = w.list(m2, 0.70, w.chance(0.7) ? 0.76 : 0.71);
    // The first branch spans [-1e-3, 2e-3), so it covers zero, negative and above-0.001 lam
    // values. The other two branches give the 1.42e-11 used in the examples or a positive constant
    // spread over twelve decades.
    double lam = w.chance(0.2) ? w.uniform(-1e-3, 2e-3) : w.chance(0.5) ? 1.42e-11 : std::pow(10.0, w.uniform(-15, -3));
    // About 30% of requests leave lam out, so the default value is replayed too.
    if (w.chance(0.3)) {
      iso.push_back(replay_inputs_text({}, {{"x", px}, {"y", py}}));
    } else {
      iso.push_back(replay_inputs_text({{"lam", lam}}, {{"x", px}, {"y", py}}));
    }

    // Mc is rounded to one decimal in [0, 4], so entries can fall exactly on it.
    double Mc = std::round(w.uniform(0.0, 4.0) * 10.0) / 10.0;
    // Between 0 and 25 magnitudes straddle the minimum of 10, and starting at Mc - 0.5 ensures
    // some entries are dropped. The narrow top of Mc + 0.01 keeps the mean close to Mc.
    std::vector<double> mags = w.list(w.count(0, 25), Mc - 0.5, Mc + (w.chance(0.2) ? 0.01 : 2.0));
    // One draw in five falls in [-0.1, 0.7), which crosses both ends of the accepted bin widths 0
    // to 0.5; otherwise dM is 0.1 or 0.
    double dM = w.chance(0.2) ? w.uniform(-0.1, 0.7) : w.chance(0.5) ? 0.1 : 0.0;
    if (w.chance(0.3)) {
      gr.push_back(replay_inputs_text({{"Mc", Mc}}, {{"mags", mags}}));
    } else {
      gr.push_back(replay_inputs_text({{"Mc", Mc}, {"dM", dM}}, {{"mags", mags}}));
    }
  }
  // The requests are passed grouped by procedure key, in the same order they were generated.
  expect_requests_agree({{"nmo_velocity", nmo}, {"isochron_age", iso}, {"gutenberg_richter_b_value", gr}});
}

// Number inputs spoiled with NaN, infinities and values at the ends of the double range, one or two
// at a time: the checks and their order alike (nmo_velocity has no number input).
TEST(SampleLists, AgreesWithReplaysOnSpoiledInputs) {
  std::size_t n = replay_count(300);
  for (const char* key : {"isochron_age", "gutenberg_richter_b_value"}) {
    SCOPED_TRACE(key);
    // Only the two procedures with number inputs are replayed here; each call's tally is checked
    // against the same n.
    expect_agreement(key, replay_tally(key, n, "sample_lists", 0.1, 0.4), n);
  }
}

// The embedded pack's entries: the name and structured example the procedures are written for,
// the inputs in the dispatcher's order, the outputs in the answer's order.
TEST(SampleLists, PackEntriesAgree) {
  // Each entry pairs a pack key with its title, its solve example and the arguments that example
  // should become, using the same constants as WorkedExamples.
  expect_pack_entries({
      {"nmo_velocity",
       "Normal-moveout velocity from reflection picks",
       "solve('nmo_velocity', x=[0, 500, 1000, 1500, 2000], t=[1.0, 1.0198, 1.077, 1.1662, 1.2806])",
       {{"x", V(NMO_X)}, {"t", V(NMO_T)}}},
      {"isochron_age",
       "Isochron age (e.g. Rb-Sr) from sample ratios",
       "solve('isochron_age', x=[0.5, 1.2, 2.8, 4.1], y=[0.7121, 0.7221, 0.7449, 0.7634], lam=1.42e-11)",
       {{"x", V(ISO_X)}, {"y", V(ISO_Y)}, {"lam", N(1.42e-11)}}},
      {"gutenberg_richter_b_value",
       "Gutenberg-Richter b-value (maximum likelihood)",
       "solve('gutenberg_richter_b_value', mags=[2.1, 2.4, 2.0, 3.1, 2.6, 2.2, 2.9, 2.3, 2.0, 4.0, 2.5, 2.1], Mc=2, "
       "dM=0.1)",
       {{"mags", V(MAGS)}, {"Mc", N(2.0)}, {"dM", N(0.1)}}},
  });
}

}  // namespace
