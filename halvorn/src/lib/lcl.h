// The exact lifting condensation level of Romps (2017) and the lower real branch of the Lambert W
// function it needs. Arguments are SI values (Pa, K); the calling procedure checks their range.
#pragma once

#include "lib/formula.h"

// The refusal of lambert_w_m1 for an argument outside its domain (NaN included).
inline constexpr const char* LAMBERT_DOMAIN_MESSAGE = "the Lambert W argument is outside [-1/e, 0)";

// The largest number of Halley steps lambert_w_m1 takes before it answers its last iterate.
inline constexpr int LAMBERT_MAX_STEPS = 100;

// W-1(x), the solution w <= -1 of w e^w = x for -1/e <= x < 0 (e the Float 2.718281828459045).
// -1/e itself answers -1.0 at once; otherwise a start value (a series in sqrt(2 (1 + e x)) below
// -0.25, two logarithms above) is refined by Halley's iteration until two iterates agree to
// 4e-16 relative, or after LAMBERT_MAX_STEPS steps with the last iterate, which is not an error
// (near -1/e the iterates can alternate between two neighbouring doubles).
Num lambert_w_m1(const Num& x);

// The Tuple (p_lcl, T_lcl): the pressure and temperature at which air lifted dry-adiabatically
// from (p, T) with dewpoint Td saturates, T_lcl = c / W-1(RH^(1/a) c e^c) T and
// p_lcl = p (T_lcl / T)^(cpm / Rm), with the moist parcel's heat capacity and gas constant and
// RH = es(Td) / es(T). Refused as sat_mixing_ratio(p, Td) is, before anything else, or as
// lambert_w_m1 is. `exponent`, when it is a function rather than None, is called with a and its
// answer replaces 1/a as the exponent of RH.
Num lcl_exact(const Num& p, const Num& T, const Num& Td, const Num& exponent = NONE());
