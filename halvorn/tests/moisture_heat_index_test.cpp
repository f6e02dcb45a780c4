// Atmospheric moisture and heat index procedures: worked examples (the heat index also with the
// inputs its documented question reads), every refusal in its check order, the stated bounds (the
// heat index's on the °F value), each branch of the heat index, and the comparison with the
// Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/native_cases.h"

namespace {

using namespace native_cases;

// The kelvin value of a temperature in °F, computed as the replays' generator computes it.
double kelvin_of_fahrenheit(double f) { return (((f - 32) * 5) / 9) + 273.15; }

NativeArgs vapour(double e, double p) { return {{"e", num(e)}, {"p", num(p)}}; }
NativeArgs humidity(double T, double RH) { return {{"T", num(T)}, {"RH", num(RH)}}; }

TEST(MoistureHeatIndex, WorkedExamples) {
  check_native_cases({
      {"mixing_ratio", vapour(2000, 100000), "w=0.0126929981644 w_g_per_kg=12.6929981644"},
      {"dewpoint_from_vapor_pressure", {{"e", num(1700)}}, "Td=288.113055117"},
      {"dewpoint_from_relative_humidity", humidity(303.15, 0.6), "Td=294.506499951"},
      {"heat_index", humidity(305.15, 0.7), "HI=313.55927368"},
      // The documented question reads 70 % as 0.7000000000000001: the same answer.
      {"heat_index", humidity(305.15, 0.7000000000000001), "HI=313.55927368"},
  });
}

const std::string VAPOUR = refused("the vapour pressure must be positive and below the total pressure");
const std::string PRESSURE = refused("pressure must lie between 1 and 1100 hPa");
const std::string VAPOUR_RANGE = refused("the vapour pressure must lie between 0.1 and 200 hPa");
const std::string TEMPERATURE = refused("temperature must lie between -45 and 60 °C");
const std::string RH_DEWPOINT = refused("relative humidity must be a fraction between 0.01 and 1 (1% to 100%)");
const std::string HEAT_RANGE = refused("the heat index is defined for temperatures from 80 °F (26.7 °C) to 130 °F");
const std::string RH_HEAT = refused("relative humidity must be a fraction between 0 and 1 (0% to 100%)");

TEST(MoistureHeatIndex, Refusals) {
  check_native_cases({
      {"mixing_ratio", vapour(NaN, NaN), refused("e must be a finite number")},
      {"mixing_ratio", vapour(2000, INF), refused("p must be a finite number")},
      {"mixing_ratio", vapour(0, 100000), VAPOUR},
      {"mixing_ratio", vapour(-1, 100000), VAPOUR},
      {"mixing_ratio", vapour(100000, 100000), VAPOUR},
      // The vapour pressure is tested before the pressure range.
      {"mixing_ratio", vapour(300000, 200000), VAPOUR},
      {"mixing_ratio", vapour(50, 50), VAPOUR},
      {"mixing_ratio", vapour(20, 99), PRESSURE},
      {"mixing_ratio", vapour(2000, above(110000)), PRESSURE},
      {"dewpoint_from_vapor_pressure", {{"e", num(-INF)}}, refused("e must be a finite number")},
      {"dewpoint_from_vapor_pressure", {{"e", num(below(10))}}, VAPOUR_RANGE},
      {"dewpoint_from_vapor_pressure", {{"e", num(above(20000))}}, VAPOUR_RANGE},
      {"dewpoint_from_vapor_pressure", {{"e", num(0)}}, VAPOUR_RANGE},
      {"dewpoint_from_relative_humidity", humidity(NaN, NaN), refused("T must be a finite number")},
      {"dewpoint_from_relative_humidity", humidity(below(228.15), NaN), TEMPERATURE},
      {"dewpoint_from_relative_humidity", humidity(above(333.15), 0.5), TEMPERATURE},
      {"dewpoint_from_relative_humidity", humidity(303.15, INF), refused("RH must be a finite number")},
      {"dewpoint_from_relative_humidity", humidity(303.15, below(0.01)), RH_DEWPOINT},
      {"dewpoint_from_relative_humidity", humidity(303.15, above(1.0)), RH_DEWPOINT},
      {"dewpoint_from_relative_humidity", humidity(303.15, 0), RH_DEWPOINT},
      {"heat_index", humidity(NaN, NaN), refused("T must be a finite number")},
      // Both finiteness checks come before any range.
      {"heat_index", humidity(0, -INF), refused("RH must be a finite number")},
      {"heat_index", humidity(0, 5), HEAT_RANGE},
      {"heat_index", humidity(305.15, above(1.0)), RH_HEAT},
      {"heat_index", humidity(305.15, below(0.0)), RH_HEAT},
  });
}

TEST(MoistureHeatIndex, BoolInputsAreRefusedByTheFiniteness) {
  Value yes = Value::from_bool(true);
  Value x = Value::from_float(305.15);
  EXPECT_EQ(call_direct("heat_index", {x, yes}), refused("RH must be a finite number"));
  EXPECT_EQ(call_direct("dewpoint_from_relative_humidity", {yes, yes}), refused("T must be a finite number"));
  EXPECT_EQ(call_direct("dewpoint_from_vapor_pressure", {yes}), refused("e must be a finite number"));
  EXPECT_EQ(call_direct("mixing_ratio", {Value::from_float(2000), yes}), refused("p must be a finite number"));
}

TEST(MoistureHeatIndex, MoistureBounds) {
  check_native_cases({
      {"mixing_ratio", vapour(1, 100), "w=0.00628239303089 w_g_per_kg=6.28239303089"},
      {"dewpoint_from_vapor_pressure", {{"e", num(10)}}, "Td=227.174527055"},
      {"dewpoint_from_vapor_pressure", {{"e", num(20000)}}, "Td=333.039099491"},
      {"dewpoint_from_relative_humidity", humidity(303.15, 0.01), "Td=241.190943549"},
      {"dewpoint_from_relative_humidity", humidity(228.15, 0.01), "Td=193.393562375"},
      {"dewpoint_from_relative_humidity", humidity(333.15, 1), "Td=332.815957495"},
      // Saturated air: the dewpoint inversion is not the exact inverse of the saturation pressure,
      // so the answer lies a few hundredths of a kelvin below T.
      {"dewpoint_from_relative_humidity", humidity(303.15, 1), "Td=303.105224147"},
  });
  // The two outputs of the mixing ratio are rounded each on its own from the unrounded w.
  auto rounded = [](double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.12g", x);
    return std::stod(buf);
  };
  for (double e : {1.0, 123.456, 2000.0, 9999.0}) {
    SCOPED_TRACE(e);
    NativeArgs args = vapour(e, 100000);
    double w = (0.6219569100577033 * e) / (100000 - e);
    EXPECT_EQ(output("mixing_ratio", args, "w"), rounded(w));
    EXPECT_EQ(output("mixing_ratio", args, "w_g_per_kg"), rounded(1000 * w));
  }
}

// The range is tested on the °F value: the kelvin value nearest 80 °F converts to a few units in
// the last place above 80 (accepted), the one below it to below 80; the kelvin value nearest
// 130 °F converts to above 130 (refused), the one below it is accepted.
TEST(MoistureHeatIndex, RangeOnTheFahrenheitValue) {
  const double k80 = kelvin_of_fahrenheit(80), k130 = kelvin_of_fahrenheit(130);
  check_native_cases({
      {"heat_index", humidity(k80, 0), "HI=297.919588443"},
      {"heat_index", humidity(below(k80), 0), HEAT_RANGE},
      {"heat_index", humidity(k130, 0.5), HEAT_RANGE},
      {"heat_index", humidity(below(k130), 0.5), "HI=393.717459111"},
      // The humidity bounds are both accepted; a bad humidity is reported only after the
      // temperature range has passed.
      {"heat_index", humidity(k80, 1), "HI=304.976585222"},
      {"heat_index", humidity(305.15, 0), "HI=301.834955529"},
      {"heat_index", humidity(305.15, 1), "HI=327.31055142"},
      {"heat_index", humidity(below(k80), 2), HEAT_RANGE},
  });
}

// Each branch, checked against the regression written out here in doubles (°F, RH a fraction).
TEST(MoistureHeatIndex, Branches) {
  auto fahrenheit = [](double T) { return (((T - 273.15) * 9) / 5) + 32; };
  auto kelvin = [](double F) { return (((F - 32) * 5) / 9) + 273.15; };
  auto regression = [](double T, double RH) {
    return -42.379 + 2.04901523 * T + 1014.333127 * RH - 22.475541 * T * RH - 0.00683783 * T * T - 548.1717 * RH * RH +
           0.122874 * T * T * RH + 8.5282 * T * RH * RH - 0.0199 * T * T * RH * RH;
  };
  auto dry = [](double T, double RH) {
    return (13.0 - RH * 100.0) / 4.0 * std::sqrt((17.0 - std::abs(T - 95.0)) / 17.0);
  };
  auto humid = [](double T, double RH) { return 0.02 * (RH * 100.0 - 85.0) * (87.0 - T); };
  struct Branch {
    const char* name;
    double T, RH;
    double hi_fahrenheit;
  };
  const double tf_dry = fahrenheit(311.15), tf_humid = fahrenheit(300.15), tf80 = fahrenheit(kelvin_of_fahrenheit(80));
  const Branch branches[] = {
      {"regression", 305.15, 0.7, regression(fahrenheit(305.15), 0.7)},
      {"regression and dry adjustment", 311.15, 0.1, regression(tf_dry, 0.1) - dry(tf_dry, 0.1)},
      {"regression and humid adjustment", 300.15, 0.9, regression(tf_humid, 0.9) + humid(tf_humid, 0.9)},
      {"regression at a simple value of 79.3", 300.15, 0.2, regression(tf_humid, 0.2)},
      {"simple value and dry adjustment", kelvin_of_fahrenheit(80), 0.0,
       (-10.3 + 1.1 * tf80 + 4.7 * 0.0) - dry(tf80, 0.0)},
  };
  for (const Branch& b : branches) {
    SCOPED_TRACE(b.name);
    EXPECT_NEAR(output("heat_index", humidity(b.T, b.RH), "HI"), kelvin(b.hi_fahrenheit), 1e-9);
  }
}

TEST(MoistureHeatIndex, AgreeWithReplays) {
  expect_replays_agree(
      {"mixing_ratio", "dewpoint_from_vapor_pressure", "dewpoint_from_relative_humidity", "heat_index"}, "moisture");
}

}  // namespace
