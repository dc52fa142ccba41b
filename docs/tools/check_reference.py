"""Checks the built site's reference against the C API's description: a
page for every function id and every machine it describes, and for nothing
else; each function's page names its export, inputs and outputs, each
machine's page its design inputs.

    PYTHONPATH=<build>/python python3 docs/tools/check_reference.py <build>/docs/html
"""

import html
import re
import sys
from pathlib import Path

from kxvlibr import _description

try:
    from kxvlibr import _machinery
except ImportError:
    _machinery = None


def text_of(page):
    return html.unescape(re.sub(r"<[^>]+>", " ", page.read_text(encoding="utf-8")))


def main(argv):
    site = Path(argv[1])
    failures = []
    d = _description.description()
    functions = {f.name: f for f in d.functions}
    if len(functions) != len(d.functions):
        failures.append("two functions of the description share a name")
    pages = {p.stem for p in (site / "reference" / "functions").glob("*.html")}
    for name in sorted(functions.keys() - pages):
        failures.append(f"no reference page for function {name}")
    for name in sorted(pages - functions.keys()):
        failures.append(f"a reference page for {name}, which the C API does not describe")
    index = text_of(site / "reference" / "functions.html")
    for f in d.functions:
        if f.name not in index:
            failures.append(f"the functions' index lists no {f.name}")
        page = site / "reference" / "functions" / f"{f.name}.html"
        if not page.exists():
            continue
        words = text_of(page)
        for word in [f.export or f.name] + [q.name for q in f.inputs + f.outputs]:
            if word not in words:
                failures.append(f"{page.name} does not name {word}")
    machines = [dict(m, input_names=[i["name"] for i in m["inputs"]])
                for m in _machinery.machines()] if _machinery else []
    pages = {p.stem for p in (site / "reference" / "machines").glob("*.html")}
    names = {m["name"] for m in machines}
    for name in sorted(names ^ pages):
        failures.append(f"machine {name}: " + ("no reference page" if name in names
                                               else "a page, but the C API has no such machine"))
    for m in machines:
        page = site / "reference" / "machines" / f"{m['name']}.html"
        if page.exists():
            words = text_of(page)
            failures += [f"{page.name} does not name {i}" for i in m["input_names"]
                         if i not in words]
    for f in failures:
        print(f"check_reference: {f}", file=sys.stderr)
    print(f"check_reference: {len(d.functions)} functions, {len(machines)} machines, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
