// Atmosphere and ocean dynamics procedures: worked examples, every refusal in its check order, the
// stated edge values (latitude bounds and bands, hemispheres, the anticyclonic limit, a buoyancy
// frequency that rounds to zero) and the comparison with the Python replays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/native_cases.h"

namespace {

using namespace native_cases;

// Each expected line lists the outputs in order. The numbers follow from f = 0.000103126079314 at
// 45 degrees. The inertial period is 2π/f ≈ 60927.2 s, or 16.924 h after dividing by 3600. The
// Ekman transport is 0.1/(1025 f) ≈ 0.946, with mass transport 0.1/f ≈ 969.69. The Ekman delta is
// sqrt(2·0.05/f) ≈ 31.14, and D_E = π·delta ≈ 97.83. The dipole inclination is atan(2 tan 45°) ≈
// 63.43°, and F_ratio is sqrt(1 + 3 sin² 45°) = sqrt(2.5).
TEST(AtmosphereOceanDynamics, WorkedExamples) {
  // For the cyclonic gradient wind, f R ≈ 51.563, so V = −fR/2 + sqrt((fR/2)² + fR·Vg) = −25.78 +
  // sqrt(664.7 + 1031.3) ≈ 15.40, giving ratio = V/Vg ≈ 0.770. The buoyancy case gives g/300 ·
  // 0.003 ≈ 9.8e-5, so N ≈ 0.0099 and its period 2π/N ≈ 634.5 s.
  check_native_cases({
      {"coriolis_parameter", {{"lat", num(45)}}, "f=0.000103126079314"},
      {"inertial_period", {{"lat", num(45)}}, "T_inertial=60927.2198554 T_hours=16.9242277376 f=0.000103126079314"},
      {"geostrophic_wind",
       {{"lat", num(45)}, {"dz", num(60)}, {"dn", num(500000)}},
       "Vg=11.4112551144 f=0.000103126079314"},
      {"gradient_wind",
       {{"lat", num(45)}, {"R", num(500000)}, {"Vg", num(20)}, {"flow", text("cyclonic")}},
       "V=15.400364026 ratio=0.770018201301 f=0.000103126079314"},
      {"ekman_transport",
       {{"tau", num(0.1)}, {"lat", num(45)}, {"rho", num(1025)}},
       "M=0.946035922813 mass_transport=969.686820883"},
      {"ekman_depth", {{"Az", num(0.05)}, {"lat", num(45)}}, "D_E=97.8285506131 delta=31.1397948112"},
      {"brunt_vaisala_frequency",
       {{"theta", num(300)}, {"dtheta_dz", num(0.003)}},
       "N=0.00990285312423 period=634.482328311"},
      {"dipole_inclination", {{"lat", num(45)}}, "inclination=63.4349488229 F_ratio=1.58113883008"},
  });
}

// refused() wraps each text into the exact string a refused call solves to, so the cases compare
// whole answers. THETA's °C bounds come from a 200 to 600 K range converted by subtracting 273.15.
const std::string LATITUDE = refused("latitude must be between -90 and 90 degrees");
const std::string LAT_FINITE = refused("lat must be a finite number");
const std::string INERTIAL = refused("inertial oscillations need |latitude| >= 0.5 degrees (f = 0 at the equator)");
const std::string GEOSTROPHIC_BAND = refused("geostrophic balance is used here for 5 to 85 degrees latitude");
const std::string GRADIENT_BAND = refused("gradient balance is used here for 5 to 85 degrees latitude");
const std::string RADIUS = refused("the radius of curvature and the geostrophic wind must be positive");
const std::string FLOW = refused("the flow must be cyclonic or anticyclonic");
// This is the case where the square-root argument (f R/2)² − f R Vg goes negative;
// AnticyclonicLimit pins the exact boundary.
const std::string ANTICYCLONIC = refused("no regular anticyclonic gradient wind: the geostrophic wind exceeds f R/4");
const std::string TRANSPORT_BAND = refused("Ekman transport is used here for 5 to 89 degrees latitude");
const std::string DENSITY = refused("the water density must be between 900 and 1100 kg/m^3");
const std::string LAYER_BAND = refused("Ekman layers are used here for 5 to 89 degrees latitude");
const std::string VISCOSITY = refused("the vertical eddy viscosity must be between 1e-5 and 10 m^2/s");
const std::string THETA = refused("potential temperature must lie between -73.15 and 326.85 °C");
const std::string GRADIENT =
    refused("the potential-temperature gradient must be positive (stable) and at most 0.1 K/m");
// The magnetic latitude limit excludes the poles: ±90 is refused, while ±89.999 is accepted in
// LatitudeBoundsAndBands.
const std::string MAGNETIC = refused("magnetic latitude must be between -89.999 and 89.999 degrees");

// Builds the four gradient_wind arguments. flow is a CoercedValue so that cases can pass text or a
// number, and a bad flow is reached only after every numeric check passes.
NativeArgs gradient(double lat, double R, double Vg, CoercedValue flow) {
  return {{"lat", num(lat)}, {"R", num(R)}, {"Vg", num(Vg)}, {"flow", std::move(flow)}};
}

// Each row trips one check, in the order the procedure makes them. Later arguments are invalid too
// (NaN, 0, a bad flow), so a row passes only if the earlier check refuses first. For example,
// geostrophic_wind checks that lat is finite, then the lat range, then that dz and dn are finite,
// then the 5 to 85 degree band, then dn > 0, and last that dz is nonzero, where −0.0 counts as
// zero.
TEST(AtmosphereOceanDynamics, Refusals) {
  // ekman_transport checks tau and rho for finiteness before lat, and the lat range and band
  // before the sign of tau. Its density bounds 900 and 1100 are inclusive, so the neighbouring
  // doubles from std::nextafter are the first refused. The flow must be exactly cyclonic or
  // anticyclonic, so a capital, a trailing space, empty text and a number all fail. A non-finite
  // theta is refused as T because check_temperature names it T.
  check_native_cases({
      {"coriolis_parameter", {{"lat", num(NaN)}}, LAT_FINITE},
      {"coriolis_parameter", {{"lat", num(90.5)}}, LATITUDE},
      {"coriolis_parameter", {{"lat", num(-90.5)}}, LATITUDE},
      {"inertial_period", {{"lat", num(INF)}}, LAT_FINITE},
      {"inertial_period", {{"lat", num(91)}}, LATITUDE},
      {"inertial_period", {{"lat", num(0.49)}}, INERTIAL},
      {"inertial_period", {{"lat", num(0)}}, INERTIAL},
      {"geostrophic_wind", {{"lat", num(NaN)}, {"dz", num(NaN)}, {"dn", num(0)}}, LAT_FINITE},
      {"geostrophic_wind", {{"lat", num(91)}, {"dz", num(NaN)}, {"dn", num(0)}}, LATITUDE},
      {"geostrophic_wind",
       {{"lat", num(45)}, {"dz", num(-INF)}, {"dn", num(NaN)}},
       refused("dz must be a finite number")},
      {"geostrophic_wind",
       {{"lat", num(45)}, {"dz", num(60)}, {"dn", num(NaN)}},
       refused("dn must be a finite number")},
      {"geostrophic_wind", {{"lat", num(0)}, {"dz", num(60)}, {"dn", num(0)}}, GEOSTROPHIC_BAND},
      {"geostrophic_wind", {{"lat", num(4.9)}, {"dz", num(60)}, {"dn", num(5e5)}}, GEOSTROPHIC_BAND},
      {"geostrophic_wind", {{"lat", num(-85.1)}, {"dz", num(60)}, {"dn", num(5e5)}}, GEOSTROPHIC_BAND},
      // The distance is looked at before the height difference.
      {"geostrophic_wind",
       {{"lat", num(45)}, {"dz", num(0)}, {"dn", num(0)}},
       refused("the distance must be positive")},
      {"geostrophic_wind",
       {{"lat", num(45)}, {"dz", num(60)}, {"dn", num(-1)}},
       refused("the distance must be positive")},
      {"geostrophic_wind",
       {{"lat", num(45)}, {"dz", num(0)}, {"dn", num(5e5)}},
       refused("a height difference is needed (no gradient, no geostrophic wind)")},
      {"geostrophic_wind",
       {{"lat", num(45)}, {"dz", num(-0.0)}, {"dn", num(5e5)}},
       refused("a height difference is needed (no gradient, no geostrophic wind)")},
      {"gradient_wind", gradient(NaN, NaN, 20, text("x")), LAT_FINITE},
      {"gradient_wind", gradient(-91, NaN, 20, text("x")), LATITUDE},
      {"gradient_wind", gradient(45, INF, NaN, text("x")), refused("R must be a finite number")},
      {"gradient_wind", gradient(45, 5e5, NaN, text("x")), refused("Vg must be a finite number")},
      {"gradient_wind", gradient(4.9, 0, 20, text("x")), GRADIENT_BAND},
      {"gradient_wind", gradient(85.1, 5e5, 20, text("cyclonic")), GRADIENT_BAND},
      // The radius comes before the flow.
      {"gradient_wind", gradient(45, 0, 20, text("x")), RADIUS},
      {"gradient_wind", gradient(45, 5e5, 0, text("cyclonic")), RADIUS},
      {"gradient_wind", gradient(45, 5e5, -20, text("anticyclonic")), RADIUS},
      {"gradient_wind", gradient(45, 5e5, 20, text("Cyclonic")), FLOW},
      {"gradient_wind", gradient(45, 5e5, 20, text("cyclonic ")), FLOW},
      {"gradient_wind", gradient(45, 5e5, 20, text("")), FLOW},
      {"gradient_wind", gradient(45, 5e5, 20, num(1)), FLOW},
      {"gradient_wind", gradient(45, 1e5, 30, text("anticyclonic")), ANTICYCLONIC},
      {"ekman_transport",
       {{"tau", num(NaN)}, {"lat", num(NaN)}, {"rho", num(NaN)}},
       refused("tau must be a finite number")},
      {"ekman_transport",
       {{"tau", num(0.1)}, {"lat", num(NaN)}, {"rho", num(INF)}},
       refused("rho must be a finite number")},
      {"ekman_transport", {{"tau", num(0.1)}, {"lat", num(NaN)}}, LAT_FINITE},
      {"ekman_transport", {{"tau", num(-1)}, {"lat", num(95)}}, LATITUDE},
      {"ekman_transport", {{"tau", num(-1)}, {"lat", num(89.1)}}, TRANSPORT_BAND},
      {"ekman_transport", {{"tau", num(0.1)}, {"lat", num(-4.9)}}, TRANSPORT_BAND},
      {"ekman_transport",
       {{"tau", num(0)}, {"lat", num(45)}, {"rho", num(0)}},
       refused("the wind stress must be positive")},
      {"ekman_transport", {{"tau", num(0.1)}, {"lat", num(45)}, {"rho", num(std::nextafter(900.0, 0.0))}}, DENSITY},
      {"ekman_transport", {{"tau", num(0.1)}, {"lat", num(45)}, {"rho", num(std::nextafter(1100.0, 2000.0))}}, DENSITY},
      {"ekman_depth", {{"Az", num(NaN)}, {"lat", num(NaN)}}, refused("Az must be a finite number")},
      {"ekman_depth", {{"Az", num(0.05)}, {"lat", num(-INF)}}, LAT_FINITE},
      {"ekman_depth", {{"Az", num(100)}, {"lat", num(90.5)}}, LATITUDE},
      {"ekman_depth", {{"Az", num(100)}, {"lat", num(89.1)}}, LAYER_BAND},
      {"ekman_depth", {{"Az", num(9e-06)}, {"lat", num(45)}}, VISCOSITY},
      {"ekman_depth", {{"Az", num(10.01)}, {"lat", num(45)}}, VISCOSITY},
      {"brunt_vaisala_frequency", {{"theta", num(NaN)}, {"dtheta_dz", num(NaN)}}, refused("T must be a finite number")},
      {"brunt_vaisala_frequency", {{"theta", num(199)}, {"dtheta_dz", num(NaN)}}, THETA},
      {"brunt_vaisala_frequency", {{"theta", num(601)}, {"dtheta_dz", num(0.003)}}, THETA},
      {"brunt_vaisala_frequency",
       {{"theta", num(300)}, {"dtheta_dz", num(INF)}},
       refused("dtheta_dz must be a finite number")},
      {"brunt_vaisala_frequency", {{"theta", num(300)}, {"dtheta_dz", num(0)}}, GRADIENT},
      {"brunt_vaisala_frequency", {{"theta", num(300)}, {"dtheta_dz", num(-0.002)}}, GRADIENT},
      {"brunt_vaisala_frequency", {{"theta", num(300)}, {"dtheta_dz", num(std::nextafter(0.1, 1.0))}}, GRADIENT},
      {"dipole_inclination", {{"lat", num(NaN)}}, LAT_FINITE},
      {"dipole_inclination", {{"lat", num(90)}}, MAGNETIC},
      {"dipole_inclination", {{"lat", num(-90)}}, MAGNETIC},
  });
}

// Values the engine never passes: a Bool is not a number here, and the finiteness check that sees
// it first refuses it.
TEST(AtmosphereOceanDynamics, BoolInputsAreRefusedByTheFirstFinitenessCheck) {
  // call_direct hands raw Values to the procedure, so a Bool can reach it the way the engine never
  // sends one.
  Value yes = Value::from_bool(true);
  auto f = [](double x) { return Value::from_float(x); };
  EXPECT_EQ(call_direct("coriolis_parameter", {yes}), LAT_FINITE);
  // With tau and lat both Bool, tau is named, because it is the first item the finiteness check
  // sees.
  EXPECT_EQ(call_direct("ekman_transport", {yes, yes, f(1025)}), refused("tau must be a finite number"));
  EXPECT_EQ(call_direct("brunt_vaisala_frequency", {yes, f(0.003)}), refused("T must be a finite number"));
  EXPECT_EQ(call_direct("geostrophic_wind", {f(45), f(60), yes}), refused("dn must be a finite number"));
  // A None flow fails like any non-text value: at the flow check, after the numeric arguments
  // pass.
  EXPECT_EQ(call_direct("gradient_wind", {f(45), f(5e5), f(20), Value::none()}), FLOW);
}

// These values fix 2Ω: f at ±90 is ±0.0001458423, and at −30 it is exactly half that, negated,
// since sin(−30°) = −0.5. The equator gives 0.0 for f and for the dipole inclination.
TEST(AtmosphereOceanDynamics, LatitudeBoundsAndBands) {
  check_native_cases({
      {"coriolis_parameter", {{"lat", num(-30)}}, "f=-0.00007292115"},
      {"coriolis_parameter", {{"lat", num(0)}}, "f=0.0"},
      {"coriolis_parameter", {{"lat", num(90)}}, "f=0.0001458423"},
      {"coriolis_parameter", {{"lat", num(-90)}}, "f=-0.0001458423"},
      {"dipole_inclination", {{"lat", num(0)}}, "inclination=0.0 F_ratio=1.0"},
  });
  // Every case below sits exactly on an inclusive bound: 0.5 degrees, the 5, 85 and 89 degree
  // bands, densities 900 and 1100, Az 1e-5 and 10, theta 200 and 600, a gradient of 0.1, and
  // ±89.999. Only success is checked, not the values. At −85 the anticyclonic Vg of 10 is below f
  // R/4 ≈ 18.2, so a root exists.
  struct Accepted {
    const char* key;
    NativeArgs args;
  };
  const Accepted accepted[] = {
      {"inertial_period", {{"lat", num(0.5)}}},
      {"inertial_period", {{"lat", num(-0.5)}}},
      {"geostrophic_wind", {{"lat", num(5)}, {"dz", num(60)}, {"dn", num(5e5)}}},
      {"geostrophic_wind", {{"lat", num(-5)}, {"dz", num(60)}, {"dn", num(5e5)}}},
      {"geostrophic_wind", {{"lat", num(85)}, {"dz", num(60)}, {"dn", num(5e5)}}},
      {"gradient_wind", gradient(-85, 5e5, 10, text("anticyclonic"))},
      {"ekman_transport", {{"tau", num(0.1)}, {"lat", num(89)}, {"rho", num(900)}}},
      {"ekman_transport", {{"tau", num(0.1)}, {"lat", num(-5)}, {"rho", num(1100)}}},
      {"ekman_depth", {{"Az", num(1e-05)}, {"lat", num(89)}}},
      {"ekman_depth", {{"Az", num(10)}, {"lat", num(-5)}}},
      {"brunt_vaisala_frequency", {{"theta", num(200)}, {"dtheta_dz", num(0.1)}}},
      {"brunt_vaisala_frequency", {{"theta", num(600)}, {"dtheta_dz", num(0.1)}}},
      {"dipole_inclination", {{"lat", num(89.999)}}},
      {"dipole_inclination", {{"lat", num(-89.999)}}},
  };
  // On failure, the trace names the key and arguments, and the message shows the refusal from
  // solve.
  for (const Accepted& a : accepted) {
    SCOPED_TRACE(std::string(a.key) + describe(a.args));
    EXPECT_TRUE(native_dispatch(a.key, a.args).is_outputs()) << solve(a.key, a.args);
  }
}

// EXPECT_EQ on doubles needs exact equality, so each mirrored value must round identically in both
// hemispheres, not merely agree closely.
TEST(AtmosphereOceanDynamics, SouthernHemisphereMirrorsTheNorthern) {
  for (double lat : {5.0, 30.0, 45.0, 72.5, 85.0}) {
    SCOPED_TRACE(lat);
    NativeArgs north{{"lat", num(lat)}}, south{{"lat", num(-lat)}};
    // The northern Coriolis f is the reference, and procedures that report a signed f must give
    // exactly −f in the south.
    double f = output("coriolis_parameter", north, "f");
    EXPECT_EQ(output("coriolis_parameter", south, "f"), -f);
    EXPECT_EQ(output("inertial_period", south, "f"), -f);
    EXPECT_EQ(output("inertial_period", south, "T_inertial"), output("inertial_period", north, "T_inertial"));
    NativeArgs gn{{"lat", num(lat)}, {"dz", num(60)}, {"dn", num(5e5)}},
        gs{{"lat", num(-lat)}, {"dz", num(60)}, {"dn", num(5e5)}};
    EXPECT_EQ(output("geostrophic_wind", gs, "f"), -f);
    // The geostrophic Vg is a magnitude, so it is the same in both hemispheres.
    EXPECT_EQ(output("geostrophic_wind", gs, "Vg"), output("geostrophic_wind", gn, "Vg"));
    // The gradient wind reports |f|.
    EXPECT_EQ(solve("gradient_wind", gradient(-lat, 5e5, 20, text("cyclonic"))),
              solve("gradient_wind", gradient(lat, 5e5, 20, text("cyclonic"))));
    // gradient_wind reports the positive northern f even at a southern latitude.
    EXPECT_EQ(output("gradient_wind", gradient(-lat, 5e5, 20, text("cyclonic")), "f"), f);
    // Identical whole answers show that both Ekman procedures depend only on |f|.
    EXPECT_EQ(solve("ekman_transport", {{"tau", num(0.1)}, {"lat", num(-lat)}}),
              solve("ekman_transport", {{"tau", num(0.1)}, {"lat", num(lat)}}));
    EXPECT_EQ(solve("ekman_depth", {{"Az", num(0.05)}, {"lat", num(-lat)}}),
              solve("ekman_depth", {{"Az", num(0.05)}, {"lat", num(lat)}}));
    // The inclination is odd in latitude, and F_ratio is even.
    EXPECT_EQ(output("dipole_inclination", south, "inclination"), -output("dipole_inclination", north, "inclination"));
    EXPECT_EQ(output("dipole_inclination", south, "F_ratio"), output("dipole_inclination", north, "F_ratio"));
  }
}

// A negative dz gives the same answer as dz = 60 in the worked examples, so only |dz| enters Vg.
TEST(AtmosphereOceanDynamics, GeostrophicWindTakesTheMagnitudeOfTheHeightDifference) {
  EXPECT_EQ(solve("geostrophic_wind", {{"lat", num(45)}, {"dz", num(-60)}, {"dn", num(500000)}}),
            "Vg=11.4112551144 f=0.000103126079314");
}

// The anticyclonic root exists up to Vg = f R / 4: at latitude 45 with R 100 km this Vg makes
// a^2 - f R Vg exactly zero (V = 2 Vg); the next double above has no root.
TEST(AtmosphereOceanDynamics, AnticyclonicLimit) {
  // limit is f R/4, with f = 0.000103126079314 and R = 1e5: 10.3126079314/4 ≈ 2.57815. At this
  // value the square root vanishes and V = f R/2 ≈ 5.1563, twice Vg.
  const double limit = 2.5781519828460704;
  EXPECT_EQ(solve("gradient_wind", gradient(45, 1e5, limit, text("anticyclonic"))),
            "V=5.15630396569 ratio=2.0 f=0.000103126079314");
  // std::nextafter gives the next double upward, the smallest Vg past the limit, and it must
  // already be refused.
  EXPECT_EQ(solve("gradient_wind", gradient(45, 1e5, std::nextafter(limit, 10.0), text("anticyclonic"))), ANTICYCLONIC);
  // Below the limit the anticyclonic wind is super-geostrophic, the cyclonic one sub-geostrophic.
  EXPECT_GT(output("gradient_wind", gradient(45, 1e5, 2, text("anticyclonic")), "ratio"), 1.0);
  EXPECT_LT(output("gradient_wind", gradient(45, 1e5, 2, text("cyclonic")), "ratio"), 1.0);
}

// The default reproduces the rho = 1025 worked example. mass_transport is tau/f ≈ 969.69 and does
// not involve rho, so it must come out equal across the accepted density range, while M =
// mass_transport/rho changes.
TEST(AtmosphereOceanDynamics, EkmanTransportDensity) {
  // An absent density is 1025 kg/m^3; the mass transport does not depend on it.
  EXPECT_EQ(solve("ekman_transport", {{"tau", num(0.1)}, {"lat", num(45)}}),
            "M=0.946035922813 mass_transport=969.686820883");
  for (double rho : {900.0, 1000.0, 1100.0}) {
    SCOPED_TRACE(rho);
    EXPECT_EQ(output("ekman_transport", {{"tau", num(0.1)}, {"lat", num(45)}, {"rho", num(rho)}}, "mass_transport"),
              969.686820883);
  }
}

// A positive gradient so small that N rounds to zero leaves no buoyancy period: the library's
// refusal of a division by zero.
TEST(AtmosphereOceanDynamics, BuoyancyFrequencyRoundingToZero) {
  // 5e-324 is the smallest positive double, so it passes the positive-gradient check. Multiplied
  // by g/θ ≈ 0.033 it underflows to 0, so N is 0 and its period 2π/N divides by zero.
  EXPECT_EQ(solve("brunt_vaisala_frequency", {{"theta", num(300)}, {"dtheta_dz", num(5e-324)}}),
            refused(FINISH_DIVIDES_BY_ZERO));
}

// The eight keys are compared with the Python replays of the dynamics group.
TEST(AtmosphereOceanDynamics, AgreeWithReplays) {
  expect_replays_agree({"coriolis_parameter", "inertial_period", "geostrophic_wind", "gradient_wind", "ekman_transport",
                        "ekman_depth", "brunt_vaisala_frequency", "dipole_inclination"},
                       "dynamics");
}

}  // namespace
