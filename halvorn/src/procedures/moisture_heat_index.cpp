// Atmospheric moisture and heat index procedures: the mixing ratio and the dewpoint of a vapour
// pressure, the dewpoint from temperature and relative humidity, and the heat index of the US
// National Weather Service, worked in degrees Fahrenheit.
#include "lib/heat_index.h"
#include "lib/moist.h"
#include "procedures/procedure.h"

namespace {

// w = EPSILON e / (p - e); the vapour pressure is tested before the pressure range.
PyResult mixing_ratio(Num e, Num p) {
  PY_CHECK(check_finite({{"e", e}, {"p", p}}));
  PY_CHECK(require(0 < e && e < p, "the vapour pressure must be positive and below the total pressure"));
  PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
  Num w = (EPSILON() * e) / (p - e);
  return answer({{"w", w}, {"w_g_per_kg", 1000 * w}});
}

PyResult dewpoint_from_vapor_pressure(Num e) {
  PY_CHECK(check_finite({{"e", e}}));
  PY_CHECK(require(10 <= e && e <= 20000, "the vapour pressure must lie between 0.1 and 200 hPa"));
  Num Td = dewpoint_from_e(e);
  return answer({{"Td", Td}});
}

// The dewpoint of the vapour pressure RH es(T).
PyResult dewpoint_from_relative_humidity(Num T, Num RH) {
  PY_CHECK(check_temperature(T, 228.15, 333.15, "temperature"));
  PY_CHECK(check_finite({{"RH", RH}}));
  PY_CHECK(require(0.01 <= RH && RH <= 1.0, "relative humidity must be a fraction between 0.01 and 1 (1% to 100%)"));
  Num es = sat_vapor_pressure(T);
  Num e = RH * es;
  Num Td = dewpoint_from_e(e);
  return answer({{"Td", Td}});
}

// The temperature is converted to °F first and its range tested there.
PyResult heat_index(Num T, Num RH) {
  PY_CHECK(check_finite({{"T", T}, {"RH", RH}}));
  Num Tf = (((T - 273.15) * 9) / 5) + 32;
  PY_CHECK(require(80 <= Tf && Tf <= 130, "the heat index is defined for temperatures from 80 °F (26.7 °C) to 130 °F"));
  PY_CHECK(require(0 <= RH && RH <= 1, "relative humidity must be a fraction between 0 and 1 (0% to 100%)"));
  Num HIf = heat_index_nws(Tf, RH);
  Num HI = (((HIf - 32) * 5) / 9) + 273.15;
  return answer({{"HI", HI}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_moisture_heat_index() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<mixing_ratio>("mixing_ratio"),
      bind<dewpoint_from_vapor_pressure>("dewpoint_from_vapor_pressure"),
      bind<dewpoint_from_relative_humidity>("dewpoint_from_relative_humidity"),
      bind<heat_index>("heat_index"),
  };
  return BOUND;
}
