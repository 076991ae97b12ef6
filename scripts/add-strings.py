#!/usr/bin/env python3
"""Add UI strings to every language table at once.

Usage: scripts/add-strings.py NEW_KEYS.json [--after KEY]

NEW_KEYS.json maps each new key to its texts by language code, e.g.
  {"journeyEmpty": {"en": "No events yet.", "de": "Noch keine Ereignisse.", ...}}
Every shipped language must be given. The keys go, in the file's order, right after
--after (default: at the end), so each feature's keys stay together and two people
adding keys at different anchors never reorder each other's.
An existing key is replaced in place, so the script can be run again after a fix.
"""
import json
import pathlib
import sys

TABLES = pathlib.Path(__file__).resolve().parent.parent / "src" / "i18n"
LANGUAGES = ["en", "tr", "de", "es", "fr", "it", "pt", "ru", "ja", "zh", "hi", "th", "id"]


def main() -> int:
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    anchor = None
    if "--after" in args:
        i = args.index("--after")
        anchor = args[i + 1]
        del args[i : i + 2]
    new = json.loads(pathlib.Path(args[0]).read_text(encoding="utf-8"))
    for key, texts in new.items():
        missing = [code for code in LANGUAGES if not texts.get(code)]
        if missing:
            print(f"{key}: no text for {', '.join(missing)}", file=sys.stderr)
            return 1
    for code in LANGUAGES:
        path = TABLES / f"{code}.json"
        table = json.loads(path.read_text(encoding="utf-8"))
        if anchor is not None and anchor not in table:
            print(f"{code}.json has no key {anchor}", file=sys.stderr)
            return 1
        for key in new:
            table.pop(key, None)
        out = {}
        if anchor is None:
            out = dict(table)
            out.update({k: v[code] for k, v in new.items()})
        else:
            for key, value in table.items():
                out[key] = value
                if key == anchor:
                    out.update({k: v[code] for k, v in new.items()})
        path.write_text(json.dumps(out, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
