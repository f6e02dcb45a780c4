#!/usr/bin/python3
"""Writes the end-to-end golden files of the Halvorn procedures.

requests.jsonl holds qor-solve request lines: every procedure's worked example
(the structured example of its pack entry), then a few refusals, a request with
an input missing, an undeclared input and an unknown key, each after a comment
line naming it. outcomes.jsonl holds the Outcome JSON that each request must
print, one line per request, in the same order, so that

    qor-solve < requests.jsonl

prints outcomes.jsonl byte for byte.

The expected outcomes are derived here without the C++ code: the computed
values come from the Python replays (halvorn/tests/support/replays), the SI
values and units from the pack document's kinds, and the layout from the
engine's Outcome rules (member order, the float text of doubles, the refusal
and missing-input templates).

    make_golden.py [--check]    # --check: exit 1 when the files are stale
"""

import ast
import json
import math
import os
import sys
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "halvorn", "tests", "support", "replays"))

import registry  # noqa: E402

PACK = os.path.join(ROOT, "assets", "halvorn.pack.json")
REQUESTS = os.path.join(HERE, "requests.jsonl")
OUTCOMES = os.path.join(HERE, "outcomes.jsonl")


class GoldenError(Exception):
    pass


# --- JSON text as the engine writes it -------------------------------------------------------

def float_text(x, keep_negative_zero=False):
    """A finite double as the engine's JSON writer spells it: shortest round-trip digits, no
    exponent when the power of ten of the first digit lies in -5..15, else a bare exponent."""
    if not math.isfinite(x):
        return "null"
    if x == 0.0:
        return "-0.0" if keep_negative_zero and math.copysign(1.0, x) < 0 else "0.0"
    sign = "-" if x < 0 else ""
    t = Decimal(repr(abs(x))).normalize().as_tuple()
    digits = "".join(map(str, t.digits))
    e = t.exponent + len(digits) - 1  # power of ten of the first digit
    if -5 <= e <= 15:
        if e < 0:
            body = "0." + "0" * (-e - 1) + digits
        elif len(digits) <= e + 1:
            body = digits + "0" * (e + 1 - len(digits)) + ".0"
        else:
            body = digits[: e + 1] + "." + digits[e + 1:]
    else:
        body = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e" + str(e)
    return sign + body


def string_text(s):
    return json.dumps(s, ensure_ascii=False)


def output_text(v):
    """An output value as value_to_json writes it: an int as its digits, a float as its float
    text (negative zero as 0.0), a text as a string."""
    if isinstance(v, bool):
        raise GoldenError("a boolean output")
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return float_text(v + 0.0)
    if isinstance(v, str):
        return string_text(v)
    raise GoldenError(f"an output of type {type(v).__name__}")


def outcome_text(outcome, message, value=None, unit=None, solved_for=None, si=(), values=(),
                 target=None, phrase="", assumptions=(), name="", equation=""):
    out = ['{"outcome":', string_text(outcome), ',"message":', string_text(message)]
    out += [',"value":', "null" if value is None else float_text(value)]
    out += [',"unit":', "null" if unit is None else string_text(unit)]
    if solved_for is not None:
        out += [',"solved_for":', string_text(solved_for)]
    if si:
        out.append(',"si":[' + ",".join(
            "[" + string_text(n) + "," + float_text(v, keep_negative_zero=True) + "]" for n, v in si) + "]")
    if values:
        out.append(',"values":[' + ",".join(
            "[" + string_text(s) + "," + output_text(v) + "," + string_text(u) + "]" for s, v, u in values) + "]")
    if target is not None:
        out += [',"target":', string_text(target)]
    if phrase:
        out += [',"phrase":', string_text(phrase)]
    if assumptions:
        out.append(',"assumptions":[' + ",".join(string_text(a) for a in assumptions) + "]")
    if name:
        out += [',"name":', string_text(name)]
    if equation:
        out += [',"equation":', string_text(equation)]
    out.append("}")
    return "".join(out)


# --- the pack ---------------------------------------------------------------------------------

class Pack:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        self.kinds = doc["kinds"]
        self.procedures = {p["key"]: p for p in doc["procedures"]}
        self.order = [p["key"] for p in doc["procedures"]]

    def si_unit(self, kind):
        """The SI unit text of a kind: empty for "number" or a kind the pack does not have."""
        if kind == "number" or kind not in self.kinds:
            return ""
        return self.kinds[kind]["unit"]


def parse_example(text):
    """solve('key', a='3 m', b=2, v=[1, 2]) -> key and [(symbol, JSON text of the value)]."""
    tree = ast.parse(text, mode="eval").body
    if not (isinstance(tree, ast.Call) and isinstance(tree.func, ast.Name) and tree.func.id == "solve"
            and len(tree.args) == 1 and isinstance(tree.args[0], ast.Constant)):
        raise GoldenError(f"not a solve call: {text}")
    inputs = []
    for kw in tree.keywords:
        node = kw.value
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            inputs.append((kw.arg, string_text(node.value)))
        else:
            segment = ast.get_source_segment(text, node)
            json.loads(segment)  # numbers and lists of numbers are written as JSON already
            inputs.append((kw.arg, segment))
    return tree.args[0].value, inputs


def is_int_text(t):
    body = t[1:] if t[:1] in "+-" else t
    return body.isdigit() and -(2**63) <= int(t) < 2**63


# --- one request --------------------------------------------------------------------------------

class Request:
    """A request to a procedure: its inputs as JSON texts, in request order."""

    def __init__(self, pack, key, inputs):
        self.pack = pack
        self.key = key
        self.inputs = inputs
        self.proc = pack.procedures[key]

    def line(self):
        body = ", ".join(f"{string_text(s)}: {t}" for s, t in self.inputs)
        return '{"key": ' + string_text(self.key) + ', "inputs": {' + body + "}}"

    def spec(self, symbol):
        for spec in self.proc["inputs"]:
            if spec["symbol"] == symbol:
                return spec
        return None

    def si_value(self, symbol, text):
        """The SI value of a number input. Units must be the kind's own SI unit: the golden
        requests take no unit conversion on trust."""
        spec = self.spec(symbol)
        value = json.loads(text)
        kind = spec["kind"]
        if isinstance(value, bool) or not isinstance(value, (int, float, str)):
            raise GoldenError(f"{self.key}: {symbol} is not a number")
        if isinstance(value, str):
            if kind == "number" or kind not in self.pack.kinds:
                raise GoldenError(f"{self.key}: {symbol} is text for a plain number")
            number, _, unit = value.strip().partition(" ")
            unit = unit.strip() or self.pack.si_unit(kind)
            if unit != self.pack.si_unit(kind):
                raise GoldenError(f"{self.key}: {symbol} in {unit}, not in {self.pack.si_unit(kind)}")
            return float(number)
        if isinstance(value, int) and is_int_text(text):
            return float(value)
        return float(value)

    def replay_inputs(self):
        """The replay's inputs and the si list (number inputs in request order, one per name)."""
        replay, si = {}, []
        for symbol, text in self.inputs:
            spec = self.spec(symbol)
            kind = spec["type"] or "number"
            if kind == "number":
                v = self.si_value(symbol, text)
                replay[symbol] = v
                names = [n for n, _ in si]
                if symbol in names:
                    si[names.index(symbol)] = (symbol, v)
                else:
                    si.append((symbol, v))
            elif kind == "integer":
                replay[symbol] = int(json.loads(text))
            elif kind == "vector":
                replay[symbol] = [float(x) for x in json.loads(text)]
            elif kind == "choice":
                replay[symbol] = json.loads(text)
            else:
                raise GoldenError(f"{self.key}: input type {kind}")
        return replay, si

    def unit_of(self, symbol):
        for out in self.proc["outputs"]:
            if out["symbol"] == symbol:
                return self.pack.si_unit(out["kind"])
        return ""

    def expected(self):
        replay, si = self.replay_inputs()
        answer = registry.run(self.key, replay)
        p = self.proc
        if "refused" in answer:
            return outcome_text("INVALID_INPUT", f"{p['name']}: {answer['refused']}.", solved_for=p["primary"],
                                si=si)
        if "outputs" not in answer:
            raise GoldenError(f"{self.key}: the replay answers {answer}")
        values = [(s, v, self.unit_of(s)) for s, v in answer["outputs"].items()]
        primary = next((v for s, v, _ in values if s == p["primary"]), None)
        value = float(primary) if isinstance(primary, (int, float)) and math.isfinite(primary) else None
        return outcome_text("SOLVED", "", value=value, unit=self.unit_of(p["primary"]), solved_for=p["primary"],
                            si=si, values=values, target=p["primary"],
                            phrase=p["outputs"][0]["meaning"] if p["outputs"] else "",
                            assumptions=p["assumptions"], name=p["name"], equation=p["method"])


def with_input(inputs, symbol, text):
    return [(s, text if s == symbol else t) for s, t in inputs]


# --- the cases -------------------------------------------------------------------------------------

def cases(pack):
    """(comment, request line, expected outcome line) for every case, in file order."""
    out = []
    examples = {}
    for key in pack.order:
        ex_key, inputs = parse_example(pack.procedures[key]["structured_example"])
        if ex_key != key:
            raise GoldenError(f"{key}: its example solves {ex_key}")
        examples[key] = inputs
        r = Request(pack, key, inputs)
        out.append((f"{key}: worked example", r.line(), r.expected()))

    # Refusals of the procedures themselves, through the engine's "{name}: {message}." template.
    refusals = [
        ("potential_temperature", "T", '"100 K"', "temperature below the accepted range"),
        ("potential_temperature", "p", '"0 Pa"', "pressure of zero"),
        ("airy_isostasy", "h", '"-5 m"', "negative elevation"),
        ("wind_chill", "V", '"0.5 m/s"', "wind too slow for the formula"),
        ("seawater_density", "S", "60", "salinity beyond the formula's range"),
        ("radiocarbon_age", "F", "0", "fraction of zero"),
        ("coriolis_parameter", "lat", "91", "latitude beyond the pole"),
    ]
    for key, symbol, text, why in refusals:
        r = Request(pack, key, with_input(examples[key], symbol, text))
        line = r.expected()
        if not line.startswith('{"outcome":"INVALID_INPUT"'):
            raise GoldenError(f"{key} with {symbol}={text} is not refused")
        out.append((f"{key}: refused, {why}", r.line(), line))

    # The engine's own answers: a unit of the wrong dimension, an undeclared input, a missing
    # input, an unknown key.
    p = pack.procedures["potential_temperature"]
    r = Request(pack, "potential_temperature", with_input(examples["potential_temperature"], "T", '"3 kg"'))
    kind = p["inputs"][0]["kind"]
    out.append(("potential_temperature: a temperature in kilograms", r.line(), outcome_text(
        "INVALID_INPUT",
        f"T is a {kind.replace('_', ' ')}: its unit must be like {pack.si_unit(kind)}, not 'kg'.")))

    r = Request(pack, "potential_temperature", examples["potential_temperature"] + [("q", "0.01")])
    takes = ", ".join(f"{i['symbol']} ({i['meaning']})" for i in p["inputs"])
    out.append(("potential_temperature: an input it does not take", r.line(), outcome_text(
        "INVALID_INPUT", f"'q' is not an input of potential_temperature. It takes: {takes}.")))

    a = pack.procedures["airy_isostasy"]
    given = [(s, t) for s, t in examples["airy_isostasy"] if s in ("h", "rho_c")]
    missing = [i for i in a["inputs"] if i["required"] and i["symbol"] not in dict(given)]
    r = Request(pack, "airy_isostasy", given)
    out.append(("airy_isostasy: the mantle density missing", r.line(), outcome_text(
        "NEEDS_INPUT",
        "airy_isostasy needs " + ", ".join(i["symbol"] for i in missing) + " ("
        + "; ".join(i["meaning"] for i in missing) + "). Example: " + a["structured_example"] + ".")))

    line = '{"key": "potential_temperatures", "inputs": {"T": "298.15 K", "p": "85000 Pa"}}'
    out.append(("an unknown key", line, outcome_text(
        "INVALID_INPUT", "unknown capability 'potential_temperatures'")))
    return out


def render(pack):
    requests, outcomes = [], []
    for comment, line, expected in cases(pack):
        requests += ["# " + comment, line]
        outcomes.append(expected)
    header = ["# Generated by tools/solve-golden/make_golden.py; do not edit."]
    return "\n".join(header + requests) + "\n", "\n".join(outcomes) + "\n"


def main(argv):
    try:
        requests, outcomes = render(Pack(PACK))
    except GoldenError as exc:
        print(f"make_golden: {exc}", file=sys.stderr)
        return 2
    if argv[1:] == ["--check"]:
        stale = []
        for path, text in ((REQUESTS, requests), (OUTCOMES, outcomes)):
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        for path in stale:
            print(f"make_golden: {os.path.relpath(path, ROOT)} is stale; run tools/solve-golden/make_golden.py",
                  file=sys.stderr)
        return 1 if stale else 0
    if argv[1:]:
        print("usage: make_golden.py [--check]", file=sys.stderr)
        return 2
    for path, text in ((REQUESTS, requests), (OUTCOMES, outcomes)):
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
