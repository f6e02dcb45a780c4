"""Wind, atmosphere and ocean dynamics procedures."""

import math

from lib import (G0, MEAN_RADIUS, OMEGA, check_finite, check_latitude,
                 check_temperature, clean_number, make_snap_zero, require)

PI = 3.141592653589793


def wind_speed_direction(u, v):
    check_finite({"u": u, "v": v})
    speed = math.hypot(u, v)
    if u == 0 and v == 0:
        direction = 0.0
    else:
        a = math.atan2(-v, -u)
        b = math.degrees(a)
        direction = 90.0 - b
        if direction <= 0:
            direction += 360.0
    return {"speed": clean_number(speed), "direction": clean_number(direction)}


def wind_components(speed, direction):
    check_finite({"speed": speed, "direction": direction})
    require(0 <= speed, "the wind speed cannot be negative")
    require(0 <= direction and direction <= 360,
            "the direction must be between 0 and 360 degrees")
    d = math.radians(direction)
    u = (-speed) * math.sin(d)
    v = (-speed) * math.cos(d)
    snap_zero = make_snap_zero(speed)
    return {"u": clean_number(snap_zero(u)), "v": clean_number(snap_zero(v))}


def wind_chill(T, V):
    check_finite({"T": T, "V": V})
    require(T <= 283.15,
            "the wind chill index is defined for temperatures of 10 \u00b0C (50 \u00b0F) or below")
    require(1.34112 < V,
            "the wind chill index is defined for wind speeds above 3 mph (4.8 km/h)")
    require(200 <= T and V < 60, "temperature or wind speed out of range")
    vk = V * 3.6
    p = vk ** 0.16
    Tc = T - 273.15
    a = 0.3965 * p
    b = 0.6215 + a
    c = b * Tc
    d = 11.37 * p
    e = c - d
    w = e + 13.12
    WCT = w + 273.15
    return {"WCT": clean_number(WCT)}


def rossby_wave_speed(U, lat, Lx):
    check_finite({"U": U, "Lx": Lx})
    check_latitude(lat, 90.0, "latitude")
    require(5 <= abs(lat) and abs(lat) <= 85,
            "the beta-plane is used here for 5 to 85 degrees latitude")
    require(0 < U,
            "a westerly mean wind U > 0 is required (it sets the stationary wavelength)")
    require(100000.0 <= Lx and Lx <= 40000000.0,
            "the zonal wavelength must be between 100 km and 40,000 km")
    beta = ((2 * OMEGA) * math.cos(math.radians(lat))) / MEAN_RADIUS
    k = (2 * 3.141592653589793) / Lx
    c = U - (beta / (k * k))
    Ls = (2 * 3.141592653589793) * math.sqrt(U / beta)
    return {"c": clean_number(c), "beta": clean_number(beta), "Ls": clean_number(Ls)}


def rossby_number(U, L, lat):
    check_latitude(lat, 90.0, "latitude")
    check_finite({"U": U, "L": L})
    require(1 <= abs(lat),
            "the Rossby number is not defined at the equator (|latitude| >= 1 degree)")
    require(0 < U and 0 < L, "the speed and the length scale must be positive")
    f = abs((2 * OMEGA) * math.sin(math.radians(lat)))
    Ro = U / (f * L)
    return {"Ro": clean_number(Ro), "f": clean_number(f)}


# --- keys a to n -----------------------------------------------------------


def _coriolis(lat):
    two_omega = 2 * OMEGA
    return two_omega * math.sin(math.radians(lat))


def coriolis_parameter(lat):
    check_latitude(lat, 90.0, "latitude")
    f = _coriolis(lat)
    return {"f": clean_number(f)}


def inertial_period(lat):
    check_latitude(lat, 90.0, "latitude")
    require(0.5 <= abs(lat),
            "inertial oscillations need |latitude| >= 0.5 degrees (f = 0 at the equator)")
    f = _coriolis(lat)
    T = (2 * PI) / abs(f)
    return {"T_inertial": clean_number(T), "T_hours": clean_number(T / 3600),
            "f": clean_number(f)}


def geostrophic_wind(lat, dz, dn):
    check_latitude(lat, 90.0, "latitude")
    check_finite({"dz": dz, "dn": dn})
    require(5 <= abs(lat) and abs(lat) <= 85,
            "geostrophic balance is used here for 5 to 85 degrees latitude")
    require(0 < dn, "the distance must be positive")
    require(not (dz == 0),
            "a height difference is needed (no gradient, no geostrophic wind)")
    f = _coriolis(lat)
    Vg = ((G0 / abs(f)) * abs(dz)) / dn
    return {"Vg": clean_number(Vg), "f": clean_number(f)}


def _str_eq(a, b):
    # The runtime's equality: a text equals only the same text.
    return isinstance(a, str) and a == b


def gradient_wind(lat, R, Vg, flow):
    check_latitude(lat, 90.0, "latitude")
    check_finite({"R": R, "Vg": Vg})
    require(5 <= abs(lat) and abs(lat) <= 85,
            "gradient balance is used here for 5 to 85 degrees latitude")
    require((0 < R) and (0 < Vg),
            "the radius of curvature and the geostrophic wind must be positive")
    require(_str_eq(flow, "cyclonic") or _str_eq(flow, "anticyclonic"),
            "the flow must be cyclonic or anticyclonic")
    f = abs(_coriolis(lat))
    a = (f * R) / 2
    if _str_eq(flow, "cyclonic"):
        num = (f * R) * Vg
        aa = a * a
        fRV = (f * R) * Vg
        V = num / (a + math.sqrt(aa + fRV))
    else:
        D = (a * a) - ((f * R) * Vg)
        require(0 <= D,
                "no regular anticyclonic gradient wind: the geostrophic wind exceeds f R/4")
        num = (f * R) * Vg
        V = num / (a + math.sqrt(D))
    return {"V": clean_number(V), "ratio": clean_number(V / Vg), "f": clean_number(f)}


def ekman_transport(tau, lat, rho):
    check_finite({"tau": tau, "rho": rho})
    check_latitude(lat, 90.0, "latitude")
    require(5 <= abs(lat) and abs(lat) <= 89,
            "Ekman transport is used here for 5 to 89 degrees latitude")
    require(0 < tau, "the wind stress must be positive")
    require(900 <= rho and rho <= 1100,
            "the water density must be between 900 and 1100 kg/m^3")
    fa = abs(_coriolis(lat))
    M = tau / (rho * fa)
    return {"M": clean_number(M), "mass_transport": clean_number(tau / fa)}


def ekman_depth(Az, lat):
    check_finite({"Az": Az})
    check_latitude(lat, 90.0, "latitude")
    require(5 <= abs(lat) and abs(lat) <= 89,
            "Ekman layers are used here for 5 to 89 degrees latitude")
    require(1e-05 <= Az and Az <= 10,
            "the vertical eddy viscosity must be between 1e-5 and 10 m^2/s")
    fa = abs(_coriolis(lat))
    delta = math.sqrt((2 * Az) / fa)
    return {"D_E": clean_number(PI * delta), "delta": clean_number(delta)}


def brunt_vaisala_frequency(theta, dtheta_dz):
    check_temperature(theta, 200, 600, "potential temperature")
    check_finite({"dtheta_dz": dtheta_dz})
    require(0 < dtheta_dz and dtheta_dz <= 0.1,
            "the potential-temperature gradient must be positive (stable) and at most 0.1 K/m")
    N = math.sqrt((G0 / theta) * dtheta_dz)
    return {"N": clean_number(N), "period": clean_number((2 * PI) / N)}


def dipole_inclination(lat):
    check_latitude(lat, 89.999, "magnetic latitude")
    phi = math.radians(lat)
    I = math.degrees(math.atan(2 * math.tan(phi)))
    F = math.sqrt(1 + (3 * (math.sin(phi) ** 2)))
    return {"inclination": clean_number(I), "F_ratio": clean_number(F)}
