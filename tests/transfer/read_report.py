#!/usr/bin/env python3
"""Reads a run report back with parsers that owe nothing to the program.

The page must parse as XML (a strict parser: one stray '<' or '&' fails it);
the CSV is read with Python's csv module as a spreadsheet would take it
(UTF-8 with a byte order mark, ';' between fields).

Prints, for the C++ tests, records separated by 0x1E and fields by 0x1F:
first "page", the number of listed rows and how the run ended; then every
record of the CSV, its header first. Exit status 1 with the reason on
standard error when either file does not parse.
"""
import csv
import sys
import xml.etree.ElementTree as ET


def text_of(element):
    return "".join(element.itertext()).strip()


def main(html_path, csv_path):
    try:
        root = ET.parse(html_path).getroot()
    except ET.ParseError as error:
        print(f"page does not parse: {error}", file=sys.stderr)
        return 1
    listed = 0
    for table in root.iter("table"):
        if table.get("class") == "rows":
            body = table.find("tbody")
            listed += len(body.findall("tr")) if body is not None else 0
    end = ""
    for div in root.iter("div"):
        if (div.get("class") or "").startswith("end"):
            end = text_of(div)
            break
    with open(csv_path, "rb") as raw:
        if not raw.read(3) == b"\xef\xbb\xbf":
            print("the CSV does not begin with a byte order mark", file=sys.stderr)
            return 1
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        records = list(csv.reader(f, delimiter=";", quotechar='"', strict=True))
    out = [["page", str(listed), end]] + records
    sys.stdout.write("\x1e".join("\x1f".join(fields) for fields in out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
