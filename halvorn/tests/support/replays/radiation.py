"""Radiation, solar position and climate procedures."""

import math

from lib import (SIGMA, WIEN_B, YEAR, check_finite, check_latitude,
                 clean_number, require)


def wien_peak_wavelength(T):
    check_finite({"T": T})
    require(1 <= T and T <= 100000.0, "temperature must be between 1 K and 100,000 K")
    lam = WIEN_B / T
    return {"lambda_max": clean_number(lam), "lambda_um": clean_number(lam * 1000000.0)}


def solar_elevation_angle(lat, decl, H):
    check_latitude(lat, 90.0, "latitude")
    check_finite({"decl": decl, "H": H})
    require((-23.5) <= decl and decl <= 23.5,
            "the solar declination must be between -23.5 and 23.5 degrees")
    require((-180) <= H and H <= 180,
            "the hour angle must be between -180 and 180 degrees (negative before solar noon)")
    phi = math.radians(lat)
    delta = math.radians(decl)
    h = math.radians(H)
    up = math.sin(phi) * math.sin(delta) + (math.cos(phi) * math.cos(delta)) * math.cos(h)
    east = (-math.cos(delta)) * math.sin(h)
    north = math.cos(phi) * math.sin(delta) - (math.sin(phi) * math.cos(delta)) * math.cos(h)
    horizontal = math.hypot(east, north)
    elevation = math.degrees(math.atan2(up, horizontal))
    require(1e-09 < horizontal, "the sun is at the zenith: the azimuth is undefined")
    azimuth = math.degrees(math.atan2(east, north)) % 360.0
    return {"elevation": clean_number(elevation),
            "zenith": clean_number(90.0 - elevation),
            "azimuth": clean_number(azimuth)}


def planetary_equilibrium_temperature(S, albedo):
    check_finite({"S": S, "albedo": albedo})
    require(0 < S, "the solar flux must be positive")
    require(0 <= albedo and albedo < 1, "albedo must be in [0, 1)")
    absorbed = (S * (1 - albedo)) / 4
    Te = (absorbed / SIGMA) ** 0.25
    return {"Te": clean_number(Te), "absorbed": clean_number(absorbed)}


# --- keys a to n -----------------------------------------------------------


def blackbody_flux(T, eps):
    check_finite({"T": T, "eps": eps})
    require(1 <= T and T <= 100000.0, "temperature must be between 1 K and 100,000 K")
    require(0 < eps and eps <= 1, "emissivity must be in (0, 1]")
    F = (eps * SIGMA) * (T ** 4)
    return {"F": clean_number(F)}


def greenhouse_single_layer(S, albedo, eps):
    check_finite({"S": S, "albedo": albedo, "eps": eps})
    require(0 < S, "the solar flux must be positive")
    require(0 <= albedo and albedo < 1, "albedo must be in [0, 1)")
    require(0 < eps and eps <= 1, "the layer's emissivity must be in (0, 1]")
    A = (S * (1 - albedo)) / 4
    Ts = (A / (SIGMA * (1 - (eps / 2)))) ** 0.25
    Ta = Ts / (2 ** 0.25)
    return {"Ts": clean_number(Ts), "Ta": clean_number(Ta)}


def _is_integer_kind(v):
    return isinstance(v, int)  # bool and unlimited ints included


def greenhouse_n_layers(S, albedo, N):
    check_finite({"S": S, "albedo": albedo})
    require((0 < S) and (0 <= albedo and albedo < 1),
            "S must be positive and albedo in [0, 1)")
    require(_is_integer_kind(N) and (1 <= N and N <= 100),
            "the number of layers must be a whole number from 1 to 100")
    T_e = ((S * (1 - albedo)) / (4 * SIGMA)) ** 0.25
    Ts = ((N + 1) ** 0.25) * T_e
    T_top = T_e
    T_bottom_layer = (N ** 0.25) * T_e
    return {"Ts": clean_number(Ts), "T_top": clean_number(T_top),
            "T_bottom_layer": clean_number(T_bottom_layer)}


def daily_mean_insolation(lat, decl, S0):
    check_latitude(lat, 89.9, "latitude")
    check_finite({"decl": decl, "S0": S0})
    require(-(23.5) <= decl and decl <= 23.5,
            "the solar declination must be between -23.5 and 23.5 degrees")
    require(0 < S0, "the solar constant must be positive")
    phi = math.radians(lat)
    delta = math.radians(decl)
    x = (-math.tan(phi)) * math.tan(delta)
    if 1 <= x:
        h0 = 0.0
    elif x <= -(1):
        h0 = 3.141592653589793
    else:
        h0 = math.acos(x)
    Q = (S0 / 3.141592653589793) * (((h0 * math.sin(phi)) * math.sin(delta))
                                    + ((math.cos(phi) * math.cos(delta)) * math.sin(h0)))
    if abs(Q) <= 1e-12 * S0:
        Q = 0.0
    day_length_h = (24 * h0) / 3.141592653589793
    return {"Q": clean_number(Q), "day_length_h": clean_number(day_length_h)}


def co2_radiative_forcing(C, C0, lam):
    check_finite({"C": C, "C0": C0})
    require((1 <= C and C <= 100000.0) and (1 <= C0 and C0 <= 100000.0),
            "CO2 concentrations must be between 1 and 100,000 ppm")
    dF = 5.35 * math.log(C / C0)
    out = {"dF": clean_number(dF), "doublings": clean_number(math.log2(C / C0))}
    if lam is not None:
        check_finite({"lam": lam})
        require(0 < lam, "the climate sensitivity parameter must be positive")
        out["dT_eq"] = clean_number(lam * dF)
    return out


def energy_balance_response(F, lam, C, t):
    check_finite({"F": F, "lam": lam, "C": C, "t": t})
    require((0 < lam) and (0 < C), "the sensitivity and the heat capacity must be positive")
    require(0 <= t and t <= 100000.0, "time must be between 0 and 100,000 years")
    require(not (F == 0), "a non-zero forcing is needed")
    tau_years = (lam * C) / YEAR
    dT = (lam * F) * (-math.expm1((-t) / tau_years))
    dT_eq = lam * F
    return {"dT": clean_number(dT), "dT_eq": clean_number(dT_eq),
            "tau_years": clean_number(tau_years)}
