#!/usr/bin/python3
"""Replays Halvorn procedures on request lines.

Reads JSON lines {"key": K, "inputs": {symbol: value}} from standard input (or
the files named on the command line): a number input is an SI value, a vector
a list of numbers, N an integer, flow a text; an absent optional input takes
the dispatcher's default.  Writes one compact JSON line per request, in order:

  {"outputs": {symbol: number, ...}}   numbers written as repr(float)
  {"refused": "message"}               the procedure's refusal
  {"failed": "ZeroDivisionError"}      a failure the library must decide on;
                                       "NonFinite" (with "output") for an
                                       output that is NaN or infinite

A line that is not a request object answers {"failed": "BadRequest"}.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import registry  # noqa: E402


def answer(line):
    try:
        req = json.loads(line)
        key = req["key"]
        inputs = req.get("inputs", {})
        if not isinstance(key, str) or not isinstance(inputs, dict):
            raise TypeError
    except Exception:
        return {"failed": "BadRequest"}
    return registry.run(key, inputs)


def main(argv):
    streams = [open(p, encoding="utf-8") for p in argv[1:]] or [sys.stdin]
    out = sys.stdout
    for stream in streams:
        for line in stream:
            if not line.strip():
                continue
            out.write(json.dumps(answer(line), separators=(",", ":"), ensure_ascii=False))
            out.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
