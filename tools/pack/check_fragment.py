#!/usr/bin/python3
"""Checks a part of the Halvorn pack document: kinds and procedure declarations.

Usage: check_fragment.py FRAGMENT.json [--kinds OTHER_PACK.json] [-v]

The fragment is {"kinds": {...}, "procedures": [...]}, written the way the pack document writes them.
Checked, for every procedure:
  - the record's members in the document's order, a unique key, input and output kinds that are
    declared kinds or "number", the primary output, native, empty conditions and equations;
  - the structured example: every argument is an input, required inputs are all given, a quantity is
    "value unit" whose unit reads (with the engine's unit grammar) to the dimension of the input's kind,
    a plain number for a dimensionless input, a list for a vector, one of the choices for a choice;
  - the templates: two, each "<Name> with name = value unit, ... and name = value unit." stating the
    example's inputs in input order, each value converting back to the example's SI value through the
    unit's scale and offset (a percentage is divided by 100; any other word after a dimensionless value
    only names its unit);
  - the questions: the first two are the templates, no repeats, and the counts of QUESTIONS below;
  - every "number unit" written in a template or question after a quantity reads as a unit.
With --kinds, every kind also declared in OTHER_PACK.json must have the same record there.
With -v, also prints notes: values that convert back only approximately (70 % is 0.7000000000000001)
and the words that name the unit of a dimensionless value.
Exit status 0 when everything holds; every problem is printed.
"""
import json
import math
import re
import sys
from fractions import Fraction

# ---------------------------------------------------------------- unit expressions

PREFIXES = {"G": 1e9, "M": 1e6, "k": 1000.0, "c": 0.01, "m": 0.001, "u": 1e-6, "\u00b5": 1e-6,
            "\u03bc": 1e-6, "n": 1e-9, "p": 1e-12, "f": 1e-15}


def _d(*e):
    return tuple(Fraction(x) for x in (list(e) + [0] * 8)[:8])


# symbol: (dims kg m s A K mol cd rad, scale, takes a prefix)
SYMBOLS = {
    "%": (_d(), 0.01, False), "A": (_d(0, 0, 0, 1), 1.0, True), "C": (_d(0, 0, 1, 1), 1.0, True),
    "F": (_d(-1, -2, 4, 2), 1.0, True), "H": (_d(1, 2, -2, -2), 1.0, True), "J": (_d(1, 2, -2), 1.0, True),
    "K": (_d(0, 0, 0, 0, 1), 1.0, True), "L": (_d(0, 3), 0.001, True), "N": (_d(1, 1, -2), 1.0, True),
    "S": (_d(-1, -2, 3, 2), 1.0, True), "T": (_d(1, 0, -2, -1), 1.0, True), "V": (_d(1, 2, -3, -1), 1.0, True),
    "W": (_d(1, 2, -3), 1.0, True), "g": (_d(1), 0.001, True), "h": (_d(0, 0, 1), 3600.0, False),
    "m": (_d(0, 1), 1.0, True), "s": (_d(0, 0, 1), 1.0, True), "t": (_d(1), 1000.0, False),
    "\u03a9": (_d(1, 2, -3, -2), 1.0, True), "Hz": (_d(0, 0, -1), 1.0, True), "Nm": (_d(1, 2, -2), 1.0, False),
    "Pa": (_d(1, -1, -2), 1.0, True), "VA": (_d(1, 2, -3), 1.0, True), "Wb": (_d(1, 2, -2, -1), 1.0, True),
    "Wh": (_d(1, 2, -2), 3600.0, True), "cd": (_d(0, 0, 0, 0, 0, 0, 1), 1.0, False),
    "eV": (_d(1, 2, -2), 1.602176634e-19, True), "ft": (_d(0, 1), 0.3048, False),
    "hp": (_d(1, 2, -3), 745.6998715822702, False), "hr": (_d(0, 0, 1), 3600.0, False),
    "kg": (_d(1), 1.0, False), "mi": (_d(0, 1), 1609.344, False), "yd": (_d(0, 1), 0.9144, False),
    "yr": (_d(0, 0, 1), 31557600.0, False), "Cal": (_d(1, 2, -2), 4184.0, False),
    "VAr": (_d(1, 2, -3), 1.0, True), "atm": (_d(1, -1, -2), 101325.0, False),
    "bar": (_d(1, -1, -2), 100000.0, True), "cal": (_d(1, 2, -2), 4.184, True),
    "day": (_d(0, 0, 1), 86400.0, False), "mho": (_d(-1, -2, 3, 2), 1.0, False),
    "min": (_d(0, 0, 1), 60.0, False), "mol": (_d(0, 0, 0, 0, 0, 1), 1.0, True),
    "mph": (_d(0, 1, -1), 0.44704, False), "ohm": (_d(1, 2, -3, -2), 1.0, True),
    "rad": (_d(0, 0, 0, 0, 0, 0, 0, 1), 1.0, True), "rpm": (_d(0, 0, -1, 0, 0, 0, 0, 1), 0.10471975511965977, False),
    "var": (_d(1, 2, -3), 1.0, True), "mmHg": (_d(1, -1, -2), 133.322387415, False),
}
SPECIAL = {"\u00b0": (_d(0, 0, 0, 0, 0, 0, 0, 1), 0.017453292519943295, 0.0),
           "deg": (_d(0, 0, 0, 0, 0, 0, 0, 1), 0.017453292519943295, 0.0),
           "rev": (_d(0, 0, 0, 0, 0, 0, 0, 1), 6.283185307179586, 0.0),
           "\u00b0C": (_d(0, 0, 0, 0, 1), 1.0, 273.15), "degC": (_d(0, 0, 0, 0, 1), 1.0, 273.15)}
WORD_EXTRA = "\u00b0\u00b5\u03a9\u03bc"


class UnitError(Exception):
    pass


def read_exponent(text):
    """A dimension exponent: an integer, a fraction p/q or a decimal; None when it does not read."""
    t = text.strip()
    int_re = re.compile(r"[+-]?[0-9]+\Z")
    if "/" in t:
        a, b = t.split("/", 1)
        a, b = a.strip(), b.strip()
        if not int_re.match(a) or not int_re.match(b) or int(b) == 0:
            return None
        return Fraction(int(a), int(b))
    if "." in t:
        ip, fp = t.split(".", 1)
        neg = t.startswith("-")
        ip = ip.lstrip("+-")
        digits = ip + fp
        if not digits or not digits.isdigit() or not digits.isascii() or len(fp) > 18:
            return None
        v = Fraction(int(digits), 10 ** len(fp))
        return -v if neg else v
    if not int_re.match(t):
        return None
    return Fraction(int(t))


def _tokenize(text):
    toks = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c.isspace():
            i += 1
        elif c in "()*/%":
            toks.append(c)
            i += 1
        elif c == "1":
            nxt = text[i + 1] if i + 1 < n else ""
            if nxt and (nxt.isalnum() or nxt in "._"):
                raise UnitError("not a unit")
            toks.append("1")
            i += 1
        elif c == "^":
            m = re.compile(r"\^\(\s*(-?[0-9]+)\s*(/\s*[0-9]+)?\s*\)").match(text, i)
            if not m:
                m = re.compile(r"\^-?[0-9]+(\.[0-9]+)?").match(text, i)
            if not m:
                raise UnitError("not a unit")
            toks.append(m.group(0))
            i = m.end()
        elif (c.isascii() and c.isalpha()) or c in WORD_EXTRA:
            j = i
            while j < n and ((text[j].isascii() and text[j].isalpha()) or text[j] in WORD_EXTRA):
                j += 1
            toks.append(text[i:j])
            i = j
        else:
            raise UnitError("not a unit")
    return toks


def _lookup(tok):
    if tok in SYMBOLS:
        dims, scale, _ = SYMBOLS[tok]
        return dims, scale, 0.0
    if tok in SPECIAL:
        return SPECIAL[tok]
    if len(tok) >= 2 and tok[0] in PREFIXES and tok[1:] in SYMBOLS and SYMBOLS[tok[1:]][2]:
        dims, scale, _ = SYMBOLS[tok[1:]]
        return dims, PREFIXES[tok[0]] * scale, 0.0
    raise UnitError("unknown unit: " + tok)


def _factor(toks, pos):
    if pos[0] >= len(toks):
        raise UnitError("not a unit")
    tok = toks[pos[0]]
    pos[0] += 1
    if tok == "1":
        u = (_d(), 1.0, 0.0)
    elif tok == "(":
        u = _product(toks, pos)
        if pos[0] >= len(toks) or toks[pos[0]] != ")":
            raise UnitError("unbalanced parenthesis")
        pos[0] += 1
    elif tok[0] in ")*/^":
        raise UnitError("not a unit")
    else:
        u = _lookup(tok)
    if pos[0] < len(toks) and toks[pos[0]].startswith("^"):
        e = read_exponent(toks[pos[0]][1:].strip(" ()").replace(" ", ""))
        if e is None:
            raise UnitError("not a unit")
        if u[2] != 0.0:
            raise UnitError("an offset unit cannot be raised to a power")
        pos[0] += 1
        u = (tuple(x * e for x in u[0]), math.pow(u[1], e.numerator / e.denominator), 0.0)
    return u


def _product(toks, pos):
    u = _factor(toks, pos)
    while pos[0] < len(toks) and toks[pos[0]] in ("*", "/"):
        op = toks[pos[0]]
        pos[0] += 1
        v = _factor(toks, pos)
        if u[2] != 0.0 or v[2] != 0.0:
            raise UnitError("an offset unit cannot be combined with another unit")
        if op == "*":
            u = (tuple(a + b for a, b in zip(u[0], v[0])), u[1] * v[1], 0.0)
        else:
            u = (tuple(a - b for a, b in zip(u[0], v[0])), u[1] / v[1], 0.0)
    return u


def unit_parse(text):
    """(dims, scale, offset) of a unit text, or UnitError."""
    t = (text.replace("\u00b2", "^2").replace("\u00b3", "^3").replace("\u00b7", "*").replace("\u22c5", "*")
         .replace("\u2212", "-").replace("**", "^").strip())
    if not t or len(t) > 60:
        raise UnitError("empty or oversized unit")
    toks = _tokenize(t)
    pos = [0]
    u = _product(toks, pos)
    if pos[0] != len(toks):
        raise UnitError("not a unit: " + text)
    return u


# ---------------------------------------------------------------- documented counts

# Questions per procedure (the first two of them are its two templates).
QUESTIONS = {
    "epicentral_distance": 4, "geodesic_distance_azimuth": 4, "moment_magnitude": 4, "local_magnitude": 5,
    "nmo_velocity": 4, "isochron_age": 4, "gutenberg_richter_b_value": 4, "moist_static_energy": 4,
    "moist_air_density": 4, "moist_adiabatic_lapse_rate": 4, "lifting_condensation_level": 5,
    "isothermal_pressure": 4, "hypsometric_thickness": 5, "geopotential_height": 3,
    "equivalent_potential_temperature": 4, "dry_adiabatic_ascent": 4, "mixing_ratio": 4,
    "dewpoint_from_vapor_pressure": 3, "dewpoint_from_relative_humidity": 5, "heat_index": 5,
    "coriolis_parameter": 4, "inertial_period": 4, "geostrophic_wind": 5, "gradient_wind": 5,
    "ekman_transport": 4, "ekman_depth": 4, "brunt_vaisala_frequency": 5, "dipole_inclination": 3,
    "blackbody_flux": 3, "greenhouse_single_layer": 4, "greenhouse_n_layers": 4, "daily_mean_insolation": 4,
    "co2_radiative_forcing": 5, "energy_balance_response": 4, "half_space_heat_flow": 4,
    "gravity_at_latitude": 3, "geotherm_radiogenic": 4, "elastic_constants_from_velocities": 5,
    "darcy_flow": 5, "buried_sphere_anomaly": 5, "bouguer_slab": 4, "airy_isostasy": 5,
}

PROC_MEMBERS = ["key", "name", "topic", "method", "inputs", "outputs", "primary", "assumptions", "conditions",
                "equations", "structured_example", "native", "keywords", "templates", "questions"]
INPUT_HEAD = ["symbol", "kind", "meaning", "required", "type", "choices"]
INPUT_TAIL = ["min", "max", "min_length", "max_length"]
OUTPUT_MEMBERS = ["symbol", "kind", "meaning", "expr"]

# ---------------------------------------------------------------- structured examples

NUM = r"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?"


def parse_example(text):
    """solve('key', a='v u', b=1, c=[1, 2], d='word') -> (key, [(symbol, python value)])"""
    m = re.match(r"solve\('([a-z0-9_]+)'(.*)\)\Z", text)
    if not m:
        raise ValueError("not a solve(...) call")
    rest = m.group(2)
    args = []
    pat = re.compile(r",\s*([A-Za-z_][A-Za-z0-9_]*)=('(?:[^'\\]|\\.)*'|\[[^\]]*\]|" + NUM + r")")
    pos = 0
    while pos < len(rest):
        a = pat.match(rest, pos)
        if not a:
            raise ValueError("cannot read the arguments at: " + rest[pos:])
        raw = a.group(2)
        if raw.startswith("'"):
            val = raw[1:-1]
        elif raw.startswith("["):
            val = [float(x) for x in raw[1:-1].split(",")]
        else:
            val = float(raw)
        args.append((a.group(1), val))
        pos = a.end()
    return m.group(1), args


def split_quantity(text):
    m = re.match(r"\s*(" + NUM + r")\s*(.*?)\s*\Z", text)
    if not m:
        return None
    return float(m.group(1)), m.group(2)


# ---------------------------------------------------------------- templates

def template_values(text):
    """'<Name> with a = 1 u, b = [1, 2] and c = word.' -> (name, [(phrase, value text, unit text)])"""
    if not text.endswith("."):
        raise ValueError("does not end with a full stop")
    head, sep, body = text[:-1].partition(" with ")
    if not sep:
        raise ValueError("no ' with '")
    items = []
    # Cut at ", " and " and " outside brackets.
    parts, depth, cur, i = [], 0, "", 0
    while i < len(body):
        c = body[i]
        if c == "[":
            depth += 1
        elif c == "]":
            depth -= 1
        if depth == 0 and body.startswith(", ", i):
            parts.append(cur)
            cur, i = "", i + 2
            continue
        if depth == 0 and body.startswith(" and ", i) and " = " in body[i + 5:].split(",")[0]:
            parts.append(cur)
            cur, i = "", i + 5
            continue
        cur += c
        i += 1
    parts.append(cur)
    for p in parts:
        name, eq, value = p.partition(" = ")
        if not eq:
            raise ValueError("no ' = ' in %r" % p)
        value = value.strip()
        if value.startswith("["):
            close = value.index("]")
            items.append((name, value[:close + 1], value[close + 1:].strip()))
        else:
            m = re.match(r"(" + NUM + r")\s*(.*)\Z", value)
            if m:
                items.append((name, m.group(1), m.group(2)))
            else:
                items.append((name, value, ""))
    return head, items


def close(a, b, rel=1e-9):
    return math.isfinite(a) and math.isfinite(b) and abs(a - b) <= max(abs(a), abs(b), 1e-300) * rel


# ---------------------------------------------------------------- the checks

class Checker:
    def __init__(self):
        self.problems = []
        self.notes = []

    def bad(self, where, what):
        self.problems.append("%s: %s" % (where, what))

    def check_kinds(self, kinds):
        dims = {}
        for name, rec in kinds.items():
            d = rec.get("dim")
            if not isinstance(d, list) or len(d) != 8 or not all(isinstance(x, str) for x in d):
                self.bad(name, "dim must be a list of eight texts")
                continue
            exps = [read_exponent(x) for x in d]
            if any(e is None for e in exps):
                self.bad(name, "dim does not read")
                continue
            dims[name] = tuple(exps)
            try:
                u = unit_parse(rec.get("unit", ""))
            except UnitError as e:
                self.bad(name, "unit %r: %s" % (rec.get("unit"), e))
                continue
            if u[0] != dims[name]:
                self.bad(name, "unit %r is not of the dimension %s" % (rec["unit"], d))
            if u[1] != 1.0 or u[2] != 0.0:
                self.bad(name, "unit %r is not the SI unit (scale %r)" % (rec["unit"], u[1]))
            if not isinstance(rec.get("difference"), bool):
                self.bad(name, "difference must be true or false")
            if list(rec) != ["unit", "dim", "difference"]:
                self.bad(name, "members %s, expected unit, dim, difference" % list(rec))
        return dims

    def check_procedure(self, p, kinds, dims):
        key = p.get("key", "?")
        if list(p) != PROC_MEMBERS:
            self.bad(key, "members %s, expected %s" % (list(p), PROC_MEMBERS))
        if p.get("native") is not True:
            self.bad(key, "native must be true")
        if p.get("conditions") != [] or p.get("equations") != []:
            self.bad(key, "conditions and equations must be empty")
        for f in ("name", "topic", "method", "structured_example"):
            if not isinstance(p.get(f), str) or not p.get(f):
                self.bad(key, "%s must be a non-empty text" % f)
        for f in ("assumptions", "keywords"):
            if not p.get(f) or not all(isinstance(x, str) and x for x in p[f]):
                self.bad(key, "%s must be a non-empty list of texts" % f)
        ins = p.get("inputs", [])
        outs = p.get("outputs", [])
        syms = [i.get("symbol") for i in ins]
        if len(set(syms)) != len(syms):
            self.bad(key, "repeated input symbols")
        for i in ins:
            members = list(i)
            if members[:6] != INPUT_HEAD or members[6:] != [m for m in INPUT_TAIL if m in members[6:]]:
                self.bad(key, "input %s members %s" % (i.get("symbol"), members))
            if i.get("kind") != "number" and i.get("kind") not in kinds:
                self.bad(key, "input %s: kind %r is not declared" % (i.get("symbol"), i.get("kind")))
            if not isinstance(i.get("required"), bool):
                self.bad(key, "input %s: required must be true or false" % i.get("symbol"))
            t = i.get("type")
            if t not in ("number", "choice", "integer", "vector"):
                self.bad(key, "input %s: type %r" % (i.get("symbol"), t))
            if (t == "choice") != bool(i.get("choices")):
                self.bad(key, "input %s: choices go with the type choice" % i.get("symbol"))
            if t in ("choice", "integer", "vector") and i.get("kind") != "number":
                self.bad(key, "input %s: a %s input has the kind number" % (i.get("symbol"), t))
        for o in outs:
            if list(o) != OUTPUT_MEMBERS or o["expr"] is not None:
                self.bad(key, "output %s: members %s, a null expr" % (o.get("symbol"), list(o)))
            if o.get("kind") != "number" and o.get("kind") not in kinds:
                self.bad(key, "output %s: kind %r is not declared" % (o.get("symbol"), o.get("kind")))
        if not outs or p.get("primary") != outs[0].get("symbol"):
            self.bad(key, "primary must be the first output")

        # structured example
        try:
            ekey, args = parse_example(p.get("structured_example", ""))
        except ValueError as e:
            self.bad(key, "structured example: %s" % e)
            return
        if ekey != key:
            self.bad(key, "structured example names %r" % ekey)
        by_sym = {i["symbol"]: i for i in ins}
        order = [s for s, _ in args]
        if order != [s for s in syms if s in order]:
            self.bad(key, "structured example arguments are not in input order: %s" % order)
        for i in ins:
            if i["required"] and i["symbol"] not in order:
                self.bad(key, "structured example lacks the required input %s" % i["symbol"])
        si = {}
        for sym, val in args:
            spec = by_sym.get(sym)
            if spec is None:
                self.bad(key, "structured example: %s is not an input" % sym)
                continue
            if spec["type"] == "vector":
                if not isinstance(val, list):
                    self.bad(key, "structured example: %s must be a list" % sym)
                elif "min_length" in spec and len(val) < spec["min_length"]:
                    self.bad(key, "structured example: %s is shorter than its min_length" % sym)
                si[sym] = val
            elif spec["type"] == "choice":
                if val not in spec["choices"]:
                    self.bad(key, "structured example: %s=%r is not a choice" % (sym, val))
                si[sym] = val
            elif spec["kind"] == "number":
                if not isinstance(val, float):
                    self.bad(key, "structured example: %s must be a plain number" % sym)
                    continue
                if spec["type"] == "integer" and val != int(val):
                    self.bad(key, "structured example: %s must be whole" % sym)
                si[sym] = val
            else:
                q = split_quantity(val) if isinstance(val, str) else None
                if q is None or not q[1]:
                    self.bad(key, "structured example: %s=%r must be 'value unit'" % (sym, val))
                    continue
                try:
                    u = unit_parse(q[1])
                except UnitError as e:
                    self.bad(key, "structured example: %s unit %r: %s" % (sym, q[1], e))
                    continue
                if u[0] != dims.get(spec["kind"]):
                    self.bad(key, "structured example: %s unit %r is not a %s" % (sym, q[1], spec["kind"]))
                    continue
                off = 0.0 if kinds[spec["kind"]]["difference"] else u[2]
                si[sym] = q[0] * u[1] + off

        # templates
        temps = p.get("templates", [])
        if len(temps) != 2:
            self.bad(key, "%d templates, expected 2" % len(temps))
        for t in temps:
            self.check_template(key, t, args, by_sym, si, kinds, dims)
        qs = p.get("questions", [])
        want = QUESTIONS.get(key)
        if want is None:
            self.notes.append("%s: no documented question count" % key)
        elif len(qs) != want:
            self.bad(key, "%d questions, expected %d" % (len(qs), want))
        if qs[:2] != temps:
            self.bad(key, "the first two questions must be the templates")
        if len(set(qs)) != len(qs):
            self.bad(key, "repeated questions")
        for q in qs:
            if not q or q != q.strip() or "  " in q:
                self.bad(key, "question %r: stray blanks" % q)
            self.check_units_in_text(key, q)

    def check_template(self, key, text, args, by_sym, si, kinds, dims):
        try:
            head, items = template_values(text)
        except ValueError as e:
            self.bad(key, "template %r: %s" % (text, e))
            return
        if not head[:1].isupper():
            self.bad(key, "template %r: the name starts with a capital" % text)
        if len(items) != len(args):
            self.bad(key, "template %r states %d inputs, the example %d" % (text, len(items), len(args)))
            return
        for (phrase, vtext, utext), (sym, _) in zip(items, args):
            spec = by_sym.get(sym)
            if spec is None or sym not in si:
                continue
            want = si[sym]
            where = "template %r, %s" % (text, phrase)
            if spec["type"] == "vector":
                try:
                    got = json.loads(vtext)
                except ValueError:
                    self.bad(key, where + ": not a list")
                    continue
                if len(got) != len(want) or not all(close(float(a), b) for a, b in zip(got, want)):
                    self.bad(key, where + ": list differs from the example")
                continue
            if spec["type"] == "choice":
                if vtext != want or utext:
                    self.bad(key, where + ": choice differs from the example")
                continue
            try:
                v = float(vtext)
            except ValueError:
                self.bad(key, where + ": %r is not a number" % vtext)
                continue
            if spec["kind"] == "number":
                if utext == "%":
                    got = v * 0.01
                else:
                    got = v
                    if utext:
                        self.notes.append("%s: %s: %r names the unit of a plain number" % (key, phrase, utext))
                if spec["type"] == "integer" and (utext or vtext != str(int(want))):
                    self.bad(key, where + ": a whole number is written plainly")
            else:
                try:
                    u = unit_parse(utext)
                except UnitError as e:
                    self.bad(key, where + ": unit %r: %s" % (utext, e))
                    continue
                if u[0] != dims[spec["kind"]]:
                    self.bad(key, where + ": unit %r is not a %s" % (utext, spec["kind"]))
                    continue
                off = 0.0 if kinds[spec["kind"]]["difference"] else u[2]
                got = v * u[1] + off
            if not close(got, want):
                self.bad(key, where + ": %r converts to %r, the example has %r" % (vtext + " " + utext, got, want))
            elif got != want:
                self.notes.append("%s: %s: %s %s converts to %r, the example has %r"
                                  % (key, phrase, vtext, utext, got, want))

    def check_units_in_text(self, key, text):
        """A number followed by a unit-like word: the unit must read (dimensionless labels excepted)."""
        labels = {"ppm", "Myr", "yr", "1/yr"}
        for m in re.finditer(r"(?<![\w.^/])(" + NUM + r") ([^\s,?.:]+(?:\.[^\s,?.:]+)*)", text):
            unit = m.group(2).rstrip(")") if m.group(2).count(")") > m.group(2).count("(") else m.group(2)
            if unit in labels or not re.match(r"[A-Za-z%\u00b0\u00b5\u03bc\u03a9(]", unit):
                continue
            if unit.islower() and unit.isalpha() and unit not in SYMBOLS and unit not in SPECIAL and \
                    not (len(unit) > 1 and unit[0] in PREFIXES and unit[1:] in SYMBOLS):
                continue  # an ordinary word after a number ("2 fully absorbing layers")
            try:
                unit_parse(unit)
            except UnitError as e:
                self.bad(key, "%r: unit %r after %s: %s" % (text, unit, m.group(1), e))


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        doc = json.load(f)
    c = Checker()
    kinds = doc.get("kinds", {})
    dims = c.check_kinds(kinds)
    procs = doc.get("procedures", [])
    keys = [p.get("key") for p in procs]
    if len(set(keys)) != len(keys):
        c.bad("procedures", "repeated keys")
    used = set()
    for p in procs:
        c.check_procedure(p, kinds, dims)
        for r in p.get("inputs", []) + p.get("outputs", []):
            used.add(r.get("kind"))
    for k in sorted(set(kinds) - used):
        c.bad(k, "a kind that nothing uses")
    if set(QUESTIONS) - set(keys):
        c.bad("procedures", "missing %s" % sorted(set(QUESTIONS) - set(keys)))
    if "--kinds" in argv:
        with open(argv[argv.index("--kinds") + 1], encoding="utf-8") as f:
            other = json.load(f).get("kinds", {})
        for k in sorted(set(kinds) & set(other)):
            if kinds[k] != other[k]:
                c.bad(k, "differs from the other document: %s against %s" % (kinds[k], other[k]))
    if "-v" in argv:
        for n in dict.fromkeys(c.notes):
            print("note:", n)
    for pr in c.problems:
        print("PROBLEM:", pr)
    print("%d kinds, %d procedures, %d templates, %d questions; %d problems"
          % (len(kinds), len(procs), sum(len(p.get("templates", [])) for p in procs),
             sum(len(p.get("questions", [])) for p in procs), len(c.problems)))
    return 1 if c.problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
