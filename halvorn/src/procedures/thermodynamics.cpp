// Atmospheric thermodynamics procedures: potential temperature and its inverse, virtual
// temperature, scale height, the tropospheric standard atmosphere and pressure under a constant
// lapse rate.
#include "procedures/procedure.h"

namespace {

// Poisson's equation: theta = T (P_REF / p) ** KAPPA.
PyResult potential_temperature(Num T, Num p) {
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
  Num theta = T * pow(P_REF() / p, KAPPA());
  return answer({{"theta", theta}});
}

// Poisson's equation inverted: T = theta (p / P_REF) ** KAPPA.
PyResult temperature_from_potential_temperature(Num theta, Num p) {
  PY_CHECK(check_temperature(theta, 150, 600, "potential temperature"));
  PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
  Num T = theta * pow(p / P_REF(), KAPPA());
  return answer({{"T", T}});
}

// Tv = T (w + EPSILON) / (EPSILON (1 + w)).
PyResult virtual_temperature(Num T, Num w) {
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  PY_CHECK(check_finite({{"w", w}}));
  PY_CHECK(require(0 <= w && w <= 0.06, "the mixing ratio must be a fraction between 0 and 0.06 kg/kg"));
  Num Tv = T * (w + EPSILON()) / (EPSILON() * (1 + w));
  return answer({{"Tv", Tv}});
}

// H = R_D T / G0.
PyResult scale_height(Num T) {
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  Num H = R_D() * T / G0();
  return answer({{"H", H}});
}

// The standard atmosphere of the troposphere: 288.0 K and 101325.0 Pa at sea level, temperature
// falling by 0.0065 K/m.
// p = 101325 (1 - 0.0065 z / 288) ** (G0 / (R_D 0.0065)).
PyResult standard_atmosphere_pressure(Num z) {
  PY_CHECK(check_finite({{"z", z}}));
  Num lo = -I(500);
  PY_CHECK(require(lo <= z && z <= 11000, "the tropospheric standard atmosphere covers -500 m to 11 km"));
  Num p = 101325.0 * pow(1 - F(0.0065) / 288.0 * z, G0() / (R_D() * 0.0065));
  return answer({{"p", p}});
}

// z = (288 / 0.0065) (1 - (p / 101325) ** (R_D 0.0065 / G0)).
PyResult standard_atmosphere_height(Num p) {
  PY_CHECK(check_finite({{"p", p}}));
  PY_CHECK(
      require(22632.0 <= p && p <= 107500.0, "the tropospheric standard atmosphere covers about 1075 hPa to 226 hPa"));
  Num z = F(288.0) / 0.0065 * (1 - pow(p / 101325.0, R_D() * 0.0065 / G0()));
  return answer({{"z", z}});
}

// T = T0 - gamma z, p = p0 (T / T0) ** (G0 / (R_D gamma)).
PyResult pressure_with_lapse_rate(Num p0, Num T0, Num gamma, Num z) {
  PY_CHECK(check_pressure(p0, 1000, 110000, "surface pressure"));
  PY_CHECK(check_temperature(T0, 150, 350, "surface temperature"));
  PY_CHECK(check_finite({{"gamma", gamma}, {"z", z}}));
  PY_CHECK(require(0 < gamma && gamma <= 0.0098, "the lapse rate must be positive and at most 9.8 K/km"));
  PY_CHECK(require(0 <= z && z <= 20000, "height must be between 0 and 20 km"));
  Num T = T0 - gamma * z;
  PY_CHECK(require(150 < T, "the temperature at that height would fall below 150 K"));
  Num p = p0 * pow(T / T0, G0() / (R_D() * gamma));
  return answer({{"p", p}, {"T", T}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_thermodynamics() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<potential_temperature>("potential_temperature"),
      bind<temperature_from_potential_temperature>("temperature_from_potential_temperature"),
      bind<virtual_temperature>("virtual_temperature"),
      bind<scale_height>("scale_height"),
      bind<standard_atmosphere_pressure>("standard_atmosphere_pressure"),
      bind<standard_atmosphere_height>("standard_atmosphere_height"),
      bind<pressure_with_lapse_rate>("pressure_with_lapse_rate"),
  };
  return BOUND;
}
