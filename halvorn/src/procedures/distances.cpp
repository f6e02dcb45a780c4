// Distances on the sphere and the ellipsoid: the great-circle angle between two points (also
// called directly by geodesic_distance_azimuth and plate_velocity) and Vincenty's inverse
// geodesic on the WGS84 ellipsoid.
#include "procedures/procedure.h"

// The great-circle angle by the atan2 form of Vincenty's formula on the sphere, and the arc on a
// sphere of MEAN_RADIUS_KM. The longitude difference is taken in degrees, unwrapped.
PyResult epicentral_distance(Num lat1, Num lon1, Num lat2, Num lon2) {
  PY_CHECK(check_lat_lon({{"lat1", lat1}, {"lon1", lon1}, {"lat2", lat2}, {"lon2", lon2}}));
  Num phi1 = radians(lat1);
  Num phi2 = radians(lat2);
  Num dl = radians(lon2 - lon1);
  Num sin_phi1 = sin(phi1), cos_phi1 = cos(phi1);
  Num sin_phi2 = sin(phi2), cos_phi2 = cos(phi2);
  Num sin_dl = sin(dl), cos_dl = cos(dl);
  Num y = hypot(cos_phi2 * sin_dl, (cos_phi1 * sin_phi2) - ((sin_phi1 * cos_phi2) * cos_dl));
  Num x = (sin_phi1 * sin_phi2) + ((cos_phi1 * cos_phi2) * cos_dl);
  Num delta = degrees(atan2(y, x));
  Num distance_km = (((delta * 2) * 3.141592653589793) * MEAN_RADIUS_KM()) / 360;
  return answer({{"delta", delta}, {"distance_km", distance_km}});
}

namespace {

// Vincenty (1975): the longitude on the auxiliary sphere iterated to a fixed point, then the
// series for the geodesic length. Points closer than 0.01 degrees or farther than 120 degrees
// apart (on the sphere) are refused: the iteration converges slowly towards antipodes.
PyResult geodesic_distance_azimuth(Num lat1, Num lon1, Num lat2, Num lon2) {
  PY_CHECK(check_lat_lon({{"lat1", lat1}, {"lon1", lon1}, {"lat2", lat2}, {"lon2", lon2}}));
  Num delta = item(epicentral_distance(lat1, lon1, lat2, lon2), S("delta"));
  PY_CHECK(require(0.01 <= delta && delta <= 120,
                   "the points must be 0.01 to 120 degrees apart (Vincenty's iteration converges slowly towards "
                   "antipodes)"));
  PY_CHECK(require(!(abs(lat1) < 1e-09 && abs(lat2) < 1e-09), "two points on the equator are not supported"));

  Num a = F(6378137.0);
  Num f = 1 / F(298.257223563);
  Num b = a * (1 - f);
  Num wrap_degrees = make_wrap_degrees();
  Num L = radians(call(wrap_degrees, lon2) - call(wrap_degrees, lon1));
  Num U1 = atan((1 - f) * tan(radians(lat1)));
  Num U2 = atan((1 - f) * tan(radians(lat2)));
  Num sinU1 = sin(U1), cosU1 = cos(U1);
  Num sinU2 = sin(U2), cosU2 = cos(U2);

  // One pass over the auxiliary sphere at longitude lam (steps shared by the loop and the final pass).
  Num sin_lam, cos_lam, sin_sigma, cos_sigma, sigma, sin_alpha, cos2_alpha, cos2_sigma_m;
  auto sphere_at = [&](const Num& lam) {
    sin_lam = sin(lam);
    cos_lam = cos(lam);
    sin_sigma = hypot(cosU2 * sin_lam, (cosU1 * sinU2) - ((sinU1 * cosU2) * cos_lam));
    cos_sigma = (sinU1 * sinU2) + ((cosU1 * cosU2) * cos_lam);
    sigma = atan2(sin_sigma, cos_sigma);
    sin_alpha = ((cosU1 * cosU2) * sin_lam) / sin_sigma;
    cos2_alpha = 1 - (sin_alpha * sin_alpha);
    cos2_sigma_m = cos_sigma - (((2 * sinU1) * sinU2) / cos2_alpha);
  };

  Num lam = L;
  bool converged = false;
  for (int i = 0; i < 500 && !converged; ++i) {
    sphere_at(lam);
    Num C = ((f / 16) * cos2_alpha) * (4 + (f * (4 - (3 * cos2_alpha))));
    Num lam_next = L + ((((1 - C) * f) * sin_alpha) *
                        (sigma + ((C * sin_sigma) *
                                  (cos2_sigma_m + ((C * cos_sigma) * ((-1) + ((2 * cos2_sigma_m) * cos2_sigma_m)))))));
    PY_TRY(converged, test(abs(lam_next - lam) < 1e-15));
    lam = std::move(lam_next);
  }
  PY_CHECK(require(converged, "Vincenty's iteration did not converge"));
  sphere_at(lam);

  Num u2 = (cos2_alpha * ((a * a) - (b * b))) / (b * b);
  Num A = 1 + ((u2 / 16384) * (4096 + (u2 * ((-768) + (u2 * (320 - (175 * u2)))))));
  Num B = (u2 / 1024) * (256 + (u2 * ((-128) + (u2 * (74 - (47 * u2))))));
  Num d_sigma = (B * sin_sigma) *
                (cos2_sigma_m + ((B / 4) * ((cos_sigma * ((-1) + ((2 * cos2_sigma_m) * cos2_sigma_m))) -
                                            ((((B / 6) * cos2_sigma_m) * ((-3) + ((4 * sin_sigma) * sin_sigma))) *
                                             ((-3) + ((4 * cos2_sigma_m) * cos2_sigma_m))))));
  Num s = (b * A) * (sigma - d_sigma);
  Num azimuth = degrees(atan2(cosU2 * sin_lam, (cosU1 * sinU2) - ((sinU1 * cosU2) * cos_lam))) % 360.0;
  Num back_azimuth =
      (degrees(atan2(cosU1 * sin_lam, ((-sinU1) * cosU2) + ((cosU1 * sinU2) * cos_lam))) + 180.0) % 360.0;
  return answer({{"distance", s}, {"azimuth", azimuth}, {"back_azimuth", back_azimuth}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_distances() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<epicentral_distance>("epicentral_distance"),
      bind<geodesic_distance_azimuth>("geodesic_distance_azimuth"),
  };
  return BOUND;
}
