"""Atmospheric moisture and heat index procedures."""

from lib import (EPSILON, check_finite, check_pressure, check_temperature,
                 clean_number, dewpoint_from_e, heat_index_nws, require,
                 sat_mixing_ratio, sat_vapor_pressure)


def saturation_vapor_pressure(T):
    check_temperature(T, 228.15, 333.15, "temperature")
    es = sat_vapor_pressure(T)
    return {"es": clean_number(es)}


def saturation_mixing_ratio(p, T):
    check_temperature(T, 228.15, 333.15, "temperature")
    check_pressure(p, 100, 110000, "pressure")
    ws = sat_mixing_ratio(p, T)
    g = 1000 * ws
    return {"ws": clean_number(ws), "ws_g_per_kg": clean_number(g)}


def specific_humidity_from_dewpoint(p, Td):
    check_temperature(Td, 228.15, 333.15, "dewpoint")
    check_pressure(p, 100, 110000, "pressure")
    w = sat_mixing_ratio(p, Td)
    s = 1 + w
    q = w / s
    return {"q": clean_number(q), "w": clean_number(w)}


def relative_humidity_from_dewpoint(T, Td):
    check_temperature(T, 228.15, 333.15, "temperature")
    check_temperature(Td, 228.15, 333.15, "dewpoint")
    require(Td <= T, "the dewpoint cannot exceed the temperature")
    ed = sat_vapor_pressure(Td)
    es = sat_vapor_pressure(T)
    RH = ed / es
    pc = 100 * RH
    return {"RH": clean_number(RH), "RH_percent": clean_number(pc)}


# --- keys a to n -----------------------------------------------------------


def mixing_ratio(e, p):
    check_finite({"e": e, "p": p})
    require(0 < e and e < p,
            "the vapour pressure must be positive and below the total pressure")
    check_pressure(p, 100, 110000, "pressure")
    w = (EPSILON * e) / (p - e)
    return {"w": clean_number(w), "w_g_per_kg": clean_number(1000 * w)}


def dewpoint_from_vapor_pressure(e):
    check_finite({"e": e})
    require(10 <= e and e <= 20000,
            "the vapour pressure must lie between 0.1 and 200 hPa")
    Td = dewpoint_from_e(e)
    return {"Td": clean_number(Td)}


def dewpoint_from_relative_humidity(T, RH):
    check_temperature(T, 228.15, 333.15, "temperature")
    check_finite({"RH": RH})
    require(0.01 <= RH and RH <= 1.0,
            "relative humidity must be a fraction between 0.01 and 1 (1% to 100%)")
    es = sat_vapor_pressure(T)
    e = RH * es
    Td = dewpoint_from_e(e)
    return {"Td": clean_number(Td)}


def heat_index(T, RH):
    check_finite({"T": T, "RH": RH})
    Tf = (((T - 273.15) * 9) / 5) + 32
    require(80 <= Tf and Tf <= 130,
            "the heat index is defined for temperatures from 80 \u00b0F (26.7 \u00b0C) to 130 \u00b0F")
    require(0 <= RH and RH <= 1,
            "relative humidity must be a fraction between 0 and 1 (0% to 100%)")
    HIf = heat_index_nws(Tf, RH)
    HI = (((HIf - 32) * 5) / 9) + 273.15
    return {"HI": clean_number(HI)}
