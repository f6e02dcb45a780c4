#!/usr/bin/env python3
"""Checks the pack document (assets/halvorn.pack.json) or a fragment of it.

    python3 tools/pack/check_pack.py [DOCUMENT]
    python3 tools/pack/check_pack.py --fragment FRAGMENT [DOCUMENT]

The first form checks the whole document; the second checks the procedures and kinds of a fragment
({"kinds": {...}, "procedures": [...]}) against the rules, with the document's kinds added to the
fragment's. Prints every fault found and a summary; exit status 0 when there is none.
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pack_format import format_pack, load  # noqa: E402
from unit_expr import UnitError, read_exponent, unit_parse  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DOCUMENT = os.path.join(HERE, "..", "..", "assets", "halvorn.pack.json")

# The 85 capability keys in document order: keys o to w grouped by field, then keys a to n.
KEYS_OW = [
    "potential_temperature", "temperature_from_potential_temperature", "virtual_temperature", "scale_height",
    "standard_atmosphere_pressure", "standard_atmosphere_height", "pressure_with_lapse_rate",
    "saturation_vapor_pressure", "saturation_mixing_ratio", "specific_humidity_from_dewpoint",
    "relative_humidity_from_dewpoint",
    "wind_speed_direction", "wind_components", "wind_chill", "rossby_wave_speed", "rossby_number",
    "wien_peak_wavelength", "solar_elevation_angle", "planetary_equilibrium_temperature",
    "sound_speed_seawater", "seawater_potential_temperature", "seawater_freezing_point", "seawater_density_surface",
    "seawater_density", "seawater_adiabatic_gradient", "pure_water_density",
    "wave_dispersion", "shallow_water_wave", "ocean_pressure_from_depth", "ocean_depth_from_pressure",
    "radiometric_age", "radiocarbon_age", "radioactive_decay_remaining", "potassium_argon_age",
    "sp_epicentral_distance", "seismic_velocities_from_young", "seismic_velocities_from_moduli",
    "seafloor_depth_age", "pratt_isostasy", "plate_velocity", "paleolatitude",
    "stream_power", "stokes_settling_velocity",
]
KEYS_AN = [
    "epicentral_distance", "geodesic_distance_azimuth", "moment_magnitude", "local_magnitude",
    "nmo_velocity", "isochron_age", "gutenberg_richter_b_value",
    "moist_static_energy", "moist_air_density", "moist_adiabatic_lapse_rate", "lifting_condensation_level",
    "isothermal_pressure", "hypsometric_thickness", "geopotential_height", "equivalent_potential_temperature",
    "dry_adiabatic_ascent",
    "mixing_ratio", "dewpoint_from_vapor_pressure", "dewpoint_from_relative_humidity", "heat_index",
    "coriolis_parameter", "inertial_period", "geostrophic_wind", "gradient_wind", "ekman_transport", "ekman_depth",
    "brunt_vaisala_frequency", "dipole_inclination",
    "blackbody_flux", "greenhouse_single_layer", "greenhouse_n_layers", "daily_mean_insolation",
    "co2_radiative_forcing", "energy_balance_response",
    "half_space_heat_flow", "gravity_at_latitude", "geotherm_radiogenic", "elastic_constants_from_velocities",
    "darcy_flow", "buried_sphere_anomaly", "bouguer_slab", "airy_isostasy",
]
KEYS = KEYS_OW + KEYS_AN

# Each capability's inputs in the order the native dispatcher passes them; "?" marks an optional
# input (one the dispatcher fills with a default when a request leaves it out).
INPUTS = {
    'ocean_depth_from_pressure': 'p lat',
    'ocean_pressure_from_depth': 'depth lat',
    'paleolatitude': 'I_deg',
    'planetary_equilibrium_temperature': 'S albedo',
    'plate_velocity': 'pole_lat pole_lon omega lat lon',
    'potassium_argon_age': 'ratio lam? lam_e?',
    'potential_temperature': 'T p',
    'pratt_isostasy': 'h rho0 D',
    'pressure_with_lapse_rate': 'p0 T0 gamma z',
    'pure_water_density': 'T',
    'radioactive_decay_remaining': 'half_life t',
    'radiocarbon_age': 'F',
    'radiometric_age': 'ratio half_life',
    'relative_humidity_from_dewpoint': 'T Td',
    'rossby_number': 'U L lat',
    'rossby_wave_speed': 'U lat Lx',
    'saturation_mixing_ratio': 'p T',
    'saturation_vapor_pressure': 'T',
    'scale_height': 'T',
    'seafloor_depth_age': 't dr? Tm? Tw? alpha? kappa? rho_m? rho_w?',
    'seawater_adiabatic_gradient': 'S T p',
    'seawater_density': 'S T p',
    'seawater_density_surface': 'S T',
    'seawater_freezing_point': 'S p?',
    'seawater_potential_temperature': 'S T p pr?',
    'seismic_velocities_from_moduli': 'K mu rho',
    'seismic_velocities_from_young': 'E nu rho',
    'shallow_water_wave': 'h distance?',
    'solar_elevation_angle': 'lat decl H',
    'sound_speed_seawater': 'S T p',
    'sp_epicentral_distance': 'dt vp vs',
    'specific_humidity_from_dewpoint': 'p Td',
    'standard_atmosphere_height': 'p',
    'standard_atmosphere_pressure': 'z',
    'stokes_settling_velocity': 'd rho_s rho_f mu',
    'stream_power': 'Q S w? rho?',
    'temperature_from_potential_temperature': 'theta p',
    'virtual_temperature': 'T w',
    'wave_dispersion': 'T h',
    'wien_peak_wavelength': 'T',
    'wind_chill': 'T V',
    'wind_components': 'speed direction',
    'wind_speed_direction': 'u v',
    'airy_isostasy': 'h rho_c rho_m tc?',
    'blackbody_flux': 'T eps?',
    'bouguer_slab': 'drho h',
    'brunt_vaisala_frequency': 'theta dtheta_dz',
    'buried_sphere_anomaly': 'drho R z',
    'co2_radiative_forcing': 'C C0 lam?',
    'coriolis_parameter': 'lat',
    'daily_mean_insolation': 'lat decl S0',
    'darcy_flow': 'K A dh L n?',
    'dewpoint_from_relative_humidity': 'T RH',
    'dewpoint_from_vapor_pressure': 'e',
    'dipole_inclination': 'lat',
    'dry_adiabatic_ascent': 'T dz',
    'ekman_depth': 'Az lat',
    'ekman_transport': 'tau lat rho?',
    'elastic_constants_from_velocities': 'Vp Vs rho',
    'energy_balance_response': 'F lam C t',
    'epicentral_distance': 'lat1 lon1 lat2 lon2',
    'equivalent_potential_temperature': 'p T Td',
    'geodesic_distance_azimuth': 'lat1 lon1 lat2 lon2',
    'geopotential_height': 'z',
    'geostrophic_wind': 'lat dz dn',
    'geotherm_radiogenic': 'T0 q0 k A z',
    'gradient_wind': 'lat R Vg flow',
    'gravity_at_latitude': 'lat z?',
    'greenhouse_n_layers': 'S albedo N',
    'greenhouse_single_layer': 'S albedo eps',
    'gutenberg_richter_b_value': 'mags Mc dM?',
    'half_space_heat_flow': 't dT? k? kappa?',
    'heat_index': 'T RH',
    'hypsometric_thickness': 'p1 p2 Tv',
    'inertial_period': 'lat',
    'isochron_age': 'x y lam?',
    'isothermal_pressure': 'p0 T z',
    'lifting_condensation_level': 'p T Td',
    'local_magnitude': 'A r',
    'mixing_ratio': 'e p',
    'moist_adiabatic_lapse_rate': 'T p',
    'moist_air_density': 'p T w',
    'moist_static_energy': 'z T q',
    'moment_magnitude': 'M0',
    'nmo_velocity': 'x t',
}

# How many questions each capability documents (the first two are its two templates).
QUESTIONS_AN = {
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
QUESTIONS = {**{k: 4 for k in KEYS_OW}, **QUESTIONS_AN}
TEMPLATES = 2

PROCEDURE_MEMBERS = ["key", "name", "topic", "method", "inputs", "outputs", "primary", "assumptions", "conditions",
                     "equations", "structured_example", "native", "keywords", "templates", "questions"]
INPUT_MEMBERS = ["symbol", "kind", "meaning", "required", "type", "choices", "min", "max", "min_length", "max_length"]
OUTPUT_MEMBERS = ["symbol", "kind", "meaning", "expr"]
INPUT_TYPES = {"number", "choice", "integer", "vector"}
TOP_LEVEL = {"model": "halvorn", "distribution": "halvorn-qorven", "version": "1.0.3", "relations": [],
             "skipped": [], "labels": {}, "terms": None}
FORM_MEMBERS = ["q", "outcome", "key", "inputs", "checks"]
CHECK_MEMBERS = ["q", "inputs"]
TOP_ORDER = ["model", "distribution", "version", "kinds", "procedures", "relations", "skipped", "forms", "labels",
             "terms"]

NUMBER = r"-?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?"
TOLERANCE = 1e-9


def close(a, b):
    return math.isfinite(a) and math.isfinite(b) and abs(a - b) <= max(abs(a), abs(b), 1e-300) * TOLERANCE


class Checker:
    def __init__(self):
        self.faults = []

    def fault(self, where, text):
        self.faults.append(f"{where}: {text}")

    # ------------------------------------------------------------------ kinds
    def kinds(self, kinds):
        dims = {}
        for name, record in kinds.items():
            where = f"kind {name}"
            if not re.fullmatch(r"[a-z][a-z_]*", name) or name == "number":
                self.fault(where, "not a kind name")
            if list(record) != ["unit", "dim", "difference"]:
                self.fault(where, f"members {list(record)}, expected unit, dim, difference")
            texts = record.get("dim")
            if not isinstance(texts, list) or len(texts) != 8 or not all(isinstance(t, str) for t in texts):
                self.fault(where, "dim must be eight exponent texts")
                continue
            exps = [read_exponent(t) for t in texts]
            if any(e is None for e in exps):
                self.fault(where, f"dim {texts} does not read")
                continue
            if any(str(e) != t for e, t in zip(exps, texts)):
                self.fault(where, f"dim {texts} is not in its reduced form")
            dims[name] = tuple(exps)
            unit = record.get("unit")
            try:
                dim, scale, offset = unit_parse(unit if isinstance(unit, str) else "")
            except UnitError as e:
                self.fault(where, f"unit {unit!r}: {e}")
                continue
            if dim != tuple(exps):
                self.fault(where, f"unit {unit!r} has the dimension {[str(d) for d in dim]}, not {texts}")
            if scale != 1.0 or offset != 0.0:
                self.fault(where, f"unit {unit!r} is not an SI unit (scale {scale}, offset {offset})")
            difference = record.get("difference")
            if difference is not (name == "temperature_difference"):
                self.fault(where, f"difference {difference!r}")
        if list(kinds) != sorted(kinds):
            self.fault("kinds", "not sorted by name")
        return dims

    # ------------------------------------------------------------------ structured example
    def example_args(self, where, proc):
        text = proc.get("structured_example", "")
        m = re.fullmatch(r"solve\('([a-z_0-9]+)'((?:, [A-Za-z_][A-Za-z_0-9]*=(?:'[^']*'|\[[^\]]*\]|[^,\[\]']+))*)\)",
                         text)
        if not m:
            self.fault(where, f"structured example {text!r} is not a solve call")
            return None
        if m.group(1) != proc.get("key"):
            self.fault(where, f"structured example names {m.group(1)}")
        args = []
        for a in re.finditer(r", ([A-Za-z_][A-Za-z_0-9]*)=('[^']*'|\[[^\]]*\]|[^,\[\]']+)", m.group(2)):
            args.append((a.group(1), a.group(2)))
        return args

    def example_value(self, where, spec, kind_dim, raw):
        """The SI value a structured example gives an input: a float, a list of floats or a text."""
        kind = spec.get("kind")
        typ = spec.get("type")
        if raw.startswith("["):
            if typ != "vector":
                self.fault(where, f"a list for a {typ} input")
                return None
            items = [s.strip() for s in raw[1:-1].split(",")]
            if not all(re.fullmatch(NUMBER, s) for s in items):
                self.fault(where, f"list {raw} holds something that is not a number")
                return None
            return [float(s) for s in items]
        if raw.startswith("'"):
            body = raw[1:-1]
            if typ == "choice":
                if body not in spec.get("choices", []):
                    self.fault(where, f"{body!r} is not one of the choices")
                return body
            m = re.fullmatch(rf"({NUMBER}) (.+)", body)
            if not m:
                self.fault(where, f"{body!r} is not a number and a unit")
                return None
            if kind == "number":
                self.fault(where, f"{body!r}: a unit for an input of kind number")
                return None
            try:
                dim, scale, offset = unit_parse(m.group(2))
            except UnitError as e:
                self.fault(where, f"unit {m.group(2)!r}: {e}")
                return None
            if kind_dim is None:
                return None
            if dim != kind_dim:
                self.fault(where, f"unit {m.group(2)!r} is not of the kind {kind}")
                return None
            return float(m.group(1)) * scale + (0.0 if kind == "temperature_difference" else offset)
        if not re.fullmatch(NUMBER, raw):
            self.fault(where, f"{raw!r} is not a number")
            return None
        if kind != "number":
            self.fault(where, f"{raw} without a unit for an input of kind {kind}")
            return None
        if typ == "integer" and not re.fullmatch(r"-?\d+", raw):
            self.fault(where, f"{raw} is not a whole number")
        return float(raw)

    # ------------------------------------------------------------------ templates
    def template_items(self, where, text, title):
        if not text.endswith("."):
            self.fault(where, "does not end with a full stop")
            return None
        head, sep, body = text[:-1].partition(" with ")
        if not sep:
            self.fault(where, "has no \"with\"")
            return None
        if title is not None and head != title:
            self.fault(where, f"title {head!r} is not the first keyword with an upper-case first letter")
        if not head or head[0] != head[0].upper():
            self.fault(where, f"title {head!r} does not begin with an upper-case letter")
        pieces = re.split(r"(, | and )", body)
        items = [pieces[0]]
        for i in range(1, len(pieces), 2):
            if " = " in pieces[i + 1]:
                items.append(pieces[i + 1])
            else:
                items[-1] += pieces[i] + pieces[i + 1]
        out = []
        for item in items:
            name, eq, value = item.partition(" = ")
            if not eq or not name or not value:
                self.fault(where, f"{item!r} is not \"name = value\"")
                return None
            out.append((name, value))
        return out

    def template_value(self, where, spec, kind_dim, text):
        """The SI value that a template states, read the way a person's question would be."""
        kind = spec.get("kind")
        typ = spec.get("type")
        if text.startswith("["):
            m = re.fullmatch(r"\[([^\]]*)\]( .+)?", text)
            items = [s.strip() for s in m.group(1).split(",")] if m else []
            if not m or not all(re.fullmatch(NUMBER, s) for s in items):
                self.fault(where, f"{text!r} is not a list of numbers")
                return None
            return [float(s) for s in items]
        if typ == "choice":
            return text
        m = re.fullmatch(rf"({NUMBER})(?: (.+))?", text)
        if not m:
            self.fault(where, f"{text!r} is not a number with an optional unit")
            return None
        number, unit = float(m.group(1)), m.group(2)
        if kind == "number":
            # After a plain number the word is a label ("45 °", "50 Myr"); only "%" scales.
            return number / 100 if unit == "%" else number
        if unit is None:
            self.fault(where, f"{text!r} has no unit")
            return None
        try:
            dim, scale, offset = unit_parse(unit)
        except UnitError as e:
            self.fault(where, f"unit {unit!r}: {e}")
            return None
        if kind_dim is not None and dim != kind_dim:
            self.fault(where, f"unit {unit!r} is not of the kind {kind}")
            return None
        return number * scale + (0.0 if kind == "temperature_difference" else offset)

    # Words that follow a plain number as a label only: the unit a person names for a dimensionless
    # value whose reading the engine does not convert.
    LABELS = {"ppm", "Myr", "yr", "1/yr", "\u00b0/Myr"}
    # Units a person uses that the engine does not read; write them in units it does read.
    UNREAD = {"hpa", "dbar", "mb", "millibar", "millibars", "psi"}

    def units_in_text(self, where, text):
        """Every unit written after a number in a template or question must read as a unit."""
        for m in re.finditer(r"(?<![\w.^/])(" + NUMBER + r") ([^\s,?.:]+(?:\.[^\s,?.:]+)*)", text):
            unit = m.group(2)
            if unit.count(")") > unit.count("("):
                unit = unit.rstrip(")")
            if unit in self.LABELS or not re.match(r"[A-Za-z%\u00b0\u00b5\u03bc\u03a9(]", unit):
                continue
            if unit.lower() in self.UNREAD:
                self.fault(where, f"unit {unit!r} after {m.group(1)} is not one the engine reads")
                continue
            if unit.isalpha() and unit.islower():
                try:
                    unit_parse(unit)
                except UnitError:
                    continue  # an ordinary word after a number ("5730 years", "2 layers")
            try:
                unit_parse(unit)
            except UnitError as e:
                self.fault(where, f"unit {unit!r} after {m.group(1)}: {e}")

    def agree(self, a, b):
        if isinstance(a, list) and isinstance(b, list):
            return len(a) == len(b) and all(close(x, y) for x, y in zip(a, b))
        if isinstance(a, float) and isinstance(b, float):
            return close(a, b)
        return a == b

    # ------------------------------------------------------------------ forms
    def forms(self, forms, procs):
        """The documented questions: the two templates of every procedure as SOLVED forms, in pack
        order (tools/pack-forms writes them; its test checks their values and checks)."""
        if not isinstance(forms, list):
            self.fault("document", "forms must be an array")
            return
        expected = [(p.get("key"), t) for p in procs for t in p.get("templates", [])]
        if len(forms) != len(expected):
            self.fault("forms", f"{len(forms)} forms, expected {len(expected)} (two per procedure)")
        for n, (form, (key, template)) in enumerate(zip(forms, expected), 1):
            where = f"form {n}"
            if not isinstance(form, dict) or list(form) != FORM_MEMBERS:
                self.fault(where, f"members must be {FORM_MEMBERS}")
                continue
            if form["q"] != template or form["key"] != key or form["outcome"] != "SOLVED":
                self.fault(where, f"must be the SOLVED form of {key!r} asking {template!r}")
            if not isinstance(form["inputs"], dict) or not isinstance(form["checks"], list):
                self.fault(where, "inputs must be an object and checks an array")
                continue
            for check in form["checks"]:
                if not isinstance(check, dict) or list(check) != CHECK_MEMBERS:
                    self.fault(where, f"a check's members must be {CHECK_MEMBERS}")
                elif list(check["inputs"]) != list(form["inputs"]):
                    self.fault(where, "a check must state the form's inputs")

    # ------------------------------------------------------------------ procedures
    def procedure(self, proc, dims, used_kinds):
        key = proc.get("key", "?")
        where = f"procedure {key}"
        if list(proc) != PROCEDURE_MEMBERS:
            self.fault(where, f"members {list(proc)}")
        for member in ("key", "name", "topic", "method", "primary", "structured_example"):
            if not isinstance(proc.get(member), str) or not proc.get(member):
                self.fault(where, f"{member} must be a non-empty text")
        if proc.get("native") is not True:
            self.fault(where, "native must be true")
        if proc.get("conditions") != [] or proc.get("equations") != []:
            self.fault(where, "conditions and equations must be empty lists")
        for member in ("assumptions", "keywords", "templates", "questions"):
            value = proc.get(member)
            if not isinstance(value, list) or not value or not all(isinstance(t, str) and t for t in value):
                self.fault(where, f"{member} must be a list of non-empty texts")
                return
        inputs = proc.get("inputs", [])
        outputs = proc.get("outputs", [])
        if not inputs or not outputs:
            self.fault(where, "no inputs or no outputs")
            return
        expected = INPUTS.get(key)
        if expected is None:
            self.fault(where, "not a capability of this model")
        else:
            want = [(s.rstrip("?"), not s.endswith("?")) for s in expected.split()]
            got = [(i.get("symbol"), i.get("required")) for i in inputs]
            if got != want:
                self.fault(where, f"inputs (symbol, required) {got}, expected {want}")
        specs = {}
        for spec in inputs:
            w = f"{where} input {spec.get('symbol')}"
            names = list(spec)
            if [m for m in INPUT_MEMBERS if m in names] != names:
                self.fault(w, f"members {names}")
            if names[:6] != INPUT_MEMBERS[:6]:
                self.fault(w, "symbol, kind, meaning, required, type and choices must come first")
            if spec.get("type") not in INPUT_TYPES:
                self.fault(w, f"type {spec.get('type')!r}")
            if not isinstance(spec.get("required"), bool):
                self.fault(w, "required must be true or false")
            if not isinstance(spec.get("meaning"), str) or not spec.get("meaning"):
                self.fault(w, "no meaning")
            if (spec.get("type") == "choice") != bool(spec.get("choices")):
                self.fault(w, "a choice input, and only a choice input, has choices")
            if spec.get("type") == "vector" and spec.get("kind") != "number":
                self.fault(w, "a vector input is of kind number")
            if spec.get("symbol") in specs:
                self.fault(w, "named twice")
            specs[spec.get("symbol")] = spec
        symbols = set()
        for spec in outputs:
            w = f"{where} output {spec.get('symbol')}"
            if list(spec) != OUTPUT_MEMBERS or spec.get("expr") is not None:
                self.fault(w, f"members {list(spec)}, expected {OUTPUT_MEMBERS} with a null expr")
            if spec.get("symbol") in symbols:
                self.fault(w, "named twice")
            symbols.add(spec.get("symbol"))
            if not spec.get("meaning"):
                self.fault(w, "no meaning")
        for spec in inputs + outputs:
            kind = spec.get("kind")
            if kind != "number":
                used_kinds.add(kind)
                if kind not in dims:
                    self.fault(f"{where} {spec.get('symbol')}", f"kind {kind!r} is not declared")
        if proc.get("primary") != outputs[0].get("symbol"):
            self.fault(where, "primary is not the first output")

        # The structured example: the key, declared inputs in input order, every required one.
        args = self.example_args(where, proc)
        if args is None:
            return
        order = [s.get("symbol") for s in inputs]
        names = [a for a, _ in args]
        if any(a not in specs for a in names):
            self.fault(where, f"structured example names undeclared inputs {[a for a in names if a not in specs]}")
            return
        if names != [s for s in order if s in names]:
            self.fault(where, "structured example does not follow the input order")
        for spec in inputs:
            if spec.get("required") and spec.get("symbol") not in names:
                self.fault(where, f"structured example lacks the required input {spec.get('symbol')}")
        values = {}
        for name, raw in args:
            values[name] = self.example_value(f"{where} example {name}", specs[name], dims.get(specs[name].get("kind")),
                                              raw)

        # Templates and questions.
        first = proc["keywords"][0]
        title = first[:1].upper() + first[1:]
        templates = proc["templates"]
        if len(templates) != TEMPLATES:
            self.fault(where, f"{len(templates)} templates, expected {TEMPLATES}")
        if key in QUESTIONS and len(proc["questions"]) != QUESTIONS[key]:
            self.fault(where, f"{len(proc['questions'])} questions, expected {QUESTIONS[key]}")
        if proc["questions"][:len(templates)] != templates:
            self.fault(where, "the first questions are not the templates")
        for n, question in enumerate(proc["questions"], 1):
            self.units_in_text(f"{where} question {n}", question)
            if question != question.strip() or "  " in question:
                self.fault(f"{where} question {n}", "stray blanks")
        if len(set(proc["questions"])) != len(proc["questions"]):
            self.fault(where, "a question is documented twice")
        if len(set(proc["keywords"])) != len(proc["keywords"]) or any(k != k.lower() for k in proc["keywords"]):
            self.fault(where, "keywords must be distinct and in lower case")
        for n, template in enumerate(templates, 1):
            w = f"{where} template {n}"
            items = self.template_items(w, template, title if n == 1 else None)
            if items is None:
                continue
            if len(items) != len(args):
                self.fault(w, f"states {len(items)} inputs, the structured example {len(args)}")
                continue
            for (label, text), (name, _) in zip(items, args):
                got = self.template_value(f"{w} {label!r}", specs[name], dims.get(specs[name].get("kind")), text)
                if got is None or values[name] is None:
                    continue
                if not self.agree(got, values[name]):
                    self.fault(f"{w} {label!r}", f"{text!r} gives {got!r}, the structured example {values[name]!r}")

    def procedures(self, procs, dims, full):
        used = set()
        keys = [p.get("key") for p in procs]
        if len(set(keys)) != len(keys):
            self.fault("procedures", "a key is used twice")
        if full:
            if keys != KEYS:
                self.fault("procedures", f"{len(keys)} procedures, not the 85 in their order")
        else:
            if keys != [k for k in KEYS if k in keys] or any(k not in KEYS for k in keys):
                self.fault("procedures", "not in the document's order")
        for proc in procs:
            self.procedure(proc, dims, used)
        return used


def main(argv):
    args = argv[1:]
    fragment = None
    if args[:1] == ["--fragment"]:
        if len(args) < 2:
            print(__doc__)
            return 2
        fragment = args[1]
        args = args[2:]
    path = args[0] if args else DEFAULT_DOCUMENT
    checker = Checker()
    try:
        doc = load(path)
        part = load(fragment) if fragment else None
    except ValueError as e:
        print(f"not JSON: {e}")
        return 1
    with open(path, encoding="utf-8") as f:
        if f.read() != format_pack(doc):
            checker.fault(path, "not in the pack layout (tools/pack/pack_format.py)")

    if fragment:
        if set(part) != {"kinds", "procedures"}:
            checker.fault(fragment, "a fragment holds exactly kinds and procedures")
        kinds = {**doc["kinds"], **part.get("kinds", {})}
        for name, record in part.get("kinds", {}).items():
            if name in doc["kinds"] and doc["kinds"][name] != record:
                checker.fault(f"kind {name}", "declared differently in the document and the fragment")
        dims = checker.kinds(dict(sorted(kinds.items())))
        used = checker.procedures(part.get("procedures", []), dims, full=False)
        unused = set(part.get("kinds", {})) - used
    else:
        if list(doc) != TOP_ORDER:
            checker.fault("document", f"top-level members {list(doc)}, expected {TOP_ORDER}")
        for member, value in TOP_LEVEL.items():
            if doc.get(member) != value or type(doc.get(member)) is not type(value):
                checker.fault("document", f"{member} must be {value!r}")
        if not isinstance(doc.get("kinds"), dict) or not isinstance(doc.get("procedures"), list):
            checker.fault("document", "kinds must be an object and procedures an array")
            return report(checker, doc)
        dims = checker.kinds(doc["kinds"])
        used = checker.procedures(doc["procedures"], dims, full=True)
        unused = set(doc["kinds"]) - used
        checker.forms(doc.get("forms"), doc["procedures"])
    for name in sorted(unused):
        checker.fault(f"kind {name}", "no input or output uses it")
    return report(checker, part if fragment else doc)


def report(checker, doc):
    for fault in checker.faults:
        print(fault)
    procs = doc.get("procedures", [])
    kinds = doc.get("kinds", {})
    topics = sorted({p.get("topic") for p in procs})
    print(f"{len(procs)} procedures, {len(kinds)} kinds, {len(topics)} topics, "
          f"{sum(len(p.get('templates', [])) for p in procs)} templates, "
          f"{sum(len(p.get('questions', [])) for p in procs)} questions: "
          f"{len(checker.faults)} faults")
    return 1 if checker.faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
