#!/usr/bin/python3
"""Copies the summary tables of docs/accuracy.md and docs/performance.md into
README.md, between the markers <!-- accuracy-table --> ... <!-- /accuracy-table -->
and <!-- performance-table --> ... <!-- /performance-table -->.

usage: tools/readme_tables.py   (after tools/accuracy_report and bench/compare.py)
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLASSES = ["1..10", "11..100", "101..1000", "1001..10^4"]
# The small data's top class joins the large data's: one column to 10^4.
CLASS_OF = {"1001..4000": "1001..10^4"}


def peak_value(cell):
    return float(cell)


def accuracy_table(text):
    """Peak per family, domain, part and order class over both reference data
    sets of docs/accuracy.md (its '## Even/Odd family' and '### Even/Odd
    family' tables): the larger of the two where both have the class."""
    rows, order, family = {}, [], None
    for line in text.split("\n"):
        heading = line.lstrip("#").strip()
        if line.startswith("#"):
            family = ("even" if heading.startswith("Even family")
                      else "odd" if heading.startswith("Odd family") else None)
        if family and line.startswith("| ") and not line.startswith("| domain"):
            cells = [c.strip() for c in line.strip("|").split("|")]
            domain, cls, part, trials, peak = cells[0], cells[1], cells[2], cells[3], cells[5]
            cls = CLASS_OF.get(cls, cls)
            key = (family, domain, part)
            if key not in rows:
                rows[key] = {}
                order.append(key)
            if trials == "0":
                rows[key].setdefault(cls, "-")
            elif rows[key].get(cls, "-") == "-" or peak_value(peak) > peak_value(rows[key][cls]):
                rows[key][cls] = peak
    out = ["| family | domain | part | v1 1..10 | 11..100 | 101..1000 | 1001..10^4 |",
           "|---|---|---|---:|---:|---:|---:|"]
    for key in order:
        if key[1] == "z = 1":
            continue
        out.append("| %s | %s | %s | %s |" % (key[0], key[1], key[2],
                                             " | ".join(rows[key].get(c, "-") for c in CLASSES)))
    return "\n".join(out)


# Marks a cell measured on fewer points; its footnote follows the table.
CUT = "\u2020"


def performance_table(text):
    """The n = 1000 table of docs/performance.md, with its footnote if it has one."""
    lines = text[text.index("### n = 1000\n"):].split("\n")[1:]
    table, started, rest = [], False, []
    for k, line in enumerate(lines):
        if line.startswith("|"):
            table.append(line)
            started = True
        elif started:
            rest = lines[k:]
            break
    footnote = next((line for line in rest if line.strip()), "")
    if footnote.startswith(CUT):
        table += ["", footnote]
    return "\n".join(table)


def replace_between(text, name, body):
    pattern = re.compile(r"(<!-- %s -->\n).*?(\n<!-- /%s -->)" % (name, name), re.S)
    if not pattern.search(text):
        raise SystemExit("README.md has no <!-- %s --> markers" % name)
    return pattern.sub(lambda m: m.group(1) + body + m.group(2), text)


def main():
    readme_path = os.path.join(ROOT, "README.md")
    with open(readme_path) as f:
        readme = f.read()
    with open(os.path.join(ROOT, "docs", "accuracy.md")) as f:
        readme = replace_between(readme, "accuracy-table", accuracy_table(f.read()))
    with open(os.path.join(ROOT, "docs", "performance.md")) as f:
        readme = replace_between(readme, "performance-table", performance_table(f.read()))
    with open(readme_path, "w") as f:
        f.write(readme)


if __name__ == "__main__":
    main()
