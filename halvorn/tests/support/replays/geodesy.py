"""Distances on the sphere and the ellipsoid."""

import math

from lib import MEAN_RADIUS_KM, check_lat_lon, clean_number, require, wrap_degrees


def epicentral_distance(lat1, lon1, lat2, lon2):
    check_lat_lon({"lat1": lat1, "lon1": lon1, "lat2": lat2, "lon2": lon2})
    phi1 = math.radians(lat1)
    phi2 = math.radians(lat2)
    dl = math.radians(lon2 - lon1)
    y = math.hypot(math.cos(phi2) * math.sin(dl),
                   (math.cos(phi1) * math.sin(phi2))
                   - ((math.sin(phi1) * math.cos(phi2)) * math.cos(dl)))
    x = (math.sin(phi1) * math.sin(phi2)) + ((math.cos(phi1) * math.cos(phi2)) * math.cos(dl))
    delta = math.degrees(math.atan2(y, x))
    distance_km = (((delta * 2) * 3.141592653589793) * MEAN_RADIUS_KM) / 360
    return {"delta": clean_number(delta), "distance_km": clean_number(distance_km)}


def geodesic_distance_azimuth(lat1, lon1, lat2, lon2):
    check_lat_lon({"lat1": lat1, "lon1": lon1, "lat2": lat2, "lon2": lon2})
    delta = epicentral_distance(lat1, lon1, lat2, lon2)["delta"]
    require(0.01 <= delta and delta <= 120,
            "the points must be 0.01 to 120 degrees apart "
            "(Vincenty's iteration converges slowly towards antipodes)")
    require(not (abs(lat1) < 1e-09 and abs(lat2) < 1e-09),
            "two points on the equator are not supported")
    a = 6378137.0
    f = 1 / 298.257223563
    b = a * (1 - f)
    L = math.radians(wrap_degrees(lon2) - wrap_degrees(lon1))
    U1 = math.atan((1 - f) * math.tan(math.radians(lat1)))
    U2 = math.atan((1 - f) * math.tan(math.radians(lat2)))
    sinU1 = math.sin(U1)
    cosU1 = math.cos(U1)
    sinU2 = math.sin(U2)
    cosU2 = math.cos(U2)
    lam = L
    converged = False
    for _ in range(500):
        sin_lam = math.sin(lam)
        cos_lam = math.cos(lam)
        sin_sigma = math.hypot(cosU2 * sin_lam, (cosU1 * sinU2) - ((sinU1 * cosU2) * cos_lam))
        cos_sigma = (sinU1 * sinU2) + ((cosU1 * cosU2) * cos_lam)
        sigma = math.atan2(sin_sigma, cos_sigma)
        sin_alpha = ((cosU1 * cosU2) * sin_lam) / sin_sigma
        cos2_alpha = 1 - (sin_alpha * sin_alpha)
        cos2_sigma_m = cos_sigma - (((2 * sinU1) * sinU2) / cos2_alpha)
        C = ((f / 16) * cos2_alpha) * (4 + (f * (4 - (3 * cos2_alpha))))
        lam_new = L + ((((1 - C) * f) * sin_alpha) * (sigma + ((C * sin_sigma) * (
            cos2_sigma_m + ((C * cos_sigma) * ((-1) + ((2 * cos2_sigma_m) * cos2_sigma_m)))))))
        if abs(lam_new - lam) < 1e-15:
            lam = lam_new
            converged = True
            break
        lam = lam_new
    require(converged, "Vincenty's iteration did not converge")
    sin_lam = math.sin(lam)
    cos_lam = math.cos(lam)
    sin_sigma = math.hypot(cosU2 * sin_lam, (cosU1 * sinU2) - ((sinU1 * cosU2) * cos_lam))
    cos_sigma = (sinU1 * sinU2) + ((cosU1 * cosU2) * cos_lam)
    sigma = math.atan2(sin_sigma, cos_sigma)
    sin_alpha = ((cosU1 * cosU2) * sin_lam) / sin_sigma
    cos2_alpha = 1 - (sin_alpha * sin_alpha)
    cos2_sigma_m = cos_sigma - (((2 * sinU1) * sinU2) / cos2_alpha)
    u2 = (cos2_alpha * ((a * a) - (b * b))) / (b * b)
    A = 1 + ((u2 / 16384) * (4096 + (u2 * ((-768) + (u2 * (320 - (175 * u2)))))))
    B = (u2 / 1024) * (256 + (u2 * ((-128) + (u2 * (74 - (47 * u2))))))
    d_sigma = (B * sin_sigma) * (cos2_sigma_m + ((B / 4) * (
        (cos_sigma * ((-1) + ((2 * cos2_sigma_m) * cos2_sigma_m)))
        - ((((B / 6) * cos2_sigma_m) * ((-3) + ((4 * sin_sigma) * sin_sigma)))
           * ((-3) + ((4 * cos2_sigma_m) * cos2_sigma_m))))))
    s = (b * A) * (sigma - d_sigma)
    azimuth = math.degrees(math.atan2(cosU2 * sin_lam,
                                      (cosU1 * sinU2) - ((sinU1 * cosU2) * cos_lam))) % 360.0
    back = (math.degrees(math.atan2(cosU1 * sin_lam,
                                    ((-sinU1) * cosU2) + ((cosU1 * sinU2) * cos_lam)))
            + 180.0) % 360.0
    return {"distance": clean_number(s), "azimuth": clean_number(azimuth),
            "back_azimuth": clean_number(back)}
