// Lithosphere and groundwater procedures: the heat flow of cooling oceanic lithosphere, normal
// gravity at a latitude and height, a steady geotherm with radiogenic heat, elastic moduli from
// seismic velocities, Darcy flow, the gravity anomalies of a buried sphere and of a horizontal slab,
// and the crustal root of Airy isostasy.
#include "procedures/procedure.h"

namespace {

Num PI() { return F(3.141592653589793); }

// Half-space cooling: q = k dT / sqrt(pi kappa t); the thermal thickness, where (T - Ts) / dT = 0.9,
// is 2 erfinv(0.9) sqrt(kappa t). The age t is in millions of years.
PyResult half_space_heat_flow(Num t, Num dT, Num k, Num kappa) {
  PY_CHECK(check_finite({{"t", t}, {"dT", dT}, {"k", k}, {"kappa", kappa}}));
  PY_CHECK(require(0 < t && t <= 200, "the seafloor age must be between 0 and 200 Myr"));
  PY_CHECK(require(0 < dT && 0 < k && 0 < kappa,
                   "the temperature difference, conductivity and diffusivity must be positive"));
  Num ts = (t * 1000000.0) * YEAR();
  Num q = (k * dT) / sqrt((PI() * kappa) * ts);
  Num thickness = (2 * ERFINV_0_9()) * sqrt(kappa * ts);
  return answer({{"q", q}, {"q_mW", q * 1000.0}, {"thickness", thickness}});
}

// g = 9.780318 (1 + 5.2788e-3 sin^2 phi + 2.36e-5 sin^4 phi) / (1 + z / R)^2 with R = 6371 km.
PyResult gravity_at_latitude(Num lat, Num z) {
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(check_finite({{"z", z}}));
  PY_CHECK(require(-I(11000) <= z && z <= 100000, "height must be between -11 km and 100 km"));
  Num s2 = pow(sin(radians(abs(lat))), 2);
  Num g0 = 9.780318 * (1.0 + (0.0052788 + 2.36e-05 * s2) * s2);
  Num g = g0 / pow(1 + z / 6371000.0, 2);
  return answer({{"g", g}});
}

// T(z) = T0 + q0 z / k - A z^2 / (2 k), q(z) = q0 - A z.
PyResult geotherm_radiogenic(Num T0, Num q0, Num k, Num A, Num z) {
  PY_CHECK(check_finite({{"T0", T0}, {"q0", q0}, {"k", k}, {"A", A}, {"z", z}}));
  PY_CHECK(require(0 < k, "the thermal conductivity must be positive"));
  PY_CHECK(require(0 < q0 && 0 <= A, "surface heat flow must be positive and heat production non-negative"));
  PY_CHECK(require(0 <= z && z <= 200000.0, "depth must be between 0 and 200 km"));
  Num T = (T0 + (q0 * z) / k) - ((A * z) * z) / (2 * k);
  Num q = q0 - A * z;
  return answer({{"T", T}, {"q", q}});
}

// mu = rho Vs^2, lambda = rho (Vp^2 - 2 Vs^2), K = lambda + 2 mu / 3, E = 2 mu (1 + nu),
// nu = (Vp^2 - 2 Vs^2) / (2 (Vp^2 - Vs^2)).
PyResult elastic_constants_from_velocities(Num Vp, Num Vs, Num rho) {
  PY_CHECK(check_finite({{"Vp", Vp}, {"Vs", Vs}, {"rho", rho}}));
  PY_CHECK(require(0 < Vs && 0 < rho, "Vs and density must be positive"));
  // Slightly stricter than Vp^2 > (4/3) Vs^2, so that the bulk modulus stays clearly positive.
  PY_CHECK(
      require((((4 * Vs) * Vs) / 3) * 1.0000001 < Vp * Vp, "Vp must exceed sqrt(4/3) Vs (a positive bulk modulus)"));
  Num mu = (rho * Vs) * Vs;
  Num lam = rho * ((Vp * Vp) - (2 * Vs) * Vs);
  Num K = lam + (2 * mu) / 3;
  Num nu = ((Vp * Vp) - (2 * Vs) * Vs) / (2 * ((Vp * Vp) - Vs * Vs));
  Num E = (2 * mu) * (1 + nu);
  return answer({{"mu", mu}, {"lam", lam}, {"K", K}, {"E", E}, {"nu", nu}});
}

// Darcy's law: q = K dh / L, Q = q A; with a porosity, the average linear velocity q / n.
PyResult darcy_flow(Num K, Num A, Num dh, Num L, Num n) {
  PY_CHECK(check_finite({{"K", K}, {"A", A}, {"dh", dh}, {"L", L}}));
  PY_CHECK(require(0 < K && 0 < A && 0 < L, "K, A and L must be positive"));
  PY_CHECK(require(0 < dh, "the head difference must be positive (flow from high to low head)"));
  Num q = (K * dh) / L;
  Answer out;
  out.add("Q", q * A).add("q", q).add("gradient", dh / L);
  PY_TRY(bool absent, test(is_none(n)));
  if (!absent) {
    PY_CHECK(check_finite({{"n", n}}));
    PY_CHECK(require(0 < n && n <= 1, "the porosity must be between 0 and 1"));
    out.add("v", q / n);
  }
  return std::move(out).result();
}

// The peak anomaly above a sphere: dg = (4/3) pi G drho R^3 / z^2.
PyResult buried_sphere_anomaly(Num drho, Num R, Num z) {
  PY_CHECK(check_finite({{"drho", drho}, {"R", R}, {"z", z}}));
  PY_CHECK(
      require(!eq(drho, 0) && abs(drho) <= 10000, "the density contrast must be non-zero and at most 10000 kg/m^3"));
  PY_CHECK(require(0 < R && R < z && z <= 1000000.0,
                   "the sphere must lie wholly below the surface (0 < R < depth of its centre)"));
  Num dg = (((((I(4) / 3) * PI()) * GRAV_CONST()) * drho) * pow(R, 3)) / (z * z);
  return answer({{"dg_mGal", dg * 100000.0}, {"dg", dg}});
}

// The Bouguer slab: dg = 2 pi G drho h.
PyResult bouguer_slab(Num drho, Num h) {
  PY_CHECK(check_finite({{"drho", drho}, {"h", h}}));
  PY_CHECK(require(!eq(drho, 0) && abs(drho) <= 5000, "the density contrast must be non-zero and at most 5000 kg/m^3"));
  PY_CHECK(require(0 < h && h <= 50000, "the slab thickness must be between 0 and 50 km"));
  Num dg = (((2 * PI()) * GRAV_CONST()) * drho) * h;
  return answer({{"dg_mGal", dg * 100000.0}, {"dg", dg}});
}

// Airy isostasy: the root r = h rho_c / (rho_m - rho_c); with the normal crustal thickness, the
// whole crust under the topography tc + h + r.
PyResult airy_isostasy(Num h, Num rho_c, Num rho_m, Num tc) {
  PY_CHECK(check_finite({{"h", h}, {"rho_c", rho_c}, {"rho_m", rho_m}}));
  PY_CHECK(require(0 < h, "the elevation must be positive"));
  PY_CHECK(require(rho_c < rho_m && 0 < rho_c, "need rho_m > rho_c > 0"));
  Num root = (h * rho_c) / (rho_m - rho_c);
  Answer out;
  out.add("root", root).add("root_km", root / 1000.0);
  PY_TRY(bool absent, test(is_none(tc)));
  if (!absent) {
    PY_CHECK(check_finite({{"tc", tc}}));
    PY_CHECK(require(0 < tc, "the normal crustal thickness must be positive"));
    out.add("crust_thickness", (tc + h) + root);
  }
  return std::move(out).result();
}

}  // namespace

std::span<const ProcedureBinding> procedures_lithosphere_groundwater() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<half_space_heat_flow>("half_space_heat_flow"),
      bind<gravity_at_latitude>("gravity_at_latitude"),
      bind<geotherm_radiogenic>("geotherm_radiogenic"),
      bind<elastic_constants_from_velocities>("elastic_constants_from_velocities"),
      bind<darcy_flow>("darcy_flow"),
      bind<buried_sphere_anomaly>("buried_sphere_anomaly"),
      bind<bouguer_slab>("bouguer_slab"),
      bind<airy_isostasy>("airy_isostasy"),
  };
  return BOUND;
}
