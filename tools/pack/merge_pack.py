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


def merge(document, fragment):
    """The merged document, or raises ValueError naming every conflict."""
    problems = []
    if set(fragment) != {"kinds", "procedures"}:
        problems.append(f"a fragment holds exactly kinds and procedures, not {sorted(fragment)}")
    kinds = dict(document["kinds"])
    for name, record in fragment.get("kinds", {}).items():
        if name in kinds and kinds[name] != record:
            problems.append(f"kind {name}: {kinds[name]} in the document, {record} in the fragment")
        kinds[name] = record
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
            value = document["procedures"] + fragment.get("procedures", [])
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
