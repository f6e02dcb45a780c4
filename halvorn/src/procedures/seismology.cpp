// Seismology procedures: the distance to a source from the S minus P interval, and the P- and
// S-wave speeds of an isotropic rock from Young's modulus and Poisson's ratio or from the bulk
// and shear moduli.
#include "procedures/procedure.h"

namespace {

// d = dt vp vs / (vp - vs): straight rays at constant speeds.
PyResult sp_epicentral_distance(Num dt, Num vp, Num vs) {
  PY_CHECK(check_finite({{"dt", dt}, {"vp", vp}, {"vs", vs}}));
  PY_CHECK(require(0 < dt, "the S-P interval must be positive"));
  PY_CHECK(require(vs < vp && 0 < vs, "need vp > vs > 0"));
  Num a = dt * vp;
  Num b = a * vs;
  Num c = vp - vs;
  Num d = b / c;
  return answer({{"distance", d}, {"distance_km", d / 1000.0}, {"tp", d / vp}, {"ts", d / vs}});
}

// Lame's constants from E and nu, then Vp = sqrt((lambda + 2 mu) / rho), Vs = sqrt(mu / rho).
PyResult seismic_velocities_from_young(Num E, Num nu, Num rho) {
  PY_CHECK(check_finite({{"E", E}, {"nu", nu}, {"rho", rho}}));
  PY_CHECK(require(0 < E && 0 < rho, "Young's modulus and density must be positive"));
  PY_CHECK(require(-1 < nu && nu < 0.5, "Poisson's ratio must be between -1 and 0.5"));
  Num p = E * nu;
  Num q = 1 + nu;
  Num r = 2 * nu;
  Num s = 1 - r;
  Num t = q * s;
  Num lam = p / t;
  Num u = 1 + nu;
  Num v = 2 * u;
  Num mu = E / v;
  Num Vp = sqrt((lam + 2 * mu) / rho);
  Num Vs = sqrt(mu / rho);
  // mu / rho below the smallest double leaves no S-wave speed to divide Vp by.
  PY_CHECK(require(Vs, "Young's modulus is too small for the density: the S-wave speed underflows to zero"));
  return answer({{"Vp", Vp}, {"Vs", Vs}, {"Vp_Vs", Vp / Vs}});
}

// Vp = sqrt((K + 4 mu / 3) / rho), Vs = sqrt(mu / rho).
PyResult seismic_velocities_from_moduli(Num K, Num mu, Num rho) {
  PY_CHECK(check_finite({{"K", K}, {"mu", mu}, {"rho", rho}}));
  PY_CHECK(require(0 < K && 0 < mu && 0 < rho, "bulk modulus, shear modulus and density must be positive"));
  Num a = 4 * mu;
  Num b = a / 3;
  Num c = K + b;
  Num Vp = sqrt(c / rho);
  Num Vs = sqrt(mu / rho);
  PY_CHECK(require(Vs, "the shear modulus is too small for the density: the S-wave speed underflows to zero"));
  return answer({{"Vp", Vp}, {"Vs", Vs}, {"Vp_Vs", Vp / Vs}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_seismology() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<sp_epicentral_distance>("sp_epicentral_distance"),
      bind<seismic_velocities_from_young>("seismic_velocities_from_young"),
      bind<seismic_velocities_from_moduli>("seismic_velocities_from_moduli"),
  };
  return BOUND;
}
