// Atmospheric thermodynamics procedures: potential temperature and its inverse, virtual
// temperature, scale height, the tropospheric standard atmosphere and pressure under a constant
// lapse rate.
#include "lib/procedure.h"

namespace {

// Poisson's equation: theta = T (P_REF / p) ** KAPPA.
PyResult potential_temperature(Num T, Num p) {
  PY_CHECK(check_temperature(T, 150, 350, "temperature"));
  PY_CHECK(check_pressure(p, 100, 110000, "pressure"));
  Num theta = T * pow(P_REF() / p, KAPPA());
  return answer({{"theta", theta}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_thermodynamics() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<potential_temperature>("potential_temperature"),
  };
  return BOUND;
}
