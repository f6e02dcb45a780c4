// Radiation and solar position procedures: Wien's peak wavelength, the sun's elevation, zenith
// angle and azimuth, and a planet's equilibrium temperature.
#include "procedures/procedure.h"

namespace {

// Wien's displacement law: lambda_max = b / T, also in micrometres.
PyResult wien_peak_wavelength(Num T) {
  PY_CHECK(check_finite({{"T", T}}));
  PY_CHECK(require(1 <= T && T <= 100000.0, "temperature must be between 1 K and 100,000 K"));
  Num lam = WIEN_B() / T;
  return answer({{"lambda_max", lam}, {"lambda_um", lam * 1000000.0}});
}

// The sun's direction in the local east, north and up frame from the latitude, the declination
// and the hour angle (all in degrees): its elevation, zenith angle and azimuth clockwise from
// north. Geometric, without refraction.
PyResult solar_elevation_angle(Num lat, Num decl, Num H) {
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(check_finite({{"decl", decl}, {"H", H}}));
  PY_CHECK(require(-F(23.5) <= decl && decl <= 23.5, "the solar declination must be between -23.5 and 23.5 degrees"));
  PY_CHECK(require(-I(180) <= H && H <= 180,
                   "the hour angle must be between -180 and 180 degrees (negative before solar noon)"));
  Num phi = radians(lat);
  Num delta = radians(decl);
  Num h = radians(H);
  Num up = sin(phi) * sin(delta) + (cos(phi) * cos(delta)) * cos(h);
  Num east = (-cos(delta)) * sin(h);
  Num north = cos(phi) * sin(delta) - (sin(phi) * cos(delta)) * cos(h);
  Num horizontal = hypot(east, north);
  Num elevation = degrees(atan2(up, horizontal));
  PY_CHECK(elevation.status());
  // With the sun (or its antipode) overhead the horizontal part is rounding residue only.
  PY_CHECK(require(1e-09 < horizontal, "the sun is at the zenith: the azimuth is undefined"));
  Num azimuth = degrees(atan2(east, north)) % 360.0;
  return answer({{"elevation", elevation}, {"zenith", 90.0 - elevation}, {"azimuth", azimuth}});
}

// T_e = (S (1 - albedo) / (4 sigma)) ** (1/4): absorbed sunlight spread over the whole sphere.
PyResult planetary_equilibrium_temperature(Num S, Num albedo) {
  PY_CHECK(check_finite({{"S", S}, {"albedo", albedo}}));
  PY_CHECK(require(0 < S, "the solar flux must be positive"));
  PY_CHECK(require(0 <= albedo && albedo < 1, "albedo must be in [0, 1)"));
  Num absorbed = (S * (1 - albedo)) / 4;
  Num Te = pow(absorbed / SIGMA(), 0.25);
  return answer({{"Te", Te}, {"absorbed", absorbed}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_radiation_solar() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<wien_peak_wavelength>("wien_peak_wavelength"),
      bind<solar_elevation_angle>("solar_elevation_angle"),
      bind<planetary_equilibrium_temperature>("planetary_equilibrium_temperature"),
  };
  return BOUND;
}
