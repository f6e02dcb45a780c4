// Atmospheric thermodynamics procedures (keys a to n): moist static energy, the density of moist
// air, the saturated adiabatic lapse rate, the lifting condensation level, the isothermal
// atmosphere, the hypsometric thickness, geopotential height, the equivalent potential
// temperature and dry adiabatic ascent. The moist-air physics is the library's (lib/moist.h,
// lib/lcl.h); these procedures own the range checks and the assembly of the outputs.
#include <vector>

#include "lib/lcl.h"
#include "lib/moist.h"
#include "procedures/procedure.h"

namespace {

// h = c_pd T + g z + L_v q, with the dry static energy s = g z + c_pd T on the way.
PyResult moist_static_energy(Num z, Num T, Num q) {
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  PY_CHECK(check_finite({{"z", z}, {"q", q}}));
  PY_CHECK(require(-I(500) <= z && z <= 30000, "height must be between -500 m and 30 km"));
  PY_CHECK(require(0 <= q && q <= 0.06, "specific humidity must be a fraction between 0 and 0.06 kg/kg"));
  Num gz = G0() * z;
  Num s = gz + (C_PD() * T);
  Num h = s + (L_V() * q);
  return answer({{"h", h}, {"s", s}});
}

// rho = p / (R_d Tv) with the virtual temperature Tv = T (w + eps) / (eps (1 + w)).
PyResult moist_air_density(Num p, Num T, Num w) {
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
  PY_CHECK(check_finite({{"w", w}}));
  PY_CHECK(require(0 <= w && w <= 0.06, "the mixing ratio must be a fraction between 0 and 0.06 kg/kg"));
  Num Tv = (T * (w + EPSILON())) / (EPSILON() * (1 + w));
  Num rho = p / (R_D() * Tv);
  return answer({{"rho", rho}, {"Tv", Tv}});
}

// Gamma_m = g (1 + L_v rs / (R_d T)) / (c_pd + L_v^2 rs / (R_v T^2)) with the saturation mixing
// ratio rs of the library's saturation vapour pressure and a constant L_v.
PyResult moist_adiabatic_lapse_rate(Num T, Num p) {
  PY_CHECK(check_temperature(T, 233.15, 323.15, "temperature"));
  PY_CHECK(check_pressure(p, 10000, 110000, "pressure"));
  Num rs = sat_mixing_ratio(p, T);
  PY_CHECK(rs.status());
  Num N = G0() * (1 + ((L_V() * rs) / (R_D() * T)));
  Num D = C_PD() + (((L_V() * L_V()) * rs) / ((R_V() * T) * T));
  Num Gamma = N / D;
  return answer({{"lapse_rate", Gamma}, {"rs", rs}});
}

// Romps' exact lifting condensation level.
PyResult lifting_condensation_level(Num p, Num T, Num Td) {
  PY_CHECK(check_temperature(T, 228.15, 333.15, "temperature"));
  PY_CHECK(check_temperature(Td, 228.15, 333.15, "dewpoint"));
  PY_CHECK(check_pressure(p, 10000, 110000, "pressure"));
  PY_CHECK(require(Td <= T, "the dewpoint cannot exceed the temperature"));
  PY_TRY(std::vector<Num> level, items(lcl_exact(p, T, Td, NONE())));
  return answer({{"p_lcl", level[0]}, {"T_lcl", level[1]}});
}

// p = p0 exp(-z / H) with the scale height H = R_d T / g.
PyResult isothermal_pressure(Num p0, Num T, Num z) {
  PY_CHECK(check_pressure(p0, 1000, 110000, "surface pressure"));
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  PY_CHECK(check_finite({{"z", z}}));
  PY_CHECK(require(0 <= z && z <= 50000, "height must be between 0 and 50 km"));
  Num H = (R_D() * T) / G0();
  Num p = p0 * exp((-z) / H);
  return answer({{"p", p}, {"H", H}});
}

// dz = (R_d Tv / g) ln(p1 / p2).
PyResult hypsometric_thickness(Num p1, Num p2, Num Tv) {
  PY_CHECK(check_pressure(p1, 100, 110000, "bottom pressure"));
  PY_CHECK(check_pressure(p2, 100, 110000, "top pressure"));
  PY_CHECK(check_temperature(Tv, 150, 350, "mean virtual temperature"));
  PY_CHECK(require(p2 < p1, "the bottom pressure p1 must exceed the top pressure p2"));
  Num dz = ((R_D() * Tv) / G0()) * log(p1 / p2);
  return answer({{"dz", dz}});
}

// Phi = g R z / (R + z) with the mean Earth radius R, and Z = Phi / g.
PyResult geopotential_height(Num z) {
  PY_CHECK(check_finite({{"z", z}}));
  PY_CHECK(require(-I(1000) <= z && z <= 200000, "height must be between -1 km and 200 km"));
  Num phi = ((G0() * MEAN_RADIUS()) * z) / (MEAN_RADIUS() + z);
  Num Z = phi / G0();
  return answer({{"phi", phi}, {"Z", Z}});
}

// Bolton's equivalent potential temperature, with the dry-air partial pressure.
PyResult equivalent_potential_temperature(Num p, Num T, Num Td) {
  PY_CHECK(check_temperature(T, 228.15, 333.15, "temperature"));
  PY_CHECK(check_temperature(Td, 228.15, 333.15, "dewpoint"));
  PY_CHECK(check_pressure(p, 10000, 110000, "pressure"));
  PY_CHECK(require(Td <= T, "the dewpoint cannot exceed the temperature"));
  Num theta_e = theta_e_bolton(p, T, Td, true);
  return answer({{"theta_e", theta_e}});
}

// T2 = T - (g / c_pd) dz: the dry adiabatic lapse rate over the height gained.
PyResult dry_adiabatic_ascent(Num T, Num dz) {
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  PY_CHECK(check_finite({{"dz", dz}}));
  PY_CHECK(require(0 < dz && dz <= 20000, "the ascent dz must be between 0 and 20 km"));
  Num gamma = G0() / C_PD();
  Num T2 = T - (gamma * dz);
  PY_CHECK(require(100 < T2, "the parcel would cool below 100 K"));
  return answer({{"T2", T2}, {"lapse_rate", gamma}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_thermodynamics_more() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<moist_static_energy>("moist_static_energy"),
      bind<moist_air_density>("moist_air_density"),
      bind<moist_adiabatic_lapse_rate>("moist_adiabatic_lapse_rate"),
      bind<lifting_condensation_level>("lifting_condensation_level"),
      bind<isothermal_pressure>("isothermal_pressure"),
      bind<hypsometric_thickness>("hypsometric_thickness"),
      bind<geopotential_height>("geopotential_height"),
      bind<equivalent_potential_temperature>("equivalent_potential_temperature"),
      bind<dry_adiabatic_ascent>("dry_adiabatic_ascent"),
  };
  return BOUND;
}
