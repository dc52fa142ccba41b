#!/usr/bin/env python3
"""The calculator page in a real browser, against the native library.

Serves the built page (the WebAssembly build's calculator folder) with
`python3 -m http.server` on a free localhost port, opens it in headless
Chromium through chromedriver, and through the page's own JavaScript:

- computes a grid of states over every function of the description (and
  their slopes where the description has them) and compares every output
  and status with the native C API's, bit for bit (NaN is NaN), and the
  messages of every status met with the native kxv_message's, byte for byte;
- computes a column through the form and reads the table the page shows;
- types bad input (empty, text, 1e400, NaN, a column with a blank line, a
  negative mass fraction) and reads the message beside the field;
- computes every machine's default design through its form and compares the
  report with kxvhost's, byte for byte, and a refused design's reason with
  kxvhost's;
- sizes, rates and brings to a capacity every machine the library rates
  from its water circuits, through its form (the report kxvhost's, byte for
  byte; a refusal kxvhost's reason) and over rows around its defaults (every
  field of each result record the native one's, bit for bit);
- fails on any error in the browser's console;
- times the page from opening to its first result and an array call in the
  page against the same call in the native library, and prints the sizes.

The browser's exp, log and pow come from the WebAssembly C library (musl),
whose routines are those of glibc's generic code, bit for bit. On a CPU with
FMA, glibc picks variants of exp, log and pow compiled with fused
multiply-add, which round differently in about one call in 1500: so the
native side runs with glibc's generic routines (GLIBC_TUNABLES, set by
re-running this script), and the bits must then agree exactly. With
--cpu-libm the native side keeps the CPU's variants and the differences are
counted and printed, not failed.

usage: test_calculator.py WEB_DIR NATIVE_BUILD_DIR [--states N] [--json FILE] [--cpu-libm]
"""
import argparse
import ctypes
import json
import math
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

import numpy as np
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

FAILURES = []
# glibc's generic exp, log and pow, without its FMA variants.
GENERIC_LIBM = "glibc.cpu.hwcaps=-AVX2,-FMA"
# False: bit differences are counted, not failed (--cpu-libm).
STRICT_BITS = [True]
DIFFERENCES = []
DIFFERENT_STATES = []  # (function, states whose outputs or status differ)


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)
    return condition


def check_bits(condition, what):
    if condition:
        return True
    if STRICT_BITS[0]:
        return check(condition, what)
    DIFFERENCES.append(what)
    print("differs:", what)
    return False


def hex_of(x):
    return struct.pack(">d", x).hex()


def of_hex(h):
    return struct.unpack(">d", bytes.fromhex(h))[0]


def same(a, b):
    """Two doubles given as bit patterns: the same bits, or both NaN."""
    if a == b:
        return True
    return math.isnan(of_hex(a)) and math.isnan(of_hex(b))


def ulps(a, b):
    ia = struct.unpack(">q", bytes.fromhex(a))[0]
    ib = struct.unpack(">q", bytes.fromhex(b))[0]
    ia = ia if ia >= 0 else -(ia & 0x7FFFFFFFFFFFFFFF)
    ib = ib if ib >= 0 else -(ib & 0x7FFFFFFFFFFFFFFF)
    return abs(ia - ib)


# ---- The native library ------------------------------------------------------------


class Native:
    def __init__(self, build):
        self.build = build
        self.lib = ctypes.CDLL(os.path.join(build, "libkxvlibr.so"))
        P = ctypes.POINTER
        d = ctypes.c_double
        self.lib.kxv_call.restype = ctypes.c_uint32
        self.lib.kxv_call.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int, P(P(d)),
                                      ctypes.c_int, P(P(d)), P(ctypes.c_uint32), ctypes.c_int]
        self.lib.kxv_call_slopes.restype = ctypes.c_uint32
        self.lib.kxv_call_slopes.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int,
                                             P(P(d)), ctypes.c_int, P(P(d)), P(P(d)),
                                             P(ctypes.c_uint32), ctypes.c_int]
        self.lib.kxv_message.restype = ctypes.c_size_t
        self.lib.kxv_message.argtypes = [ctypes.c_int, ctypes.c_uint32, ctypes.c_char_p,
                                         ctypes.c_size_t]
        self.lib.kxv_slope_unit.restype = ctypes.c_size_t
        self.lib.kxv_slope_unit.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_char_p, ctypes.c_size_t]
        self.lib.kxv_export_name.restype = ctypes.c_char_p
        self.lib.kxv_export_name.argtypes = [ctypes.c_int]

    @staticmethod
    def _table(arrays):
        t = (ctypes.POINTER(ctypes.c_double) * max(1, len(arrays)))()
        for k, a in enumerate(arrays):
            t[k] = a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
        return t

    def call(self, fid, n_out, columns, slopes=False):
        n = len(columns[0])
        ins = [np.ascontiguousarray(c, dtype=np.float64) for c in columns]
        outs = [np.empty(n) for _ in range(n_out)]
        sl = [np.empty(n) for _ in range(n_out * len(ins))] if slopes else []
        status = np.empty(n, dtype=np.uint32)
        sp = status.ctypes.data_as(ctypes.POINTER(ctypes.c_uint32))
        if slopes:
            call = self.lib.kxv_call_slopes(fid, n, len(ins), self._table(ins), n_out,
                                            self._table(outs), self._table(sl), sp, 1)
        else:
            call = self.lib.kxv_call(fid, n, len(ins), self._table(ins), n_out,
                                     self._table(outs), sp, 1)
        return call, outs, sl, status

    def message(self, fid, status):
        size = self.lib.kxv_message(fid, status, None, 0)
        buf = ctypes.create_string_buffer(size + 1)
        self.lib.kxv_message(fid, status, buf, size + 1)
        return buf.raw[:size].decode("cp1252")

    def machine(self, mid, columns, size):
        """Machine mid over designs (columns of inputs): the status and each
        result record's bytes."""
        n = len(columns[0])
        ins = [np.ascontiguousarray(c, dtype=np.float64) for c in columns]
        results = ctypes.create_string_buffer(n * size)
        self.lib.kxv_machine_array.restype = ctypes.c_uint32
        status = self.lib.kxv_machine_array(mid, n, self._table(ins), results, 1)
        return status, [results.raw[i * size:(i + 1) * size] for i in range(n)]

    def rating(self, mid, kind, columns, size):
        """Rows of a kind of rated machine mid (columns of inputs): the status
        and each result record's bytes."""
        n = len(columns[0])
        ins = [np.ascontiguousarray(c, dtype=np.float64) for c in columns]
        results = ctypes.create_string_buffer(n * size)
        self.lib.kxv_rating_array.restype = ctypes.c_uint32
        self.lib.kxv_rating_array.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_size_t,
                                              ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
        status = self.lib.kxv_rating_array(mid, kind, n, ctypes.cast(self._table(ins),
                                                                     ctypes.c_void_p),
                                           results, 1)
        return status, [results.raw[i * size:(i + 1) * size] for i in range(n)]

    def slope_unit(self, fid, k, j):
        size = self.lib.kxv_slope_unit(fid, k, j, None, 0)
        buf = ctypes.create_string_buffer(size + 1)
        self.lib.kxv_slope_unit(fid, k, j, buf, size + 1)
        return buf.raw[:size].decode("utf-8")

    def export_name(self, fid):
        e = self.lib.kxv_export_name(fid)
        return e.decode("ascii") if e is not None else None

    def kxvhost(self, args):
        return subprocess.run([os.path.join(self.build, "kxvhost")] + args, capture_output=True)


# ---- The grid ----------------------------------------------------------------------

# Values for an input by its unit: mostly where the library is used, with
# the checks' bounds exactly, just inside and just outside, and values that
# are no numbers.
EDGES = {
    "C": [0.0, -0.0, 300.0, math.nextafter(300.0, 0), math.nextafter(300.0, 400), -1e-300,
          -5.0, 1e300],
    "-": [0.0, -0.0, 0.8, math.nextafter(0.8, 0), math.nextafter(0.8, 1), -1e-17, 0.7190951,
          1.0, -0.1],
    "kPa": [0.0, 500.0, math.nextafter(500.0, 600), math.nextafter(0.0, 1), -1.0, 1e-3],
    "J/g": [0.0, -1e-9, 2700.0, 1e5],
}
SPECIAL = [math.nan, math.inf, -math.inf]
TYPICAL = {"C": (0.0, 200.0), "-": (0.0, 0.75), "kPa": (0.1, 100.0), "J/g": (-50.0, 2800.0)}
WIDE = {"C": (-50.0, 400.0), "-": (-0.2, 1.1), "kPa": (-10.0, 700.0), "J/g": (-500.0, 4000.0)}


def grid(fn, n, seed):
    rng = random.Random(seed)
    columns = []
    for q in fn["inputs"]:
        unit = q["unit"]
        lo, hi = TYPICAL.get(unit, (-10.0, 10.0))
        wlo, whi = WIDE.get(unit, (-1e3, 1e3))
        edges = EDGES.get(unit, [0.0]) + SPECIAL
        col = []
        for i in range(n):
            r = rng.random()
            if r < 0.7:
                v = rng.uniform(lo, hi) if unit != "kPa" else math.exp(
                    rng.uniform(math.log(lo), math.log(hi)))
            elif r < 0.9:
                v = rng.uniform(wlo, whi)
            else:
                v = rng.choice(edges)
            col.append(v)
        columns.append(col)
    return columns


# ---- The browser -------------------------------------------------------------------


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve(folder):
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1", "--directory",
         folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    url = "http://127.0.0.1:%d/" % port
    for _ in range(100):
        try:
            urllib.request.urlopen(url + "index.html", timeout=1).read()
            return server, url
        except OSError:
            time.sleep(0.1)
    server.terminate()
    raise SystemExit("the page's server did not start")


def browser(profile):
    o = webdriver.ChromeOptions()
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
              "--no-first-run", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--disable-dev-shm-usage", "--window-size=1280,2400",
              "--user-data-dir=" + profile):
        o.add_argument(a)
    o.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    o.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    return webdriver.Chrome(service=Service(driver), options=o)


def console_errors(d):
    return [e for e in d.get_log("browser") if e.get("level") == "SEVERE"]


def wait_for(d, script, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        if d.execute_script(script):
            return True
        time.sleep(0.05)
    return False


def type_into(d, element_id, text):
    """Replaces a field's text as a user pasting it would."""
    e = d.find_element(By.ID, element_id)
    d.execute_script("arguments[0].value = ''", e)
    e.send_keys(text)


def click(d, element_id):
    d.find_element(By.ID, element_id).click()


def text_of(d, element_id):
    return d.execute_script("return document.getElementById(arguments[0]).textContent",
                            element_id)


# ---- The checks --------------------------------------------------------------------


def check_description(d, native, functions):
    ids = [f["id"] for f in functions]
    check(ids == list(range(len(ids))), "the page's function ids run from 0: %s" % ids)
    for f in functions:
        check(f["export_name"] == native.export_name(f["id"]),
              "export name of %s: page %r, native %r" % (f["name"], f["export_name"],
                                                         native.export_name(f["id"])))
    # The native library knows the same ids: an empty call of each is one
    # of the wrong arity, past the last one of no function.
    bits = d.execute_script("return kxvPage.lib.bits")
    empty = lambda f: native.lib.kxv_call(f, 0, 0, None, 0, None, None, 1)
    check(all(empty(f) == bits["KXV_BAD_ARITY"] for f in ids) and
          empty(len(ids)) == bits["KXV_BAD_FUNCTION"],
          "the native library's functions are the page's %d" % len(ids))
    options = d.execute_script("return Array.from(document.querySelectorAll("
                               "'#calc-function option'), o => Number(o.value))")
    check(options == ids, "the page offers every function: %s" % options)


def check_grid(d, native, functions, per_function):
    total = 0
    messages = set()
    for f in functions:
        columns = grid(f, per_function, seed=f["id"])
        hex_columns = [[hex_of(v) for v in c] for c in columns]
        differing = set()  # states whose outputs or status differ
        for slopes in ([False, True] if f["slopes"] else [False]):
            page = d.execute_script("return kxvPage.callHex(arguments[0], arguments[1], "
                                    "arguments[2])", f["id"], hex_columns, slopes)
            call, outs, sl, status = native.call(f["id"], len(f["outputs"]), columns, slopes)
            what = f["name"] + (" slopes" if slopes else "")
            if not slopes:
                differing.update(i for i in range(len(status)) if status[i] != page["status"][i])
            check(page["call"] == call, "%s: call status page 0x%x, native 0x%x" %
                  (what, page["call"], call))
            check_bits(page["status"] == [int(s) for s in status], "%s: statuses differ" % what)
            for name, p_cols, n_cols in (("output", page["outputs"], outs),
                                         ("slope", page["slopes"], sl)):
                for k, (pc, nc) in enumerate(zip(p_cols, n_cols)):
                    nh = [hex_of(float(v)) for v in nc]
                    bad = [i for i in range(len(nh)) if not same(pc[i], nh[i])]
                    if bad:
                        if not slopes:
                            differing.update(bad)
                        # ulps between two values; a flag or NaN on one side is no distance
                        apart = [ulps(pc[i], nh[i]) for i in bad if status[i] == page["status"][i]
                                 and math.isfinite(of_hex(pc[i])) and math.isfinite(of_hex(nh[i]))]
                        i = bad[0]
                        check_bits(False, "%s %s %d: %d of %d differ (%s); first at inputs %s: "
                                   "page %r, native %r" %
                                   (what, name, k, len(bad), len(nh),
                                    "at most %d ulps" % max(apart) if apart else "statuses differ",
                                    [c[i] for c in columns], of_hex(pc[i]), of_hex(nh[i])))
            if not slopes:
                total += len(columns[0])
                if differing:
                    DIFFERENT_STATES.append((f["name"], len(differing)))
                messages.update((f["id"], int(s)) for s in set(status.tolist()))
    # the texts of every status met
    for fid, status in sorted(messages):
        page = d.execute_script("return kxvPage.message(arguments[0], arguments[1])", fid, status)
        check(page == native.message(fid, status),
              "message of function %d, status 0x%x: page %r, native %r" %
              (fid, status, page, native.message(fid, status)))
    return total, len(messages)


def by_name(functions, name):
    return next(f for f in functions if f["name"] == name)


def check_form_column(d, native, functions):
    """A pasted column through the form: the table's cells hold the native bits."""
    f = by_name(functions, "enthalpy")
    Select(d.find_element(By.ID, "calc-function")).select_by_value(str(f["id"]))
    Tc = [10.0 + 7.5 * i for i in range(20)]
    X = [0.3 + 0.02 * i for i in range(20)]
    P = [5.0]
    type_into(d, "calc-in-0", "\n".join(repr(v) for v in Tc) + "\n")  # a trailing newline
    type_into(d, "calc-in-1", "\n".join(repr(v) for v in X))
    type_into(d, "calc-in-2", "5")
    slopes = d.find_element(By.ID, "calc-slopes")
    if not slopes.is_selected():
        slopes.click()
    click(d, "calc-compute")
    rows = d.execute_script(
        "return Array.from(document.querySelectorAll('#calc-table tr')).slice(1).map("
        "r => Array.from(r.children).map(c => c.dataset.bits || c.textContent))")
    call, outs, sl, status = native.call(f["id"], 1, [Tc, X, P * 20], True)
    check(len(rows) == 20, "the form's column gives 20 rows, not %d" % len(rows))
    heads = d.execute_script("return Array.from(document.querySelectorAll('#calc-table th'),"
                             " h => h.textContent)")
    for j in range(3):
        unit = native.slope_unit(f["id"], 0, j)
        check(unit and heads[5 + j].endswith("[" + unit + "]"),
              "slope %d's heading %r, the unit %r" % (j, heads[5 + j], unit))
    for i, row in enumerate(rows):
        want = [hex_of(v) for v in (Tc[i], X[i], 5.0, outs[0][i])] + \
               [hex_of(float(s[i])) for s in sl]
        check_bits(row[1:1 + len(want)] == want, "form row %d: %s, native %s" % (i + 1, row, want))
    slopes.click()


BAD_INPUT = [
    # (the first input, the second, the field that says what, what it says)
    ("", "0.5", 0, "empty"),
    ("   ", "0.5", 0, "empty"),
    ("abc", "0.5", 0, "not a number"),
    ("1e400", "0.5", 0, "too large for a double"),
    ("-1e400", "0.5", 0, "too large for a double"),
    ("NaN", "0.5", 0, "NaN is not a number"),
    ("nan", "0.5", 0, "NaN is not a number"),
    ("Infinity", "0.5", 0, "infinity is not a number"),
    ("12,5", "0.5", 0, "not a number"),
    ("35", "0x1p-1", 1, "not a number"),
    ("1\n\n3", "0.5", 0, "line 2: blank line"),
    ("1\n2\nx", "0.5", 0, "line 3: not a number"),
    ("1\n2\n3", "0.5\n0.6", 1, "2 lines where another field has 3"),
]


def check_bad_input(d, native, functions):
    f = by_name(functions, "enthalpy")
    Select(d.find_element(By.ID, "calc-function")).select_by_value(str(f["id"]))
    for first, second, k, says in BAD_INPUT:
        type_into(d, "calc-in-0", first)
        type_into(d, "calc-in-1", second)
        type_into(d, "calc-in-2", "5")
        click(d, "calc-compute")
        problem = text_of(d, "calc-in-%d-problem" % k)
        typed = (first, second)
        check(says in problem, "input %r: beside the field %r, wanted %r" % (typed, problem, says))
        check(text_of(d, "calc-in-%d-problem" % (1 - k)) == "",
              "input %r: nothing beside the good field" % (typed,))
        check(d.execute_script("return !document.getElementById('calc-table')"),
              "input %r: no table of results" % (typed,))
        check("error" in d.find_element(By.ID, "calc-message").get_attribute("class"),
              "input %r: the message says error" % (typed,))
    # A negative mass fraction is a state the library refuses: its own words.
    type_into(d, "calc-in-0", "35")
    type_into(d, "calc-in-1", "-0.1")
    click(d, "calc-compute")
    call, outs, sl, status = native.call(f["id"], 1, [[35.0], [-0.1], [5.0]])
    want = native.message(f["id"], int(status[0]))
    shown = text_of(d, "calc-message")
    check(want and want in shown, "X = -0.1: the page shows %r, wanted %r" % (shown, want))
    check("error" in d.find_element(By.ID, "calc-message").get_attribute("class"),
          "X = -0.1: the message says error")
    check(text_of(d, "calc-in-0-problem") == "", "a good field says nothing beside it")
    # The chart's state form reads its fields the same way.
    type_into(d, "chart-in-0", "1e400")
    type_into(d, "chart-in-1", "0.5")
    click(d, "chart-show")
    check("too large" in text_of(d, "chart-in-0-problem"), "the chart's field says too large")


def record_values(machine, record, double_type):
    """A result record's values, field by field where the description places
    them: (field, index, value) with ints as ints and doubles as bit
    patterns."""
    out = []
    for f in machine["fields"]:
        double = f["type"] == double_type
        width = 8 if double else 4
        for i in range(f["rows"] * f["columns"]):
            b = record[f["offset"] + i * width:f["offset"] + (i + 1) * width]
            out.append((f["name"], i, b[::-1].hex() if double else int.from_bytes(b, "little",
                                                                              signed=True)))
    return out


def check_machine_records(d, native, machines, field_types):
    """Every machine over designs around its defaults, some of them refused:
    each result record equals the native one, field by field, bit for bit."""
    designs = refused = 0
    for m in machines:
        rng = random.Random(100 + m["id"])
        columns = []
        for q in m["inputs"]:
            lo = q["default"] * 0.7 if q["default"] > 0 else q["default"] - 5
            hi = q["default"] * 1.3 if q["default"] > 0 else q["default"] + 5
            columns.append([q["default"]] + [rng.uniform(lo, hi) for _ in range(59)])
        page = d.execute_script("return kxvPage.machineHex(arguments[0], arguments[1])",
                                m["id"], columns)
        size = d.execute_script("return kxvPage.lib.resultSize")
        status, records = native.machine(m["id"], columns, size)
        check(page["status"] == status, "%s: the call's status" % m["name"])
        double = field_types["KXV_FIELD_DOUBLE"]
        for i, (p, n) in enumerate(zip(page["results"], records)):
            pv = record_values(m, bytes.fromhex(p), double)
            nv = record_values(m, n, double)
            refused += dict(((name, k), v) for name, k, v in nv)[("reason", 0)] != 0
            bad = [(a, b) for a, b in zip(pv, nv) if a != b and not (
                isinstance(a[2], str) and same(a[2], b[2]))]
            check_bits(not bad, "%s design %d: %d values differ, first %s" %
                       (m["name"], i, len(bad), bad[:1]))
        designs += len(records)
    return designs, refused


def kxvhost_word(native, name):
    """kxvhost's word for a machine: its name with a hyphen, or the single
    effect's older word."""
    for word in (name.replace("_", "-"), "chiller"):
        if native.kxvhost([word]).returncode == 0:
            return word
    raise SystemExit("kxvhost knows no machine %s" % name)


def check_machines(d, native, machines):
    for m in machines:
        word = kxvhost_word(native, m["name"])
        Select(d.find_element(By.ID, "machine-choice")).select_by_value(str(m["id"]))
        click(d, "machine-defaults")
        click(d, "machine-compute")
        page = text_of(d, "machine-report")
        host = native.kxvhost([word])
        check(host.returncode == 0, "kxvhost %s runs" % word)
        check_bits(page.encode("utf-8") == host.stdout,
              "%s: the page's report differs from kxvhost's:\n%s\n---\n%s" %
              (m["name"], page, host.stdout.decode("utf-8", "replace")))
        check(d.execute_script("return document.querySelectorAll('#cycle circle').length") ==
              len(m["states"]), "%s: every state on the chart" % m["name"])
        # A design that cannot run: its generator below every other temperature.
        k = next(i for i, q in enumerate(m["inputs"]) if q["option"] == "generator")
        type_into(d, "machine-in-%d" % k, "20")
        click(d, "machine-compute")
        host = native.kxvhost([word, "--generator", "20"])
        reason = host.stderr.decode("utf-8").strip().split(": ", 1)[1]
        shown = text_of(d, "machine-message")
        check(host.returncode == 1 and reason in shown,
              "%s refused: the page shows %r, kxvhost says %r" % (m["name"], shown, reason))
        check("error" in d.find_element(By.ID, "machine-message").get_attribute("class"),
              "%s refused: the message says error" % m["name"])
        beside = text_of(d, "machine-in-%d-problem" % k)
        check(reason in beside, "%s refused: beside the generator %r" % (m["name"], beside))
        type_into(d, "machine-in-%d" % k, "hot")
        click(d, "machine-compute")
        check("not a number" in text_of(d, "machine-in-%d-problem" % k),
              "%s: a word for a temperature is not a number" % m["name"])


def rating_values(rating, machine, record, types):
    """A rating's result record, field by field, its machine's with the
    machine's own fields."""
    out = []
    for f in rating["fields"]:
        if f["type"] == types["KXV_FIELD_MACHINE"]:
            out += [("machine." + name, k, v) for name, k, v in
                    record_values(machine, record[f["offset"]:], types["KXV_FIELD_DOUBLE"])]
        else:
            out += record_values({"fields": [f]}, record, types["KXV_FIELD_DOUBLE"])
    return out


def rating_rows(columns, n, rng):
    """n rows of a kind's columns around their defaults: the defaults first,
    a row with its first column 0 and one with its last circuit column NaN
    (both refused), the others within 15 % of each default (a column whose
    default is 0, a choice, 0 or 1)."""
    rows = []
    for k, q in enumerate(columns):
        v = q["default"]
        col = [v, 0.0 if k == 0 else v, math.nan if k == len(columns) - 3 else v]
        for _ in range(n - 3):
            col.append(rng.choice([0.0, 1.0]) if v == 0 else rng.uniform(0.85 * v, 1.15 * v))
        rows.append(col)
    return rows


def check_rating_records(d, native, machines):
    """Every rated machine and kind over rows around its defaults: each
    result record equals the native one, field by field, bit for bit."""
    ratings = d.execute_script("return kxvPage.lib.ratings")
    kinds = d.execute_script("return kxvPage.lib.ratingKinds")
    types = d.execute_script("return kxvPage.lib.ratingFieldTypes")
    size = d.execute_script("return kxvPage.lib.ratingResultSize")
    rows = refused = 0
    for r in ratings:
        machine = next(m for m in machines if m["id"] == r["id"])
        for i, kind in enumerate(kinds):
            if not r["columns"][i]:
                continue  # a kind this machine is not computed in
            rng = random.Random(300 + 10 * r["id"] + kind["id"])
            columns = rating_rows(r["columns"][i], 8 if kind["option"] == "capacity" else 32, rng)
            page = d.execute_script("return kxvPage.ratingHex(arguments[0], arguments[1], "
                                    "arguments[2])", r["id"], kind["id"],
                                    [[hex_of(v) for v in c] for c in columns])
            status, records = native.rating(r["id"], kind["id"], columns, size)
            what = "%s %s" % (machine["name"], kind["name"])
            check(page["status"] == status, "%s: the call's status page 0x%x, native 0x%x" %
                  (what, page["status"], status))
            for j, (p, n) in enumerate(zip(page["results"], records)):
                pv = rating_values(r, machine, bytes.fromhex(p), types)
                nv = rating_values(r, machine, n, types)
                refused += dict(((name, k), v) for name, k, v in nv)[("reason", 0)] != 0
                bad = [(a, b) for a, b in zip(pv, nv) if a != b and not (
                    isinstance(a[2], str) and same(a[2], b[2]))]
                check_bits(not bad, "%s row %d: %d values differ, first %s" %
                           (what, j, len(bad), bad[:1]))
            rows += len(records)
    return len(ratings), rows, refused


def check_ratings(d, native, machines):
    """Every rated machine and kind through the form: at its defaults and
    with its first circuit's column changed, the report is kxvhost's byte for
    byte; a column out of its bounds is refused with kxvhost's reason, beside
    its field too; a word is not a number."""
    ratings = d.execute_script("return kxvPage.lib.ratings")
    kinds = d.execute_script("return kxvPage.lib.ratingKinds")
    check(len(ratings) >= 1, "the page offers a machine from its water circuits")
    options = d.execute_script("return Array.from(document.querySelectorAll("
                               "'#rating-machine option'), o => Number(o.value))")
    check(options == [r["id"] for r in ratings], "the page offers every rated machine: %s" %
          options)
    for r in ratings:
        m = next(x for x in machines if x["id"] == r["id"])
        word = kxvhost_word(native, m["name"])
        Select(d.find_element(By.ID, "rating-machine")).select_by_value(str(r["id"]))
        offered = d.execute_script("return Array.from(document.querySelectorAll("
                                   "'#rating-kind option'), o => Number(o.value))")
        check(offered == [k["id"] for i, k in enumerate(kinds) if r["columns"][i]],
              "%s: the page offers the kinds it is computed in: %s" % (word, offered))
        for i, kind in enumerate(kinds):
            what = "%s --%s" % (word, kind["option"])
            if not r["columns"][i]:
                host = native.kxvhost([word, "--" + kind["option"]])
                check(host.returncode == 2, "%s: kxvhost refuses a kind the machine lacks" % what)
                continue
            Select(d.find_element(By.ID, "rating-kind")).select_by_value(str(kind["id"]))
            click(d, "rating-defaults")
            columns = r["columns"][i]
            shown = [d.find_element(By.ID, "rating-in-%d" % k).get_attribute("value")
                     for k in range(len(columns))]
            check([float(v) for v in shown] == [q["default"] for q in columns],
                  "%s: the fields hold the defaults: %s" % (what, shown))
            k = r["machine_inputs"]  # the first circuit's first column
            for args in ([], ["--" + columns[k]["option"], repr(columns[k]["default"] * 1.05)]):
                click(d, "rating-defaults")
                if args:
                    type_into(d, "rating-in-%d" % k, args[1])
                click(d, "rating-compute")
                page = text_of(d, "rating-report")
                host = native.kxvhost([word, "--" + kind["option"]] + args)
                check(host.returncode == 0, "kxvhost %s %s runs" % (what, " ".join(args)))
                check_bits(page.encode("utf-8") == host.stdout,
                           "%s %s: the page's report differs from kxvhost's:\n%s\n---\n%s" %
                           (what, " ".join(args), page, host.stdout.decode("utf-8", "replace")))
                check("info" in d.find_element(By.ID, "rating-message").get_attribute("class"),
                      "%s %s: the message says it is computed" % (what, " ".join(args)))
                check(d.execute_script("return document.querySelectorAll('#rating-values tr')"
                                       ".length") > r["machine_inputs"],
                      "%s: a table of the result's values" % what)
            # A column whose lower bound 0 is excluded, at 0: refused.
            k = next(j for j, q in enumerate(columns) if q["low"] == 0 and not q["low_included"])
            click(d, "rating-defaults")
            type_into(d, "rating-in-%d" % k, "0")
            click(d, "rating-compute")
            host = native.kxvhost([word, "--" + kind["option"], "--" + columns[k]["option"], "0"])
            reason = host.stderr.decode("utf-8").strip().split(": ", 1)[1]
            shown = text_of(d, "rating-message")
            check(host.returncode == 1 and reason in shown,
                  "%s refused: the page shows %r, kxvhost says %r" % (what, shown, reason))
            check("error" in d.find_element(By.ID, "rating-message").get_attribute("class"),
                  "%s refused: the message says error" % what)
            check(text_of(d, "rating-report") == reason,
                  "%s refused: the report is the reason" % what)
            type_into(d, "rating-in-%d" % k, "warm")
            click(d, "rating-compute")
            check("not a number" in text_of(d, "rating-in-%d-problem" % k),
                  "%s: a word is not a number" % what)


def time_arrays(d, native, functions, n):
    """The page's array call and the native one over the same n states."""
    rows = []
    rng = random.Random(7)
    for name in ("enthalpy", "p_sat", "flash"):
        f = by_name(functions, name)
        columns = []
        for q in f["inputs"]:
            lo, hi = TYPICAL[q["unit"]]
            if q["unit"] == "J/g":
                lo, hi = 100.0, 300.0
            columns.append([rng.uniform(lo, hi) for _ in range(n)])
        arrays = [np.array(c) for c in columns]
        page, call, native_s = [], [], []
        for _ in range(5):  # side by side, the best of each
            ms = d.execute_script("return kxvPage.time(arguments[0], arguments[1])",
                                  f["id"], columns)
            page.append(ms["page"])
            call.append(ms["call"])
            t0 = time.perf_counter()
            native.call(f["id"], len(f["outputs"]), arrays)
            native_s.append(time.perf_counter() - t0)
        rows.append((name, min(page) * 1e6 / n, min(call) * 1e6 / n, min(native_s) * 1e9 / n))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("web")
    ap.add_argument("native")
    ap.add_argument("--states", type=int, default=560, help="states per function")
    ap.add_argument("--timing-states", type=int, default=100000)
    ap.add_argument("--json", help="write the figures here")
    ap.add_argument("--cpu-libm", action="store_true",
                    help="the native side with the CPU's exp, log and pow: count differences")
    a = ap.parse_args()
    if a.cpu_libm:
        STRICT_BITS[0] = False
    elif os.environ.get("GLIBC_TUNABLES") != GENERIC_LIBM:
        # The dynamic loader reads the tunables when a process starts.
        os.environ["GLIBC_TUNABLES"] = GENERIC_LIBM
        os.execv(sys.executable, [sys.executable] + sys.argv)
    native = Native(a.native)
    server, url = serve(a.web)
    profile = tempfile.mkdtemp(prefix="kxv-chromium-")
    d = None
    try:
        d = browser(profile)
        d.get(url + "index.html")
        check(wait_for(d, "return !!window.kxvPage"), "the page starts")
        timings = d.execute_script("return window.kxvTimings")
        functions = d.execute_script("return kxvPage.lib.functions")
        machines = d.execute_script("return kxvPage.lib.machines")
        check(not console_errors(d), "no console errors on loading")

        check_description(d, native, functions)
        states, statuses = check_grid(d, native, functions, a.states)
        print("grid: %d states over %d functions, %d statuses' messages, every output%s "
              "compared" % (states, len(functions), statuses, " and slope"))
        check(states >= 10000, "a grid of at least 10,000 states")
        check_form_column(d, native, functions)
        check_bad_input(d, native, functions)
        check_machines(d, native, machines)
        field_types = d.execute_script("return kxvPage.lib.fieldTypes")
        designs, refused = check_machine_records(d, native, machines, field_types)
        print("machines: %d designs (%d refused), every field of each result record compared" %
              (designs, refused))
        check_ratings(d, native, machines)
        rated, rows, refused = check_rating_records(d, native, machines)
        print("from water circuits: %d machine(s), %d rows (%d refused) over every kind, every "
              "field of each result record compared" % (rated, rows, refused))
        timing = time_arrays(d, native, functions, a.timing_states)
        errors = console_errors(d)
        check(not errors, "no errors in the console: %s" % errors)

        sizes = {f: os.path.getsize(os.path.join(a.web, f)) for f in
                 ("kxvlibr.wasm", "kxvlibr.js", "calculator.js", "index.html", "style.css")}
        print("sizes: " + ", ".join("%s %d bytes" % kv for kv in sizes.items()))
        print("wasm + loader: %.1f kB" % ((sizes["kxvlibr.wasm"] + sizes["kxvlibr.js"]) / 1024))
        print("opening the page to its first result: %.0f ms (WebAssembly ready at %.0f ms)" %
              (timings["firstResult"], timings["loaded"]))
        for name, page_ns, call_ns, native_ns in timing:
            print("%-10s %d states: page %.0f ns/state (kxv_call in WebAssembly %.0f), native "
                  "%.0f ns/state; page / native %.2f, call / native %.2f" %
                  (name, a.timing_states, page_ns, call_ns, native_ns, page_ns / native_ns,
                   call_ns / native_ns))
        if a.json:
            with open(a.json, "w") as out:
                json.dump({"states": states, "sizes": sizes, "timings": timings,
                           "arrays": timing}, out, indent=1)
    finally:
        if d is not None:
            d.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(profile, ignore_errors=True)
    if DIFFERENCES:
        print("%d comparisons differ in bits (the CPU's exp, log and pow)" % len(DIFFERENCES))
        print("states that differ: %d (%s)" % (sum(n for _, n in DIFFERENT_STATES), ", ".join(
            "%s %d" % fn for fn in DIFFERENT_STATES)))
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
