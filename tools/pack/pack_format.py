"""Writes the pack document in its one layout.

Two-space indentation; every object is spread over lines, one member a line; an array of plain
values (texts, numbers, booleans, null) stays on one line when that line is short, otherwise one
element a line; an array that holds objects or arrays is spread. Texts keep their characters
(no \\u escapes except for control characters). The document ends with one newline.

Used by merge_pack.py and check_pack.py (which insists that the document is in this layout).
"""

import json

LINE_LIMIT = 100


def _scalar(value):
    return json.dumps(value, ensure_ascii=False)


def _is_scalar(value):
    return not isinstance(value, (dict, list))


def _write(value, indent, prefix_len, out):
    pad = "  " * indent
    inner = "  " * (indent + 1)
    if isinstance(value, dict):
        if not value:
            out.append("{}")
            return
        out.append("{\n")
        items = list(value.items())
        for i, (key, member) in enumerate(items):
            head = inner + _scalar(key) + ": "
            out.append(head)
            _write(member, indent + 1, len(head), out)
            out.append(",\n" if i + 1 < len(items) else "\n")
        out.append(pad + "}")
    elif isinstance(value, list):
        if not value:
            out.append("[]")
            return
        if all(_is_scalar(v) for v in value):
            line = "[" + ", ".join(_scalar(v) for v in value) + "]"
            if prefix_len + len(line) <= LINE_LIMIT:
                out.append(line)
                return
        out.append("[\n")
        for i, member in enumerate(value):
            out.append(inner)
            _write(member, indent + 1, len(inner), out)
            out.append(",\n" if i + 1 < len(value) else "\n")
        out.append(pad + "]")
    else:
        out.append(_scalar(value))


def format_pack(document):
    """The document as text in the pack layout."""
    out = []
    _write(document, 0, 0, out)
    out.append("\n")
    return "".join(out)


def load(path):
    """Reads a JSON file, keeping member order and refusing duplicate member names."""

    def no_duplicates(pairs):
        seen = {}
        for key, value in pairs:
            if key in seen:
                raise ValueError(f"{path}: duplicate member {key!r}")
            seen[key] = value
        return seen

    with open(path, encoding="utf-8") as f:
        return json.load(f, object_pairs_hook=no_duplicates)
