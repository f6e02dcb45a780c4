"""Lithosphere, gravity and groundwater procedures."""

import math

from lib import (ERFINV_0_9, GRAV_CONST, YEAR, check_finite, check_latitude,
                 clean_number, require)

PI = 3.141592653589793


def half_space_heat_flow(t, dT, k, kappa):
    check_finite({"t": t, "dT": dT, "k": k, "kappa": kappa})
    require(0 < t and t <= 200, "the seafloor age must be between 0 and 200 Myr")
    require(0 < dT and 0 < k and 0 < kappa,
            "the temperature difference, conductivity and diffusivity must be positive")
    ts = (t * 1000000.0) * YEAR
    q = (k * dT) / math.sqrt((PI * kappa) * ts)
    thickness = (2 * ERFINV_0_9) * math.sqrt(kappa * ts)
    return {"q": clean_number(q), "q_mW": clean_number(q * 1000.0),
            "thickness": clean_number(thickness)}


def gravity_at_latitude(lat, z):
    check_latitude(lat, 90.0, "latitude")
    check_finite({"z": z})
    require(-(11000) <= z and z <= 100000, "height must be between -11 km and 100 km")
    s2 = math.sin(math.radians(abs(lat))) ** 2
    g0 = 9.780318 * (1.0 + (0.0052788 + 2.36e-05 * s2) * s2)
    g = g0 / (1 + z / 6371000.0) ** 2
    return {"g": clean_number(g)}


def geotherm_radiogenic(T0, q0, k, A, z):
    check_finite({"T0": T0, "q0": q0, "k": k, "A": A, "z": z})
    require(0 < k, "the thermal conductivity must be positive")
    require(0 < q0 and 0 <= A,
            "surface heat flow must be positive and heat production non-negative")
    require(0 <= z and z <= 200000.0, "depth must be between 0 and 200 km")
    T = (T0 + (q0 * z) / k) - ((A * z) * z) / (2 * k)
    q = q0 - A * z
    return {"T": clean_number(T), "q": clean_number(q)}


def elastic_constants_from_velocities(Vp, Vs, rho):
    check_finite({"Vp": Vp, "Vs": Vs, "rho": rho})
    require(0 < Vs and 0 < rho, "Vs and density must be positive")
    require((((4 * Vs) * Vs) / 3) * 1.0000001 < Vp * Vp,
            "Vp must exceed sqrt(4/3) Vs (a positive bulk modulus)")
    mu = (rho * Vs) * Vs
    lam = rho * ((Vp * Vp) - (2 * Vs) * Vs)
    K = lam + (2 * mu) / 3
    nu = ((Vp * Vp) - (2 * Vs) * Vs) / (2 * ((Vp * Vp) - Vs * Vs))
    E = (2 * mu) * (1 + nu)
    return {"mu": clean_number(mu), "lam": clean_number(lam), "K": clean_number(K),
            "E": clean_number(E), "nu": clean_number(nu)}


def darcy_flow(K, A, dh, L, n):
    check_finite({"K": K, "A": A, "dh": dh, "L": L})
    require(0 < K and 0 < A and 0 < L, "K, A and L must be positive")
    require(0 < dh, "the head difference must be positive (flow from high to low head)")
    q = (K * dh) / L
    out = {"Q": clean_number(q * A), "q": clean_number(q), "gradient": clean_number(dh / L)}
    if n is not None:
        check_finite({"n": n})
        require(0 < n and n <= 1, "the porosity must be between 0 and 1")
        out["v"] = clean_number(q / n)
    return out


def buried_sphere_anomaly(drho, R, z):
    check_finite({"drho": drho, "R": R, "z": z})
    require(not (drho == 0) and abs(drho) <= 10000,
            "the density contrast must be non-zero and at most 10000 kg/m^3")
    require(0 < R and R < z and z <= 1000000.0,
            "the sphere must lie wholly below the surface (0 < R < depth of its centre)")
    dg = (((((4 / 3) * PI) * GRAV_CONST) * drho) * (R ** 3)) / (z * z)
    return {"dg_mGal": clean_number(dg * 100000.0), "dg": clean_number(dg)}


def bouguer_slab(drho, h):
    check_finite({"drho": drho, "h": h})
    require(not (drho == 0) and abs(drho) <= 5000,
            "the density contrast must be non-zero and at most 5000 kg/m^3")
    require(0 < h and h <= 50000, "the slab thickness must be between 0 and 50 km")
    dg = (((2 * PI) * GRAV_CONST) * drho) * h
    return {"dg_mGal": clean_number(dg * 100000.0), "dg": clean_number(dg)}


def airy_isostasy(h, rho_c, rho_m, tc):
    check_finite({"h": h, "rho_c": rho_c, "rho_m": rho_m})
    require(0 < h, "the elevation must be positive")
    require(rho_c < rho_m and 0 < rho_c, "need rho_m > rho_c > 0")
    root = (h * rho_c) / (rho_m - rho_c)
    out = {"root": clean_number(root), "root_km": clean_number(root / 1000.0)}
    if tc is not None:
        check_finite({"tc": tc})
        require(0 < tc, "the normal crustal thickness must be positive")
        out["crust_thickness"] = clean_number((tc + h) + root)
    return out
