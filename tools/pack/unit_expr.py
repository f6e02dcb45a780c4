"""The engine's unit expressions, read the same way in Python for the pack checker.

unit_parse(text) gives (dim, scale, offset) with dim a tuple of eight Fractions over kg, m, s, A,
K, mol, cd, rad, or raises UnitError with the engine's message. Same table, prefixes, special
names and grammar as the engine's reader, so a unit text that passes here passes there.
"""

from fractions import Fraction
import math

DIMS = ("kg", "m", "s", "A", "K", "mol", "cd", "rad")


class UnitError(ValueError):
    pass


def _d(**exps):
    return tuple(Fraction(exps.get(name, 0)) for name in DIMS)


# symbol: (dimension, scale, takes a prefix)
SYMBOLS = {
    "%": (_d(), 0.01, False),
    "A": (_d(A=1), 1.0, True),
    "C": (_d(s=1, A=1), 1.0, True),
    "F": (_d(kg=-1, m=-2, s=4, A=2), 1.0, True),
    "H": (_d(kg=1, m=2, s=-2, A=-2), 1.0, True),
    "J": (_d(kg=1, m=2, s=-2), 1.0, True),
    "K": (_d(K=1), 1.0, True),
    "L": (_d(m=3), 0.001, True),
    "N": (_d(kg=1, m=1, s=-2), 1.0, True),
    "S": (_d(kg=-1, m=-2, s=3, A=2), 1.0, True),
    "T": (_d(kg=1, s=-2, A=-1), 1.0, True),
    "V": (_d(kg=1, m=2, s=-3, A=-1), 1.0, True),
    "W": (_d(kg=1, m=2, s=-3), 1.0, True),
    "g": (_d(kg=1), 0.001, True),
    "h": (_d(s=1), 3600.0, False),
    "m": (_d(m=1), 1.0, True),
    "s": (_d(s=1), 1.0, True),
    "t": (_d(kg=1), 1000.0, False),
    "\u03a9": (_d(kg=1, m=2, s=-3, A=-2), 1.0, True),
    "Hz": (_d(s=-1), 1.0, True),
    "Nm": (_d(kg=1, m=2, s=-2), 1.0, False),
    "Pa": (_d(kg=1, m=-1, s=-2), 1.0, True),
    "VA": (_d(kg=1, m=2, s=-3), 1.0, True),
    "Wb": (_d(kg=1, m=2, s=-2, A=-1), 1.0, True),
    "Wh": (_d(kg=1, m=2, s=-2), 3600.0, True),
    "cd": (_d(cd=1), 1.0, False),
    "eV": (_d(kg=1, m=2, s=-2), 1.602176634e-19, True),
    "ft": (_d(m=1), 0.3048, False),
    "hp": (_d(kg=1, m=2, s=-3), 745.6998715822702, False),
    "hr": (_d(s=1), 3600.0, False),
    "kg": (_d(kg=1), 1.0, False),
    "mi": (_d(m=1), 1609.344, False),
    "yd": (_d(m=1), 0.9144, False),
    "yr": (_d(s=1), 31557600.0, False),
    "Cal": (_d(kg=1, m=2, s=-2), 4184.0, False),
    "VAr": (_d(kg=1, m=2, s=-3), 1.0, True),
    "atm": (_d(kg=1, m=-1, s=-2), 101325.0, False),
    "bar": (_d(kg=1, m=-1, s=-2), 100000.0, True),
    "cal": (_d(kg=1, m=2, s=-2), 4.184, True),
    "day": (_d(s=1), 86400.0, False),
    "mho": (_d(kg=-1, m=-2, s=3, A=2), 1.0, False),
    "min": (_d(s=1), 60.0, False),
    "mol": (_d(mol=1), 1.0, True),
    "mph": (_d(m=1, s=-1), 0.44704, False),
    "ohm": (_d(kg=1, m=2, s=-3, A=-2), 1.0, True),
    "rad": (_d(rad=1), 1.0, True),
    "rpm": (_d(s=-1, rad=1), 0.10471975511965977, False),
    "var": (_d(kg=1, m=2, s=-3), 1.0, True),
    "mmHg": (_d(kg=1, m=-1, s=-2), 133.322387415, False),
}

# name: (dimension, scale, offset); tried only when the table has no entry
SPECIAL = {
    "\u00b0": (_d(rad=1), 0.017453292519943295, 0.0),
    "deg": (_d(rad=1), 0.017453292519943295, 0.0),
    "rev": (_d(rad=1), 6.283185307179586, 0.0),
    "\u00b0C": (_d(K=1), 1.0, 273.15),
    "degC": (_d(K=1), 1.0, 273.15),
}

PREFIXES = {"G": 1e9, "M": 1e6, "k": 1000.0, "c": 0.01, "m": 0.001, "u": 1e-6, "\u00b5": 1e-6,
            "\u03bc": 1e-6, "n": 1e-9, "p": 1e-12, "f": 1e-15}

WORD_CHARS = set("\u00b0\u00b5\u03a9\u03bc")


def _normalize(text):
    table = {"\u00b2": "^2", "\u00b3": "^3", "\u00b7": "*", "\u22c5": "*", "\u2212": "-"}
    return "".join(table.get(c, c) for c in text).replace("**", "^")


def _tokenize(chars, original):
    tokens = []
    i = 0
    n = len(chars)

    def fail():
        raise UnitError(f"not a unit: {original}")

    while i < n:
        c = chars[i]
        if c.isspace():
            i += 1
        elif c in "()*/%":
            tokens.append(c)
            i += 1
        elif c == "1":
            nxt = chars[i + 1] if i + 1 < n else ""
            if nxt and (nxt.isalnum() or nxt in "._"):
                fail()
            tokens.append("1")
            i += 1
        elif c == "^":
            j = i + 1
            if j < n and chars[j] == "(":
                j += 1
                while j < n and chars[j].isspace():
                    j += 1
                if j < n and chars[j] == "-":
                    j += 1
                k = j
                while j < n and chars[j].isdigit():
                    j += 1
                if j == k:
                    fail()
                while j < n and chars[j].isspace():
                    j += 1
                if j < n and chars[j] == "/":
                    j += 1
                    while j < n and chars[j].isspace():
                        j += 1
                    k = j
                    while j < n and chars[j].isdigit():
                        j += 1
                    if j == k:
                        fail()
                    while j < n and chars[j].isspace():
                        j += 1
                if j >= n or chars[j] != ")":
                    fail()
                j += 1
            else:
                if j < n and chars[j] == "-":
                    j += 1
                k = j
                while j < n and chars[j].isdigit():
                    j += 1
                if j == k:
                    fail()
                if j + 1 < n and chars[j] == "." and chars[j + 1].isdigit():
                    j += 1
                    while j < n and chars[j].isdigit():
                        j += 1
            tokens.append(chars[i:j])
            i = j
        elif (c.isascii() and c.isalpha()) or c in WORD_CHARS:
            j = i
            while j < n and ((chars[j].isascii() and chars[j].isalpha()) or chars[j] in WORD_CHARS):
                j += 1
            tokens.append(chars[i:j])
            i = j
        else:
            fail()
    return tokens


def read_exponent(text):
    """An exponent text as a Fraction, or None (integer, fraction or decimal)."""
    t = text.strip()

    def integer(s):
        s = s.strip()
        body = s[1:] if s[:1] in "+-" else s
        if not body or not body.isdigit() or not body.isascii():
            return None
        v = int(s)
        return v if -(2 ** 63) <= v < 2 ** 63 else None

    if "/" in t:
        num_text, den_text = t.split("/", 1)
        num, den = integer(num_text), integer(den_text)
        if num is None or den is None or den == 0:
            return None
        return Fraction(num, den)
    if "." in t:
        whole, frac = t.split(".", 1)
        negative = t.startswith("-")
        whole = whole.lstrip("+-")
        digits = whole + frac
        if not digits or not digits.isdigit() or not digits.isascii() or len(frac) > 18:
            return None
        v = int(digits)
        if v >= 2 ** 63:
            return None
        return Fraction(-v if negative else v, 10 ** len(frac))
    v = integer(t)
    return None if v is None else Fraction(v)


class _Parser:
    def __init__(self, tokens, original):
        self.tokens = tokens
        self.pos = 0
        self.original = original

    def fail(self):
        raise UnitError(f"not a unit: {self.original}")

    def product(self):
        dim, scale, offset = self.factor()
        while self.pos < len(self.tokens) and self.tokens[self.pos] in ("*", "/"):
            op = self.tokens[self.pos]
            self.pos += 1
            rdim, rscale, roffset = self.factor()
            if offset != 0.0 or roffset != 0.0:
                raise UnitError("an offset unit cannot be combined with another unit")
            if op == "*":
                dim = tuple(a + b for a, b in zip(dim, rdim))
                scale = scale * rscale
            else:
                dim = tuple(a - b for a, b in zip(dim, rdim))
                scale = scale / rscale
            offset = 0.0
        return dim, scale, offset

    def factor(self):
        if self.pos >= len(self.tokens):
            self.fail()
        tok = self.tokens[self.pos]
        self.pos += 1
        if tok == "1":
            dim, scale, offset = _d(), 1.0, 0.0
        elif tok == "(":
            dim, scale, offset = self.product()
            if self.pos >= len(self.tokens) or self.tokens[self.pos] != ")":
                raise UnitError("unbalanced parenthesis")
            self.pos += 1
        elif tok[0] in ")*/^":
            self.fail()
        elif tok in SYMBOLS:
            dim, scale, _ = SYMBOLS[tok]
            offset = 0.0
        elif tok in SPECIAL:
            dim, scale, offset = SPECIAL[tok]
        elif len(tok) >= 2 and tok[0] in PREFIXES and tok[1:] in SYMBOLS and SYMBOLS[tok[1:]][2]:
            dim, base, _ = SYMBOLS[tok[1:]]
            scale = PREFIXES[tok[0]] * base
            offset = 0.0
        else:
            raise UnitError(f"unknown unit: {tok}")
        if self.pos < len(self.tokens) and self.tokens[self.pos].startswith("^"):
            text = self.tokens[self.pos][1:].strip(" ()").replace(" ", "")
            power = read_exponent(text)
            if power is None:
                self.fail()
            if offset != 0.0:
                raise UnitError("an offset unit cannot be raised to a power")
            self.pos += 1
            scale = math.pow(scale, float(power.numerator) / float(power.denominator))
            dim = tuple(e * power for e in dim)
        return dim, scale, offset


def unit_parse(text):
    """(dim, scale, offset) of a unit text, or UnitError with the engine's message."""
    chars = _normalize(text).strip()
    if len(chars) == 0 or len(chars) > 60:
        raise UnitError("empty or oversized unit")
    tokens = _tokenize(chars, text)
    parser = _Parser(tokens, text)
    result = parser.product()
    if parser.pos != len(tokens):
        raise UnitError(f"not a unit: {text}")
    return result


def dim_text(dim):
    """A dimension as the pack's eight exponent texts."""
    return [str(e) for e in dim]
