// Atmospheric moisture procedures: the saturation vapour pressure over water and the saturation
// mixing ratio, specific humidity from the dewpoint and relative humidity from temperature and
// dewpoint, all on the same saturation vapour pressure (Ambaum 2020).
#include "lib/moist.h"
#include "procedures/procedure.h"

namespace {

PyResult saturation_vapor_pressure(Num T) {
  PY_CHECK(check_temperature(T, 228.15, 333.15, "temperature"));
  Num es = sat_vapor_pressure(T);
  return answer({{"es", es}});
}

// ws = EPSILON es / (p - es); the temperature is tested before the pressure.
PyResult saturation_mixing_ratio(Num p, Num T) {
  PY_CHECK(check_temperature(T, 228.15, 333.15, "temperature"));
  PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
  Num ws = sat_mixing_ratio(p, T);
  return answer({{"ws", ws}, {"ws_g_per_kg", 1000 * ws}});
}

// The mixing ratio of air whose dewpoint is Td, and q = w / (1 + w).
PyResult specific_humidity_from_dewpoint(Num p, Num Td) {
  PY_CHECK(check_temperature(Td, 228.15, 333.15, "dewpoint"));
  PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
  Num w = sat_mixing_ratio(p, Td);
  Num q = w / (1 + w);
  return answer({{"q", q}, {"w", w}});
}

// RH = es(Td) / es(T).
PyResult relative_humidity_from_dewpoint(Num T, Num Td) {
  PY_CHECK(check_temperature(T, 228.15, 333.15, "temperature"));
  PY_CHECK(check_temperature(Td, 228.15, 333.15, "dewpoint"));
  PY_CHECK(require(Td <= T, "the dewpoint cannot exceed the temperature"));
  Num RH = sat_vapor_pressure(Td) / sat_vapor_pressure(T);
  return answer({{"RH", RH}, {"RH_percent", 100 * RH}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_moisture() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<saturation_vapor_pressure>("saturation_vapor_pressure"),
      bind<saturation_mixing_ratio>("saturation_mixing_ratio"),
      bind<specific_humidity_from_dewpoint>("specific_humidity_from_dewpoint"),
      bind<relative_humidity_from_dewpoint>("relative_humidity_from_dewpoint"),
  };
  return BOUND;
}
