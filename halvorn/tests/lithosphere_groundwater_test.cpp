// Lithosphere and groundwater procedures: worked examples, every refusal in its check order (also
// those of the optional inputs, after the first outputs exist), the stated bounds and values, the
// library's refusal where a denominator underflows to zero, and the comparison with the Python
// replays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/native_cases.h"

namespace {

using namespace native_cases;

// The helpers build the named-argument maps with the procedure's parameter names as keys. Inputs
// they leave out, such as dT, k and kappa here, take the procedure's defaults.
NativeArgs heat_flow(double t) { return {{"t", num(t)}}; }
NativeArgs gravity(double lat, double z) { return {{"lat", num(lat)}, {"z", num(z)}}; }
NativeArgs geotherm(double T0, double q0, double k, double A, double z) {
  return {{"T0", num(T0)}, {"q0", num(q0)}, {"k", num(k)}, {"A", num(A)}, {"z", num(z)}};
}
NativeArgs elastic(double Vp, double Vs, double rho) { return {{"Vp", num(Vp)}, {"Vs", num(Vs)}, {"rho", num(rho)}}; }
NativeArgs darcy(double K, double A, double dh, double L) {
  return {{"K", num(K)}, {"A", num(A)}, {"dh", num(dh)}, {"L", num(L)}};
}
// Adds the optional porosity n to the four-input map, which makes darcy_flow also return the
// velocity v.
NativeArgs darcy(double K, double A, double dh, double L, double n) {
  NativeArgs args = darcy(K, A, dh, L);
  args["n"] = num(n);
  return args;
}
NativeArgs sphere(double drho, double R, double z) { return {{"drho", num(drho)}, {"R", num(R)}, {"z", num(z)}}; }
NativeArgs slab(double drho, double h) { return {{"drho", num(drho)}, {"h", num(h)}}; }
NativeArgs airy(double h, double rho_c, double rho_m) {
  return {{"h", num(h)}, {"rho_c", num(rho_c)}, {"rho_m", num(rho_m)}};
}
// Adds the optional normal crustal thickness tc, which makes airy_isostasy also return
// crust_thickness.
NativeArgs airy(double h, double rho_c, double rho_m, double tc) {
  NativeArgs args = airy(h, rho_c, rho_m);
  args["tc"] = num(tc);
  return args;
}

// For Vp 6000, Vs 3460 and rho 2700: mu = 2700 × 3460² = 3.232e10, lam = 2700 × (6000² − 2 ×
// 3460²) = 3.255e10 and K = lam + 2/3 mu = 5.410e10. Vp enters only squared, so Vp −6000 gives the
// same text.
const std::string EXAMPLE_ELASTIC =
    "mu=32323320000.0 lam=32553360000.0 K=54102240000.0 E=80865606080.8 nu=0.250886451033";

// Darcy gives Q = 1e-4 × 50 × 2 / 100 = 1e-4 and q = 1e-4 × 2 / 100 = 2e-6. Airy gives root = 3000
// × 2800 / (3300 − 2800) = 16800. The geotherm gives T = 283.15 + 0.065 × 1e4 / 2.5 − 1e-6 × 1e8 /
// (2 × 2.5) = 523.15 and q = 0.065 − 1e-6 × 1e4 = 0.055.
TEST(LithosphereGroundwater, WorkedExamples) {
  check_native_cases({
      {"half_space_heat_flow", heat_flow(50), "q=0.060931991121 q_mW=60.931991121 thickness=92401.5465817"},
      {"gravity_at_latitude", gravity(45, 0), "g=9.80618987521"},
      {"geotherm_radiogenic", geotherm(283.15, 0.065, 2.5, 1e-06, 10000), "T=523.15 q=0.055"},
      {"elastic_constants_from_velocities", elastic(6000, 3460, 2700), EXAMPLE_ELASTIC},
      {"darcy_flow", darcy(0.0001, 50, 2, 100), "Q=0.0001 q=2e-6 gradient=0.02"},
      {"buried_sphere_anomaly", sphere(500, 100, 200), "dg_mGal=0.349465530798 dg=3.49465530798e-6"},
      {"bouguer_slab", slab(2670, 100), "dg_mGal=11.1968756068 dg=0.000111968756068"},
      {"airy_isostasy", airy(3000, 2800, 3300), "root=16800.0 root_km=16.8"},
  });
}

// Each refusal is built with refused() so it matches the whole dispatch text.
const std::string AGE = refused("the seafloor age must be between 0 and 200 Myr");
const std::string POSITIVE = refused("the temperature difference, conductivity and diffusivity must be positive");
const std::string LATITUDE = refused("latitude must be between -90 and 90 degrees");
const std::string HEIGHT = refused("height must be between -11 km and 100 km");
const std::string CONDUCTIVITY = refused("the thermal conductivity must be positive");
const std::string HEAT = refused("surface heat flow must be positive and heat production non-negative");
const std::string DEPTH = refused("depth must be between 0 and 200 km");
const std::string VS_RHO = refused("Vs and density must be positive");
// From the stated sentence, sqrt(4/3) Vs is where the bulk modulus reaches zero. BulkModulusMargin
// below probes how close to it a Vp may be.
const std::string VP = refused("Vp must exceed sqrt(4/3) Vs (a positive bulk modulus)");
const std::string KAL = refused("K, A and L must be positive");
const std::string HEAD = refused("the head difference must be positive (flow from high to low head)");
const std::string POROSITY = refused("the porosity must be between 0 and 1");
const std::string SPHERE_DENSITY = refused("the density contrast must be non-zero and at most 10000 kg/m^3");
const std::string SPHERE = refused("the sphere must lie wholly below the surface (0 < R < depth of its centre)");
const std::string SLAB_DENSITY = refused("the density contrast must be non-zero and at most 5000 kg/m^3");
const std::string SLAB = refused("the slab thickness must be between 0 and 50 km");
const std::string ELEVATION = refused("the elevation must be positive");
const std::string DENSITIES = refused("need rho_m > rho_c > 0");
const std::string CRUST = refused("the normal crustal thickness must be positive");

// Each procedure checks the finiteness of every input in argument order before any range, except
// gravity_at_latitude, which checks the range of lat before the finiteness of z. After finiteness,
// the range checks run in a fixed order: t before dT, k and kappa; k before heat flow before
// depth; Vs and rho before Vp; K, A and L before dh before n; drho before R and z; elevation
// before densities before tc. Zero, including -0.0, counts as outside every strict bound shown.
TEST(LithosphereGroundwater, Refusals) {
  check_native_cases({
      {"half_space_heat_flow", {{"t", num(NaN)}, {"dT", num(NaN)}}, refused("t must be a finite number")},
      {"half_space_heat_flow", {{"t", num(0)}, {"dT", num(INF)}}, refused("dT must be a finite number")},
      {"half_space_heat_flow", {{"t", num(0)}, {"k", num(NaN)}}, refused("k must be a finite number")},
      {"half_space_heat_flow", {{"t", num(0)}, {"kappa", num(-INF)}}, refused("kappa must be a finite number")},
      {"half_space_heat_flow", {{"t", num(0)}, {"dT", num(0)}}, AGE},
      {"half_space_heat_flow", {{"t", num(-5)}}, AGE},
      {"half_space_heat_flow", heat_flow(above(200)), AGE},
      {"half_space_heat_flow", {{"t", num(50)}, {"dT", num(0)}}, POSITIVE},
      {"half_space_heat_flow", {{"t", num(50)}, {"k", num(0)}}, POSITIVE},
      {"half_space_heat_flow", {{"t", num(50)}, {"kappa", num(0)}}, POSITIVE},
      {"half_space_heat_flow", {{"t", num(50)}, {"kappa", num(-1e-6)}}, POSITIVE},
      {"gravity_at_latitude", gravity(NaN, NaN), refused("lat must be a finite number")},
      {"gravity_at_latitude", gravity(above(90), NaN), LATITUDE},
      {"gravity_at_latitude", gravity(below(-90), 0), LATITUDE},
      {"gravity_at_latitude", gravity(45, INF), refused("z must be a finite number")},
      {"gravity_at_latitude", gravity(45, below(-11000)), HEIGHT},
      {"gravity_at_latitude", gravity(45, above(100000)), HEIGHT},
      {"geotherm_radiogenic", geotherm(NaN, NaN, NaN, NaN, NaN), refused("T0 must be a finite number")},
      {"geotherm_radiogenic", geotherm(283, INF, 0, 0, 0), refused("q0 must be a finite number")},
      {"geotherm_radiogenic", geotherm(283, 0.065, NaN, 0, 0), refused("k must be a finite number")},
      {"geotherm_radiogenic", geotherm(283, 0.065, 2.5, NaN, 0), refused("A must be a finite number")},
      {"geotherm_radiogenic", geotherm(283, 0.065, 2.5, 0, -INF), refused("z must be a finite number")},
      {"geotherm_radiogenic", geotherm(283, 0, 0, -1, -1), CONDUCTIVITY},
      {"geotherm_radiogenic", geotherm(283, 0, 2.5, 0, -1), HEAT},
      {"geotherm_radiogenic", geotherm(283, 0.065, 2.5, -1e-9, -1), HEAT},
      {"geotherm_radiogenic", geotherm(283, 0.065, 2.5, 0, -1), DEPTH},
      {"geotherm_radiogenic", geotherm(283, 0.065, 2.5, 0, above(200000)), DEPTH},
      {"elastic_constants_from_velocities", elastic(NaN, NaN, NaN), refused("Vp must be a finite number")},
      {"elastic_constants_from_velocities", elastic(6000, INF, NaN), refused("Vs must be a finite number")},
      {"elastic_constants_from_velocities", elastic(6000, 3460, NaN), refused("rho must be a finite number")},
      {"elastic_constants_from_velocities", elastic(0, 0, 2700), VS_RHO},
      {"elastic_constants_from_velocities", elastic(6000, 3460, 0), VS_RHO},
      {"elastic_constants_from_velocities", elastic(6000, 3460, -2700), VS_RHO},
      {"elastic_constants_from_velocities", elastic(3000, 3460, 2700), VP},
      {"elastic_constants_from_velocities", elastic(0, 3460, 2700), VP},
      {"darcy_flow", darcy(NaN, NaN, NaN, NaN), refused("K must be a finite number")},
      {"darcy_flow", darcy(1e-4, INF, NaN, NaN), refused("A must be a finite number")},
      {"darcy_flow", darcy(1e-4, 50, NaN, NaN), refused("dh must be a finite number")},
      {"darcy_flow", darcy(1e-4, 50, 2, -INF), refused("L must be a finite number")},
      {"darcy_flow", darcy(0, 50, 0, 100), KAL},
      {"darcy_flow", darcy(1e-4, 0, 2, 100), KAL},
      {"darcy_flow", darcy(1e-4, 50, 2, -100), KAL},
      {"darcy_flow", darcy(1e-4, 50, 0, 100), HEAD},
      {"darcy_flow", darcy(1e-4, 50, -2, 100), HEAD},
      // The porosity is checked after the first three outputs exist, and still refuses the call.
      {"darcy_flow", darcy(1e-4, 50, 2, 100, NaN), refused("n must be a finite number")},
      {"darcy_flow", darcy(1e-4, 50, 2, 100, 0), POROSITY},
      {"darcy_flow", darcy(1e-4, 50, 2, 100, 1.5), POROSITY},
      {"darcy_flow", darcy(1e-4, 50, 2, 100, above(1)), POROSITY},
      {"buried_sphere_anomaly", sphere(NaN, NaN, NaN), refused("drho must be a finite number")},
      {"buried_sphere_anomaly", sphere(500, INF, NaN), refused("R must be a finite number")},
      {"buried_sphere_anomaly", sphere(500, 100, NaN), refused("z must be a finite number")},
      {"buried_sphere_anomaly", sphere(0, 0, 0), SPHERE_DENSITY},
      {"buried_sphere_anomaly", sphere(-0.0, 100, 200), SPHERE_DENSITY},
      {"buried_sphere_anomaly", sphere(above(10000), 100, 200), SPHERE_DENSITY},
      {"buried_sphere_anomaly", sphere(below(-10000), 100, 200), SPHERE_DENSITY},
      {"buried_sphere_anomaly", sphere(500, 200, 200), SPHERE},
      {"buried_sphere_anomaly", sphere(500, 0, 200), SPHERE},
      {"buried_sphere_anomaly", sphere(500, 300, 200), SPHERE},
      {"buried_sphere_anomaly", sphere(500, 100, above(1000000)), SPHERE},
      {"bouguer_slab", slab(NaN, NaN), refused("drho must be a finite number")},
      {"bouguer_slab", slab(2670, -INF), refused("h must be a finite number")},
      {"bouguer_slab", slab(0, 0), SLAB_DENSITY},
      {"bouguer_slab", slab(-0.0, 100), SLAB_DENSITY},
      {"bouguer_slab", slab(above(5000), 100), SLAB_DENSITY},
      {"bouguer_slab", slab(2670, 0), SLAB},
      {"bouguer_slab", slab(2670, above(50000)), SLAB},
      {"airy_isostasy", airy(NaN, NaN, NaN), refused("h must be a finite number")},
      {"airy_isostasy", airy(3000, INF, NaN), refused("rho_c must be a finite number")},
      {"airy_isostasy", airy(3000, 2800, NaN), refused("rho_m must be a finite number")},
      {"airy_isostasy", airy(0, 3300, 3300), ELEVATION},
      {"airy_isostasy", airy(3000, 3300, 3300), DENSITIES},
      {"airy_isostasy", airy(3000, 3400, 3300), DENSITIES},
      {"airy_isostasy", airy(3000, 0, 3300), DENSITIES},
      {"airy_isostasy", airy(3000, 2800, 3300, INF), refused("tc must be a finite number")},
      {"airy_isostasy", airy(3000, 2800, 3300, 0), CRUST},
      {"airy_isostasy", airy(3000, 2800, 3300, -35000), CRUST},
  });
}

// Each inclusive bound is answered exactly at the bound. Heat flow at 200 Myr is exactly half that
// at 50 Myr, and the thickness is exactly double, since both go with the square root of the age.
// T0 has no range check, so −10 gives −10 + 0.065 × 2e5 / 2.5 = 5190. The seepage velocity is q /
// n = 2e-6 / 0.25 = 8e-6, and crust_thickness = tc + h + root = 35000 + 3000 + 16800.
TEST(LithosphereGroundwater, BoundsAndStatedValues) {
  check_native_cases({
      {"half_space_heat_flow", heat_flow(200), "q=0.0304659955605 q_mW=30.4659955605 thickness=184803.093163"},
      // The defaults are the values passed explicitly.
      {"half_space_heat_flow",
       {{"t", num(50)}, {"dT", num(1300)}, {"k", num(3.3)}, {"kappa", num(1e-06)}},
       "q=0.060931991121 q_mW=60.931991121 thickness=92401.5465817"},
      {"gravity_at_latitude", gravity(0, 0), "g=9.780318"},
      {"gravity_at_latitude", {{"lat", num(0)}}, "g=9.780318"},
      {"gravity_at_latitude", gravity(90, 0), "g=9.83217715816"},
      {"gravity_at_latitude", gravity(-90, -11000), "g=9.86621724562"},
      {"gravity_at_latitude", gravity(45, 100000), "g=9.50545058936"},
      {"geotherm_radiogenic", geotherm(283.15, 0.065, 2.5, 1e-06, 0), "T=283.15 q=0.065"},
      {"geotherm_radiogenic", geotherm(-10, 0.065, 2.5, 0, 200000), "T=5190.0 q=0.065"},
      {"elastic_constants_from_velocities", elastic(-6000, 3460, 2700), EXAMPLE_ELASTIC},
      {"darcy_flow", darcy(0.0001, 50, 2, 100, 1), "Q=0.0001 q=2e-6 gradient=0.02 v=2e-6"},
      {"darcy_flow", darcy(0.0001, 50, 2, 100, 0.25), "Q=0.0001 q=2e-6 gradient=0.02 v=8e-6"},
      {"buried_sphere_anomaly", sphere(-10000, 100, 1000000), "dg_mGal=-2.79572424638e-7 dg=-2.79572424638e-12"},
      {"bouguer_slab", slab(5000, 50000), "dg_mGal=10483.9659239 dg=0.104839659239"},
      {"bouguer_slab", slab(-5000, 100), "dg_mGal=-20.9679318479 dg=-0.000209679318479"},
      {"airy_isostasy", airy(3000, 2800, 3300, 35000), "root=16800.0 root_km=16.8 crust_thickness=54800.0"},
  });
}

// With Vs 3000 m/s the test is (4/3) Vs^2 x 1.0000001 < Vp^2: the largest Vp whose square does not
// pass it is refused, the next double accepted; a Vp^2 just 4e-8 above (4/3) Vs^2 is refused, one
// 2e-7 above accepted.
TEST(LithosphereGroundwater, BulkModulusMargin) {
  // The largest Vp refused with Vs 3000. The next double above it is accepted.
  const double boundary = 3464.1017883428312;
  // The exact boundary of a zero bulk modulus before the margin: Vp² = (4/3) × 3000².
  const double vp0 = std::sqrt(4.0 / 3.0) * 3000;
  check_native_cases({
      {"elastic_constants_from_velocities", elastic(boundary, 3000, 2700), VP},
      {"elastic_constants_from_velocities", elastic(vp0 * (1 + 2e-8), 3000, 2700), VP},
  });
  // Accepted cases are checked only for being outputs, not for their text.
  EXPECT_TRUE(native_dispatch("elastic_constants_from_velocities", elastic(above(boundary), 3000, 2700)).is_outputs());
  EXPECT_TRUE(native_dispatch("elastic_constants_from_velocities", elastic(vp0 * (1 + 1e-7), 3000, 2700)).is_outputs());
}

// Direct calls: an Int passes the finiteness check, a Bool does not.
TEST(LithosphereGroundwater, DirectCallsWithOtherKinds) {
  // call_direct takes values in parameter order, without names, so the fifth value of darcy_flow
  // is the porosity n.
  auto i = [](std::int64_t n) { return Value::from_int(n); };
  // Int inputs give the same text as the Float inputs of the worked examples.
  EXPECT_EQ(call_direct("bouguer_slab", {i(2670), i(100)}), "dg_mGal=11.1968756068 dg=0.000111968756068");
  EXPECT_EQ(call_direct("airy_isostasy", {i(3000), i(2800), i(3300), i(35000)}),
            "root=16800.0 root_km=16.8 crust_thickness=54800.0");
  EXPECT_EQ(call_direct("gravity_at_latitude", {Value::from_bool(false), i(0)}),
            refused("lat must be a finite number"));
  EXPECT_EQ(call_direct("darcy_flow", {i(1), i(1), i(1), i(1), Value::from_bool(true)}),
            refused("n must be a finite number"));
}

// A denominator that underflows to zero on accepted inputs: the library's refusal of a division by
// zero.
TEST(LithosphereGroundwater, UnderflowingDenominators) {
  // With t and kappa both 5e-324, their product underflows to zero and so does the square root
  // under the division. For the sphere, squaring a depth of 1e-200 gives 1e-400, which becomes
  // zero. Both reach the library's division-by-zero refusal rather than a refusal of the
  // procedure's own.
  check_native_cases({
      {"half_space_heat_flow", {{"t", num(5e-324)}, {"kappa", num(5e-324)}}, refused(FINISH_DIVIDES_BY_ZERO)},
      {"buried_sphere_anomaly", sphere(500, 1e-201, 1e-200), refused(FINISH_DIVIDES_BY_ZERO)},
  });
}

TEST(LithosphereGroundwater, AgreeWithReplays) {
  // Runs the Python replays of all eight procedures under the lithosphere group and expects
  // agreement with the native results.
  expect_replays_agree(
      {"half_space_heat_flow", "gravity_at_latitude", "geotherm_radiogenic", "elastic_constants_from_velocities",
       "darcy_flow", "buried_sphere_anomaly", "bouguer_slab", "airy_isostasy"},
      "lithosphere");
}

}  // namespace
