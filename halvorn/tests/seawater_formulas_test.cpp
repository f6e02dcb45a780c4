// Seawater formulas: the input range check, the UNESCO 1983 check values, the stated identities,
// the work steps of each formula, and every formula against the same formula in CPython.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "lib/seawater.h"
#include "py/text.h"
#include "support/formula_replay.h"
#include "support/python_oracle.h"

namespace {

// Quiet NaN serves two purposes: it is an input that must be refused as non-finite, and it is what
// value_of returns for a missing or non-float result, so any later comparison against it fails
// instead of passing by accident.
const double NaN = std::nan("");
const double INF = INFINITY;

// "ok", the refusal text, or the kind of another error.
std::string outcome(const PyResult& r) {
  // A successful check must return None, so any other successful value is reported as "not None".
  // A Value error gives its message, which is the refusal text the table compares. Any other error
  // kind is reported only by name.
  if (r.ok()) return r.value().is(ValueKind::None) ? "ok" : "not None";
  if (r.error().kind == PyErrorKind::Value) return r.error().message;
  return std::string("error ") + py_error_kind_name(r.error().kind);
}

// Failures are recorded without stopping the test: the error message goes into the report, and NaN
// is returned so the test can go on to its other expectations.
double value_of(const Num& x) {
  EXPECT_TRUE(x.ok()) << (x.ok() ? "" : x.error().message);
  EXPECT_TRUE(x.ok() && x.value().is(ValueKind::Float));
  return x.ok() && x.value().is(ValueKind::Float) ? x.value().as_float() : NaN;
}

// These are the exact texts of Value errors from check_seawater. The cases pass T in kelvin
// (271.15 to 313.15 is -2 to 40 °C) and p in pascal (1e8 Pa is 10,000 dbar).
const char* SALINITY = "practical salinity must be between 0 and 42";
const char* TEMPERATURE = "temperature must be between -2 and 40 °C";
const char* PRESSURE = "sea pressure must be between 0 and 10,000 dbar";

// Each bound is hit exactly and then missed by one double (nextafter), which pins every range as
// inclusive at both ends. The variables are checked in the order S, T, p. Within each variable,
// the finite-number test runs before the range test, and the first failure wins. A default Num
// (None) skips its variable entirely.
TEST(SeawaterCheck, RangesInOrderWithTheirMessages) {
  Num none;
  struct Case {
    const char* what;
    Num S, T, p;
    std::string want;
  };
  Case cases[] = {
      {"all inside", F(35.0), F(283.15), F(1e7), "ok"},
      {"lower bounds", I(0), F(271.15), I(0), "ok"},
      {"upper bounds", F(42.0), F(313.15), F(1e8), "ok"},
      {"S below", F(-1e-300), F(283.15), F(0.0), SALINITY},
      {"S above", F(std::nextafter(42.0, 43.0)), F(283.15), F(0.0), SALINITY},
      {"T below", F(35.0), F(std::nextafter(271.15, 0.0)), F(0.0), TEMPERATURE},
      {"T above", F(35.0), F(std::nextafter(313.15, 400.0)), F(0.0), TEMPERATURE},
      {"p below", F(35.0), F(283.15), F(-5e-324), PRESSURE},
      {"p above", F(35.0), F(283.15), F(std::nextafter(1e8, 2e8)), PRESSURE},
      {"bool S before any range test", Num(Value::from_bool(true)), F(283.15), F(0.0), "S must be a finite number"},
      {"text T", F(35.0), S("283.15"), F(0.0), "T must be a finite number"},
      {"NaN T is not out of range", F(35.0), F(NaN), F(0.0), "T must be a finite number"},
      {"infinite p", F(35.0), F(283.15), F(INF), "p must be a finite number"},
      {"S and T out: the salinity first", F(50.0), F(400.0), F(0.0), SALINITY},
      {"T out, p non-finite: T first", F(35.0), F(400.0), F(NaN), TEMPERATURE},
      {"None skips S", none, F(400.0), F(0.0), TEMPERATURE},
      {"None skips T", F(35.0), none, F(-1.0), PRESSURE},
      {"a reference pressure alone is named p", none, none, F(-INF), "p must be a finite number"},
      {"all None", none, none, none, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(check_seawater(c.S, c.T, c.p)), c.want);
  }
  // One step per comparison; a failed lower test skips the upper one; None costs nothing.
  EXPECT_EQ(steps_of([&] { return check_seawater(none, none, none); }), 0u);
  // The count is 6 because each of the three inputs costs two comparisons, a lower one and an
  // upper one.
  EXPECT_EQ(steps_of([] { return check_seawater(F(35.0), F(283.15), F(1e7)); }), 6u);
  // S = -1 fails its lower test after one step, and no later comparison runs.
  EXPECT_EQ(steps_of([] { return check_seawater(F(-1.0), F(283.15), F(1e7)); }), 1u);
  // The total of 4 is T's two comparisons plus p's lower test that passes and its upper test that
  // fails; the None for S adds nothing.
  EXPECT_EQ(steps_of([&] { return check_seawater(none, F(283.15), F(2e8)); }), 4u);
}

// Each formula's step count is pinned at S = 35, t = 10, p = 1000, so any change to the arithmetic
// in a formula changes its count. to_t68 costs a single step.
TEST(SeawaterFormulas, WorkSteps) {
  Num S = F(35.0), t = F(10.0), p = F(1000.0), pr = F(0.0);
  struct Case {
    const char* what;
    std::uint64_t steps;
    std::uint64_t want;
  };
  // steps_of runs each formula while the table is being built; only the step counts are kept, and
  // the formulas' results are thrown away.
  Case cases[] = {
      {"to_t68", steps_of([&] { to_t68(t); }), 1},
      {"pure_water_density_smow", steps_of([&] { pure_water_density_smow(t); }), 11},
      {"seawater_density_p0", steps_of([&] { seawater_density_p0(S, t); }), 32},
      {"secant_bulk_modulus", steps_of([&] { secant_bulk_modulus(S, t, p); }), 52},
      {"adiabatic_gradient", steps_of([&] { adiabatic_gradient(S, t, p); }), 32},
      {"sound_speed_unesco", steps_of([&] { sound_speed_unesco(S, t, p); }), 86},
      {"potential_temperature_sw", steps_of([&] { potential_temperature_sw(S, t, p, pr); }), 171},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.steps, c.want);
  }
}

// The check point of UNESCO 1983: S = 40, t68 = 40 °C, p = 10000 dbar (pr = 0), with the
// published values to their printed digits.
TEST(SeawaterFormulas, UnescoCheckValues) {
  // Dividing by 1.00024 turns the IPTS-68 check temperature into the input scale, and the test
  // requires to_t68 to bring it back to exactly 40.0.
  Num S = I(40), t = F(40.0) / 1.00024, p = F(10000.0);
  EXPECT_EQ(value_of(to_t68(t)), 40.0);
  double rho0 = value_of(seawater_density_p0(S, t));
  double K = value_of(secant_bulk_modulus(S, t, p));
  // The pressure is divided by 10 (10000 dbar becomes 1000 bar) and then used in rho = rho0 / (1 -
  // p/K), which gives the in-situ density from the surface density and the secant bulk modulus.
  double rho = rho0 / (1 - (10000.0 / 10.0) / K);
  EXPECT_NEAR(rho - 1000.0, 59.82037, 1e-5);  // sigma, kg/m^3
  // The same point in CPython's doubles (the formulas as the replays write them).
  EXPECT_EQ(py_repr(Value::from_float(rho0)), "1021.6787910076587");
  EXPECT_EQ(py_repr(Value::from_float(K)), "27786.479137146947");
  // Each tolerance is half a unit in the last published digit.
  EXPECT_NEAR(value_of(adiabatic_gradient(S, t, p)), 3.255976e-4, 0.5e-10);  // °C per dbar
  double theta = value_of(potential_temperature_sw(S, t, p, F(0.0)));
  // theta comes back on the same scale as t, so it is multiplied by 1.00024 to compare it with the
  // IPTS-68 check value.
  EXPECT_NEAR(theta * 1.00024, 36.89073, 0.5e-5);                        // IPTS-68 °C
  EXPECT_NEAR(value_of(sound_speed_unesco(S, t, p)), 1731.995, 0.5e-3);  // m/s
}

TEST(SeawaterFormulas, StatedIdentities) {
  EXPECT_EQ(value_of(to_t68(F(0.0))), 0.0);
  // At t = 0 only the constant term remains, so the equality is exact.
  EXPECT_EQ(value_of(pure_water_density_smow(F(0.0))), 999.842594);
  EXPECT_EQ(value_of(sound_speed_unesco(I(0), F(0.0), F(0.0))), 1402.388);
  for (double t : {-2.0, 0.0, 4.0, 17.3, 40.0}) {
    SCOPED_TRACE(t);
    // At S = 0 the salinity terms add nothing, so the two densities must be bit-identical. The
    // second expectation checks that salt always makes the water denser.
    EXPECT_EQ(value_of(seawater_density_p0(F(0.0), F(t))), value_of(pure_water_density_smow(F(t))));
    EXPECT_GT(value_of(seawater_density_p0(F(35.0), F(t))), value_of(seawater_density_p0(F(0.0), F(t))));
  }
  // The bulk modulus grows with pressure; the gradient is positive at S = 35, 10 °C, the surface.
  double last = 0.0;
  for (double p : {0.0, 1000.0, 5000.0, 10000.0}) {
    // Each K must exceed the previous one; the first comparison is against 0.
    double K = value_of(secant_bulk_modulus(F(35.0), F(25.0), F(p)));
    EXPECT_GT(K, last);
    last = K;
  }
  EXPECT_GT(value_of(adiabatic_gradient(F(35.0), F(10.0), F(0.0))), 0.0);
  // With pr equal to p every stage is zero: (t * 1.00024) / 1.00024, t itself for these values.
  for (double t : {10.0, 25.0, -1.5}) {
    SCOPED_TRACE(t);
    // The equality is exact and not approximate, which holds only because every integration stage
    // adds exactly zero when pr equals p.
    EXPECT_EQ(value_of(potential_temperature_sw(F(35.0), F(t), F(3000.0), F(3000.0))), t);
  }
  // Referenced up to the surface from 4000 dbar, the potential temperature must come out below the
  // in-situ 10 °C.
  EXPECT_LT(value_of(potential_temperature_sw(F(35.0), F(10.0), F(4000.0), F(0.0))), 10.0);
}

// A negative salinity causes a domain error inside each of these formulas, and each one passes it
// on as a Value error with Python's message, unchanged.
TEST(SeawaterFormulas, FailuresPassUnchanged) {
  Num negative = F(-1.0);
  for (const Num& r : {seawater_density_p0(negative, F(10.0)), secant_bulk_modulus(negative, F(10.0), F(0.0)),
                       sound_speed_unesco(negative, F(10.0), F(0.0))}) {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, PyErrorKind::Value);
    EXPECT_EQ(r.error().message, "math domain error");
  }
  // A text argument ends as a Type error, not a Value error.
  Num text = adiabatic_gradient(S("35"), F(10.0), F(0.0));
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().kind, PyErrorKind::Type);
  // Out-of-range finite inputs compute; NaN propagates.
  EXPECT_TRUE(std::isfinite(value_of(sound_speed_unesco(F(60.0), F(80.0), F(20000.0)))));
  EXPECT_TRUE(std::isnan(value_of(adiabatic_gradient(F(35.0), F(NaN), F(0.0)))));
}

// Every formula on random inputs across the seawater ranges (and a little beyond) against the same
// formulas in CPython, to the last bit.
TEST(SeawaterFormulas, AgreeWithCPython) {
  // The fixed seed makes the 2000 inputs the same on every run. t reaches half a degree past each
  // end of its range.
  std::mt19937_64 rng(109);
  std::uniform_real_distribution<double> S(0.0, 42.0), t(-2.5, 40.5), p(0.0, 10000.0);
  struct Input {
    double S, t, p, pr;
  };
  std::vector<Input> inputs;
  std::ostringstream text;
  // Seventeen significant digits let every double pass through the text and back into Python's
  // float unchanged.
  text.precision(17);
  for (int i = 0; i < 2000; ++i) {
    Input in{S(rng), t(rng), p(rng), p(rng)};
    // Every 50th input is replaced by the all-zero point, so 40 of the 2000 inputs exercise S = 0,
    // t = 0 and pr equal to p.
    if (i % 50 == 0) in = {0.0, 0.0, 0.0, 0.0};
    inputs.push_back(in);
    text << in.S << " " << in.t << " " << in.p << " " << in.pr << "\n";
  }
  // The script prints one line per input: the repr of each formula's result, in the same order as
  // the list in the C++ loop below, so the two strings can be compared whole.
  std::string script = std::string("import sys\nsys.path.insert(0, '") + QOR_SOURCE_DIR +
                       "/halvorn/tests/support/replays')\n"
                       "import lib\n"
                       "for line in sys.stdin:\n"
                       "    S, t, p, pr = map(float, line.split())\n"
                       "    print(' '.join(repr(x) for x in (lib.to_t68(t), lib.pure_water_density_smow(t),\n"
                       "        lib.seawater_density_p0(S, t), lib.secant_bulk_modulus(S, t, p),\n"
                       "        lib.adiabatic_gradient(S, t, p), lib.potential_temperature_sw(S, t, p, pr),\n"
                       "        lib.sound_speed_unesco(S, t, p))))\n";
  std::vector<std::string> want;
  // The run must exit with status 0, and it must produce exactly one line per input.
  ASSERT_EQ(python_run(script, text.str(), [&](std::string_view line) { want.emplace_back(line); }), 0);
  ASSERT_EQ(want.size(), inputs.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Num S = F(inputs[i].S), t = F(inputs[i].t), p = F(inputs[i].p), pr = F(inputs[i].pr);
    std::string got;
    for (const Num& x :
         {to_t68(t), pure_water_density_smow(t), seawater_density_p0(S, t), secant_bulk_modulus(S, t, p),
          adiabatic_gradient(S, t, p), potential_temperature_sw(S, t, p, pr), sound_speed_unesco(S, t, p)}) {
      if (!got.empty()) got += ' ';
      // A failed result is written as "error", so it can only match if the Python line had that
      // same text.
      got += x.ok() ? py_repr(x.value()) : "error";
    }
    // Only the first nine mismatches are reported in full, but differ counts all of them, and the
    // final check requires the count to be zero.
    if (got != want[i] && ++differ < 10)
      ADD_FAILURE() << "S=" << inputs[i].S << " t=" << inputs[i].t << " p=" << inputs[i].p << " pr=" << inputs[i].pr
                    << ": " << got << " vs " << want[i];
  }
  EXPECT_EQ(differ, 0u);
}

}  // namespace
