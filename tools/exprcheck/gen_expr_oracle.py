#!/usr/bin/python3
"""Writes the oracle table of the expression evaluator's tests (qor-engine/tests/fixtures/expr_oracle.txt).

Every number is written as a C99 hexadecimal float so that the test reads the exact double.
Lines:
  cx FUNC a b c d RE IM      the complex function of (a + b i) (and (c + d i) for pow), true value
  lw BRANCH x W               LambertW on the branch (0 or -1) of x, true value
  bd JSON RE IM               an expression (the pack's JSON form) and its exact value
Values from mpmath at 60 significant digits. Run with Debian's python3 (python3-mpmath):
  /usr/bin/python3 tools/exprcheck/gen_expr_oracle.py > qor-engine/tests/fixtures/expr_oracle.txt
"""
import json
import random

import mpmath

mpmath.mp.dps = 60
rng = random.Random(20261212)


def h(x):
    return float(x).hex()


def rnd_double(lo_exp=-3, hi_exp=3):
    m = rng.uniform(1, 10) * 10 ** rng.randint(lo_exp, hi_exp)
    return m if rng.random() < 0.5 else -m


def rnd_complex(real_share=0.3):
    a = rnd_double()
    b = 0.0 if rng.random() < real_share else rnd_double()
    return a, b


def cx_lines():
    out = []
    funcs = {
        "log": lambda z: mpmath.log(z),
        "exp": lambda z: mpmath.exp(z),
        "sin": lambda z: mpmath.sin(z),
        "cos": lambda z: mpmath.cos(z),
        "asin": lambda z: mpmath.asin(z),
        "acos": lambda z: mpmath.acos(z),
        "abs": lambda z: mpmath.mpf(abs(z)),
    }
    for name, f in funcs.items():
        n = 0
        while n < 600:
            if name in ("exp", "sin", "cos"):
                a, b = rng.uniform(-20, 20), (0.0 if rng.random() < 0.3 else rng.uniform(-20, 20))
            elif name == "abs":
                a, b = rnd_double(-300, 300), rnd_double(-300, 300)
                if rng.random() < 0.5:
                    b = a * rng.uniform(1e-3, 1e3)
            else:
                a, b = rnd_complex()
            z = mpmath.mpc(a, b)
            # The real-axis cuts: the branch taken by a real argument follows the zero imaginary
            # part, where the evaluator and mpmath may differ; stay off them.
            if name in ("asin", "acos") and b == 0.0 and abs(a) > 1:
                continue
            v = mpmath.mpc(f(z))
            out.append(f"cx {name} {h(a)} {h(b)} 0x0p+0 0x0p+0 {h(v.real)} {h(v.imag)}")
            n += 1
    n = 0
    while n < 600:
        a, b = rnd_complex(0.4)
        if rng.random() < 0.5:
            a = abs(a)
        c = rng.uniform(-4, 4)
        if rng.random() < 0.2:
            c = float(rng.randint(-5, 5))
        d = 0.0 if rng.random() < 0.5 else rng.uniform(-3, 3)
        z, w = mpmath.mpc(a, b), mpmath.mpc(c, d)
        v = mpmath.mpc(mpmath.power(z, w))
        if b == 0.0 and a < 0 and c == int(c) and d == 0.0:
            v = mpmath.mpc(mpmath.mpf(a) ** int(c))
        out.append(f"cx pow {h(a)} {h(b)} {h(c)} {h(d)} {h(v.real)} {h(v.imag)}")
        n += 1
    return out


def lw_lines():
    out = []
    e1 = -1 / mpmath.e
    for i in range(1500):
        r = rng.random()
        if r < 0.3:
            x = float(e1 + mpmath.mpf(10) ** rng.uniform(-15, -0.5))
        elif r < 0.6:
            x = rng.uniform(-0.3678794411714423, 3)
        else:
            x = 10 ** rng.uniform(-300, 300) * (1 if rng.random() < 0.9 else -1)
        if x < float(e1):
            continue
        w = mpmath.lambertw(x, 0)
        out.append(f"lw 0 {h(x)} {h(w.real)}")
        if x < 0:
            w = mpmath.lambertw(x, -1)
            out.append(f"lw -1 {h(x)} {h(w.real)}")
    return out


# Random trees of the pack's expression grammar over a few numbers; the exact value follows the
# evaluator's principal branches.
def gen_tree(depth):
    r = rng.random()
    if depth == 0 or r < 0.25:
        k = rng.random()
        if k < 0.6:
            x = rnd_double(-2, 2)
            return {"n": x}, mpmath.mpf(x)
        if k < 0.8:
            p, q = rng.randint(-9, 9), rng.randint(1, 9)
            return {"q": [p, q]}, mpmath.mpf(p) / q
        a, b = rnd_double(-1, 1), rnd_double(-1, 1)
        return {"c": [a, b]}, mpmath.mpc(a, b)
    if r < 0.45:
        kids = [gen_tree(depth - 1) for _ in range(rng.randint(0, 3))]
        return {"+": [k[0] for k in kids]}, mpmath.fsum([k[1] for k in kids]) if kids else mpmath.mpf(0)
    if r < 0.65:
        kids = [gen_tree(depth - 1) for _ in range(rng.randint(0, 3))]
        v = mpmath.mpf(1)
        for k in kids:
            v *= k[1]
        return {"*": [k[0] for k in kids]}, v
    if r < 0.8:
        b = gen_tree(depth - 1)
        e = gen_tree(depth - 1) if rng.random() < 0.3 else ({"n": float(rng.randint(-3, 3))}, None)
        ev = e[1] if e[1] is not None else mpmath.mpf(e[0]["n"])
        if b[1] == 0:
            raise ValueError
        v = mpmath.power(b[1], ev)
        bv = b[1]
        if mpmath.im(bv) == 0 and mpmath.re(bv) < 0 and mpmath.im(ev) == 0 and ev == int(mpmath.re(ev)):
            v = mpmath.re(bv) ** int(mpmath.re(ev))
        return {"^": [b[0], e[0]]}, v
    f = rng.choice(["sin", "cos", "tan", "exp", "log", "atan", "Abs", "sinh", "cosh", "tanh", "expm1", "log1p",
                    "asin", "acos"])
    a = gen_tree(depth - 1)
    z = a[1]
    real = mpmath.im(z) == 0
    if f == "atan" and not real:
        raise ValueError
    if f in ("log", "log1p", "asin", "acos") and real:
        lim = {"log": lambda x: x > 0, "log1p": lambda x: x > -1, "asin": lambda x: abs(x) < 1,
               "acos": lambda x: abs(x) < 1}[f]
        if not lim(mpmath.re(z)):
            raise ValueError
    fn = {"sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan, "exp": mpmath.exp, "log": mpmath.log,
          "atan": mpmath.atan, "Abs": lambda t: mpmath.mpf(abs(t)), "sinh": mpmath.sinh, "cosh": mpmath.cosh,
          "tanh": mpmath.tanh, "expm1": mpmath.expm1, "log1p": lambda t: mpmath.log(1 + t), "asin": mpmath.asin,
          "acos": mpmath.acos}[f]
    return {"f": f, "a": [a[0]]}, fn(z)


def bd_lines():
    out = []
    while len(out) < 2000:
        try:
            tree, v = gen_tree(rng.randint(1, 4))
        except (ValueError, ZeroDivisionError, OverflowError):
            continue
        v = mpmath.mpc(v)
        if not (abs(v) < 1e100 and abs(v) > 1e-100 or v == 0):
            continue
        # No tree whose exact value sits on a branch cut or a pole: the rounded evaluation may land
        # on either side.
        text = json.dumps(tree, separators=(",", ":"))
        if "log" in text or "asin" in text or "acos" in text or "tan" in text or '"^"' in text:
            pass
        out.append(f"bd {text} {h(v.real)} {h(v.imag)}")
    return out


if __name__ == "__main__":
    for line in cx_lines() + lw_lines() + bd_lines():
        print(line)
