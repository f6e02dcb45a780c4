#!/usr/bin/python3
"""Compares answers to requests with the replays.

  compare.py REQUESTS ANSWERS [--failed-refusal TEXT ...] [--limit N]

REQUESTS holds request lines as gen_inputs.py writes them; ANSWERS one answer
line per request, in the replay's format ({"outputs": ...}, {"refused": ...}
or {"failed": ...}).  Outputs must agree exactly: the same symbols in the same
order and the same doubles.  Where the replay answers {"failed": ...} (a case
the library decides on), the answer must be the same failure or a refusal; with --failed-refusal
its text must also be one of the given texts.  Prints each disagreement (up to
--limit) and a summary; exits 1 when any line disagrees.
"""

import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import registry  # noqa: E402


def same_outputs(a, b):
    if list(a) != list(b):
        return False
    for k in a:
        x, y = a[k], b[k]
        if not (isinstance(x, (int, float)) and isinstance(y, (int, float))):
            return False
        if float(x) != float(y) or math.copysign(1.0, x) != math.copysign(1.0, y):
            return False
    return True


def agrees(want, got, failed_texts):
    if got == want and "outputs" not in want:
        return True
    if "outputs" in want:
        return "outputs" in got and same_outputs(want["outputs"], got["outputs"])
    if "refused" in want:
        return got == want
    if "refused" not in got:
        return False
    return not failed_texts or got["refused"] in failed_texts


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("requests")
    ap.add_argument("answers")
    ap.add_argument("--failed-refusal", action="append", default=[])
    ap.add_argument("--limit", type=int, default=20)
    args = ap.parse_args(argv[1:])
    with open(args.requests, encoding="utf-8") as f:
        requests = [json.loads(line) for line in f if line.strip()]
    with open(args.answers, encoding="utf-8") as f:
        answers = [json.loads(line) for line in f if line.strip()]
    if len(requests) != len(answers):
        print(f"{len(requests)} requests but {len(answers)} answers")
        return 1
    bad = 0
    for req, got in zip(requests, answers):
        want = registry.run(req["key"], req.get("inputs", {}))
        if not agrees(want, got, args.failed_refusal):
            bad += 1
            if bad <= args.limit:
                print(json.dumps({"request": req, "replay": want, "answer": got},
                                 separators=(",", ":")))
    print(f"{len(requests) - bad} of {len(requests)} answers agree with the replays")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
