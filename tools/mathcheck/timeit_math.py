#!/usr/bin/env python3
"""CPython's time per call of math.exp, math.log, math.pow, math.sinh, math.gamma and math.hypot
on the arguments that bench/pymath_bench.cpp uses (1024 values evenly over each domain), for the
comparison with the runtime's math_call. Prints nanoseconds per call: the best of several runs
of timeit over the argument cycle, less the cost of the same loop without the call."""
import math
import timeit

N = 1024


def spread(lo, hi):
    return [lo + (hi - lo) * (k + 0.37) / N for k in range(N)]


CASES = {
    "exp": ("f(x)", math.exp, spread(-700.0, 700.0), None),
    "log": ("f(x)", math.log, spread(1e-3, 1e6), None),
    "pow": ("f(x, y)", math.pow, spread(0.01, 100.0), spread(-100.0, 100.0)),
    "sinh": ("f(x)", math.sinh, spread(-700.0, 700.0), None),
    "gamma": ("f(x)", math.gamma, spread(-170.0, 170.0), None),
    "hypot": ("f(x, y)", math.hypot, spread(-1e3, 1e3), spread(-1e-3, 1e5)),
}


def per_call(stmt, f, xs, ys):
    pairs = [(xs[i], ys[(i * 7) % N] if ys else None) for i in range(N)]
    env = {"f": f, "pairs": pairs}
    loop = "for x, y in pairs: " + stmt
    empty = "for x, y in pairs: pass"
    best = min(timeit.repeat(loop, globals=env, number=200, repeat=7))
    base = min(timeit.repeat(empty, globals=env, number=200, repeat=7))
    return (best - base) / (200 * N) * 1e9


def main():
    for name, (stmt, f, xs, ys) in CASES.items():
        print(f"math.{name:6s} {per_call(stmt, f, xs, ys):6.1f} ns per call")
    # The plain timeit figure with one argument and the attribute lookup, for reference.
    t = min(timeit.repeat("math.exp(x)", setup="import math; x = 1.5", number=1000000, repeat=5))
    print(f"timeit math.exp(1.5): {t * 1000:.1f} ns per call")


if __name__ == "__main__":
    main()
