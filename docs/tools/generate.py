"""Writes the generated part of the documentation site from the library.

    PYTHONPATH=<build>/python python3 docs/tools/generate.py --build <build> --out <dir>

Everything here is read from what the library says of itself, never typed:

- reference/functions/<name>.md, one page per function of the C API's
  description (kxv_describe): its call on every face, inputs and outputs
  with units, the checks it makes (with the module's texts, which state the
  ranges) and those that refuse a state, its flags, its slopes, and the
  export's answers to the host's queries; reference/name-lists.md from
  kxv_describe_names;
- reference/machines/<name>.md, one page per machine of kxv_machine_describe,
  with whatever fields the description holds, and the report of the worked
  design as kxvhost prints it;
- reference/status.md, the status bits as the description gives their
  values, with the words kxv.h says of each (kxv.h is the one source);
- _generated/*.txt, program output the guide includes (kxvhost --help, the
  machines' reports);
- _generated/*.png, *.svg, the charts, drawn by the package's chart modules.

The written pages depend on nothing but the library and kxv.h, so a test
can compare them with the description.
"""

import argparse
import ctypes
import inspect
import os
import re
import subprocess
import sys
from pathlib import Path

import kxvlibr
from kxvlibr import _description

try:
    from kxvlibr import _machinery
except ImportError:  # the package without its compiled machines
    _machinery = None

ROOT = Path(__file__).resolve().parents[2]
HEADER = ROOT / "include" / "kxv.h"


# ---- kxv.h: prototypes and the words said of each status bit ------------------


def header_text():
    return HEADER.read_text(encoding="utf-8")


def prototypes():
    """Each KXV_CAPI declaration of kxv.h, by the function's C name, as one line."""
    found = {}
    for m in re.finditer(r"KXV_CAPI\s+([^;]*?\b(kxv_\w+)\s*\([^;]*\));", header_text()):
        found[m.group(2)] = " ".join(m.group(1).split()) + ";"
    return found


# ---- What the C API library says that the package does not pass on -----------


class _Input(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("option", ctypes.c_char_p),
                ("words", ctypes.c_char_p), ("unit", ctypes.c_char_p),
                ("meaning", ctypes.c_char_p), ("default_value", ctypes.c_double),
                ("low", ctypes.c_double), ("high", ctypes.c_double),
                ("low_included", ctypes.c_int), ("high_included", ctypes.c_int),
                ("bound_reason", ctypes.c_int), ("above", ctypes.c_int * 2)]


class _Field(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("unit", ctypes.c_char_p),
                ("meaning", ctypes.c_char_p), ("offset", ctypes.c_size_t),
                ("type", ctypes.c_int), ("rows", ctypes.c_int), ("columns", ctypes.c_int),
                ("used", ctypes.c_int), ("column_names", ctypes.c_char_p)]


class _Reason(ctypes.Structure):
    _fields_ = [("id", ctypes.c_int), ("name", ctypes.c_char_p), ("meaning", ctypes.c_char_p),
                ("where", ctypes.c_int), ("values", ctypes.c_int), ("input", ctypes.c_int),
                ("crystallisation", ctypes.c_int)]


def _plain(struct):
    out = {}
    for name, _ in struct._fields_:
        v = getattr(struct, name)
        out[name] = v.decode("utf-8") if isinstance(v, bytes) else (
            list(v) if isinstance(v, ctypes.Array) else v)
    return out


class _Bit(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("value", ctypes.c_uint32), ("kind", ctypes.c_int),
                ("meaning", ctypes.c_char_p)]


class CApi:
    """The build's libkxvlibr, for what the package does not pass on: the
    machines item by item (kxv_machine_input_describe,
    kxv_machine_field_describe, kxv_reason_describe), the status bits
    (kxv_status_describe), the slopes' units, the help paragraphs and the
    units for people."""

    def __init__(self, build):
        self.lib = ctypes.CDLL(str(build / "libkxvlibr.so"))
        self.lib.kxv_machine_field_count.restype = ctypes.c_int
        for name in ("kxv_slope_unit", "kxv_help", "kxv_unit_for_people", "kxv_text_utf8"):
            getattr(self.lib, name).restype = ctypes.c_size_t

    def _text(self, call, *args):
        size = call(*args, None, 0)
        out = ctypes.create_string_buffer(size + 1)
        call(*args, out, size + 1)
        return out.value.decode("utf-8")

    def slope_unit(self, f, k, j):
        return self._text(self.lib.kxv_slope_unit, f, k, j)

    def help(self, f, part):
        return self._text(self.lib.kxv_help, f, part)

    def unit(self, unit):
        return self._text(self.lib.kxv_unit_for_people, unit.encode("utf-8"))

    def bits(self):
        return self._items(lambda k, p: self.lib.kxv_status_describe(k, p), _Bit)

    def _items(self, call, struct, *args):
        out, k = [], 0
        while True:
            item = struct()
            if call(*args, k, ctypes.byref(item)) != 0:
                return out
            out.append(_plain(item))
            k += 1

    def inputs(self, m):
        return self._items(self.lib.kxv_machine_input_describe, _Input, m)

    def fields(self, m):
        return self._items(self.lib.kxv_machine_field_describe, _Field, m)

    def reasons(self):
        return self._items(lambda k, p: self.lib.kxv_reason_describe(k, p), _Reason)


def bound(value, included, side):
    if value in (float("inf"), float("-inf")):
        return ""
    return f"{'≥' if included else '>'} {value:g}" if side == "low" else \
        f"{'≤' if included else '<'} {value:g}"


# ---- Markdown helpers ---------------------------------------------------------


def cell(v):
    return str(v).replace("|", "\\|").replace("\n", " ")


def table(head, rows):
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    out += ["| " + " | ".join(cell(c) for c in r) + " |" for r in rows]
    return "\n".join(out) + "\n"


def code(text, lang="text"):
    return f"```{lang}\n{text.rstrip()}\n```\n"


def bits_of(mask, status):
    return [k for k in status._fields if k in SINGLE_BITS and getattr(status, k) & mask]


SINGLE_BITS = ("X_LOW", "X_HIGH", "TC_RANGE", "P_RANGE", "X_SPAN", "X_CRYST", "REFUSED",
               "NOT_SETTLED", "NO_LINE", "NO_VAPOUR")


CAPI = None  # the CApi of the build, set by main()


def unit_words(unit):
    return CAPI.unit(unit)


# ---- The functions ------------------------------------------------------------


def function_page(d, f, protos, matlab_dir, kxvhost):
    status = d.status
    lines = [f"# {f.name}\n", f"{f.summary}\n"]
    if f.long_form >= 0:
        lines.append(f"The form of [{d[f.long_form].name}]({d[f.long_form].name}.md) "
                     f"without its last input.\n")
    if f.short_form >= 0:
        lines.append(f"Without its last input: [{d[f.short_form].name}]"
                     f"({d[f.short_form].name}.md).\n")

    lines.append("## Inputs and outputs\n")
    rows = [("input", q.name, unit_words(q.unit)) for q in f.inputs]
    rows += [("output", q.name, unit_words(q.unit)) for q in f.outputs]
    lines.append(table(["", "name", "unit"], rows))
    kind = ("a procedure of the module: every check only reports, and every output is "
            "computed" if f.procedure else
            "a single-result function: the checks of X refuse the state (NaN, and the "
            "export returns 0.0)" if f.refusing else "a single-result function")
    lines.append(f"Kind: {kind}.\n")

    lines.append("## Checks\n")
    rows = []
    for name in bits_of(f.checks, status):
        bit = getattr(status, name)
        what = ("an error" if bit & status.ERROR_BITS else "a warning") + (
            "; the state is refused (NaN)" if bit & f.refusing else "; the values are computed")
        rows.append((f"`KXV_{name}`", d.message(f.id, bit), what))
    lines.append(table(["status bit", "the module's text", "what it does"], rows) if rows
                 else "None.\n")
    lines.append("Bounds included pass; NaN passes every check.\n")
    status_help = CAPI.help(f.id, 0)
    if status_help:
        lines.append(status_help + "\n")

    lines.append("## Flags\n")
    if f.flags:
        rows = [(f.outputs[g.output].name, repr(g.value), "`KXV_" + n + "`", g.meaning)
                for g in f.flags for n in bits_of(g.bit, status)]
        lines.append(table(["output", "value", "status bit", "meaning"], rows))
    else:
        lines.append("None: every output is a value.\n")

    lines.append("## Slopes\n")
    if f.slopes:
        rows = [(f"d{o.name}_d{i.name}", CAPI.slope_unit(f.id, k, j))
                for k, o in enumerate(f.outputs) for j, i in enumerate(f.inputs)]
        lines.append(table(["slope", "unit"], rows))
        lines.append(CAPI.help(f.id, 1) + "\n")
    else:
        lines.append("None: `kxv_call_slopes` refuses it (`KXV_BAD_FUNCTION`).\n")

    lines.append("## On every face\n")
    c_name = f"kxv_{f.name}"
    calls = [protos[n] for n in (c_name, c_name + "_array") if n in protos]
    lines.append("C (`kxv.h`):\n")
    lines.append(code("\n".join(calls) + "\n" + f"kxv_call(KXV_{f.name.upper()}, n, "
                      f"{len(f.inputs)}, in, {len(f.outputs)}, out, status, threads);"
                      + ("\n" + f"kxv_call_slopes(KXV_{f.name.upper()}, n, {len(f.inputs)}, "
                         f"in, {len(f.outputs)}, out, slopes, status, threads);"
                         if f.slopes else ""), "c"))
    python_name = d[f.long_form].name if f.long_form >= 0 else f.name
    fn = getattr(kxvlibr, python_name)
    result = f" → `{f.result_name}({', '.join(q.name for q in f.outputs)})`" \
        if f.result_name else ""
    lines.append(f"Python: `kxvlibr.{python_name}{inspect.signature(fn)}`{result}"
                 + (" (without P)" if f.long_form >= 0 else "") + "\n")
    mfile = matlab_dir / f"{python_name}.m" if matlab_dir else None
    if mfile and mfile.exists():
        help_lines = []
        for ln in mfile.read_text(encoding="utf-8").splitlines()[1:]:
            if not ln.startswith("%"):
                break
            help_lines.append(ln[1:])
        # The calling forms: the help's second paragraph.
        paragraphs = "\n".join(help_lines).split("\n\n")
        if len(paragraphs) > 1:
            lines.append("MATLAB and GNU Octave (`help kxvlibr." + python_name + "`):\n")
            lines.append(code("\n".join(ln[3:] for ln in paragraphs[1].splitlines()),
                              "matlab"))
    if f.export:
        lines.append(f"The module's export: `{f.export}`, its answers to the host's queries:\n")
        lines.append(table(["mode", "answer"],
                           [("-1 (calling sequence)", f"`{f.call_text.strip()}`"),
                            ("-2 (input units)", f"`{f.input_units}`"),
                            ("-3 (output units)", f"`{f.output_units}`")]))
        lines.append(f"kxvhost: `kxvhost {f.export} "
                     f"{' '.join(q.name for q in f.inputs)}`"
                     + (" (`--derivatives` adds the slopes)" if f.slopes else "") + "\n")
    else:
        lines.append("No export of the module computes it: a function of the C API alone "
                     f"(its own texts: `{f.call_text}`, `{f.input_units}`, "
                     f"`{f.output_units}`).\n")
        lines.append(f"kxvhost: `kxvhost {f.name} {' '.join(q.name for q in f.inputs)}`\n")
    if f.related:
        lines.append("Related: " + ", ".join(f"[{r}]({r}.md)" for r in f.related) + ".\n")
    return "\n".join(lines)


def functions_index(d):
    rows = [(f"[{f.name}](functions/{f.name}.md)", f"`{f.export}`" if f.export else "–",
             ", ".join(f"{q.name} [{unit_words(q.unit)}]" for q in f.inputs),
             ", ".join(f"{q.name} [{unit_words(q.unit)}]" for q in f.outputs), f.summary)
            for f in d.functions]
    return ("# Functions\n\nEvery function of the C API's description, in the order of its "
            "ids (`kxv_function`).\n\n"
            + table(["function", "export", "inputs", "outputs", "what"], rows)
            + "\n```{toctree}\n:hidden:\n\n"
            + "\n".join(f"functions/{f.name}" for f in d.functions) + "\n```\n")


def name_lists_page(d):
    rows = [(n.name, f"`{n.export}`", n.summary, f"`{n.text}`" if n.text else "(empty)")
            for n in d.name_lists]
    lo, hi = d.crystallisation_range
    return ("# Name lists\n\nThe module's name-list exports, as `kxv_describe_names` gives "
            "them (the Python and MATLAB functions of the same names return them as lists).\n\n"
            + table(["function", "export", "what", "text"], rows)
            + f"\nThe crystallisation line (`kxv_crystallisation_range`) covers mass fractions "
            f"{lo!r} to {hi!r}.\n")


def status_page(d):
    body = re.search(r"typedef enum kxv_bit_kind \{(.*?)\}", header_text(), re.S).group(1)
    kinds = [k.lower().replace("_", " ") for k in re.findall(r"KXV_KIND_(\w+)", body)]
    rows = []
    for bit in CAPI.bits():
        kind = kinds[bit["kind"]] if 0 <= bit["kind"] < len(kinds) else str(bit["kind"])
        rows.append((f"`{bit['name']}`", f"`0x{bit['value']:X}`", kind, bit["meaning"]))
    return ("# Status bits\n\nThe status of a state is a set of bits (`kxv_status`), as "
            "`kxv_status_describe` gives them: every single bit, then the masks the rules "
            "read. Each face decides from these bits alone.\n\n"
            + table(["bit", "value", "kind", "meaning"], rows))


# ---- The machines -------------------------------------------------------------


def machine_page(number, info, kxvhost, items):
    lines = [f"# {info['name']}\n", f"{info['title']}.\n"]
    inputs, fields, reasons = items.inputs(number), items.fields(number), items.reasons()
    names = info["input_names"]
    lines.append("## Design inputs\n")
    if inputs:
        reason_names = {r["id"]: r["name"] for r in reasons}
        rows = []
        for i in inputs:
            limits = [b for b in (bound(i["low"], i["low_included"], "low"),
                                  bound(i["high"], i["high_included"], "high")) if b]
            above = [names[k] for k in i["above"] if k >= 0]
            rows.append((f"`{i['name']}`", f"`--{i['option']}`", unit_words(i["unit"]),
                         f"{i['default_value']:g}", ", ".join(limits),
                         ", ".join(f"above `{a}`" for a in above),
                         reason_names.get(i["bound_reason"], "") if limits else "", i["meaning"]))
        lines.append(table(["input", "kxvhost", "unit", "default", "bounds", "order",
                            "refused as", "what it is"], rows))
    else:
        n = len(names)
        columns = [k for k, v in info.items() if isinstance(v, (list, tuple)) and len(v) == n
                   and k.startswith(("input_", "default"))]
        head = ["name" if k == "input_names" else k.replace("input_", "") for k in columns]
        lines.append(table(head, [[info[k][i] for k in columns] for i in range(n)]))
    lines.append("## States\n")
    lines.append(table(["", "state"], [(i, s) for i, s in enumerate(info["state_names"], 1)]))
    lines.append(f"States 1 to {info['solution_states']} are solution.\n")
    lines.append("## Balances\n")
    lines.append(table(["", "component"],
                       [(i, s) for i, s in enumerate(info["balance_names"], 1)]))
    if fields:
        lines.append("## Results\n")
        lines.append("The fields of `kxv_machine_result` as this machine fills them (the "
                     "Python cycle's and MATLAB's struct's fields of the same names):\n")
        rows = []
        for f in fields:
            if not f["used"]:
                continue
            shape = "" if f["rows"] == 1 and f["columns"] == 1 else (
                f"{f['used']} × {f['columns']}" if f["columns"] > 1 else f"{f['used']}")
            cols = f" ({f['column_names']})" if f["column_names"] else ""
            rows.append((f"`{f['name']}`", unit_words(f["unit"]) + cols, shape, f["meaning"]))
        lines.append(table(["field", "unit", "shape", "meaning"], rows))
        unused = [f"`{f['name']}`" for f in fields if not f["used"]]
        if unused:
            lines.append("Not filled by this machine: " + ", ".join(unused) + ".\n")
    else:
        lines.append(f"Its capacity is `{info['capacity_name']}`.\n")
    lines.append("## Why a design cannot run\n")
    kinds = {0: "", 1: "an input", 2: "a state"}
    lines.append(table(["reason", "names", "refused on its inputs", "meaning"],
                       [(f"`{r['name']}`", kinds.get(r["where"], ""),
                         "yes" if r["input"] else "", r["meaning"]) for r in reasons]))
    lines.append("## The worked design\n")
    lines.append("Its defaults, as `kxv_machine_report` writes the report (and kxvhost "
                 "prints it):\n")
    lines.append(code(worked_report(info)))
    word = info["name"].replace("_", "-")
    run = subprocess.run([str(kxvhost), word, "--help"], capture_output=True, text=True)
    if run.returncode == 0 and run.stdout.startswith(f"usage: kxvhost [--module PATH] {word}"):
        lines.append("## kxvhost's options\n")
        lines.append(code(f"$ kxvhost {word} --help\n{run.stdout}", "console"))
    return "\n".join(lines)


def absorption_table():
    """The heat of absorption against its Clapeyron form with the ideal-gas
    vapour, over a grid of states: J/g, and their difference."""
    xs = (0.30, 0.40, 0.50, 0.55, 0.60, 0.65)
    rows = []
    for tc in (20, 40, 60, 80, 100, 130, 160):
        row = [tc]
        for x in xs:
            dh = kxvlibr.heat_of_absorption(tc, x)
            clapeyron = kxvlibr.heat_of_absorption_clapeyron(tc, x)
            row.append(f"{dh:.0f} / {clapeyron:.0f} ({100 * (clapeyron / dh - 1):+.2f} %)")
        rows.append(row)
    return table(["Tc (°C)"] + [f"X = {x:.2f}" for x in xs], rows)


def machine_infos():
    """Each machine's description as the package's extension gives it, with
    its inputs' names."""
    if _machinery is None:
        return []
    return [dict(m, input_names=[i["name"] for i in m["inputs"]]) for m in _machinery.machines()]


def worked_report(info):
    from kxvlibr import _machines

    return _machines.report(_machines.machine(info["name"]).solve({}))


def machines_index(infos):
    rows = [(f"[{i['name']}](machines/{i['name']}.md)", i["title"]) for i in infos]
    return ("# Machines\n\nEvery machine of the C API (`kxv_machine_describe`).\n\n"
            + table(["machine", "what"], rows)
            + "\n```{toctree}\n:hidden:\n\n"
            + "\n".join(f"machines/{i['name']}" for i in infos) + "\n```\n")


# ---- Program output and charts -------------------------------------------------


def run_text(args, env=None):
    run = subprocess.run(args, capture_output=True, text=True, env=env)
    if run.returncode != 0:
        sys.exit(f"generate: {' '.join(map(str, args))} failed:\n{run.stderr}")
    return run.stdout


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=Path, help="the CMake build tree")
    parser.add_argument("--out", required=True, type=Path, help="the site's source tree")
    parser.add_argument("--version", default="", help="the project's version")
    parser.add_argument("--no-charts", action="store_true", help="leave the charts out")
    a = parser.parse_args(argv)
    kxvhost = a.build / "kxvhost"
    matlab_dir = a.build / "matlab" / "+kxvlibr"
    global CAPI
    CAPI = CApi(a.build)
    d = _description.description()
    protos = prototypes()
    ref = a.out / "reference"
    for f in d.functions:
        write(ref / "functions" / f"{f.name}.md", function_page(d, f, protos, matlab_dir,
                                                                kxvhost))
    write(ref / "functions.md", functions_index(d))
    write(ref / "name-lists.md", name_lists_page(d))
    write(ref / "status.md", status_page(d))
    infos = machine_infos()
    items = CAPI
    for info in infos:
        write(ref / "machines" / f"{info['name']}.md",
              machine_page(info["id"], info, kxvhost, items))
    write(ref / "machines.md", machines_index(infos))
    for info in infos:
        write(a.out / "_generated" / f"{info['name']}-report.txt", worked_report(info))

    gen = a.out / "_generated"
    write(gen / "version.txt", a.version + "\n")
    write(gen / "kxvhost-help.txt", run_text([kxvhost, "--help"]))
    write(gen / "absorption-table.md", absorption_table())
    if not a.no_charts:
        env = {**os.environ, "MPLBACKEND": "Agg"}
        for module in ("kxvlibr.charts", "kxvlibr.study"):
            run_text([sys.executable, "-m", module, "--out", str(gen)], env=env)
    return 0


if __name__ == "__main__":
    sys.exit(main())
