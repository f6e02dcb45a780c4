"""Procedures over lists of samples: NMO velocity, isochron age and the
Gutenberg-Richter b-value."""

import math

from lib import check_finite, clean_number, require, rt_sum


def _line_fit(u, v, refusal):
    n = len(u)
    mu = rt_sum(u) / n
    mv = rt_sum(v) / n
    suu = rt_sum([(ui - mu) ** 2 for ui in u])
    require(0 < suu, refusal)
    suv = rt_sum([(ui - mu) * (vi - mv) for ui, vi in zip(u, v)])
    slope = suv / suu
    return mu, mv, slope


def nmo_velocity(x, t):
    require(len(x) == len(t) and 2 <= len(x), "give as many offsets as times (at least two)")
    X = [xi * xi for xi in x]
    T = [ti * ti for ti in t]
    mx, my, slope = _line_fit(X, T, "at least two different offsets are needed")
    intercept = my - (slope * mx)
    require(0 < slope and 0 < intercept,
            "the picks do not fit a reflection hyperbola (t^2 must grow with x^2 from t0^2 > 0)")
    V = 1 / math.sqrt(slope)
    t0 = math.sqrt(intercept)
    return {"V_nmo": clean_number(V), "t0": clean_number(t0),
            "depth": clean_number((V * t0) / 2)}


def isochron_age(x, y, lam):
    check_finite({"lam": lam})
    require(len(x) == len(y) and 3 <= len(x),
            "give at least three samples, as many x as y values")
    require(0 < lam and lam <= 0.001, "the decay constant must be positive")
    mx, my, slope = _line_fit(x, y, "the parent/daughter ratios must differ between samples")
    require(0 < slope, "the isochron slope must be positive")
    age = clean_number(math.log1p(slope) / lam)
    sl = clean_number(slope)
    initial = clean_number(my - (slope * mx))
    return {"age": age, "slope": sl, "initial_ratio": initial}


def gutenberg_richter_b_value(mags, Mc, dM):
    check_finite({"Mc": Mc, "dM": dM})
    require(0 <= dM and dM <= 0.5, "the magnitude bin width must be between 0 and 0.5")
    M = [m for m in mags if (Mc - 1e-09) <= m]
    require(10 <= len(M),
            "at least 10 magnitudes at or above the completeness magnitude are needed")
    mean = rt_sum(M) / len(M)
    denom = mean - (Mc - (dM / 2))
    require(0 < denom, "the mean magnitude must exceed Mc - dM/2")
    b = math.log10(2.718281828459045) / denom
    return {"b": clean_number(b), "a": clean_number(math.log10(len(M)) + b * Mc),
            "n": float(len(M)), "mean": clean_number(mean)}
