// Radiation balance and climate procedures: worked examples, every refusal in its check order, the
// stated edge values (bounds, the number of layers, polar night and day, the optional climate
// sensitivity, the sign of the forcing) and the comparison with the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/native_cases.h"

namespace {

using namespace native_cases;

// F = sigma × 288^4 = 390.105. With Te = 254.578, the equilibrium temperature for S 1361 and
// albedo 0.3, the single layer gives Ts = Te (2 / (2 − 0.78))^(1/4) = 288.064 and Ta = Ts /
// 2^(1/4) = 242.232. With N layers, T_top is Te, T_bottom_layer is Te N^(1/4) = 302.746, and Ts is
// Te (N + 1)^(1/4) = 335.044.
TEST(RadiationClimate, WorkedExamples) {
  // For the energy balance, dT_eq = F × lam = 2.96 and tau = lam C over a 365.25-day year = 3.36e8
  // / 31557600 = 10.647. That gives dT = 2.96 (1 − exp(−10 / 10.647)) = 1.8028. The CO2 case gives
  // dF = 5.35 ln(560 / 280) = 3.708 for one doubling.
  check_native_cases({
      {"blackbody_flux", {{"T", num(288)}, {"eps", num(1)}}, "F=390.105153542"},
      {"greenhouse_single_layer",
       {{"S", num(1361)}, {"albedo", num(0.3)}, {"eps", num(0.78)}},
       "Ts=288.063776896 Ta=242.231797356"},
      {"greenhouse_n_layers",
       {{"S", num(1361)}, {"albedo", num(0.3)}, {"N", integer(2)}},
       "Ts=335.043674473 T_top=254.578140117 T_bottom_layer=302.746135551"},
      {"daily_mean_insolation",
       {{"lat", num(45)}, {"decl", num(23.44)}, {"S0", num(1361)}},
       "Q=499.319173851 day_length_h=15.4258924132"},
      {"co2_radiative_forcing", {{"C", num(560)}, {"C0", num(280)}}, "dF=3.708337416 doublings=1.0"},
      {"energy_balance_response",
       {{"F", num(3.7)}, {"lam", num(0.8)}, {"C", num(4.2e8)}, {"t", num(10)}},
       "dT=1.8028327616 dT_eq=2.96 tau_years=10.6471975055"},
  });
}

const std::string TEMPERATURE = refused("temperature must be between 1 K and 100,000 K");
const std::string EMISSIVITY = refused("emissivity must be in (0, 1]");
const std::string SOLAR_FLUX = refused("the solar flux must be positive");
const std::string ALBEDO = refused("albedo must be in [0, 1)");
const std::string LAYER_EMISSIVITY = refused("the layer's emissivity must be in (0, 1]");
const std::string S_ALBEDO = refused("S must be positive and albedo in [0, 1)");
// Only an Int-kind value from 1 to 100 passes. A Float such as 2.0, a none, or a Bool false is
// refused with this text.
const std::string LAYERS = refused("the number of layers must be a whole number from 1 to 100");
const std::string LATITUDE = refused("latitude must be between -89.9 and 89.9 degrees");
const std::string DECLINATION = refused("the solar declination must be between -23.5 and 23.5 degrees");
const std::string SOLAR_CONSTANT = refused("the solar constant must be positive");
const std::string CONCENTRATIONS = refused("CO2 concentrations must be between 1 and 100,000 ppm");
const std::string SENSITIVITY = refused("the climate sensitivity parameter must be positive");
const std::string LAM_C = refused("the sensitivity and the heat capacity must be positive");
// Both ends are inclusive: t = 0 and t = 100000 give answers, and the next double above 100000
// does not.
const std::string TIME = refused("time must be between 0 and 100,000 years");
// This check runs after the time check, and -0.0 is refused just as 0 is.
const std::string FORCING = refused("a non-zero forcing is needed");

// These builders name each procedure's inputs once. layers takes N as a CoercedValue so that a
// case can pass integer(...) or num(...).
NativeArgs single(double S, double albedo, double eps) {
  return {{"S", num(S)}, {"albedo", num(albedo)}, {"eps", num(eps)}};
}
NativeArgs layers(double S, double albedo, CoercedValue N) {
  return {{"S", num(S)}, {"albedo", num(albedo)}, {"N", N}};
}
NativeArgs insolation(double lat, double decl, double S0) {
  return {{"lat", num(lat)}, {"decl", num(decl)}, {"S0", num(S0)}};
}
NativeArgs ebm(double F, double lam, double C, double t) {
  return {{"F", num(F)}, {"lam", num(lam)}, {"C", num(C)}, {"t", num(t)}};
}

// Cases follow each procedure's check order. In daily_mean_insolation, lat is range-checked before
// decl is checked for finiteness, but the declination range is checked only after S0 is checked
// for finiteness. In greenhouse_n_layers, S and albedo are judged together before N. In
// energy_balance_response, lam and C are checked before the time, and the forcing is checked last.
TEST(RadiationClimate, Refusals) {
  check_native_cases({
      {"blackbody_flux", {{"T", num(NaN)}, {"eps", num(NaN)}}, refused("T must be a finite number")},
      {"blackbody_flux", {{"T", num(0)}, {"eps", num(INF)}}, refused("eps must be a finite number")},
      {"blackbody_flux", {{"T", num(std::nextafter(1.0, 0.0))}, {"eps", num(0)}}, TEMPERATURE},
      {"blackbody_flux", {{"T", num(std::nextafter(100000.0, 1e6))}}, TEMPERATURE},
      {"blackbody_flux", {{"T", num(288)}, {"eps", num(0)}}, EMISSIVITY},
      {"blackbody_flux", {{"T", num(288)}, {"eps", num(1.0000001)}}, EMISSIVITY},
      {"greenhouse_single_layer",
       {{"S", num(1361)}, {"albedo", num(NaN)}, {"eps", num(NaN)}},
       refused("albedo must be a finite number")},
      {"greenhouse_single_layer", single(1361, 0.3, -INF), refused("eps must be a finite number")},
      {"greenhouse_single_layer", single(0, 0.3, 0.78), SOLAR_FLUX},
      // Both out of range: only the solar flux is reported.
      {"greenhouse_single_layer", single(-1, 2, 0.78), SOLAR_FLUX},
      {"greenhouse_single_layer", single(1361, 1, 0.78), ALBEDO},
      {"greenhouse_single_layer", single(1361, -0.01, 0.78), ALBEDO},
      {"greenhouse_single_layer", single(1361, 0.3, 0), LAYER_EMISSIVITY},
      {"greenhouse_single_layer", single(1361, 0.3, 1.0000001), LAYER_EMISSIVITY},
      {"greenhouse_n_layers", layers(NaN, 0.3, integer(0)), refused("S must be a finite number")},
      {"greenhouse_n_layers", layers(1361, INF, integer(0)), refused("albedo must be a finite number")},
      {"greenhouse_n_layers", layers(0, 0.3, integer(0)), S_ALBEDO},
      {"greenhouse_n_layers", layers(1361, 1, integer(2)), S_ALBEDO},
      {"greenhouse_n_layers", layers(1361, -0.5, integer(2)), S_ALBEDO},
      {"greenhouse_n_layers", layers(1361, 0.3, integer(0)), LAYERS},
      {"greenhouse_n_layers", layers(1361, 0.3, integer(101)), LAYERS},
      {"greenhouse_n_layers", layers(1361, 0.3, integer(-3)), LAYERS},
      // A Float is not a whole number here, whatever its value.
      {"greenhouse_n_layers", layers(1361, 0.3, num(2.0)), LAYERS},
      {"daily_mean_insolation", insolation(NaN, NaN, 0), refused("lat must be a finite number")},
      {"daily_mean_insolation", insolation(89.95, NaN, 0), LATITUDE},
      {"daily_mean_insolation", insolation(-89.95, 0, 1361), LATITUDE},
      {"daily_mean_insolation", insolation(45, INF, 0), refused("decl must be a finite number")},
      {"daily_mean_insolation", insolation(45, 0, NaN), refused("S0 must be a finite number")},
      {"daily_mean_insolation", insolation(45, 23.6, 0), DECLINATION},
      {"daily_mean_insolation", insolation(45, -23.6, 1361), DECLINATION},
      {"daily_mean_insolation", insolation(45, 23.44, 0), SOLAR_CONSTANT},
      {"co2_radiative_forcing", {{"C", num(NaN)}, {"C0", num(NaN)}}, refused("C must be a finite number")},
      {"co2_radiative_forcing", {{"C", num(560)}, {"C0", num(INF)}}, refused("C0 must be a finite number")},
      {"co2_radiative_forcing", {{"C", num(0.5)}, {"C0", num(280)}}, CONCENTRATIONS},
      {"co2_radiative_forcing", {{"C", num(560)}, {"C0", num(std::nextafter(100000.0, 1e6))}}, CONCENTRATIONS},
      // The concentrations are checked before the sensitivity.
      {"co2_radiative_forcing", {{"C", num(0.5)}, {"C0", num(280)}, {"lam", num(NaN)}}, CONCENTRATIONS},
      {"co2_radiative_forcing",
       {{"C", num(560)}, {"C0", num(280)}, {"lam", num(NaN)}},
       refused("lam must be a finite number")},
      {"co2_radiative_forcing", {{"C", num(560)}, {"C0", num(280)}, {"lam", num(0)}}, SENSITIVITY},
      {"co2_radiative_forcing", {{"C", num(560)}, {"C0", num(280)}, {"lam", num(-0.8)}}, SENSITIVITY},
      {"energy_balance_response", ebm(NaN, NaN, NaN, NaN), refused("F must be a finite number")},
      {"energy_balance_response", ebm(3.7, INF, NaN, NaN), refused("lam must be a finite number")},
      {"energy_balance_response", ebm(3.7, 0.8, NaN, NaN), refused("C must be a finite number")},
      {"energy_balance_response", ebm(3.7, 0.8, 4.2e8, -INF), refused("t must be a finite number")},
      {"energy_balance_response", ebm(0, 0, 4.2e8, -1), LAM_C},
      {"energy_balance_response", ebm(3.7, 0.8, 0, 10), LAM_C},
      {"energy_balance_response", ebm(0, 0.8, 4.2e8, -1), TIME},
      {"energy_balance_response", ebm(3.7, 0.8, 4.2e8, std::nextafter(100000.0, 1e6)), TIME},
      {"energy_balance_response", ebm(0, 0.8, 4.2e8, 10), FORCING},
      {"energy_balance_response", ebm(-0.0, 0.8, 4.2e8, 10), FORCING},
  });
}

// Values the engine never passes to these procedures.
TEST(RadiationClimate, DirectCallsWithOtherKinds) {
  // f wraps a double as a Float Value for the positional arguments of call_direct.
  auto f = [](double x) { return Value::from_float(x); };
  EXPECT_EQ(call_direct("greenhouse_n_layers", {f(1361), f(0.3), f(2.0)}), LAYERS);
  // A none for N is refused as a layer count, but only once S and albedo pass; with S NaN, the
  // finiteness refusal comes first.
  EXPECT_EQ(call_direct("greenhouse_n_layers", {f(1361), f(0.3), Value::none()}), LAYERS);
  EXPECT_EQ(call_direct("greenhouse_n_layers", {f(NaN), f(0.3), Value::none()}), refused("S must be a finite number"));
  // A Bool is an integer value: True is one layer.
  EXPECT_EQ(call_direct("greenhouse_n_layers", {f(1361), f(0.3), Value::from_bool(true)}),
            call_direct("greenhouse_n_layers", {f(1361), f(0.3), Value::from_int(1)}));
  // False is the integer 0, which is below the one-layer minimum.
  EXPECT_EQ(call_direct("greenhouse_n_layers", {f(1361), f(0.3), Value::from_bool(false)}), LAYERS);
  // For T, a Bool is not taken as a finite number, even though greenhouse_n_layers counts it as an
  // integer.
  EXPECT_EQ(call_direct("blackbody_flux", {Value::from_bool(true), f(1)}), refused("T must be a finite number"));
}

// The expected text matches the worked example with eps 1.
TEST(RadiationClimate, BlackbodyFlux) {
  // An absent emissivity is a black body.
  EXPECT_EQ(solve("blackbody_flux", {{"T", num(288)}}), "F=390.105153542");
  // At 1 K the flux is sigma itself.
  EXPECT_EQ(output("blackbody_flux", {{"T", num(1)}}, "F"), 5.670374419e-08);
  // The upper bound of 100000 K is inclusive, and sigma × 1e20 ≈ 5.67e12 is still finite.
  EXPECT_TRUE(native_dispatch("blackbody_flux", {{"T", num(100000)}, {"eps", num(1)}}).is_outputs());
  // The smallest positive double passes eps > 0, and the resulting flux is written as 0.0.
  EXPECT_EQ(solve("blackbody_flux", {{"T", num(100000)}, {"eps", num(5e-324)}}), "F=0.0");
}

TEST(RadiationClimate, Greenhouse) {
  // The closed ends of both ranges, albedo 0 and eps 1, are accepted together.
  EXPECT_TRUE(native_dispatch("greenhouse_single_layer", single(1361, 0, 1)).is_outputs());
  // One fully absorbing layer: the layer is the top layer, and the surface is where the single
  // layer model with eps 1 puts it.
  NativeArgs one = layers(1361, 0.3, integer(1));
  EXPECT_EQ(output("greenhouse_n_layers", one, "T_top"), output("greenhouse_n_layers", one, "T_bottom_layer"));
  EXPECT_EQ(output("greenhouse_n_layers", one, "Ts"), output("greenhouse_single_layer", single(1361, 0.3, 1), "Ts"));
  // With 100 layers, Ts = 254.578 × 101^(1/4) = 807.05 and the bottom layer is 254.578 × 100^(1/4)
  // = 805.05, while T_top stays at Te.
  EXPECT_EQ(solve("greenhouse_n_layers", layers(1361, 0.3, integer(100))),
            "Ts=807.051878583 T_top=254.578140117 T_bottom_layer=805.046765258");
}

// At latitude 80, a declination of −20 puts the site in polar night (80 > 90 − 20), so both Q and
// the day length are 0. For decl −23.44 the boundary lies at 90 − 23.44 = 66.56, and both
// near-boundary cases sit just equatorward of it.
TEST(RadiationClimate, DailyMeanInsolation) {
  check_native_cases({
      {"daily_mean_insolation", insolation(0, 0, 1361), "Q=433.219755096 day_length_h=12.0"},
      {"daily_mean_insolation", insolation(80, -20, 1361), "Q=0.0 day_length_h=0.0"},
      {"daily_mean_insolation", insolation(-89.9, 23.5, 1361), "Q=0.0 day_length_h=0.0"},
      // Just equatorward of the polar-night boundary the remainder is snapped to zero while the
      // day still has a length; a little farther it is not.
      {"daily_mean_insolation", insolation(66.5599995, -23.44, 1361), "Q=0.0 day_length_h=0.00167061472802"},
      {"daily_mean_insolation", insolation(66.559997, -23.44, 1361),
       "Q=8.10039432603e-9 day_length_h=0.00409215349279"},
  });
  // At the equator on an equinox Q = S0 / pi.
  EXPECT_NEAR(output("daily_mean_insolation", insolation(0, 0, 1361), "Q"), 1361 / M_PI, 1e-9);
  // With decl +20 at latitude 80 the sun does not set, so the day length is exactly 24 and some
  // insolation remains.
  NativeArgs polar_day = insolation(80, 20, 1361);
  EXPECT_EQ(output("daily_mean_insolation", polar_day, "day_length_h"), 24.0);
  EXPECT_GT(output("daily_mean_insolation", polar_day, "Q"), 0.0);
  // The extreme combinations at ±89.9 with ±23.5, and a solar constant of 1, still give outputs.
  for (NativeArgs args : {insolation(89.9, 23.5, 1361), insolation(-89.9, -23.5, 1361), insolation(89.9, -23.5, 1)}) {
    SCOPED_TRACE(describe(args));
    EXPECT_TRUE(native_dispatch("daily_mean_insolation", args).is_outputs());
  }
}

// doublings is log2(C / C0) and dF is 5.35 ln(C / C0). For C 1 against C0 100000 this gives
// log2(1e-5) = −16.61 and 5.35 × −11.513 = −61.594. Equal concentrations give zero, and dT_eq =
// 0.8 × 3.7083 = 2.9667.
TEST(RadiationClimate, Co2RadiativeForcing) {
  check_native_cases({
      {"co2_radiative_forcing",
       {{"C", num(560)}, {"C0", num(280)}, {"lam", num(0.8)}},
       "dF=3.708337416 doublings=1.0 dT_eq=2.9666699328"},
      {"co2_radiative_forcing", {{"C", num(400)}, {"C0", num(400)}}, "dF=0.0 doublings=0.0"},
      {"co2_radiative_forcing", {{"C", num(1)}, {"C0", num(100000)}}, "dF=-61.5941512376 doublings=-16.6096404744"},
  });
  // dT_eq is lam times the unrounded dF (lam times the rounded dF would end in ...908).
  EXPECT_EQ(solve("co2_radiative_forcing", {{"C", num(560)}, {"C0", num(280)}, {"lam", num(0.123456789)}}),
            "dF=3.708337416 doublings=1.0 dT_eq=0.457819429907");
}

// dT_eq keeps the sign of F, and tau does not depend on F. At t = 0, dT is 0.0. At 100000 years
// the exponential term is gone, so dT equals dT_eq exactly.
TEST(RadiationClimate, EnergyBalanceResponse) {
  check_native_cases({
      {"energy_balance_response", ebm(-3.7, 0.8, 4.2e8, 10), "dT=-1.8028327616 dT_eq=-2.96 tau_years=10.6471975055"},
      {"energy_balance_response", ebm(3.7, 0.8, 4.2e8, 0), "dT=0.0 dT_eq=2.96 tau_years=10.6471975055"},
      {"energy_balance_response", ebm(-3.7, 0.8, 4.2e8, 0), "dT=0.0 dT_eq=-2.96 tau_years=10.6471975055"},
      {"energy_balance_response", ebm(3.7, 0.8, 4.2e8, 100000), "dT=2.96 dT_eq=2.96 tau_years=10.6471975055"},
      // lam C so small that the e-folding time rounds to zero: the library's refusal of a
      // division by zero.
      {"energy_balance_response", ebm(3.7, 1e-300, 1e-300, 10), refused(FINISH_DIVIDES_BY_ZERO)},
  });
}

// Runs the six procedures against their Python replays, which are grouped under radiation.
TEST(RadiationClimate, AgreeWithReplays) {
  expect_replays_agree({"blackbody_flux", "greenhouse_single_layer", "greenhouse_n_layers", "daily_mean_insolation",
                        "co2_radiative_forcing", "energy_balance_response"},
                       "radiation");
}

}  // namespace
