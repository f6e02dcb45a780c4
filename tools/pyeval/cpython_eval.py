#!/usr/bin/python3
"""pyeval's twin under CPython: runs the same lines and prints the same line format.

Usage: python3 tools/pyeval/cpython_eval.py [--per-line] < lines

Each line is skipped (blank or '#'), an assignment `name = expr` / `name += expr` (prints nothing
unless it fails) or an expression (prints its repr). A failure prints "!ZeroDivision",
"!Overflow", "!Index", or "!Value: ...", "!Type: ...", "!Key: ...", "!Other: ..." with CPython's
own message. With --per-line every input line gives exactly one output line (empty where nothing
prints). The driver-only helpers: fmt_sig(x, n) is '%.*g' % (n, x) and mpf is mpmath's; the
containers' max2, setitem, loop, index, parse_float, adder and failing are written below.
"""
import builtins
import math
import operator
import re
import sys
import warnings
from fractions import Fraction

try:
    from mpmath import mpf
except ImportError:  # mpmath is only needed by lines that use mpf
    mpf = None

warnings.simplefilter("ignore")

ASSIGN = re.compile(r"^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(\+=|=)(?!=)(.*)$")
KEYWORDS = {"None", "True", "False", "and", "or", "not", "in", "is"}


def fmt_sig(x, n):
    return "%.*g" % (n, x)


def zip2(a, b):
    return list(builtins.zip(a, b))


def max2(a, b):
    return b if a < b else a


def setitem(c, i, x):
    c[i] = x


def loop(x):
    return [item for item in x]


def parse_float(text):
    try:
        return float(text)
    except ValueError:
        return None


def adder(n):
    return lambda x: x + n


def failing():
    def f(x):
        raise ValueError("failing was called")
    return f


def error_line(e):
    if isinstance(e, ZeroDivisionError):
        return "!ZeroDivision"
    if isinstance(e, OverflowError):
        return "!Overflow"
    if isinstance(e, IndexError):
        return "!Index"
    if isinstance(e, KeyError):
        return "!Key: " + (repr(e.args[0]) if e.args else "")
    if isinstance(e, re.error):
        return "!Other: re.error: " + str(e)
    if isinstance(e, ValueError):
        return "!Value: " + str(e)
    if isinstance(e, TypeError):
        return "!Type: " + str(e)
    return "!Other: " + type(e).__name__ + ": " + str(e)


def run_line(line, names):
    stripped = line.strip()
    if not stripped or stripped.startswith("#"):
        return None
    m = ASSIGN.match(line)
    try:
        if m and m.group(1) not in KEYWORDS:
            name, op, expr = m.groups()
            value = eval(expr, names)
            if op == "=":
                names[name] = value
            else:
                current = names[name]
                current += value
                names[name] = current
            return None
        return repr(eval(line, names))
    except SyntaxError as e:
        return "!Driver: syntax error: " + str(e.msg)
    except NameError as e:
        return "!Driver: " + str(e)
    except Exception as e:  # every runtime failure becomes its line
        return error_line(e)


def main():
    per_line = "--per-line" in sys.argv[1:]
    names = {"math": math, "re": re, "Fraction": Fraction, "fmt_sig": fmt_sig, "zip": zip2, "mpf": mpf,
             "max2": max2, "setitem": setitem, "loop": loop, "index": operator.index,
             "parse_float": parse_float, "adder": adder, "failing": failing}
    out = []
    text = sys.stdin.read()
    lines = text.split("\n")
    if text.endswith("\n"):
        lines.pop()
    for raw in lines:
        printed = run_line(raw, names)
        if printed is not None:
            out.append(printed)
        elif per_line:
            out.append("")
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main()
