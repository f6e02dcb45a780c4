// Input checks: every refusal text exactly, the order of the tests and their work steps.
#include "lib/checks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "py/numeric.h"

namespace {

// "ok", the refusal text, or the kind of another error.
std::string outcome(const PyResult& r) {
  // A success must carry None to count as ok, so a check that returns any other value shows up.
  // ValueError messages are the refusal texts, and other error kinds are named so a passed-up
  // Overflow or ZeroDivision stays distinct from a refusal.
  if (r.ok()) return r.value().is(ValueKind::None) ? "ok" : "not None";
  if (r.error().kind == PyErrorKind::Value) return r.error().message;
  return std::string("error ") + py_error_kind_name(r.error().kind);
}

// These go through F() to reach the float branch of the finiteness test.
const double NaN = std::nan("");
const double INF = INFINITY;

// Only int and non-bool float values pass. A Bool, None, text, a complex with zero imaginary part,
// an exact fraction and a list are all refused under the given name. The first failing item, in
// order, is the one reported.
TEST(Checks, FiniteNumbers) {
  Num fraction = Num(py_fraction_new(mpq_class(1, 3)));
  // 10**400 is an int too large for a double, so converting it raises Overflow, which check_finite
  // passes up instead of refusing.
  Num huge = pow(I(10), 400);
  struct Case {
    const char* what;
    PyResult got;
    const char* want;
  };
  // F(1.0) / 0 is already a ZeroDivision error when passed in, and check_finite returns that error
  // unchanged. An empty list has nothing to refuse.
  Case cases[] = {
      {"bool", check_finite({{"T", Num(Value::from_bool(true))}}), "T must be a finite number"},
      {"None", check_finite({{"T", NONE()}}), "T must be a finite number"},
      {"text", check_finite({{"T", S("300")}}), "T must be a finite number"},
      {"complex", check_finite({{"T", Num(Value::from_complex(1, 0))}}), "T must be a finite number"},
      {"fraction", check_finite({{"T", fraction}}), "T must be a finite number"},
      {"list", check_finite({{"x", Num(py_list_new({}))}}), "x must be a finite number"},
      {"int", check_finite({{"T", I(5)}}), "ok"},
      {"large float", check_finite({{"T", F(1e308)}}), "ok"},
      {"NaN", check_finite({{"T", F(NaN)}}), "T must be a finite number"},
      {"inf", check_finite({{"T", F(INF)}}), "T must be a finite number"},
      {"-inf", check_finite({{"T", F(-INF)}}), "T must be a finite number"},
      {"first failure in order", check_finite({{"S", F(NaN)}, {"albedo", F(NaN)}}), "S must be a finite number"},
      {"second item", check_finite({{"gamma", F(0.0065)}, {"z", F(INF)}}), "z must be a finite number"},
      {"integer beyond doubles", check_finite({{"N", huge}}), "error Overflow"},
      {"failed step passes up", check_finite({{"w", F(1.0) / 0}}), "error ZeroDivision"},
      {"empty", check_finite({}), "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(c.got), c.want);
  }
}

// require uses Python truth: 1 and non-empty text are true, and the empty string is false. A
// condition built from a failing step keeps its error, so 1.0/0 < 1 yields ZeroDivision, not msg.
TEST(Checks, RequireUsesTruthOfTheCondition) {
  EXPECT_EQ(outcome(require(false, "msg")), "msg");
  EXPECT_EQ(outcome(require(I(1), "msg")), "ok");
  EXPECT_EQ(outcome(require(S("x"), "msg")), "ok");
  EXPECT_EQ(outcome(require(S(""), "msg")), "msg");
  EXPECT_EQ(outcome(require(F(0.03) <= 0.06 && 0 <= F(0.03), "msg")), "ok");
  EXPECT_EQ(outcome(require(0 < F(0.0) && F(0.0) <= 0.0098, "the lapse rate must be positive and at most 9.8 K/km")),
            "the lapse rate must be positive and at most 9.8 K/km");
  EXPECT_EQ(outcome(require(F(1.0) / 0 < 1, "msg")), "error ZeroDivision");
}

// Bounds are inclusive and given in kelvin or pascals. Messages convert them to °C by subtracting
// 273.15 and to hPa by dividing by 100, with whole results printed without a fraction: 228.15 K
// prints −45 and 1000 Pa prints 10. Finiteness refusals use the fixed names T, p and lat, whatever
// label is passed.
TEST(Checks, RangeMessages) {
  struct Case {
    const char* what;
    PyResult got;
    const char* want;
  };
  // In check_lat_lon, lat, lat1 and lat2 are held to ±90, while lon1, lon2, pole_lat and pole_lon
  // are held to ±360, all inclusive. Items are checked in order, and the first failure, of range
  // or finiteness, is the one reported.
  Case cases[] = {
      {"T lower bound inclusive", check_temperature(F(150.0), 150, 350, "temperature"), "ok"},
      {"T upper bound inclusive", check_temperature(F(350.0), 150, 350, "temperature"), "ok"},
      {"T below", check_temperature(F(149.99), 150, 350, "temperature"),
       "temperature must lie between -123.15 and 76.85 °C"},
      {"T above", check_temperature(F(350.01), 150, 350, "temperature"),
       "temperature must lie between -123.15 and 76.85 °C"},
      {"float bounds", check_temperature(F(200.0), 228.15, 333.15, "dewpoint"),
       "dewpoint must lie between -45 and 60 °C"},
      {"float bounds 233.15", check_temperature(F(400.0), 233.15, 323.15, "temperature"),
       "temperature must lie between -40 and 50 °C"},
      {"150..600", check_temperature(F(601.0), 150, 600, "potential temperature"),
       "potential temperature must lie between -123.15 and 326.85 °C"},
      {"200..600", check_temperature(F(100.0), 200, 600, "temperature"),
       "temperature must lie between -73.15 and 326.85 °C"},
      {"T not finite, whatever the name", check_temperature(F(NaN), 228.15, 333.15, "dewpoint"),
       "T must be a finite number"},
      {"T a bool", check_temperature(Num(Value::from_bool(true)), 150, 350, "temperature"),
       "T must be a finite number"},
      {"p below", check_pressure(F(99.0), 100, 110000, "pressure"), "pressure must lie between 1 and 1100 hPa"},
      {"p inclusive", check_pressure(F(110000.0), 100, 110000, "pressure"), "ok"},
      {"p 1000", check_pressure(F(500.0), 1000, 110000, "surface pressure"),
       "surface pressure must lie between 10 and 1100 hPa"},
      {"p 10000", check_pressure(F(120000.0), 10000, 110000, "pressure"), "pressure must lie between 100 and 1100 hPa"},
      {"p infinite", check_pressure(F(INF), 100, 110000, "pressure"), "p must be a finite number"},
      {"lat inside", check_latitude(F(90.0), 90.0, "latitude"), "ok"},
      {"lat -90", check_latitude(F(-90.0), 90.0, "latitude"), "ok"},
      {"lat beyond", check_latitude(F(90.5), 90.0, "latitude"), "latitude must be between -90 and 90 degrees"},
      {"lat 89.999", check_latitude(F(-89.9995), 89.999, "latitude"),
       "latitude must be between -89.999 and 89.999 degrees"},
      {"lat 89.9", check_latitude(F(89.95), 89.9, "pole latitude"),
       "pole latitude must be between -89.9 and 89.9 degrees"},
      {"lat not finite", check_latitude(F(NaN), 90.0, "latitude"), "lat must be a finite number"},
      {"coordinates pass", check_lat_lon({{"lat1", F(10.0)}, {"lon1", F(200.0)}}), "ok"},
      {"longitude limit 360", check_lat_lon({{"lat1", F(10.0)}, {"lon1", F(400.0)}}),
       "lon1 must be between -360 and 360 degrees"},
      {"first coordinate decides", check_lat_lon({{"lat1", F(95.0)}, {"lon1", F(NaN)}}),
       "lat1 must be between -90 and 90 degrees"},
      {"coordinate not finite", check_lat_lon({{"lat1", F(10.0)}, {"lon2", F(NaN)}}), "lon2 must be a finite number"},
      {"lat limit 90", check_lat_lon({{"lat", F(-90.5)}}), "lat must be between -90 and 90 degrees"},
      {"lat2 limit 90", check_lat_lon({{"lat2", F(91.0)}}), "lat2 must be between -90 and 90 degrees"},
      {"pole_lat limit 360", check_lat_lon({{"pole_lat", F(100.0)}, {"pole_lon", F(-360.0)}}), "ok"},
      {"pole_lat beyond 360", check_lat_lon({{"pole_lat", F(361.0)}}), "pole_lat must be between -360 and 360 degrees"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(c.got), c.want);
  }
}

// steps measures how far the shared work budget advances over one call, and discards the call's
// result.
TEST(Checks, WorkStepsOfTheRangeChecks) {
  auto steps = [](auto f) {
    std::uint64_t before = work_budget().steps;
    (void)f();
    return work_budget().steps - before;
  };
  // Two comparisons and the two conversions of the bounds for the text, passing or not.
  EXPECT_EQ(steps([] { return check_temperature(F(300.0), 150, 350, "temperature"); }), 4u);
  // Below the lower bound, the first comparison fails and the second is skipped: one comparison
  // plus two bound conversions gives 3.
  EXPECT_EQ(steps([] { return check_temperature(F(100.0), 150, 350, "temperature"); }), 3u);
  EXPECT_EQ(steps([] { return check_pressure(F(85000.0), 100, 110000, "pressure"); }), 4u);
  // A NaN is refused before any comparison, costing nothing, as check_finite costs nothing for
  // finite items.
  EXPECT_EQ(steps([] { return check_temperature(F(NaN), 150, 350, "temperature"); }), 0u);
  // Latitude bounds need no conversion for the text, leaving only the two comparisons.
  // check_lat_lon likewise spends two per coordinate.
  EXPECT_EQ(steps([] { return check_latitude(F(45.0), 90.0, "latitude"); }), 2u);
  EXPECT_EQ(steps([] { return check_lat_lon({{"lat1", F(1.0)}, {"lon1", F(2.0)}}); }), 4u);
  EXPECT_EQ(steps([] { return check_finite({{"a", F(1.0)}, {"b", I(2)}}); }), 0u);
}

}  // namespace
