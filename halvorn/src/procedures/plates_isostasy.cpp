// Plate tectonics, isostasy and palaeomagnetism procedures: seafloor depth from its age by
// half-space cooling, the density of an elevated column by Pratt's compensation, the velocity of a
// site on a plate rotating about an Euler pole, and the palaeolatitude of a geocentric axial
// dipole from the inclination of remanent magnetisation.
#include "procedures/procedure.h"

namespace {

// d = d_r + 2 rho_m alpha (Tm - Tw) sqrt(kappa t / pi) / (rho_m - rho_w), t in Myr.
PyResult seafloor_depth_age(Num t, Num dr, Num Tm, Num Tw, Num alpha, Num kappa, Num rho_m, Num rho_w) {
  PY_CHECK(check_finite({{"t", t},
                         {"dr", dr},
                         {"Tm", Tm},
                         {"Tw", Tw},
                         {"alpha", alpha},
                         {"kappa", kappa},
                         {"rho_m", rho_m},
                         {"rho_w", rho_w}}));
  PY_CHECK(require(0 < t && t <= 200, "the seafloor age must be between 0 and 200 Myr"));
  // rho_w > 0 is part of the condition although the message leaves it out.
  PY_CHECK(require(Tw < Tm && 0 < alpha && 0 < kappa && rho_w < rho_m && 0 < rho_w,
                   "need Tm > Tw, alpha > 0, kappa > 0, rho_m > rho_w"));
  Num a = t * 1000000.0;
  Num ts = a * YEAR();
  Num b = 2 * rho_m;
  Num c = b * alpha;
  Num e = Tm - Tw;
  Num f = c * e;
  Num g = rho_m - rho_w;
  Num coef = f / g;
  Num k = kappa * ts;
  Num m = k / 3.141592653589793;
  Num n = sqrt(m);
  Num subsidence = coef * n;
  Num depth = dr + subsidence;
  return answer({{"depth", depth}, {"subsidence", subsidence}});
}

// rho = rho0 D / (D + h); the deficit as its own quotient, not as a difference.
PyResult pratt_isostasy(Num h, Num rho0, Num D) {
  PY_CHECK(check_finite({{"h", h}, {"rho0", rho0}, {"D", D}}));
  PY_CHECK(require(0 < h, "the elevation must be positive"));
  PY_CHECK(require(0 < rho0 && 0 < D, "the reference density and the compensation depth must be positive"));
  Num rho = (rho0 * D) / (D + h);
  Num drho = (rho0 * h) / (D + h);
  return answer({{"rho", rho}, {"drho", drho}});
}

// v = omega R sin(delta), moving at right angles to the great circle from the site to the pole:
// 90 degrees clockwise of the bearing to the pole for a counter-clockwise (positive) rotation.
PyResult plate_velocity(Num pole_lat, Num pole_lon, Num omega, Num lat, Num lon) {
  PY_CHECK(check_lat_lon({{"pole_lat", pole_lat}, {"pole_lon", pole_lon}, {"lat", lat}, {"lon", lon}}));
  PY_CHECK(check_finite({{"omega", omega}}));
  PY_CHECK(
      require(!eq(omega, 0) && abs(omega) <= 10, "the rotation rate must be non-zero and at most 10 degrees per Myr"));
  // The site first, then the pole: a pole latitude beyond 90 degrees is refused there as lat2.
  Num delta = item(epicentral_distance(lat, lon, pole_lat, pole_lon), S("delta"));
  PY_CHECK(
      require(0.5 <= delta && delta <= 179.5, "the site must not lie within 0.5 degrees of the pole or its antipode"));
  Num phi = radians(lat), phip = radians(pole_lat), dl = radians(pole_lon - lon);
  Num y = sin(dl) * cos(phip);
  Num x = cos(phi) * sin(phip) - (sin(phi) * cos(phip)) * cos(dl);
  Num bearing = degrees(atan2(y, x));
  Num w = radians(abs(omega)) / 1000000.0;
  Num speed = ((w * MEAN_RADIUS_KM()) * 1000000.0) * sin(radians(delta));
  PY_TRY(bool counter_clockwise, test(0 < omega));
  Num turn = counter_clockwise ? F(90.0) : -F(90.0);
  Num azimuth = (bearing + turn) % 360.0;
  return answer({{"speed", speed}, {"azimuth", azimuth}});
}

// latitude = atan(tan(I) / 2) for a geocentric axial dipole.
PyResult paleolatitude(Num I_deg) {
  PY_CHECK(check_finite({{"I_deg", I_deg}}));
  PY_CHECK(
      require(-F(89.999) <= I_deg && I_deg <= 89.999, "the inclination must be strictly between -90 and 90 degrees"));
  Num r = radians(I_deg);
  Num s = tan(r);
  Num u = s / 2;
  Num v = atan(u);
  Num latitude = degrees(v);
  Num pole_distance = 90 - latitude;
  return answer({{"paleolatitude", latitude}, {"pole_distance", pole_distance}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_plates_isostasy() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<seafloor_depth_age>("seafloor_depth_age"),
      bind<pratt_isostasy>("pratt_isostasy"),
      bind<plate_velocity>("plate_velocity"),
      bind<paleolatitude>("paleolatitude"),
  };
  return BOUND;
}
