// Seawater properties procedures: speed of sound, potential temperature, freezing point, density at
// the surface and in situ, adiabatic gradient, and the density of pure water. Inputs arrive in SI
// units; the UNESCO formulas take t = T - 273.15 in °C and the sea pressure in decibars,
// p / 10000.0.
#include "lib/seawater.h"

#include "procedures/procedure.h"

namespace {

PyResult sound_speed_seawater(Num S, Num T, Num p) {
  PY_CHECK(check_seawater(S, T, p));
  Num t = T - 273.15;
  Num p_dbar = p / 10000.0;
  Num c = sound_speed_unesco(S, t, p_dbar);
  return answer({{"c", c}});
}

// The reference pressure passes the sea-pressure tests alone (refused under the name "p"); it may
// lie above or below p.
PyResult seawater_potential_temperature(Num S, Num T, Num p, Num pr) {
  PY_CHECK(check_seawater(S, T, p));
  PY_CHECK(check_seawater(NONE(), NONE(), pr));
  Num t = T - 273.15;
  Num theta = potential_temperature_sw(S, t, p / 10000.0, pr / 10000.0);
  return answer({{"theta", theta + 273.15}, {"theta_C", theta}, {"dtheta", theta - t}});
}

// UNESCO 1983 freezing point, on the IPTS-68 scale, then converted to ITS-90.
PyResult seawater_freezing_point(Num S, Num p) {
  PY_CHECK(check_seawater(S, NONE(), p));
  PY_CHECK(require(4 <= S && S <= 40, "the freezing-point formula holds for salinities 4 to 40"));
  PY_CHECK(require(p <= 5000000.0, "the freezing-point formula holds to 500 dbar"));
  Num p_dbar = p / 10000.0;
  Num a = -F(0.0575) * S;
  Num b = (0.001710523 * S) * sqrt(S);
  Num c = (0.0002154996 * S) * S;
  Num d = 0.000753 * p_dbar;
  Num t68 = ((a + b) - c) - d;
  Num tf = t68 / 1.00024;
  return answer({{"Tf", tf + 273.15}, {"Tf_C", tf}});
}

PyResult seawater_density_surface(Num S, Num T) {
  PY_CHECK(check_seawater(S, T, NONE()));
  Num rho = seawater_density_p0(S, T - 273.15);
  return answer({{"rho", rho}, {"sigma_t", rho - 1000.0}});
}

// rho = rho0 / (1 - P / K), P in bar; the bulk modulus takes the decibars and makes bar itself.
PyResult seawater_density(Num S, Num T, Num p) {
  PY_CHECK(check_seawater(S, T, p));
  Num t = T - 273.15;
  Num p_dbar = p / 10000.0;
  Num rho0 = seawater_density_p0(S, t);
  Num P = p_dbar / 10.0;
  Num K = secant_bulk_modulus(S, t, p_dbar);
  Num rho = rho0 / (1 - (P / K));
  return answer({{"rho", rho}, {"sigma", rho - 1000.0}});
}

// The per-1000-dbar output comes from a second evaluation of the gradient (the same value, its
// work steps counted again).
PyResult seawater_adiabatic_gradient(Num S, Num T, Num p) {
  PY_CHECK(check_seawater(S, T, p));
  Answer out;
  Num gamma = adiabatic_gradient(S, T - 273.15, p / 10000.0);
  out.add("gamma", gamma);
  Num gamma2 = adiabatic_gradient(S, T - 273.15, p / 10000.0);
  out.add("gamma_per_km_dbar", 1000 * gamma2);
  return std::move(out).result();
}

// Its own range, 0 to 40 °C, not the seawater range.
PyResult pure_water_density(Num T) {
  PY_CHECK(check_finite({{"T", T}}));
  PY_CHECK(require(273.15 <= T && T <= 313.15, "temperature must be between 0 and 40 °C"));
  Num rho = pure_water_density_smow(T - 273.15);
  return answer({{"rho", rho}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_seawater() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<sound_speed_seawater>("sound_speed_seawater"),
      bind<seawater_potential_temperature>("seawater_potential_temperature"),
      bind<seawater_freezing_point>("seawater_freezing_point"),
      bind<seawater_density_surface>("seawater_density_surface"),
      bind<seawater_density>("seawater_density"),
      bind<seawater_adiabatic_gradient>("seawater_adiabatic_gradient"),
      bind<pure_water_density>("pure_water_density"),
  };
  return BOUND;
}
