// Ocean pressure, depth and waves procedures: linear wave dispersion at finite depth, the long-wave
// speed and tsunami travel time, and the conversions between depth and sea pressure (Saunders
// 1981; Fofonoff and Millard 1983).
#include "procedures/procedure.h"

namespace {

Num PI() { return F(3.141592653589793); }

// omega^2 = g k tanh(k h): Newton's method on x tanh x = y for x = k h, y = omega^2 h / g.
PyResult wave_dispersion(Num T, Num h) {
  PY_CHECK(check_finite({{"T", T}, {"h", h}}));
  PY_CHECK(require(0.5 <= T && T <= 60, "the wave period must be between 0.5 and 60 s"));
  PY_CHECK(require(0 < h && h <= 11000, "the depth must be between 0 and 11,000 m"));
  Num omega = (2 * PI()) / T;
  Num y = ((omega * omega) * h) / G0();
  // A positive depth so small that omega^2 h / g underflows to zero leaves Newton's method
  // nothing to solve (its first step would divide zero by zero).
  PY_CHECK(require(0 < y, "the depth is too small to compute a wavelength"));
  PY_TRY(bool shallow, test(y < 1));
  Num x = shallow ? sqrt(y) : y;
  // At most 100 steps; past them the last x stands.
  for (int step = 0; step < 100; ++step) {
    Num t = tanh(x);
    Num f = (x * t) - y;
    Num df = t + (x * (1 - (t * t)));
    Num dx = f / df;
    x = x - dx;
    PY_TRY(bool converged, test(abs(dx) <= 1e-15 * x));
    if (converged) break;
  }
  Num k = x / h;
  Num c = omega / k;
  // Past kh = 350 the factor 2kh / sinh 2kh is taken as 0 (sinh overflows near 710).
  PY_TRY(bool finite_sinh, test(x < 350));
  Num r = finite_sinh ? (2 * x) / sinh(2 * x) : F(0.0);
  Num n = 0.5 * (1 + r);
  return answer({{"L", (2 * PI()) / k}, {"c", c}, {"cg", n * c}, {"kh", x}, {"L0", ((G0() * T) * T) / (2 * PI())}});
}

// c = sqrt(g h); with a distance, the travel time t = d / c in seconds and hours.
PyResult shallow_water_wave(Num h, Num distance) {
  PY_CHECK(check_finite({{"h", h}}));
  PY_CHECK(require(0 < h && h <= 11000, "the depth must be between 0 and 11,000 m"));
  Num c = sqrt(G0() * h);
  Answer out;
  out.add("c", c);
  PY_TRY(bool absent, test(is_none(distance)));
  if (!absent) {
    PY_CHECK(check_finite({{"distance", distance}}));
    PY_CHECK(require(0 < distance, "the distance must be positive"));
    out.add("travel_time", distance / c);
    out.add("travel_time_h", (distance / c) / 3600);
  }
  return std::move(out).result();
}

// Saunders (1981): p = [(1 - c1) - sqrt((1 - c1)^2 - 8.84e-6 z)] / 4.42e-6 dbar.
PyResult ocean_pressure_from_depth(Num depth, Num lat) {
  PY_CHECK(check_finite({{"depth", depth}}));
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(require(0 <= depth && depth <= 11000, "depth must be between 0 and 11,000 m"));
  Num s = sin(abs(radians(lat)));
  Num c1 = 0.00592 + (pow(s, 2) * 0.00525);
  Num q = 1 - c1;
  Num u = pow(1 - c1, 2);
  Num v = 8.84e-06 * depth;
  Num p_dbar = (q - sqrt(u - v)) / 4.42e-06;
  return answer({{"p", p_dbar * 10000.0}, {"p_dbar", p_dbar}});
}

// UNESCO 1983 depth: the pressure polynomial over gravity at the latitude, corrected for pressure.
PyResult ocean_depth_from_pressure(Num p, Num lat) {
  PY_CHECK(check_finite({{"p", p}}));
  PY_CHECK(check_latitude(lat, 90.0, "latitude"));
  PY_CHECK(require(0 <= p && p <= 120000000.0, "sea pressure must be between 0 and 12,000 dbar"));
  Num P = p / 10000.0;  // dbar
  Num s2 = pow(sin(radians(abs(lat))), 2);
  Num g = (9.780318 * (1.0 + ((0.0052788 + (2.36e-05 * s2)) * s2))) + ((F(2.184e-06) * 0.5) * P);
  Num num = (((-F(1.82e-15) * P + 2.279e-10) * P - 2.2512e-05) * P + 9.72659) * P;
  Num depth = num / g;
  return answer({{"depth", depth}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_ocean_waves() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<wave_dispersion>("wave_dispersion"),
      bind<shallow_water_wave>("shallow_water_wave"),
      bind<ocean_pressure_from_depth>("ocean_pressure_from_depth"),
      bind<ocean_depth_from_pressure>("ocean_depth_from_pressure"),
  };
  return BOUND;
}
