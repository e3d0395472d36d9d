#!/usr/bin/env python3
"""Fill translations into a Qt .ts catalogue.

usage: fill_ts.py CATALOGUE.ts TRANSLATIONS.tsv

Each line of the TSV is: context<TAB>source<TAB>translation. Entries whose
context and source match get the translation and lose the "unfinished" mark.
Sources not found in the catalogue are reported; unfinished entries left in
the catalogue are listed at the end.
"""
import sys
import xml.etree.ElementTree as ET


def main():
    ts_path, tsv_path = sys.argv[1], sys.argv[2]
    table = {}
    with open(tsv_path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 3:
                sys.exit(f"{tsv_path}:{n}: expected 3 tab-separated fields")
            table[(parts[0], parts[1].replace("\\n", "\n"))] = parts[2].replace("\\n", "\n")

    tree = ET.parse(ts_path)
    used = set()
    missing = []
    for ctx in tree.getroot().iter("context"):
        name = ctx.findtext("name")
        for msg in ctx.iter("message"):
            src = msg.findtext("source")
            tr = msg.find("translation")
            key = (name, src)
            if key in table:
                tr.text = table[key]
                tr.attrib.pop("type", None)
                used.add(key)
            elif tr.get("type") == "unfinished" or not (tr.text or "").strip():
                if tr.get("type") not in ("obsolete", "vanished"):
                    missing.append(key)
    for key in table:
        if key not in used:
            print(f"not in catalogue: {key[0]} / {key[1]!r}")
    for key in missing:
        print(f"untranslated: {key[0]} / {key[1]!r}")
    tree.write(ts_path, encoding="utf-8", xml_declaration=True)
    with open(ts_path, encoding="utf-8") as f:
        text = f.read()
    with open(ts_path, "w", encoding="utf-8") as f:
        f.write(text.replace("<?xml version='1.0' encoding='utf-8'?>",
                             '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>', 1))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
