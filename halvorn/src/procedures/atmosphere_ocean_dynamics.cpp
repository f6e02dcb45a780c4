// Atmosphere and ocean dynamics procedures: the Coriolis parameter and the inertial period, the
// geostrophic and gradient winds, Ekman transport and Ekman depth, the Brunt-Väisälä frequency and
// the inclination and strength of a geocentric axial dipole field.
#include "procedures/procedure.h"

namespace {

Num PI() { return F(3.141592653589793); }

// The Coriolis parameter f = 2 Omega sin(phi) of a latitude in degrees, signed.
Num coriolis(const Num& lat) { return (2 * OMEGA()) * sin(radians(lat)); }

// The two flow texts of the gradient wind, one tuple per thread.
const Num& flow_choices() {
  thread_local const Num FLOWS = py_tuple_new({py_str_new("cyclonic"), py_str_new("anticyclonic")});
  return FLOWS;
}

PyResult coriolis_parameter(Num lat) {
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  Num f = coriolis(lat);
  return answer({{"f", f}});
}

// T = 2 pi / |f|.
PyResult inertial_period(Num lat) {
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(require(0.5 <= abs(lat), "inertial oscillations need |latitude| >= 0.5 degrees (f = 0 at the equator)"));
  Num f = coriolis(lat);
  Num T = (2 * PI()) / abs(f);
  return answer({{"T_inertial", T}, {"T_hours", T / 3600}, {"f", f}});
}

// V_g = (g / |f|) |dZ / dn|.
PyResult geostrophic_wind(Num lat, Num dz, Num dn) {
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(check_finite({{"dz", dz}, {"dn", dn}}));
  Num alat = abs(lat);
  PY_CHECK(require(5 <= alat && alat <= 85, "geostrophic balance is used here for 5 to 85 degrees latitude"));
  PY_CHECK(require(0 < dn, "the distance must be positive"));
  PY_CHECK(require(!eq(dz, 0), "a height difference is needed (no gradient, no geostrophic wind)"));
  Num f = coriolis(lat);
  Num Vg = ((G0() / abs(f)) * abs(dz)) / dn;
  return answer({{"Vg", Vg}, {"f", f}});
}

// The roots -a + sqrt(a^2 + f R Vg) (cyclonic) and a - sqrt(a^2 - f R Vg) (anticyclonic), a = f R / 2,
// each written as f R Vg / (a + sqrt(...)) so that a and the root do not cancel.
PyResult gradient_wind(Num lat, Num R, Num Vg, Num flow) {
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(check_finite({{"R", R}, {"Vg", Vg}}));
  Num alat = abs(lat);
  PY_CHECK(require(5 <= alat && alat <= 85, "gradient balance is used here for 5 to 85 degrees latitude"));
  PY_CHECK(require((0 < R) && (0 < Vg), "the radius of curvature and the geostrophic wind must be positive"));
  PY_CHECK(require(contains(flow_choices(), flow), "the flow must be cyclonic or anticyclonic"));
  Num f = abs(coriolis(lat));
  Num a = (f * R) / 2;
  PY_TRY(bool cyclonic, test(eq(flow, S("cyclonic"))));
  Num V;
  if (cyclonic) {
    Num numerator = (f * R) * Vg;
    V = numerator / (a + sqrt((a * a) + ((f * R) * Vg)));
  } else {
    Num D = (a * a) - ((f * R) * Vg);
    PY_CHECK(require(0 <= D, "no regular anticyclonic gradient wind: the geostrophic wind exceeds f R/4"));
    Num numerator = (f * R) * Vg;
    V = numerator / (a + sqrt(D));
  }
  return answer({{"V", V}, {"ratio", V / Vg}, {"f", f}});
}

// M = tau / (rho |f|); the mass transport tau / |f| does not depend on rho.
PyResult ekman_transport(Num tau, Num lat, Num rho) {
  PY_CHECK(check_finite({{"tau", tau}, {"rho", rho}}));
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  Num alat = abs(lat);
  PY_CHECK(require(5 <= alat && alat <= 89, "Ekman transport is used here for 5 to 89 degrees latitude"));
  PY_CHECK(require(0 < tau, "the wind stress must be positive"));
  PY_CHECK(require(900 <= rho && rho <= 1100, "the water density must be between 900 and 1100 kg/m^3"));
  Num fa = abs(coriolis(lat));
  Num M = tau / (rho * fa);
  return answer({{"M", M}, {"mass_transport", tau / fa}});
}

// delta = sqrt(2 Az / |f|), D_E = pi delta.
PyResult ekman_depth(Num Az, Num lat) {
  PY_CHECK(check_finite({{"Az", Az}}));
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  Num alat = abs(lat);
  PY_CHECK(require(5 <= alat && alat <= 89, "Ekman layers are used here for 5 to 89 degrees latitude"));
  PY_CHECK(require(1e-05 <= Az && Az <= 10, "the vertical eddy viscosity must be between 1e-5 and 10 m^2/s"));
  Num fa = abs(coriolis(lat));
  Num delta = sqrt((2 * Az) / fa);
  return answer({{"D_E", PI() * delta}, {"delta", delta}});
}

// N = sqrt((g / theta) dtheta/dz), the buoyancy period 2 pi / N.
PyResult brunt_vaisala_frequency(Num theta, Num dtheta_dz) {
  PY_CHECK(check_temperature(theta, 200, 600, "potential temperature"));
  PY_CHECK(check_finite({{"dtheta_dz", dtheta_dz}}));
  PY_CHECK(require(0 < dtheta_dz && dtheta_dz <= 0.1,
                   "the potential-temperature gradient must be positive (stable) and at most 0.1 K/m"));
  Num N = sqrt((G0() / theta) * dtheta_dz);
  return answer({{"N", N}, {"period", (2 * PI()) / N}});
}

// tan I = 2 tan(latitude), F / F_eq = sqrt(1 + 3 sin^2 latitude).
PyResult dipole_inclination(Num lat) {
  PY_CHECK(check_latitude(lat, 89.999, "magnetic latitude"));
  Num phi = radians(lat);
  Num inclination = degrees(atan(2 * tan(phi)));
  Num F_ratio = sqrt(1 + (3 * pow(sin(phi), 2)));
  return answer({{"inclination", inclination}, {"F_ratio", F_ratio}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_atmosphere_ocean_dynamics() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<coriolis_parameter>("coriolis_parameter"),
      bind<inertial_period>("inertial_period"),
      bind<geostrophic_wind>("geostrophic_wind"),
      bind<gradient_wind>("gradient_wind"),
      bind<ekman_transport>("ekman_transport"),
      bind<ekman_depth>("ekman_depth"),
      bind<brunt_vaisala_frequency>("brunt_vaisala_frequency"),
      bind<dipole_inclination>("dipole_inclination"),
  };
  return BOUND;
}
