// Seawater formulas of UNESCO 1983 (EOS-80), shared by the seawater procedures: the range check of
// seawater inputs, the IPTS-68 conversion, the densities of pure water and of seawater at one
// atmosphere, the secant bulk modulus, the adiabatic gradient, the potential temperature and the
// speed of sound.
//
// Units: S practical salinity; t in °C on the ITS-90 scale (callers form it as T - 273.15); p and
// pr sea pressure in decibars (callers form them as pascals / 10000.0). Every polynomial is
// written in t68 = to_t68(t), evaluated innermost product first, one runtime operation per step
// in the published grouping, so results and work steps are fixed. No formula refuses anything of
// its own: a failure of a runtime step (a Type error, "math domain error" from the square root
// of a negative S, "work limit") is the result, unchanged.
#pragma once

#include "lib/formula.h"
#include "pycore/value.h"

// The seawater input ranges, in the order S, T (kelvin), p (pascals), each skipped when None:
// "{S|T|p} must be a finite number" under that fixed name whatever the caller passes there, then
//   0 <= S <= 42             "practical salinity must be between 0 and 42"
//   271.15 <= T <= 313.15    "temperature must be between -2 and 40 °C"
//   0 <= p <= 100000000.0    "sea pressure must be between 0 and 10,000 dbar"
// Answers None or the first failure.
PyResult check_seawater(const Num& S, const Num& T, const Num& p);

// t68 = t * 1.00024: ITS-90 °C to IPTS-68 °C. 1 step.
Num to_t68(const Num& t);

// Density of pure water (SMOW, Bigg 1967) at one atmosphere, kg/m^3. 11 steps.
Num pure_water_density_smow(const Num& t);

// Density of seawater at one standard atmosphere, kg/m^3. 32 steps.
Num seawater_density_p0(const Num& S, const Num& t);

// Secant bulk modulus of seawater in bar, the pressure given in decibars. 52 steps.
Num secant_bulk_modulus(const Num& S, const Num& t, const Num& p);

// Adiabatic temperature gradient (Bryden 1973), °C per decibar. 32 steps.
Num adiabatic_gradient(const Num& S, const Num& t, const Num& p);

// Potential temperature (Fofonoff 1977): one fourth-order Runge-Kutta step in Gill's form of the
// adiabatic gradient from p to pr, in °C on the ITS-90 scale. 171 steps.
Num potential_temperature_sw(const Num& S, const Num& t, const Num& p, const Num& pr);

// Speed of sound in seawater (Chen and Millero 1977), m/s. 86 steps.
Num sound_speed_unesco(const Num& S, const Num& t, const Num& p);
