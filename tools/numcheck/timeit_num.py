"""CPython's times for the work that bench-num and bench-format measure, on the same values.

Usage: python3 tools/numcheck/timeit_num.py
Prints nanoseconds per call of repr(x), '%.12g' % x, '%.17g' % x, '%.3f' % x, '%.6e' % x (bench-num's
mix of doubles) and format(x, '.3f'), format(x, ',.2f'), format(n, ',') (bench-format's values).
"""
import math
import random
import timeit


def mixed_doubles():
    rng = random.Random(7)
    v = []
    i = 1
    while len(v) < 1024:
        v += [1.0 / i, math.sqrt(i) * 101.325, math.log(i) - 273.15, i * 0.1, float(i * 37),
              math.ldexp(rng.random(), rng.randrange(200) - 100), -rng.random() * 1e-6,
              rng.random() * 6.02214076e23]
        i += 1
    return v[:1024]


def format_floats():
    return [math.sqrt(i) * 10.0 ** (i % 9 - 2) for i in range(1, 1025)]


def format_ints():
    v, n = [], 7
    for i in range(1, 1025):
        v.append(n if i % 2 else -n)
        n = 7 if n > 100000000000000000 else n * 13 + 1
    return v


def main():
    xs = mixed_doubles()
    cases = {
        "repr(x)": "for x in xs: repr(x)",
        "'%.12g' % x": "for x in xs: '%.12g' % x",
        "'%.17g' % x": "for x in xs: '%.17g' % x",
        "'%.3f' % x": "for x in xs: '%.3f' % x",
        "'%.6e' % x": "for x in xs: '%.6e' % x",
        "(loop only)": "for x in xs: x",
    }
    for name, stmt in cases.items():
        t = min(timeit.repeat(stmt, globals={"xs": xs}, number=200, repeat=7))
        print(f"{name:20} {t / (200 * len(xs)) * 1e9:7.1f} ns")
    values = {"fs": format_floats(), "ns": format_ints()}
    cases = {
        "format(x, '.3f')": "for x in fs: format(x, '.3f')",
        "format(x, ',.2f')": "for x in fs: format(x, ',.2f')",
        "format(n, ',')": "for n in ns: format(n, ',')",
        "(loop only)": "for x in fs: x",
    }
    for name, stmt in cases.items():
        t = min(timeit.repeat(stmt, globals=values, number=200, repeat=7))
        print(f"{name:20} {t / (200 * 1024) * 1e9:7.1f} ns")


if __name__ == "__main__":
    main()
