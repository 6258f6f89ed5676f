#!/usr/bin/env python3
"""Writes the built-in translation tables in their stored layout.

Reads texts/catalogue/<Class>.txt (UTF-8, TAB-separated, see the file headers) and
writes resources/texts/<Class>.sil: Windows-1252 bytes, CR LF lines, the eleven
sections in their fixed order, then our own sections qvTable, qvExtended and
qvExcluded (layout described in texts/TranslationTable.h).

Usage: make_tables.py [--check]   (--check fails when a committed file is stale)
"""
import pathlib
import sys

SECTIONS = ["stCaptions", "stHints", "stDisplayLabels", "stFonts", "stMultiLines",
            "stDlgsCaptions", "stStrings", "stOtherStrings", "stLocales",
            "stCollections", "stCharSets"]
OWN = ["qvTable", "qvExtended", "qvExcluded"]
DELIM = b"\x01"
BREAK = "\u23ce"

root = pathlib.Path(__file__).resolve().parents[2]


def encode(text, where):
    try:
        raw = text.replace(BREAK, "\r\n").encode("cp1252")
    except UnicodeEncodeError as e:
        sys.exit(f"{where}: not representable in Windows-1252: {e}")
    return raw.replace(b"\r", b"\x19").replace(b"\n", b"\x1a")


def read_source(path):
    sections = {name: [] for name in SECTIONS + OWN}
    current = None
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        where = f"{path.name}:{number}"
        if not line or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            if current not in sections:
                sys.exit(f"{where}: unknown section {current}")
            continue
        if current is None:
            sys.exit(f"{where}: entry before the first section")
        sections[current].append((where, line.split("\t")))
    return sections


def build(path):
    src = read_source(path)
    table = {fields[0]: fields[1:] for _, fields in src["qvTable"]}
    languages = table.get("Languages", ["English", "Void"])
    out = bytearray()

    def line(fields, where):
        out.extend(DELIM.join(encode(f, where) for f in fields))
        out.extend(b"\r\n")

    for name in SECTIONS:
        line([name], name)
        for where, fields in src[name]:
            texts = fields[1:]
            if len(texts) > len(languages):
                sys.exit(f"{where}: more texts than languages")
            texts += [""] * (len(languages) - len(texts))
            line([fields[0], *texts, ""], where)
    line(["qvTable"], "qvTable")
    for where, fields in src["qvTable"]:
        line([*fields, ""], where)
    for name in ("qvExtended", "qvExcluded"):
        if not src[name]:
            continue
        line([name], name)
        for where, fields in src[name]:
            if name == "qvExtended":
                values = fields[2:] + [""] * (len(languages) - len(fields[2:]))
                line([fields[0], fields[1], *values, ""], where)
            else:
                line([fields[0]], where)
    return bytes(out)


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path in sorted((root / "texts" / "catalogue").glob("*.txt")):
        target = root / "resources" / "texts" / (path.stem + ".sil")
        data = build(path)
        if check:
            if not target.exists() or target.read_bytes() != data:
                stale.append(str(target))
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
    if stale:
        sys.exit("stale: " + ", ".join(stale) + " (run texts/tools/make_tables.py)")


if __name__ == "__main__":
    main()
