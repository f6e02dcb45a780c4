// Moist-air formulas shared by the moisture, thermodynamics and condensation-level procedures:
// the latent heat of vaporisation, the saturation vapour pressure over liquid water, Bolton's
// dewpoint of a vapour pressure, the saturation mixing ratio and Bolton's equivalent potential
// temperature. Arguments are SI values (K, Pa); none of these checks their range, the calling
// procedure does. Each answers a Float or the first failure of its steps, unchanged.
#pragma once

#include "lib/formula.h"

// The refusal of sat_mixing_ratio (and of every formula that calls it).
inline constexpr const char* SATURATION_MESSAGE = "the saturation vapour pressure must be below the total pressure";

// L(T) = L_V - (C_PL - C_PV)(T - T_TRIPLE), J/kg.
Num latent_heat(const Num& T);

// Ambaum (2020), equation 13, with the latent heat falling linearly with temperature:
// es = E0 (T_TRIPLE / T)^((C_PL - C_PV) / R_V) exp((L_V / T_TRIPLE - L(T) / T) / R_V), Pa.
Num sat_vapor_pressure(const Num& T);

// Bolton's inversion: Td = 273.15 + 243.5 v / (17.67 - v) with v = ln(e / E0), K. Not the exact
// inverse of sat_vapor_pressure.
Num dewpoint_from_e(const Num& e);

// ws = EPSILON es(T) / (p - es(T)), kg/kg, refused with SATURATION_MESSAGE unless es(T) < p.
// Given a dewpoint in place of T it is the actual mixing ratio of that air.
Num sat_mixing_ratio(const Num& p, const Num& T);

// Bolton (1980): the temperature at the condensation level, the dry-air potential temperature
// and the exponential factor, with the mixing ratio of the dewpoint. With `dry_air_pressure` (as
// every caller passes it) the potential temperature uses the partial pressure of dry air p - e;
// without it the total pressure p. Refused as sat_mixing_ratio(p, Td) is, before anything else.
Num theta_e_bolton(const Num& p, const Num& T, const Num& Td, bool dry_air_pressure);
