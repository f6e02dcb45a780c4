"""Atmospheric thermodynamics procedures."""

import math

from lib import (C_PD, EPSILON, G0, KAPPA, L_V, MEAN_RADIUS, P_REF, R_D, R_V,
                 check_finite, check_pressure, check_temperature, clean_number,
                 lcl_exact, require, sat_mixing_ratio, theta_e_bolton)


def potential_temperature(T, p):
    check_temperature(T, 150, 350, "temperature")
    check_pressure(p, 100, 110000, "pressure")
    x = P_REF / p
    y = x ** KAPPA
    theta = T * y
    return {"theta": clean_number(theta)}


def temperature_from_potential_temperature(theta, p):
    check_temperature(theta, 150, 600, "potential temperature")
    check_pressure(p, 100, 110000, "pressure")
    x = p / P_REF
    y = x ** KAPPA
    T = theta * y
    return {"T": clean_number(T)}


def virtual_temperature(T, w):
    check_temperature(T, 150, 350, "temperature")
    check_finite({"w": w})
    require(0 <= w and w <= 0.06,
            "the mixing ratio must be a fraction between 0 and 0.06 kg/kg")
    a = w + EPSILON
    b = T * a
    c = 1 + w
    d = EPSILON * c
    Tv = b / d
    return {"Tv": clean_number(Tv)}


def scale_height(T):
    check_temperature(T, 150, 350, "temperature")
    a = R_D * T
    H = a / G0
    return {"H": clean_number(H)}


def standard_atmosphere_pressure(z):
    check_finite({"z": z})
    lo = -500
    require(lo <= z and z <= 11000,
            "the tropospheric standard atmosphere covers -500 m to 11 km")
    a = 0.0065 / 288.0
    b = a * z
    c = 1 - b
    e = R_D * 0.0065
    f = G0 / e
    g = c ** f
    p = 101325.0 * g
    return {"p": clean_number(p)}


def standard_atmosphere_height(p):
    check_finite({"p": p})
    require(22632.0 <= p and p <= 107500.0,
            "the tropospheric standard atmosphere covers about 1075 hPa to 226 hPa")
    a = 288.0 / 0.0065
    b = p / 101325.0
    c = R_D * 0.0065
    d = c / G0
    e = b ** d
    f = 1 - e
    z = a * f
    return {"z": clean_number(z)}


def pressure_with_lapse_rate(p0, T0, gamma, z):
    check_pressure(p0, 1000, 110000, "surface pressure")
    check_temperature(T0, 150, 350, "surface temperature")
    check_finite({"gamma": gamma, "z": z})
    require(0 < gamma and gamma <= 0.0098,
            "the lapse rate must be positive and at most 9.8 K/km")
    require(0 <= z and z <= 20000, "height must be between 0 and 20 km")
    a = gamma * z
    T = T0 - a
    require(150 < T, "the temperature at that height would fall below 150 K")
    r = T / T0
    e = R_D * gamma
    f = G0 / e
    g = r ** f
    p = p0 * g
    return {"p": clean_number(p), "T": clean_number(T)}


# --- keys a to n -----------------------------------------------------------


def moist_static_energy(z, T, q):
    check_temperature(T, 150, 350, "temperature")
    check_finite({"z": z, "q": q})
    require(-500 <= z and z <= 30000, "height must be between -500 m and 30 km")
    require(0 <= q and q <= 0.06,
            "specific humidity must be a fraction between 0 and 0.06 kg/kg")
    s = (G0 * z) + (C_PD * T)
    h = s + (L_V * q)
    return {"h": clean_number(h), "s": clean_number(s)}


def moist_air_density(p, T, w):
    check_temperature(T, 150, 350, "temperature")
    check_pressure(p, 100, 110000, "pressure")
    check_finite({"w": w})
    require(0 <= w and w <= 0.06,
            "the mixing ratio must be a fraction between 0 and 0.06 kg/kg")
    Tv = (T * (w + EPSILON)) / (EPSILON * (1 + w))
    rho = p / (R_D * Tv)
    return {"rho": clean_number(rho), "Tv": clean_number(Tv)}


def moist_adiabatic_lapse_rate(T, p):
    check_temperature(T, 233.15, 323.15, "temperature")
    check_pressure(p, 10000, 110000, "pressure")
    rs = sat_mixing_ratio(p, T)
    N = G0 * (1 + ((L_V * rs) / (R_D * T)))
    D = C_PD + (((L_V * L_V) * rs) / ((R_V * T) * T))
    Gamma = N / D
    return {"lapse_rate": clean_number(Gamma), "rs": clean_number(rs)}


def lifting_condensation_level(p, T, Td):
    check_temperature(T, 228.15, 333.15, "temperature")
    check_temperature(Td, 228.15, 333.15, "dewpoint")
    check_pressure(p, 10000, 110000, "pressure")
    require(Td <= T, "the dewpoint cannot exceed the temperature")
    p_lcl, T_lcl = lcl_exact(p, T, Td, None)
    return {"p_lcl": clean_number(p_lcl), "T_lcl": clean_number(T_lcl)}


def isothermal_pressure(p0, T, z):
    check_pressure(p0, 1000, 110000, "surface pressure")
    check_temperature(T, 150, 350, "temperature")
    check_finite({"z": z})
    require(0 <= z and z <= 50000, "height must be between 0 and 50 km")
    H = (R_D * T) / G0
    p = p0 * math.exp((-z) / H)
    return {"p": clean_number(p), "H": clean_number(H)}


def hypsometric_thickness(p1, p2, Tv):
    check_pressure(p1, 100, 110000, "bottom pressure")
    check_pressure(p2, 100, 110000, "top pressure")
    check_temperature(Tv, 150, 350, "mean virtual temperature")
    require(p2 < p1, "the bottom pressure p1 must exceed the top pressure p2")
    dz = ((R_D * Tv) / G0) * math.log(p1 / p2)
    return {"dz": clean_number(dz)}


def geopotential_height(z):
    check_finite({"z": z})
    require(-1000 <= z and z <= 200000, "height must be between -1 km and 200 km")
    phi = ((G0 * MEAN_RADIUS) * z) / (MEAN_RADIUS + z)
    Z = phi / G0
    return {"phi": clean_number(phi), "Z": clean_number(Z)}


def equivalent_potential_temperature(p, T, Td):
    check_temperature(T, 228.15, 333.15, "temperature")
    check_temperature(Td, 228.15, 333.15, "dewpoint")
    check_pressure(p, 10000, 110000, "pressure")
    require(Td <= T, "the dewpoint cannot exceed the temperature")
    theta_e = theta_e_bolton(p, T, Td, True)
    return {"theta_e": clean_number(theta_e)}


def dry_adiabatic_ascent(T, dz):
    check_temperature(T, 150, 350, "temperature")
    check_finite({"dz": dz})
    require(0 < dz and dz <= 20000, "the ascent dz must be between 0 and 20 km")
    gamma = G0 / C_PD
    T2 = T - (gamma * dz)
    require(100 < T2, "the parcel would cool below 100 K")
    return {"T2": clean_number(T2), "lapse_rate": clean_number(gamma)}
