#!/usr/bin/python3
"""CPython's time per call of the replayed procedures on their worked examples:
the figure the native procedures' benchmarks (bench/) are compared with.

  timeit_replays.py [KEY...]      (no key: all 85)

Prints one line per key: the key, the best time of one call of the replay's
procedure function (checks, formula, rounding), and the best time of one
registry.run (the inputs dict to the answer dict, as the line driver answers
a request, without the JSON text), in nanoseconds.
"""

import os
import sys
import timeit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import registry  # noqa: E402
import selfcheck  # noqa: E402


def best_time(call):
    timer = timeit.Timer(call)
    number, _ = timer.autorange()
    return min(timer.repeat(7, number)) / number


def main(argv):
    examples = selfcheck.structured_examples()
    keys = argv[1:] or sorted(registry.TABLE)
    for key in keys:
        if key not in registry.TABLE:
            print(f"unknown key: {key}", file=sys.stderr)
            return 2
        func = registry.TABLE[key][0]
        args = registry.arguments(key, examples[key])
        inputs = examples[key]
        body = best_time(lambda: func(*args))
        run = best_time(lambda: registry.run(key, inputs))
        print(f"{key}\tbody {body * 1e9:.0f} ns\trun {run * 1e9:.0f} ns")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
