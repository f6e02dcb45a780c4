#!/usr/bin/env python3
"""Folds a fragment of the pack document into the document.

    python3 tools/pack/merge_pack.py FRAGMENT [DOCUMENT]

FRAGMENT is {"kinds": {...}, "procedures": [...]}. Its kinds join the document's (a kind both
declare must agree in unit, dimension and difference flag, else nothing is written); its
procedures follow the document's own, in the fragment's order (a key the document already has is
refused). The document is rewritten in the pack layout with its kinds sorted by name.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pack_format import format_pack, load  # noqa: E402

DEFAULT_DOCUMENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                                "halvorn.pack.json")


KIND_MEMBERS = ["unit", "dim", "difference"]
PROCEDURE_MEMBERS = ["key", "name", "topic", "method", "inputs", "outputs", "primary", "assumptions", "conditions",
                     "equations", "structured_example", "native", "keywords", "templates", "questions"]
INPUT_MEMBERS = ["symbol", "kind", "meaning", "required", "type", "choices", "min", "max", "min_length", "max_length"]
OUTPUT_MEMBERS = ["symbol", "kind", "meaning", "expr"]


def ordered(record, members):
    """The record with its members in the document's order; members it does not know come last."""
    out = {m: record[m] for m in members if m in record}
    out.update((m, v) for m, v in record.items() if m not in out)
    return out


def canonical_procedure(proc):
    proc = ordered(proc, PROCEDURE_MEMBERS)
    if isinstance(proc.get("inputs"), list):
        proc["inputs"] = [ordered(i, INPUT_MEMBERS) for i in proc["inputs"]]
    if isinstance(proc.get("outputs"), list):
        proc["outputs"] = [ordered(o, OUTPUT_MEMBERS) for o in proc["outputs"]]
    return proc


def merge(document, fragment):
    """The merged document, or raises ValueError naming every conflict."""
    problems = []
    if set(fragment) != {"kinds", "procedures"}:
        problems.append(f"a fragment holds exactly kinds and procedures, not {sorted(fragment)}")
    kinds = dict(document["kinds"])
    for name, record in fragment.get("kinds", {}).items():
        if name in kinds and kinds[name] != record:
            problems.append(f"kind {name}: {kinds[name]} in the document, {record} in the fragment")
        kinds[name] = ordered(record, KIND_MEMBERS)
    keys = {p["key"] for p in document["procedures"]}
    for proc in fragment.get("procedures", []):
        if proc.get("key") in keys:
            problems.append(f"procedure {proc.get('key')} is already in the document")
        keys.add(proc.get("key"))
    if problems:
        raise ValueError("\n".join(problems))
    merged = {}
    for member, value in document.items():
        if member == "kinds":
            value = dict(sorted(kinds.items()))
        elif member == "procedures":
            value = [canonical_procedure(p) for p in document["procedures"] + fragment.get("procedures", [])]
        merged[member] = value
    return merged


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__)
        return 2
    path = argv[2] if len(argv) == 3 else DEFAULT_DOCUMENT
    try:
        merged = merge(load(path), load(argv[1]))
    except ValueError as e:
        print(e)
        return 1
    with open(path, "w", encoding="utf-8") as f:
        f.write(format_pack(merged))
    print(f"{path}: {len(merged['procedures'])} procedures, {len(merged['kinds'])} kinds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
