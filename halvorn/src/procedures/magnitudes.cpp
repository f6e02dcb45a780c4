// Seismic magnitudes procedures: the moment magnitude from the scalar seismic moment and the local
// (Richter) magnitude from a Wood-Anderson amplitude and the hypocentral distance. Inputs arrive in
// SI units; each formula converts to the units it was published in (dyne cm, mm, km) itself.
#include "procedures/procedure.h"

namespace {

// Hanks and Kanamori: Mw = (2/3) log10(M0 [dyne cm]) - 10.7, the factor 2/3 as a division by 1.5.
PyResult moment_magnitude(Num M0) {
  PY_CHECK(check_finite({{"M0", M0}}));
  PY_CHECK(require(1000000.0 <= M0 && M0 <= 1e25, "the seismic moment must be between 1e6 and 1e25 N m"));
  Num Mw = (log10(M0 * 10000000.0) / 1.5) - 10.7;
  Num M0_dyne_cm = M0 * 10000000.0;
  return answer({{"Mw", Mw}, {"M0_dyne_cm", M0_dyne_cm}});
}

// ML = log10 A + log10(r / 100) + 0.00301 (r - 100) + 3.0 with A in mm and r in km, the
// attenuation of the central California calibration (Bakun and Joyner 1984).
PyResult local_magnitude(Num A, Num r) {
  PY_CHECK(check_finite({{"A", A}, {"r", r}}));
  PY_CHECK(require(0 < A, "the amplitude must be positive"));
  PY_CHECK(require(10000.0 <= r && r <= 600000.0, "the hypocentral distance must be between 10 and 600 km"));
  Num A_mm = A * 1000.0;
  Num r_km = r / 1000.0;
  Num ML = ((log10(A_mm) + log10(r_km / 100.0)) + (0.00301 * (r_km - 100.0))) + 3.0;
  return answer({{"ML", ML}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_magnitudes() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<moment_magnitude>("moment_magnitude"),
      bind<local_magnitude>("local_magnitude"),
  };
  return BOUND;
}
