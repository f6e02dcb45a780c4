/*
 * Chains Num steps, so the first failing step's failure is each formula's answer. sat_mixing_ratio
 * is the only one that refuses on its own, and theta_e_bolton checks its mixing ratio before any
 * other step.
 */
#include "lib/moist.h"

#include "lib/checks.h"
#include "lib/constants.h"
#include "pycore/error.h"

Num latent_heat(const Num& T) { return L_V() - (C_PL() - C_PV()) * (T - T_TRIPLE()); }

// At T = T_TRIPLE the power is 1 and the exponent is 0, so es is E0.
Num sat_vapor_pressure(const Num& T) {
  Num f = E0() * pow(T_TRIPLE() / T, (C_PL() - C_PV()) / R_V());
  return f * exp((L_V() / T_TRIPLE() - latent_heat(T) / T) / R_V());
}

Num dewpoint_from_e(const Num& e) {
  Num v = log(e / E0());
  return 273.15 + 243.5 * v / (17.67 - v);
}

Num sat_mixing_ratio(const Num& p, const Num& T) {
  Num es = sat_vapor_pressure(T);
  // The test comes before p - es, so the denominator is positive whenever the ratio is computed.
  PY_CHECK(require(es < p, SATURATION_MESSAGE));
  return EPSILON() * es / (p - es);
}

Num theta_e_bolton(const Num& p, const Num& T, const Num& Td, bool dry_air_pressure) {
  Num r = sat_mixing_ratio(p, Td);
  PY_CHECK(r.status());
  Num e = sat_vapor_pressure(Td);
  // Temperature at the lifting condensation level.
  Num T_L = 56 + 1.0 / (1.0 / (Td - 56) + log(T / Td) / 800.0);
  Num pd = dry_air_pressure ? p - e : p;
  Num theta_DL = T * pow(P_REF() / pd, KAPPA()) * pow(T / T_L, 0.28 * r);
  return theta_DL * exp(r * (1 + 0.448 * r) * (3036.0 / T_L - 1.78));
}
