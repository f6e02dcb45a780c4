// The module's physical constants: each read answers a new Float holding the fixed double below
// (written as the shortest decimal text of that double), so every formula that uses a constant
// uses the same bits. Floats are held inline, so a read allocates nothing and needs no per-thread
// instance.
#pragma once

#include "lib/formula.h"

inline constexpr double SIGMA_VALUE = 5.670374419e-08;          // Stefan-Boltzmann, W m^-2 K^-4
inline constexpr double GRAV_CONST_VALUE = 6.6743e-11;          // gravitational constant, m^3 kg^-1 s^-2
inline constexpr double G0_VALUE = 9.80665;                     // standard gravity, m s^-2
inline constexpr double OMEGA_VALUE = 7.292115e-05;             // rotation rate, rad s^-1
inline constexpr double E0_VALUE = 611.2;                       // vapour pressure at T_TRIPLE, Pa
inline constexpr double T_TRIPLE_VALUE = 273.16;                // K
inline constexpr double C_PL_VALUE = 4219.400000000001;         // liquid water, J kg^-1 K^-1 (not 4219.4)
inline constexpr double C_PV_VALUE = 1860.078011865639;         // water vapour, J kg^-1 K^-1
inline constexpr double R_V_VALUE = 461.52311572606084;         // water vapour, J kg^-1 K^-1
inline constexpr double L_V_VALUE = 2500840.0;                  // latent heat at T_TRIPLE, J kg^-1
inline constexpr double C_PD_VALUE = 1004.6662184201462;        // dry air, J kg^-1 K^-1
inline constexpr double YEAR_VALUE = 31557600.0;                // Julian year, s
inline constexpr double MEAN_RADIUS_KM_VALUE = 6371.0;          // great-circle radius, km
inline constexpr double P_REF_VALUE = 100000.0;                 // potential temperature reference, Pa
inline constexpr double KAPPA_VALUE = 0.28571428571428564;      // R_D / C_PD in doubles (not 2/7)
inline constexpr double EPSILON_VALUE = 0.6219569100577033;     // R_D / R_V
inline constexpr double MEAN_RADIUS_VALUE = 6371008.7714;       // mean radius, m
inline constexpr double ERFINV_0_9_VALUE = 1.1630871536766743;  // inverse error function of 0.9
inline constexpr double R_D_VALUE = 287.04749097718457;         // dry air, J kg^-1 K^-1
inline constexpr double WIEN_B_VALUE = 0.002897771955;          // Wien displacement, m K

inline Num SIGMA() { return F(SIGMA_VALUE); }
inline Num GRAV_CONST() { return F(GRAV_CONST_VALUE); }
inline Num G0() { return F(G0_VALUE); }
inline Num OMEGA() { return F(OMEGA_VALUE); }
inline Num E0() { return F(E0_VALUE); }
inline Num T_TRIPLE() { return F(T_TRIPLE_VALUE); }
inline Num C_PL() { return F(C_PL_VALUE); }
inline Num C_PV() { return F(C_PV_VALUE); }
inline Num R_V() { return F(R_V_VALUE); }
inline Num L_V() { return F(L_V_VALUE); }
inline Num C_PD() { return F(C_PD_VALUE); }
inline Num YEAR() { return F(YEAR_VALUE); }
inline Num MEAN_RADIUS_KM() { return F(MEAN_RADIUS_KM_VALUE); }
inline Num P_REF() { return F(P_REF_VALUE); }
inline Num KAPPA() { return F(KAPPA_VALUE); }
inline Num EPSILON() { return F(EPSILON_VALUE); }
inline Num MEAN_RADIUS() { return F(MEAN_RADIUS_VALUE); }
inline Num ERFINV_0_9() { return F(ERFINV_0_9_VALUE); }
inline Num R_D() { return F(R_D_VALUE); }
inline Num WIEN_B() { return F(WIEN_B_VALUE); }
