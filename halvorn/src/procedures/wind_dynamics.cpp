// Wind and atmospheric dynamics procedures: wind speed and direction from the components and
// back, the wind chill index, the phase speed of a barotropic Rossby wave and the Rossby number.
#include "procedures/procedure.h"

namespace {

// Speed and the meteorological direction (where the wind comes from, clockwise from north).
// Calm gives 0.0; any other wind a direction in (0, 360], so a wind from due north is 360.0.
PyResult wind_speed_direction(Num u, Num v) {
  PY_CHECK(check_finite({{"u", u}, {"v", v}}));
  Num speed = hypot(u, v);
  // An exact comparison with the Int 0, so -0.0 is calm too.
  PY_TRY(bool calm, test(eq(u, 0) && eq(v, 0)));
  Num direction;
  if (calm) {
    direction = F(0.0);
  } else {
    Num a = atan2(-v, -u);
    Num b = degrees(a);
    direction = 90.0 - b;
    PY_TRY(bool wrap, test(direction <= 0));
    if (wrap) direction += 360.0;
  }
  return answer({{"speed", speed}, {"direction", direction}});
}

// The eastward and northward components of a wind blowing from `direction` degrees; a component
// negligible next to the speed (the sine and cosine residue at multiples of 90 degrees) is 0.0.
PyResult wind_components(Num speed, Num direction) {
  PY_CHECK(check_finite({{"speed", speed}, {"direction", direction}}));
  PY_CHECK(require(0 <= speed, "the wind speed cannot be negative"));
  PY_CHECK(require(0 <= direction && direction <= 360, "the direction must be between 0 and 360 degrees"));
  Num d = radians(direction);
  Num u = (-speed) * sin(d);
  Num v = (-speed) * cos(d);
  Num snap_zero = make_snap_zero(speed.value());
  Answer out;
  out.add("u", call(snap_zero, u));
  out.add("v", call(snap_zero, v));
  return std::move(out).result();
}

// The wind chill temperature index, computed in °C and km/h and answered in kelvin.
PyResult wind_chill(Num T, Num V) {
  PY_CHECK(check_finite({{"T", T}, {"V", V}}));
  PY_CHECK(require(T <= 283.15, "the wind chill index is defined for temperatures of 10 °C (50 °F) or below"));
  PY_CHECK(require(1.34112 < V, "the wind chill index is defined for wind speeds above 3 mph (4.8 km/h)"));
  PY_CHECK(require(200 <= T && V < 60, "temperature or wind speed out of range"));
  Num vk = V * 3.6;
  Num p = pow(vk, 0.16);
  Num Tc = T - 273.15;
  // ((0.6215 + 0.3965 p) Tc - 11.37 p) + 13.12
  Num a = 0.3965 * p;
  Num b = 0.6215 + a;
  Num c = b * Tc;
  Num d = 11.37 * p;
  Num e = c - d;
  Num w = e + 13.12;
  Num WCT = w + 273.15;
  return answer({{"WCT", WCT}});
}

// Phase speed c = U - beta / k^2 of a barotropic Rossby wave of zonal wavelength Lx on the
// beta-plane, with beta = 2 Omega cos(lat) / a and the stationary wavelength 2 pi sqrt(U / beta).
PyResult rossby_wave_speed(Num U, Num lat, Num Lx) {
  PY_CHECK(check_finite({{"U", U}, {"Lx", Lx}}));
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  Num abs_lat = abs(lat);
  PY_CHECK(require(5 <= abs_lat && abs_lat <= 85, "the beta-plane is used here for 5 to 85 degrees latitude"));
  PY_CHECK(require(0 < U, "a westerly mean wind U > 0 is required (it sets the stationary wavelength)"));
  PY_CHECK(require(100000.0 <= Lx && Lx <= 40000000.0, "the zonal wavelength must be between 100 km and 40,000 km"));
  Num beta = ((2 * OMEGA()) * cos(radians(lat))) / MEAN_RADIUS();
  Num k = (I(2) * 3.141592653589793) / Lx;
  Num c = U - (beta / (k * k));
  Num Ls = (I(2) * 3.141592653589793) * sqrt(U / beta);
  return answer({{"c", c}, {"beta", beta}, {"Ls", Ls}});
}

// Ro = U / (|f| L), with |f| = |2 Omega sin(lat)| answered too.
PyResult rossby_number(Num U, Num L, Num lat) {
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(check_finite({{"U", U}, {"L", L}}));
  PY_CHECK(require(1 <= abs(lat), "the Rossby number is not defined at the equator (|latitude| >= 1 degree)"));
  PY_CHECK(require(0 < U && 0 < L, "the speed and the length scale must be positive"));
  Num f = abs((2 * OMEGA()) * sin(radians(lat)));
  Num Ro = U / (f * L);
  return answer({{"Ro", Ro}, {"f", f}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_wind_dynamics() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<wind_speed_direction>("wind_speed_direction"),
      bind<wind_components>("wind_components"),
      bind<wind_chill>("wind_chill"),
      bind<rossby_wave_speed>("rossby_wave_speed"),
      bind<rossby_number>("rossby_number"),
  };
  return BOUND;
}
