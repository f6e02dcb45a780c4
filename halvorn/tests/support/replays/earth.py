"""Geochronology, seismology, plate tectonics, isostasy, palaeomagnetism,
sediment settling and stream power procedures."""

import math

from geodesy import epicentral_distance
from lib import (G0, MEAN_RADIUS_KM, YEAR, check_finite, check_lat_lon,
                 clean_number, require)


# --- geochronology ---------------------------------------------------------


def radiometric_age(ratio, half_life):
    check_finite({"ratio": ratio, "half_life": half_life})
    require(0 < half_life, "the half-life must be positive")
    require(0 < ratio and ratio <= 1000000.0, "the daughter/parent ratio must be positive")
    l2 = math.log(2)
    lam = l2 / half_life
    require(math.isfinite(lam), "the half-life is too small to give a finite decay constant")
    a = math.log1p(ratio)
    age = a / lam
    return {"age": clean_number(age), "lambda": clean_number(lam)}


def radiocarbon_age(F):
    check_finite({"F": F})
    require(1e-05 <= F and F <= 1.0, "the fraction modern must be between 1e-5 and 1")
    m = -(8033.0)
    l = math.log(F)
    age = m * l
    return {"age": clean_number(age)}


def radioactive_decay_remaining(half_life, t):
    check_finite({"half_life": half_life, "t": t})
    require(0 < half_life, "the half-life must be positive")
    require(0 <= t and t <= 60 * half_life, "time must be between 0 and 60 half-lives")
    l2 = math.log(2)
    lam = l2 / half_life
    require(math.isfinite(lam), "the half-life is too small to give a finite decay constant")
    nt = -t
    x = nt / half_life
    fraction = 2.0 ** x
    nl = -lam
    y = nl * t
    em = math.expm1(y)
    decayed = -em
    return {"fraction": clean_number(fraction), "decayed": clean_number(decayed),
            "lambda": clean_number(lam)}


def potassium_argon_age(ratio, lam, lam_e):
    check_finite({"ratio": ratio, "lam": lam, "lam_e": lam_e})
    require(0 < ratio and ratio <= 100, "the 40Ar*/40K ratio must be positive")
    require(0 < lam_e and lam_e < lam and lam <= 1e-06, "need 0 < lambda_e < lambda")
    q = lam / lam_e
    b = q * ratio
    c = math.log1p(b)
    age = c / lam
    require(math.isfinite(age), "the decay constants are too small to give a finite age")
    return {"age": clean_number(age)}


# --- seismology ------------------------------------------------------------


def sp_epicentral_distance(dt, vp, vs):
    check_finite({"dt": dt, "vp": vp, "vs": vs})
    require(0 < dt, "the S-P interval must be positive")
    require(vs < vp and 0 < vs, "need vp > vs > 0")
    a = dt * vp
    b = a * vs
    c = vp - vs
    d = b / c
    return {"distance": clean_number(d), "distance_km": clean_number(d / 1000.0),
            "tp": clean_number(d / vp), "ts": clean_number(d / vs)}


def seismic_velocities_from_young(E, nu, rho):
    check_finite({"E": E, "nu": nu, "rho": rho})
    require(0 < E and 0 < rho, "Young's modulus and density must be positive")
    require(-1 < nu and nu < 0.5, "Poisson's ratio must be between -1 and 0.5")
    p = E * nu
    q = 1 + nu
    r = 2 * nu
    s = 1 - r
    t = q * s
    lam = p / t
    u = 1 + nu
    v = 2 * u
    mu = E / v
    Vp = math.sqrt((lam + 2 * mu) / rho)
    Vs = math.sqrt(mu / rho)
    require(Vs, "Young's modulus is too small for the density: the S-wave speed underflows to zero")
    return {"Vp": clean_number(Vp), "Vs": clean_number(Vs), "Vp_Vs": clean_number(Vp / Vs)}


def seismic_velocities_from_moduli(K, mu, rho):
    check_finite({"K": K, "mu": mu, "rho": rho})
    require(0 < K and 0 < mu and 0 < rho,
            "bulk modulus, shear modulus and density must be positive")
    a = 4 * mu
    b = a / 3
    c = K + b
    Vp = math.sqrt(c / rho)
    Vs = math.sqrt(mu / rho)
    require(Vs, "the shear modulus is too small for the density: the S-wave speed underflows to zero")
    return {"Vp": clean_number(Vp), "Vs": clean_number(Vs), "Vp_Vs": clean_number(Vp / Vs)}


def moment_magnitude(M0):
    check_finite({"M0": M0})
    require(1000000.0 <= M0 and M0 <= 1e25,
            "the seismic moment must be between 1e6 and 1e25 N m")
    Mw = (math.log10(M0 * 10000000.0) / 1.5) - 10.7
    M0_dyne_cm = M0 * 10000000.0
    return {"Mw": clean_number(Mw), "M0_dyne_cm": clean_number(M0_dyne_cm)}


def local_magnitude(A, r):
    check_finite({"A": A, "r": r})
    require(0 < A, "the amplitude must be positive")
    require(10000.0 <= r and r <= 600000.0,
            "the hypocentral distance must be between 10 and 600 km")
    A_mm = A * 1000.0
    r_km = r / 1000.0
    ML = ((math.log10(A_mm) + math.log10(r_km / 100.0)) + (0.00301 * (r_km - 100.0))) + 3.0
    return {"ML": clean_number(ML)}


# --- plate tectonics, isostasy, palaeomagnetism ----------------------------


def seafloor_depth_age(t, dr, Tm, Tw, alpha, kappa, rho_m, rho_w):
    check_finite({"t": t, "dr": dr, "Tm": Tm, "Tw": Tw, "alpha": alpha,
                  "kappa": kappa, "rho_m": rho_m, "rho_w": rho_w})
    require(0 < t and t <= 200, "the seafloor age must be between 0 and 200 Myr")
    require(Tw < Tm and 0 < alpha and 0 < kappa and rho_w < rho_m and 0 < rho_w,
            "need Tm > Tw, alpha > 0, kappa > 0, rho_m > rho_w")
    a = t * 1000000.0
    ts = a * YEAR
    b = 2 * rho_m
    c = b * alpha
    e = Tm - Tw
    f = c * e
    g = rho_m - rho_w
    coef = f / g
    k = kappa * ts
    m = k / 3.141592653589793
    n = math.sqrt(m)
    subsidence = coef * n
    depth = dr + subsidence
    return {"depth": clean_number(depth), "subsidence": clean_number(subsidence)}


def pratt_isostasy(h, rho0, D):
    check_finite({"h": h, "rho0": rho0, "D": D})
    require(0 < h, "the elevation must be positive")
    require(0 < rho0 and 0 < D,
            "the reference density and the compensation depth must be positive")
    rho = (rho0 * D) / (D + h)
    drho = (rho0 * h) / (D + h)
    return {"rho": clean_number(rho), "drho": clean_number(drho)}


def plate_velocity(pole_lat, pole_lon, omega, lat, lon):
    check_lat_lon({"pole_lat": pole_lat, "pole_lon": pole_lon, "lat": lat, "lon": lon})
    check_finite({"omega": omega})
    require(not (omega == 0) and abs(omega) <= 10,
            "the rotation rate must be non-zero and at most 10 degrees per Myr")
    delta = epicentral_distance(lat, lon, pole_lat, pole_lon)["delta"]
    require(0.5 <= delta and delta <= 179.5,
            "the site must not lie within 0.5 degrees of the pole or its antipode")
    phi, phip, dl = (math.radians(lat), math.radians(pole_lat),
                     math.radians(pole_lon - lon))
    y = math.sin(dl) * math.cos(phip)
    x = math.cos(phi) * math.sin(phip) - (math.sin(phi) * math.cos(phip)) * math.cos(dl)
    bearing = math.degrees(math.atan2(y, x))
    w = math.radians(abs(omega)) / 1000000.0
    speed = ((w * MEAN_RADIUS_KM) * 1000000.0) * math.sin(math.radians(delta))
    turn = 90.0 if 0 < omega else -(90.0)
    azimuth = (bearing + turn) % 360.0
    return {"speed": clean_number(speed), "azimuth": clean_number(azimuth)}


def paleolatitude(I_deg):
    check_finite({"I_deg": I_deg})
    require(-(89.999) <= I_deg and I_deg <= 89.999,
            "the inclination must be strictly between -90 and 90 degrees")
    r = math.radians(I_deg)
    s = math.tan(r)
    u = s / 2
    v = math.atan(u)
    lat = math.degrees(v)
    pole_distance = 90 - lat
    return {"paleolatitude": clean_number(lat), "pole_distance": clean_number(pole_distance)}


# --- sediment and rivers ---------------------------------------------------


def stream_power(Q, S, w, rho):
    check_finite({"Q": Q, "S": S, "rho": rho})
    require(0 < Q, "the discharge must be positive")
    require(0 < S and S <= 1, "the slope must be between 0 and 1 (m/m)")
    require(0 < rho, "the water density must be positive")
    Omega = ((rho * G0) * Q) * S
    out = {"Omega": clean_number(Omega)}
    if w is not None:
        check_finite({"w": w})
        require(0 < w, "the channel width must be positive")
        out["omega"] = clean_number(Omega / w)
    return out


def stokes_settling_velocity(d, rho_s, rho_f, mu):
    check_finite({"d": d, "rho_s": rho_s, "rho_f": rho_f, "mu": mu})
    require(0 < d and d <= 0.001, "grain diameter must be between 0 and 1 mm")
    require(rho_f < rho_s and 0 < rho_f and 0 < mu, "need rho_s > rho_f > 0 and mu > 0")
    a = rho_s - rho_f
    b = a * G0
    c = b * d
    e = c * d
    f = 18 * mu
    w = e / f
    Re = ((rho_f * w) * d) / mu
    require(Re <= 1.0, "the grain Reynolds number exceeds 1: Stokes' law does not apply")
    return {"w": clean_number(w), "Re": clean_number(Re)}
