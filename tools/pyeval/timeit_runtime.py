"""CPython's times for the runtime operations that bench-py measures.

Usage: python3 tools/pyeval/timeit_runtime.py
Prints nanoseconds per operation: float + and *, int +, a product of two 1000-bit ints, Fraction +,
repr(float) and '%.12g' % x (the loop's own cost included, as a procedure pays it).
"""
import math
import random
import timeit
from fractions import Fraction


def doubles():
    rng = random.Random(7)
    return [i / 7.0 if i % 2 else math.ldexp(float(rng.getrandbits(53)), rng.randrange(200) - 153)
            for i in range(1024)]


def main():
    rng = random.Random(1)
    a1000 = rng.getrandbits(999) | (1 << 999)
    b1000 = rng.getrandbits(999) | (1 << 999)
    env = {"a": 1.5, "b": 2.25, "i": 123456789, "j": 987654321, "x": a1000, "y": b1000,
           "p": Fraction(355, 113), "q": Fraction(-22, 7), "xs": doubles()}
    cases = {
        "float +": ("a + b", 2_000_000),
        "float *": ("a * b", 2_000_000),
        "int +": ("i + j", 2_000_000),
        "int * (1000 bits)": ("x * y", 500_000),
        "Fraction +": ("p + q", 100_000),
    }
    for name, (stmt, number) in cases.items():
        t = min(timeit.repeat(stmt, globals=env, number=number, repeat=5))
        print(f"{name:20} {t / number * 1e9:8.1f} ns")
    for name, stmt in {"repr(float)": "for x in xs: repr(x)", "'%.12g' % x": "for x in xs: '%.12g' % x"}.items():
        t = min(timeit.repeat(stmt, globals=env, number=200, repeat=5))
        print(f"{name:20} {t / (200 * 1024) * 1e9:8.1f} ns")


if __name__ == "__main__":
    main()
