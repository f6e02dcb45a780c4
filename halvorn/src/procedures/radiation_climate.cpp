// Radiation balance and climate procedures: the Stefan-Boltzmann flux of a black or grey body, the
// single-layer and N-layer greenhouse models, the daily mean insolation at the top of the
// atmosphere, the radiative forcing of carbon dioxide and a one-box energy-balance model.
#include "procedures/procedure.h"

namespace {

Num PI() { return F(3.141592653589793); }

// An integer value: a Bool, Int or BigInt (a Float is not, whatever its value).
bool is_integer_kind(const Num& x) {
  return x.ok() && (x.value().is(ValueKind::Bool) || x.value().is(ValueKind::Int) || x.value().is(ValueKind::BigInt));
}

// F = eps sigma T^4.
PyResult blackbody_flux(Num T, Num eps) {
  PY_CHECK(check_finite({{"T", T}, {"eps", eps}}));
  PY_CHECK(require(1 <= T && T <= 100000.0, "temperature must be between 1 K and 100,000 K"));
  PY_CHECK(require(0 < eps && eps <= 1, "emissivity must be in (0, 1]"));
  Num flux = (eps * SIGMA()) * pow(T, 4);
  return answer({{"F", flux}});
}

// One layer transparent to sunlight and absorbing a fraction eps of the thermal radiation:
// T_s = [S (1 - albedo) / (4 sigma (1 - eps/2))]^(1/4), the layer at T_s / 2^(1/4).
PyResult greenhouse_single_layer(Num S, Num albedo, Num eps) {
  PY_CHECK(check_finite({{"S", S}, {"albedo", albedo}, {"eps", eps}}));
  PY_CHECK(require(0 < S, "the solar flux must be positive"));
  PY_CHECK(require(0 <= albedo && albedo < 1, "albedo must be in [0, 1)"));
  PY_CHECK(require(0 < eps && eps <= 1, "the layer's emissivity must be in (0, 1]"));
  Num A = (S * (1 - albedo)) / 4;
  Num Ts = pow(A / (SIGMA() * (1 - (eps / 2))), 0.25);
  Num Ta = Ts / pow(I(2), 0.25);
  return answer({{"Ts", Ts}, {"Ta", Ta}});
}

// N fully absorbing layers: T_s = (N + 1)^(1/4) T_e, the layer i from the top at i^(1/4) T_e.
PyResult greenhouse_n_layers(Num S, Num albedo, Num N) {
  PY_CHECK(check_finite({{"S", S}, {"albedo", albedo}}));
  PY_CHECK(require((0 < S) && (0 <= albedo && albedo < 1), "S must be positive and albedo in [0, 1)"));
  const char* LAYERS = "the number of layers must be a whole number from 1 to 100";
  PY_CHECK(require(is_integer_kind(N), LAYERS));
  PY_CHECK(require(1 <= N && N <= 100, LAYERS));
  Num T_e = pow((S * (1 - albedo)) / (4 * SIGMA()), 0.25);
  Num Ts = pow(N + 1, 0.25) * T_e;
  Num T_top = T_e;
  Num T_bottom_layer = pow(N, 0.25) * T_e;
  return answer({{"Ts", Ts}, {"T_top", T_top}, {"T_bottom_layer", T_bottom_layer}});
}

// Q = (S0 / pi)(h0 sin phi sin delta + cos phi cos delta sin h0), h0 the sunset hour angle, with
// polar night (h0 = 0) and polar day (h0 = pi).
PyResult daily_mean_insolation(Num lat, Num decl, Num S0) {
  PY_CHECK(check_latitude(lat, 89.9, "latitude"));
  PY_CHECK(check_finite({{"decl", decl}, {"S0", S0}}));
  PY_CHECK(require(-F(23.5) <= decl && decl <= 23.5, "the solar declination must be between -23.5 and 23.5 degrees"));
  PY_CHECK(require(0 < S0, "the solar constant must be positive"));
  Num phi = radians(lat);
  Num delta = radians(decl);
  Num x = (-tan(phi)) * tan(delta);
  Num h0;
  PY_TRY(bool polar_night, test(1 <= x));
  if (polar_night) {
    h0 = F(0.0);
  } else {
    PY_TRY(bool polar_day, test(x <= -I(1)));
    h0 = polar_day ? F(3.141592653589793) : acos(x);
  }
  Num Q = (S0 / PI()) * (((h0 * sin(phi)) * sin(delta)) + ((cos(phi) * cos(delta)) * sin(h0)));
  // A remainder of rounding near the polar-night boundary, on the scale of S0.
  PY_TRY(bool negligible, test(abs(Q) <= 1e-12 * S0));
  if (negligible) Q = F(0.0);
  Num day_length_h = (24 * h0) / PI();
  return answer({{"Q", Q}, {"day_length_h", day_length_h}});
}

// Myhre et al. (1998): dF = 5.35 ln(C / C0); with a sensitivity, the equilibrium warming lambda dF.
PyResult co2_radiative_forcing(Num C, Num C0, Num lam) {
  PY_CHECK(check_finite({{"C", C}, {"C0", C0}}));
  PY_CHECK(require((1 <= C && C <= 100000.0) && (1 <= C0 && C0 <= 100000.0),
                   "CO2 concentrations must be between 1 and 100,000 ppm"));
  Num dF = 5.35 * log(C / C0);
  Answer out;
  out.add("dF", dF).add("doublings", log2(C / C0));
  PY_TRY(bool absent, test(is_none(lam)));
  if (!absent) {
    PY_CHECK(check_finite({{"lam", lam}}));
    PY_CHECK(require(0 < lam, "the climate sensitivity parameter must be positive"));
    out.add("dT_eq", lam * dF);
  }
  return std::move(out).result();
}

// dT(t) = lambda F (1 - exp(-t / (lambda C))), t in years and lambda C converted to years.
PyResult energy_balance_response(Num F, Num lam, Num C, Num t) {
  PY_CHECK(check_finite({{"F", F}, {"lam", lam}, {"C", C}, {"t", t}}));
  PY_CHECK(require((0 < lam) && (0 < C), "the sensitivity and the heat capacity must be positive"));
  PY_CHECK(require(0 <= t && t <= 100000.0, "time must be between 0 and 100,000 years"));
  PY_CHECK(require(!eq(F, 0), "a non-zero forcing is needed"));
  Num tau_years = (lam * C) / YEAR();
  Num dT = (lam * F) * (-expm1((-t) / tau_years));
  Num dT_eq = lam * F;
  return answer({{"dT", dT}, {"dT_eq", dT_eq}, {"tau_years", tau_years}});
}

}  // namespace

std::span<const ProcedureBinding> procedures_radiation_climate() {
  static constexpr ProcedureBinding BOUND[] = {
      bind<blackbody_flux>("blackbody_flux"),
      bind<greenhouse_single_layer>("greenhouse_single_layer"),
      bind<greenhouse_n_layers>("greenhouse_n_layers"),
      bind<daily_mean_insolation>("daily_mean_insolation"),
      bind<co2_radiative_forcing>("co2_radiative_forcing"),
      bind<energy_balance_response>("energy_balance_response"),
  };
  return BOUND;
}
