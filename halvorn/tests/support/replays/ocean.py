"""Seawater property, ocean pressure, depth and wave procedures."""

import math

from lib import (G0, adiabatic_gradient, check_finite, check_latitude,
                 check_seawater, clean_number, potential_temperature_sw,
                 pure_water_density_smow, require, seawater_density_p0,
                 secant_bulk_modulus, sound_speed_unesco)


def sound_speed_seawater(S, T, p):
    check_seawater(S, T, p)
    t = T - 273.15
    p_dbar = p / 10000.0
    c = sound_speed_unesco(S, t, p_dbar)
    return {"c": clean_number(c)}


def seawater_potential_temperature(S, T, p, pr):
    check_seawater(S, T, p)
    check_seawater(None, None, pr)
    t = T - 273.15
    theta = potential_temperature_sw(S, t, p / 10000.0, pr / 10000.0)
    return {"theta": clean_number(theta + 273.15), "theta_C": clean_number(theta),
            "dtheta": clean_number(theta - t)}


def seawater_freezing_point(S, p):
    check_seawater(S, None, p)
    require(4 <= S and S <= 40, "the freezing-point formula holds for salinities 4 to 40")
    require(p <= 5000000.0, "the freezing-point formula holds to 500 dbar")
    p_dbar = p / 10000.0
    a = (-0.0575) * S
    b = (0.001710523 * S) * math.sqrt(S)
    c = (0.0002154996 * S) * S
    d = 0.000753 * p_dbar
    t68 = ((a + b) - c) - d
    tf = t68 / 1.00024
    return {"Tf": clean_number(tf + 273.15), "Tf_C": clean_number(tf)}


def seawater_density_surface(S, T):
    check_seawater(S, T, None)
    rho = seawater_density_p0(S, T - 273.15)
    return {"rho": clean_number(rho), "sigma_t": clean_number(rho - 1000.0)}


def seawater_density(S, T, p):
    check_seawater(S, T, p)
    t = T - 273.15
    p_dbar = p / 10000.0
    rho0 = seawater_density_p0(S, t)
    P = p_dbar / 10.0
    K = secant_bulk_modulus(S, t, p_dbar)
    rho = rho0 / (1 - (P / K))
    return {"rho": clean_number(rho), "sigma": clean_number(rho - 1000.0)}


def seawater_adiabatic_gradient(S, T, p):
    check_seawater(S, T, p)
    gamma = adiabatic_gradient(S, T - 273.15, p / 10000.0)
    gamma2 = adiabatic_gradient(S, T - 273.15, p / 10000.0)
    return {"gamma": clean_number(gamma), "gamma_per_km_dbar": clean_number(1000 * gamma2)}


def pure_water_density(T):
    check_finite({"T": T})
    require(273.15 <= T and T <= 313.15, "temperature must be between 0 and 40 \u00b0C")
    rho = pure_water_density_smow(T - 273.15)
    return {"rho": clean_number(rho)}


PI = 3.141592653589793


def wave_dispersion(T, h):
    check_finite({"T": T, "h": h})
    require(0.5 <= T and T <= 60, "the wave period must be between 0.5 and 60 s")
    require(0 < h and h <= 11000, "the depth must be between 0 and 11,000 m")
    omega = (2 * PI) / T
    y = ((omega * omega) * h) / G0
    # A depth so small that omega^2 h / g underflows to zero is refused before Newton's
    # method, whose first step would divide zero by zero.
    require(0 < y, "the depth is too small to compute a wavelength")
    x = math.sqrt(y) if y < 1 else y
    for _ in range(100):
        t = math.tanh(x)
        f = (x * t) - y
        fp = t + (x * (1 - (t * t)))
        dx = f / fp
        x = x - dx
        if abs(dx) <= 1e-15 * x:
            break
    k = x / h
    c = omega / k
    if x < 350:
        r = (2 * x) / math.sinh(2 * x)
    else:
        r = 0.0
    n = 0.5 * (1 + r)
    return {"L": clean_number((2 * PI) / k), "c": clean_number(c), "cg": clean_number(n * c),
            "kh": clean_number(x), "L0": clean_number(((G0 * T) * T) / (2 * PI))}


def shallow_water_wave(h, distance):
    check_finite({"h": h})
    require(0 < h and h <= 11000, "the depth must be between 0 and 11,000 m")
    c = math.sqrt(G0 * h)
    out = {"c": clean_number(c)}
    if distance is not None:
        check_finite({"distance": distance})
        require(0 < distance, "the distance must be positive")
        out["travel_time"] = clean_number(distance / c)
        out["travel_time_h"] = clean_number((distance / c) / 3600)
    return out


def ocean_pressure_from_depth(depth, lat):
    check_finite({"depth": depth})
    check_latitude(lat, 90.0, "latitude")
    require(0 <= depth and depth <= 11000, "depth must be between 0 and 11,000 m")
    s = math.sin(abs(math.radians(lat)))
    c1 = 0.00592 + ((s ** 2) * 0.00525)
    q = 1 - c1
    u = (1 - c1) ** 2
    v = 8.84e-06 * depth
    p_dbar = (q - math.sqrt(u - v)) / 4.42e-06
    return {"p": clean_number(p_dbar * 10000.0), "p_dbar": clean_number(p_dbar)}


def ocean_depth_from_pressure(p, lat):
    check_finite({"p": p})
    check_latitude(lat, 90.0, "latitude")
    require(0 <= p and p <= 120000000.0, "sea pressure must be between 0 and 12,000 dbar")
    P = p / 10000.0
    s2 = (math.sin(math.radians(abs(lat)))) ** 2
    g = (9.780318 * (1.0 + ((0.0052788 + (2.36e-05 * s2)) * s2))) + ((2.184e-06 * 0.5) * P)
    num = (((((-1.82e-15) * P + 2.279e-10) * P - 2.2512e-05) * P + 9.72659) * P)
    depth = num / g
    return {"depth": clean_number(depth)}
