#!/usr/bin/env python3
"""Differential check of the runtime's double routines against CPython's math module and mpmath.

For every routine it draws at least a million seeded arguments over the whole domain (random bit
patterns, uniform and log-uniform ranges, and the neighbourhoods of every threshold the algorithm
branches on), evaluates them with the runtime (the mathcheck program), with CPython's math module
and with mpmath, and reports
  - the share of results identical to CPython bit for bit (NaNs compare equal; where CPython
    raises, the runtime's result must map to the same failure under the math module's rules),
  - every difference, classified by the reference evaluation that reproduces CPython's build,
  - the worst error in ulps against mpmath, for the runtime and for CPython.

Usage: mathcheck.py MATHCHECK_BINARY [--count N] [--seed S] [--jobs J] [--only NAME,...]
"""
import argparse
import array
import math
import multiprocessing
import random
import struct
import subprocess
import sys
import time

import mpmath

DOMAIN_BITS = 0x7FF8DEAD00000001
RANGE_BITS = 0x7FF8DEAD00000002
INF = math.inf
LN2 = math.log(2)
H = float.fromhex


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def from_bits(b):
    return struct.unpack("<d", struct.pack("<Q", b & 0xFFFFFFFFFFFFFFFF))[0]


def neighbours(points, k=40):
    """The 2k+1 doubles around each point (k steps of one ulp either way), for both signs' zeros."""
    out = []
    for p in points:
        b = bits(p)
        for d in range(-k, k + 1):
            nb = b + d
            if 0 <= nb < 2**64:
                out.append(from_bits(nb))
    return out


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)

    def bitpatterns(self, n):
        return [from_bits(self.r.getrandbits(64)) for _ in range(n)]

    def uniform(self, lo, hi, n):
        u = self.r.uniform
        return [u(lo, hi) for _ in range(n)]

    def loguniform(self, elo, ehi, n, signs=(1,)):
        r = self.r
        out = []
        for _ in range(n):
            m = 1.0 + r.random()
            out.append(r.choice(signs) * math.ldexp(m, r.randint(elo, ehi - 1)))
        return out

    def integers(self, lo, hi, n):
        return [float(self.r.randint(lo, hi)) for _ in range(n)]


# The families of arguments per routine: (name, count weight, generator). Weights are scaled so
# the random families add up to the requested count; the neighbourhoods come on top.
def unary_families(name, g, n):
    def w(frac):
        return max(1, int(n * frac))

    if name == "exp":
        fam = [
            g.bitpatterns(w(0.10)),
            g.uniform(-745.2, 709.8, w(0.40)),
            g.uniform(-1.0, 1.0, w(0.10)),
            g.loguniform(-60, 0, w(0.10), (1, -1)),
            g.uniform(700.0, 709.8, w(0.10)),
            g.uniform(-745.2, -700.0, w(0.10)),
            g.uniform(-1024.0, 1024.0, w(0.10)),
        ]
        edges = [0.0, -0.0, 2**-54, -(2**-54), 512.0, -512.0, 1024.0, -1024.0, 709.782712893384,
                 -745.1332191019411, -708.3964185322641, -744.4400719213812, LN2 / 256, 1.0]
        edges += [k * LN2 / 128 for k in range(-300, 300, 7)]
    elif name in ("log", "log2", "log10"):
        fam = [
            g.bitpatterns(w(0.10)),
            g.loguniform(-1074, 1024, w(0.35)),
            g.uniform(0.9, 1.1, w(0.25)),
            g.uniform(0.0, 10.0, w(0.10)),
            g.loguniform(-1074, -1022, w(0.10)),
            g.uniform(1 - 2**-4, 1 + H("0x1.09p-4"), w(0.10)),
        ]
        edges = [1.0, 1 - 2**-4, 1 + H("0x1.09p-4"), 1 - H("0x1.5b51p-5"), 1 + H("0x1.6ab2p-5"), 2.0, 10.0, 0.5,
                 2.2250738585072014e-308, 5e-324, 1.7976931348623157e308, 0.0, -0.0, -1.0, INF, H("0x1.6p-1"),
                 H("0x1.6p0"), H("0x1.69555p-1"), H("0x1.69555p0")]
        edges += [2.0**k for k in range(-1074, 1024, 37)] + [10.0**k for k in range(-300, 300, 13)]
    elif name == "expm1":
        fam = [
            g.bitpatterns(w(0.10)),
            g.uniform(-40.0, 709.8, w(0.30)),
            g.uniform(-1.0, 1.0, w(0.20)),
            g.loguniform(-60, 0, w(0.15), (1, -1)),
            g.uniform(-1.5 * LN2, 1.5 * LN2, w(0.15)),
            g.uniform(-60.0, 60.0, w(0.10)),
        ]
        edges = [0.0, -0.0, 2**-54, -(2**-54), LN2 / 2, -LN2 / 2, 1.5 * LN2, -1.5 * LN2, 56 * LN2, -56 * LN2,
                 709.782712893384, 709.78, 7.09782712893383973096e02, -0.25, 1.0, -1.0]
        edges += [(k + 0.5) * LN2 for k in range(-60, 60)] + [k * LN2 for k in range(-60, 60)]
    elif name == "log1p":
        fam = [
            g.bitpatterns(w(0.10)),
            g.uniform(-0.99999, 10.0, w(0.25)),
            g.uniform(-0.2929, 0.41422, w(0.25)),
            g.loguniform(-60, 0, w(0.15), (1, -1)),
            g.loguniform(0, 1024, w(0.15)),
            g.uniform(-1.0, -0.29, w(0.10)),
        ]
        edges = [0.0, -0.0, -1.0, 0.41422, -0.2929, 2**-29, -(2**-29), 2**-54, -(2**-54), 2**53, 2**-20,
                 H("0x1.6a09ep0") - 1, 1e300, INF]
    elif name in ("sinh", "cosh"):
        fam = [
            g.bitpatterns(w(0.10)),
            g.uniform(-711.0, 711.0, w(0.30)),
            g.uniform(-22.0, 22.0, w(0.20)),
            g.uniform(-1.0, 1.0, w(0.15)),
            g.loguniform(-60, 0, w(0.10), (1, -1)),
            g.uniform(709.0, 711.0, w(0.15)),
        ]
        edges = [0.0, -0.0, 2**-28, 2**-55, 1.0, 22.0, LN2 / 2, 709.782712893384, 710.4758600739439,
                 7.104758600739439e2, 0.5]
        edges += [-e for e in edges]
    elif name == "tanh":
        fam = [
            g.bitpatterns(w(0.15)),
            g.uniform(-25.0, 25.0, w(0.35)),
            g.uniform(-1.0, 1.0, w(0.25)),
            g.loguniform(-60, 0, w(0.25), (1, -1)),
        ]
        edges = [0.0, 2**-55, 1.0, 22.0, 0.5, 2.0]
        edges += [-e for e in edges]
    elif name == "gamma":
        fam = [
            g.bitpatterns(w(0.05)),
            g.uniform(-200.0, 172.0, w(0.35)),
            g.uniform(-6.0, 6.0, w(0.20)),
            g.uniform(-230.0, 230.0, w(0.10)),
            g.loguniform(-80, 0, w(0.10), (1, -1)),
            [v + d for v, d in zip(g.integers(-190, 171, w(0.10)), g.loguniform(-50, -1, w(0.10), (1, -1)))],
            [v + 0.5 for v in g.integers(-190, 171, w(0.10))],
        ]
        edges = [0.0, -0.0, 1e-20, -1e-20, 5.0, 140.0, -140.0, 200.0, -200.0, 5.524680040776729583740234375,
                 171.6243769563027, 23.0, 24.0, -0.5, 0.5, 1.5, 2.0, 1.0]
        edges += [float(k) for k in range(-30, 30)]
    elif name == "lgamma":
        fam = [
            g.bitpatterns(w(0.05)),
            g.uniform(-200.0, 200.0, w(0.30)),
            g.uniform(-6.0, 6.0, w(0.20)),
            g.loguniform(-80, 1024, w(0.15), (1, -1)),
            [v + d for v, d in zip(g.integers(-190, 3, w(0.10)), g.loguniform(-50, -1, w(0.10), (1, -1)))],
            g.uniform(0.5, 3.0, w(0.10)),
            g.uniform(1e17, 2.55e305, w(0.10)),
        ]
        edges = [0.0, -0.0, 1.0, 2.0, 1e-20, -1e-20, 5.0, -0.5, 0.5, 1.5, 2.5, 3.0, 2.55e305, 2.6e305,
                 1.4616321449683622, -2.7476826467274127, -2.4570247382208006]
        edges += [float(k) for k in range(-30, 30)]
    elif name == "sinpi":
        fam = [
            g.uniform(-4.0, 4.0, w(0.5)),
            g.loguniform(-60, 60, w(0.3), (1, -1)),
            [v / 4 for v in g.integers(-400, 400, w(0.2))],
        ]
        edges = [k / 4 for k in range(-16, 17)]
    else:
        raise ValueError(name)
    args = [x for f in fam for x in f]
    return args + neighbours(edges)


def binary_families(name, g, n):
    def w(frac):
        return max(1, int(n * frac))

    r = g.r
    pairs = []
    if name == "pow":
        pairs += list(zip(g.bitpatterns(w(0.05)), g.bitpatterns(w(0.05))))
        pairs += list(zip(g.uniform(0.0, 10.0, w(0.35)), g.uniform(-300.0, 300.0, w(0.35))))
        pairs += list(zip(g.uniform(0.9, 1.1, w(0.15)), g.uniform(-1e4, 1e4, w(0.15))))
        pairs += list(zip(g.loguniform(-1074, 1024, w(0.15)), g.uniform(-2.0, 2.0, w(0.15))))
        # Results near the overflow and underflow thresholds.
        for _ in range(w(0.10)):
            x = g.loguniform(-1074, 1024, 1)[0]
            if x == 1.0:
                continue
            t = r.choice([709.78, -708.4, -745.13, r.uniform(-746, 710)]) + r.uniform(-1, 1)
            pairs.append((x, t / math.log(x)))
        # Negative bases with integer exponents (odd and even), and without.
        pairs += list(zip(g.uniform(-10.0, 0.0, w(0.10)), g.integers(-300, 300, w(0.10))))
        pairs += list(zip(g.uniform(-2.0, 0.0, w(0.05)), g.uniform(-5.0, 5.0, w(0.05))))
        pairs += list(zip(g.loguniform(-1074, -1022, w(0.05), (1, -1)), g.uniform(-1.5, 1.5, w(0.05))))
        specials = [0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0, INF, -INF, math.nan, 2**-70, 2**63, 2**64,
                    1e300, 5e-324, 1.7976931348623157e308]
        pairs += [(a, b) for a in specials for b in specials]
        pairs += [(a, b) for a in neighbours([1.0], 20) for b in (2**63, -(2**63), 2**-66, 1e18, -1e18)]
    elif name == "hypot":
        def mag(lo, hi):
            return g.loguniform(lo, hi, 1)[0]

        for _ in range(w(0.40)):
            pairs.append((mag(-1074, 1024), mag(-1074, 1024)))
        for _ in range(w(0.30)):
            e = r.randint(-1074, 1000)
            pairs.append((mag(e, e + 1), mag(e - 30, e + 1)))
        pairs += list(zip(g.uniform(0.0, 10.0, w(0.20)), g.uniform(0.0, 10.0, w(0.20))))
        for _ in range(w(0.10)):
            pairs.append((mag(-1074, -1021), mag(-1074, -1021)))
        specials = [0.0, -0.0, 3.0, 4.0, -4.0, INF, -INF, math.nan, 5e-324, 1.7976931348623157e308,
                    2.2250738585072014e-308]
        pairs += [(a, b) for a in specials for b in specials]
    else:
        raise ValueError(name)
    return pairs


def run_ours(binary, name, args, arity):
    a = array.array("d")
    if arity == 1:
        a.extend(args)
    else:
        for x, y in args:
            a.append(x)
            a.append(y)
    out = subprocess.run([binary, name], input=a.tobytes(), capture_output=True, check=True).stdout
    res = array.array("d")
    res.frombytes(out)
    assert len(res) == len(args), (name, len(res), len(args))
    return list(res)


# CPython's outcome: ("v", value) or ("E", exception name).
def cpython_unary(name):
    f = {"exp": math.exp, "log": math.log, "log2": math.log2, "log10": math.log10, "expm1": math.expm1,
         "log1p": math.log1p, "sinh": math.sinh, "cosh": math.cosh, "tanh": math.tanh, "gamma": math.gamma,
         "lgamma": math.lgamma}.get(name)
    return f


def outcome(f, *args):
    try:
        return ("v", f(*args))
    except ValueError:
        return ("E", "ValueError")
    except OverflowError:
        return ("E", "OverflowError")


# The runtime's raw double result mapped to the math module's outcome.
def ours_outcome(name, args, r):
    if name in ("gamma", "lgamma"):
        b = bits(r)
        if b == DOMAIN_BITS:
            return ("E", "ValueError")
        if b == RANGE_BITS:
            return ("E", "OverflowError")
        return ("v", r)
    x = args[0]
    if name in ("exp", "expm1", "sinh", "cosh"):
        if math.isnan(r) and math.isfinite(x):
            return ("E", "ValueError")
        if math.isinf(r) and math.isfinite(x):
            return ("E", "OverflowError")
        return ("v", r)
    if name in ("log", "log2", "log10"):
        return ("E", "ValueError") if x <= 0 else ("v", r)
    if name == "log1p":
        return ("E", "ValueError") if x <= -1 else ("v", r)
    if name == "pow":
        x, y = args
        if math.isfinite(x) and math.isfinite(y):
            if math.isnan(r):
                return ("E", "ValueError")
            if math.isinf(r):
                return ("E", "ValueError") if x == 0 else ("E", "OverflowError")
        return ("v", r)
    return ("v", r)


def same(a, b):
    if a[0] != b[0]:
        return False
    if a[0] == "E":
        return a[1] == b[1]
    x, y = a[1], b[1]
    return (math.isnan(x) and math.isnan(y)) or bits(x) == bits(y)


# ---- ulp error against mpmath -------------------------------------------------------------------

def out_of_range(name, args):
    """Whether the exact result certainly overflows, underflows or is +-1 to double precision, so
    that mpmath need not be asked (it would take very long on some of these)."""
    if not all(math.isfinite(a) for a in args):
        return True
    x = args[0]
    if name in ("exp", "expm1", "sinh", "cosh"):
        return abs(x) > 800
    if name == "tanh":
        return abs(x) > 40
    if name == "pow":
        y = args[1]
        if x == 0 or abs(x) == 1:
            return False
        return abs(y * math.log2(abs(x))) > 1200
    if name == "gamma":
        return abs(x) > 400
    return False


def exact(name, args):
    """The exact value as an mpf (working precision set by the caller), or None when undefined."""
    mp = mpmath
    if name == "pow":
        x, y = (mp.mpf(a) for a in args)
        if x < 0:
            if y != mp.floor(y):
                return None
            v = mp.power(-x, y)
            return -v if int(y) % 2 else v
        if x == 0:
            return None
        return mp.power(x, y)
    if name == "hypot":
        x, y = (mp.mpf(a) for a in args)
        return mp.sqrt(x * x + y * y)
    x = mp.mpf(args[0])
    if name == "exp":
        return mp.exp(x)
    if name == "log":
        return mp.log(x) if x > 0 else None
    if name == "log2":
        return mp.log(x, 2) if x > 0 else None
    if name == "log10":
        return mp.log10(x) if x > 0 else None
    if name == "expm1":
        return mp.expm1(x)
    if name == "log1p":
        return mp.log1p(x) if x > -1 else None
    if name == "sinh":
        return mp.sinh(x)
    if name == "cosh":
        return mp.cosh(x)
    if name == "tanh":
        return mp.tanh(x)
    if name == "sinpi":
        return mp.sinpi(x)
    if name == "gamma":
        if x <= 0 and x == mp.floor(x):
            return None
        return mp.gamma(x)
    if name == "lgamma":
        if x <= 0 and x == mp.floor(x):
            return None
        if x > 0:
            return mp.loggamma(x)
        return mp.log(abs(mp.gamma(x)))
    raise ValueError(name)


def ulp_of(v):
    """One ulp of the double nearest to the mpf v (2^-1074 in the subnormal range)."""
    if v == 0:
        return mpmath.mpf(2) ** -1074
    e = int(mpmath.floor(mpmath.log(abs(v), 2)))
    # Correct e for mpmath's rounding of the logarithm.
    while mpmath.mpf(2) ** e > abs(v):
        e -= 1
    while mpmath.mpf(2) ** (e + 1) <= abs(v):
        e += 1
    return mpmath.mpf(2) ** max(e - 52, -1074)


def ulp_errors(task):
    """Worst ulp errors of (ours, cpython) over a chunk: [(name, args, ours, cpy)...]."""
    name, items = task
    # ours (ulp, args), cpython (ulp, args), ours where |result| >= 0.5 (ulp, args), ours where
    # |result| < 0.5 (absolute error, args): lgamma's relative error is unbounded at its zeros.
    worst = [0.0, None, 0.0, None, 0.0, None, 0.0, None]
    big = mpmath.mpf(2) ** 1024
    for args, ours, cpy in items:
        prec = 256 if name in ("gamma", "lgamma", "sinpi") else 160
        if out_of_range(name, args):
            continue
        with mpmath.workprec(prec):
            try:
                e = exact(name, args)
            except (ValueError, ZeroDivisionError, OverflowError):
                e = None
            if e is None or not mpmath.isfinite(e) or abs(e) >= big:
                continue
            if isinstance(e, mpmath.mpc):
                continue
            u = ulp_of(e)
            for slot, val in ((0, ours), (2, cpy)):
                if val is None or not math.isfinite(val):
                    continue
                diff = abs(mpmath.mpf(val) - e)
                err = float(diff / u)
                if err > worst[slot]:
                    worst[slot] = err
                    worst[slot + 1] = args
                if slot == 0 and abs(e) >= 0.5 and err > worst[4]:
                    worst[4], worst[5] = err, args
                if slot == 0 and abs(e) < 0.5 and float(diff) > worst[6]:
                    worst[6], worst[7] = float(diff), args
    return worst


def check(binary, name, n, seed, jobs, out):
    arity = 2 if name in ("pow", "hypot") else 1
    g = Gen(f"{seed}:{name}")
    args = binary_families(name, g, n) if arity == 2 else unary_families(name, g, n)
    t0 = time.time()
    ours = run_ours(binary, name, args, arity)

    # CPython's outcomes.
    if name == "pow":
        cpy = [outcome(math.pow, x, y) for x, y in args]
    elif name == "hypot":
        cpy = [outcome(math.hypot, x, y) for x, y in args]
    elif name == "sinpi":
        cpy = None  # not a function of CPython's math module; checked against mpmath only
    else:
        f = cpython_unary(name)
        cpy = [outcome(f, x) for x in args]

    diffs = []
    identical = 0
    if cpy is not None:
        for i, a in enumerate(args):
            t = a if arity == 2 else (a,)
            if same(ours_outcome(name, t, ours[i]), cpy[i]):
                identical += 1
            else:
                diffs.append(i)

    # Explain each difference by the reference evaluation of CPython's build.
    explained = {}
    unexplained = []
    ref_name = {"log1p": "log1p_fused", "hypot": "hypot_py311"}.get(name)
    if diffs and ref_name:
        ref = run_ours(binary, ref_name, [args[i] for i in diffs], arity)
        for j, i in enumerate(diffs):
            t = args[i] if arity == 2 else (args[i],)
            if same(ours_outcome(name, t, ref[j]), cpy[i]):
                key = ref_name
                if name == "hypot":
                    key += " (subnormal largest)" if max(abs(a) for a in t) < 2.2250738585072014e-308 else " (normal)"
                explained[key] = explained.get(key, 0) + 1
            else:
                unexplained.append(i)
    else:
        unexplained = diffs

    # ulp errors against mpmath, in parallel chunks.
    items = []
    for i, a in enumerate(args):
        t = a if arity == 2 else (a,)
        o = ours[i]
        if name in ("gamma", "lgamma") and bits(o) in (DOMAIN_BITS, RANGE_BITS):
            o = None
        c = None
        if cpy is not None and cpy[i][0] == "v":
            c = cpy[i][1]
        items.append((t, o, c))
    chunk = 20000
    tasks = [(name, items[k:k + chunk]) for k in range(0, len(items), chunk)]
    with multiprocessing.Pool(jobs) as pool:
        parts = pool.map(ulp_errors, tasks)
    worst_ours = max(parts, key=lambda p: p[0])
    worst_cpy = max(parts, key=lambda p: p[2])
    worst_large = max(parts, key=lambda p: p[4])
    worst_small_abs = max(parts, key=lambda p: p[6])

    total = len(args)
    res = {
        "name": name,
        "args": total,
        "identical": identical,
        "compared": total if cpy is not None else 0,
        "explained": explained,
        "unexplained": [(args[i], ours[i], cpy[i]) for i in unexplained[:10]],
        "unexplained_count": len(unexplained),
        "ulp_ours": (worst_ours[0], worst_ours[1]),
        "ulp_cpython": (worst_cpy[2], worst_cpy[3]),
        "seconds": time.time() - t0,
    }
    share = f"{100.0 * identical / total:.4f} %" if cpy is not None else "n/a (mpmath only)"
    expl = ", ".join(f"{v} by {k}" for k, v in explained.items()) or "-"
    print(f"{name:7s} args {total:8d}  identical {share:>18s}  differ {len(diffs):6d} "
          f"(explained: {expl}; unexplained {len(unexplained)})  "
          f"worst ulp ours {worst_ours[0]:.3f} at {worst_ours[1]}  "
          f"cpython {f'{worst_cpy[2]:.3f}' if cpy is not None else '-'}  "
          f"[{res['seconds']:.0f} s]", file=out, flush=True)
    if name == "lgamma":
        print(f"        lgamma where |result| >= 0.5: worst ulp {worst_large[4]:.3f} at {worst_large[5]}; "
              f"where |result| < 0.5: worst absolute error {worst_small_abs[6]:.3g} at {worst_small_abs[7]}",
              file=out, flush=True)
    for a, o, c in res["unexplained"]:
        print(f"    unexplained: args {a!r} ours {o!r} cpython {c!r}", file=out, flush=True)
    return res


ROUTINES = ["exp", "log", "log2", "log10", "pow", "expm1", "log1p", "sinh", "cosh", "tanh", "gamma", "lgamma",
            "hypot", "sinpi"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--count", type=int, default=1_000_000)
    ap.add_argument("--seed", default="qorven")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--only", default="")
    o = ap.parse_args()
    names = o.only.split(",") if o.only else ROUTINES
    print(f"CPython {sys.version.split()[0]}, mpmath {mpmath.__version__}, seed {o.seed!r}, "
          f"{o.count} random arguments per routine plus threshold neighbourhoods", flush=True)
    bad = 0
    for name in names:
        res = check(o.binary, name, o.count, o.seed, o.jobs, sys.stdout)
        bad += res["unexplained_count"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
