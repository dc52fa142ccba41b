// The calculator page, built at load time from the library's description:
// every function, input, output, unit, status bit and machine, and every
// machine's sizing and rating from its water circuits, comes from the C API
// (kxv_describe, kxv_describe_names, kxv_machine_describe,
// kxv_rating_describe, read through kxv_web.cpp); every number from its
// calls (kxv_call, kxv_call_slopes, kxv_machine_array, kxv_rating_array)
// and every message from its texts (kxv_message, kxv_machine_reason,
// kxv_machine_report, kxv_rating_reason_text, kxv_rating_report). The page itself
// only reads the fields, lays out the answers and draws.
"use strict";

(function () {
  const timings = { start: performance.now() };
  window.kxvTimings = timings;

  // ---- The library ---------------------------------------------------------------

  // JSON has no NaN or infinity: the description writes them as strings.
  function revive(key, value) {
    return value === "NaN" || value === "Infinity" || value === "-Infinity" ? Number(value) : value;
  }

  class Library {
    constructor(wasm) {
      this.wasm = wasm;
      // The functions' texts are the module's, Windows-1252; the machines' UTF-8.
      this.cp1252 = new TextDecoder("windows-1252");
      this.utf8 = new TextDecoder("utf-8");
      const d = JSON.parse(this.text((p, n) => wasm._kxv_web_functions(p, n), this.cp1252), revive);
      this.bits = d.status;
      this.functions = d.functions;
      this.nameLists = d.name_lists;
      this.crystallisationRange = d.crystallisation_range;
      const m = JSON.parse(this.text((p, n) => wasm._kxv_web_machines(p, n), this.utf8), revive);
      this.machines = m.machines;
      this.reasons = m.reasons;
      this.fieldTypes = m.field_types;
      this.resultSize = m.result_size;
      const r = JSON.parse(this.text((p, n) => wasm._kxv_web_ratings(p, n), this.utf8), revive);
      this.ratings = r.machines;
      this.ratingKinds = r.kinds;
      this.ratingReasons = r.reasons;
      this.ratingFieldTypes = r.field_types;
      this.ratingResultSize = r.result_size;
      this.messages = new Map();
    }

    // A text the library writes as kxv_message does: its length first, then the text.
    text(write, decoder) {
      const length = write(0, 0) >>> 0;
      const p = this.wasm._malloc(length + 1);
      if (!p) throw new Error("the library's memory is full");
      try {
        write(p, length + 1);
        return decoder.decode(this.wasm.HEAPU8.subarray(p, p + length));
      } finally {
        this.wasm._free(p);
      }
    }

    byName(name) {
      return this.functions.find((f) => f.name === name) || null;
    }

    // Function fn over n states: columns[k] holds input k's n values (a
    // Float64Array or an array). Returns the call's status, each output's
    // column, each state's status and, asked for, the slopes' columns
    // (slopes[k * inputs + j]: d output k / d input j).
    call(fn, columns, withSlopes) {
      const w = this.wasm;
      const n = columns.length ? columns[0].length : 0;
      const nIn = fn.inputs.length;
      const nOut = fn.outputs.length;
      const nSlopes = withSlopes ? nIn * nOut : 0;
      const arrays = nIn + nOut + nSlopes;
      // One block: the arrays of n doubles, the statuses, the tables of pointers.
      const statusAt = arrays * n * 8;
      const tableAt = statusAt + n * 4;
      const base = w._malloc(Math.max(8, tableAt + arrays * 4));
      if (!base) throw new Error("the library's memory is full");
      try {
        const array = (k) => base + k * n * 8;
        for (let k = 0; k < nIn; ++k) w.HEAPF64.set(columns[k], array(k) / 8);
        for (let k = 0; k < arrays; ++k) w.HEAPU32[(base + tableAt) / 4 + k] = array(k);
        const inTable = base + tableAt;
        const outTable = inTable + nIn * 4;
        const slopesTable = outTable + nOut * 4;
        const status = withSlopes
          ? w._kxv_call_slopes(fn.id, n, nIn, inTable, nOut, outTable, slopesTable,
                               base + statusAt, 1)
          : w._kxv_call(fn.id, n, nIn, inTable, nOut, outTable, base + statusAt, 1);
        const column = (k) => w.HEAPF64.slice(array(k) / 8, array(k) / 8 + n);
        const result = { call: status >>> 0, outputs: [], slopes: [], status: null };
        if ((result.call & this.bits.KXV_CALL_BITS) !== 0) return result;
        for (let k = 0; k < nOut; ++k) result.outputs.push(column(nIn + k));
        for (let k = 0; k < nSlopes; ++k) result.slopes.push(column(nIn + nOut + k));
        result.status = w.HEAPU32.slice((base + statusAt) / 4, (base + statusAt) / 4 + n);
        return result;
      } finally {
        w._free(base);
      }
    }

    // The module's text for the range bits of a status of fn.
    message(fn, status) {
      const bits = status & this.bits.KXV_RANGE_BITS;
      const key = fn.id + ":" + bits;
      if (!this.messages.has(key)) {
        const w = this.wasm;
        this.messages.set(key, this.text((p, n) => w._kxv_message(fn.id, bits, p, n), this.cp1252));
      }
      return this.messages.get(key);
    }

    // A result record read field by field where the description places
    // them: the rows the machine fills of each field, one value a row, or
    // an object of the named columns.
    readResult(machine, base) {
      const w = this.wasm;
      const result = {};
      for (const f of machine.fields) {
        const at = base + f.offset;
        const value = f.type === this.fieldTypes.KXV_FIELD_DOUBLE
          ? (i) => w.HEAPF64[at / 8 + i] : (i) => w.HEAP32[at / 4 + i];
        const names = f.column_names ? f.column_names.split(" ") : null;
        const row = (r) => {
          if (!names) return value(r);
          const o = {};
          names.forEach((name, c) => { o[name] = value(r * f.columns + c); });
          return o;
        };
        if (f.used === 0) continue;
        result[f.name] = f.rows === 1 && f.columns === 1
          ? value(0) : Array.from({ length: f.used }, (_, r) => row(r));
      }
      return result;
    }

    // A row's result record from the water circuits, read where the
    // description places its fields; the machine at its operating point
    // with the machine's own fields.
    readRating(rating, base) {
      const w = this.wasm;
      const types = this.ratingFieldTypes;
      const result = {};
      for (const f of rating.fields) {
        const at = base + f.offset;
        if (f.type === types.KXV_FIELD_MACHINE) {
          result[f.name] = this.readResult(this.machines.find((m) => m.id === rating.id), at);
          continue;
        }
        const value = f.type === types.KXV_FIELD_DOUBLE
          ? (i) => w.HEAPF64[at / 8 + i] : (i) => w.HEAP32[at / 4 + i];
        if (f.used === 0) continue;
        result[f.name] = f.rows === 1 && f.columns === 1
          ? value(0) : Array.from({ length: f.used * f.columns }, (_, i) => value(i));
      }
      return result;
    }

    // One row of a kind (a sizing, a rating, a capacity target) of a rated
    // machine: its report, its reason, its result.
    rating(rating, kind, row) {
      const w = this.wasm;
      const k = row.length;
      // The result first (its doubles aligned), then the row and its table.
      const base = w._malloc(this.ratingResultSize + k * 8 + k * 4);
      if (!base) throw new Error("the library's memory is full");
      try {
        const values = base + this.ratingResultSize;
        const table = values + k * 8;
        for (let i = 0; i < k; ++i) {
          w.HEAPF64[values / 8 + i] = row[i];
          w.HEAPU32[table / 4 + i] = values + i * 8;
        }
        const status = w._kxv_rating_array(rating.id, kind, 1, table, base, 1) >>> 0;
        return {
          status: status,
          report: this.text((p, n) => w._kxv_rating_report(base, kind, values, p, n), this.utf8),
          reason: this.text((p, n) => w._kxv_rating_reason_text(base, p, n), this.utf8),
          result: this.readRating(rating, base),
        };
      } finally {
        w._free(base);
      }
    }

    // One design of a machine: its report, its reason, its result.
    machine(machine, design) {
      const w = this.wasm;
      const k = machine.inputs.length;
      // The result first (its doubles aligned), then the design and its table.
      const base = w._malloc(this.resultSize + k * 8 + k * 4);
      if (!base) throw new Error("the library's memory is full");
      try {
        const values = base + this.resultSize;
        const table = values + k * 8;
        for (let i = 0; i < k; ++i) {
          w.HEAPF64[values / 8 + i] = design[i];
          w.HEAPU32[table / 4 + i] = values + i * 8;
        }
        const status = w._kxv_machine_array(machine.id, 1, table, base, 1) >>> 0;
        const read = (f) => this.text((p, n) => f(base, p, n), this.utf8);
        return {
          status: status,
          report: read(w._kxv_machine_report),
          reason: read(w._kxv_machine_reason),
          result: this.readResult(machine, base),
        };
      } finally {
        w._free(base);
      }
    }
  }

  // ---- Reading the fields ---------------------------------------------------------

  const NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

  // One value as typed: a number, or what is wrong with it.
  function parseValue(text) {
    const t = text.trim();
    if (t === "") return { problem: "empty: enter a number" };
    if (/^[+-]?nan$/i.test(t)) return { problem: "NaN is not a number to compute with" };
    if (/^[+-]?inf(inity)?$/i.test(t)) return { problem: "infinity is not a number to compute with" };
    if (!NUMBER.test(t)) return { problem: "not a number: \u201c" + shorten(t) + "\u201d" };
    const v = Number(t);
    if (!Number.isFinite(v)) return { problem: shorten(t) + " is too large for a double (above 1.8e308)" };
    return { value: v };
  }

  function shorten(t) {
    return t.length > 24 ? t.slice(0, 21) + "\u2026" : t;
  }

  // A field of one value a line (trailing empty lines dropped): the values,
  // or what is wrong with the first lines that are.
  function parseColumn(text) {
    const lines = text.split(/\r\n|\n|\r/);
    while (lines.length > 1 && lines[lines.length - 1].trim() === "") lines.pop();
    const values = [];
    const problems = [];
    lines.forEach((line, i) => {
      const r = lines.length === 1 ? parseValue(line) : line.trim() === ""
        ? { problem: "blank line" } : parseValue(line);
      if (r.problem !== undefined) {
        problems.push(lines.length === 1 ? r.problem : "line " + (i + 1) + ": " + r.problem);
      } else {
        values.push(r.value);
      }
    });
    if (problems.length > 3)
      problems.splice(3, problems.length - 3, "\u2026 and " + (problems.length - 3) + " more");
    return problems.length ? { problem: problems.join("\n") } : { values: values };
  }

  // ---- Building the page ----------------------------------------------------------

  const $ = (id) => document.getElementById(id);

  function element(tag, attributes, text) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function showMessage(box, kind, text) {
    box.className = "message" + (text ? " " + kind : "");
    box.textContent = text || "";
  }

  // A labelled field with its unit and a place for what is wrong with it.
  function field(container, id, label, unit, value, title) {
    const row = element("div", { class: "field" });
    const l = element("label", { for: id }, label);
    if (title) l.title = title;
    const input = element("textarea", { id: id, rows: "1", spellcheck: "false",
                                        placeholder: "a number, or a column" });
    input.value = value === undefined ? "" : value;
    // as tall as its lines, up to ten
    const fit = () => {
      input.rows = Math.min(10, Math.max(1, input.value.split("\n").length));
    };
    input.addEventListener("input", fit);
    fit();
    const side = element("div", { class: "side" });
    const problem = element("span", { class: "problem", id: id + "-problem", role: "alert" });
    side.append(element("span", { class: "unit" }, unit || ""), problem);
    row.append(l, input, side);
    container.append(row);
    return { row: row, input: input, problem: problem };
  }

  function setProblem(f, text) {
    f.problem.textContent = text || "";
    f.row.classList.toggle("bad", !!text);
  }

  // Reads every field as a column; the columns, or null when any is wrong
  // (each wrong field says why beside it).
  function readColumns(fields, single) {
    const columns = [];
    let ok = true;
    for (const f of fields) {
      const r = parseColumn(f.input.value);
      if (r.problem === undefined && single && r.values.length !== 1) {
        r.problem = "one value only";
      }
      setProblem(f, r.problem);
      if (r.problem !== undefined) ok = false;
      else columns.push(r.values);
    }
    if (!ok) return null;
    const n = Math.max(...columns.map((c) => c.length));
    for (let k = 0; k < columns.length; ++k) {
      if (columns[k].length === n) continue;
      if (columns[k].length !== 1) {
        setProblem(fields[k], columns[k].length + " lines where another field has " + n +
                   ": give one value or " + n);
        ok = false;
      } else {
        columns[k] = new Array(n).fill(columns[k][0]);
      }
    }
    return ok ? columns.map((c) => Float64Array.from(c)) : null;
  }

  const view = new DataView(new ArrayBuffer(8));
  function bitsOf(x) {
    view.setFloat64(0, x);
    return view.getBigUint64(0).toString(16).padStart(16, "0");
  }
  function fromBits(hex) {
    view.setBigUint64(0, BigInt("0x" + hex));
    return view.getFloat64(0);
  }

  function format(x, digits) {
    if (Number.isNaN(x)) return "NaN";
    if (Object.is(x, -0)) return "-0";
    if (digits === "all" || !Number.isFinite(x)) return String(x);
    return String(Number(x.toPrecision(Number(digits))));
  }

  // What one state's status means, by the rule of kxv.h: errors, warnings,
  // a refused state, results that are flags.
  function verdict(lib, fn, status) {
    const b = lib.bits;
    const words = [];
    let kind = "";
    if (status & b.KXV_RANGE_BITS) words.push(lib.message(fn, status));
    if (status & b.KXV_WARNING_BITS) kind = "warning";
    if (status & b.KXV_ERROR_BITS) kind = "error";
    if (status & b.KXV_REFUSED) words.push("refused: no value for this state");
    const flagged = new Set();
    for (const f of fn.flags) {
      if ((status & f.bit) === 0) continue;
      flagged.add(f.output);
      if (!words.includes(f.meaning)) words.push(f.meaning);
      if (!kind && (f.bit & b.KXV_FAILED_BITS)) kind = "warning";
    }
    return { kind: kind, words: words.join("\n"), flagged: flagged };
  }

  // ---- The property calculator -------------------------------------------------

  function calculator(lib) {
    const select = $("calc-function");
    for (const fn of lib.functions) {
      const label = fn.name + (fn.export_name ? " (" + fn.export_name + ")" : "") + ": " + fn.summary;
      select.append(element("option", { value: String(fn.id) }, label));
    }
    const typed = new Map(); // what was typed into each input, by its name
    let fields = [];

    function current() {
      return lib.functions.find((f) => String(f.id) === select.value);
    }

    function build() {
      for (const f of fields) typed.set(f.name, f.input.value);
      const fn = current();
      $("calc-summary").textContent = fn.summary;
      $("calc-call").textContent = fn.call_text;
      const box = $("calc-inputs");
      box.replaceChildren();
      fields = fn.inputs.map((q, k) => {
        const f = field(box, "calc-in-" + k, q.name, q.unit_text, typed.get(q.name));
        f.name = q.name;
        return f;
      });
      const slopes = $("calc-slopes");
      slopes.disabled = !fn.slopes;
      if (!fn.slopes) slopes.checked = false;
      $("calc-related").textContent = fn.related ? "Related: " + fn.related : "";
      help();
      showMessage($("calc-message"), "", "");
      $("calc-results").replaceChildren();
    }

    // The library's help on what a state's status says, and on the slopes
    // when they are asked for.
    function help() {
      const fn = current();
      const parts = [fn.help.status];
      if ($("calc-slopes").checked) parts.push(fn.help.slopes);
      $("calc-help").replaceChildren(...parts.filter((t) => t).map((t) => element("p", {}, t)));
    }

    function compute() {
      const fn = current();
      const message = $("calc-message");
      const results = $("calc-results");
      results.replaceChildren();
      const columns = readColumns(fields, false);
      if (!columns) {
        showMessage(message, "error", "Some inputs cannot be read: see beside the fields.");
        return;
      }
      const withSlopes = $("calc-slopes").checked && !!fn.slopes;
      const r = lib.call(fn, columns, withSlopes);
      if (r.status === null) {
        showMessage(message, "error", "The library did not carry out the call (status 0x" +
                    r.call.toString(16) + ").");
        return;
      }
      const n = columns[0].length;
      const b = lib.bits;
      const any = r.call;
      if (n === 1) {
        const v = verdict(lib, fn, r.status[0]);
        showMessage(message, v.kind || "info", v.words || "");
      } else {
        const counts = { error: 0, warning: 0 };
        for (const s of r.status) {
          if (s & b.KXV_ERROR_BITS) counts.error++;
          else if (s & (b.KXV_WARNING_BITS | b.KXV_FAILED_BITS)) counts.warning++;
        }
        const words = n + " states" +
          (counts.error ? ", " + counts.error + " in error" : "") +
          (counts.warning ? ", " + counts.warning + " with warnings" : "");
        showMessage(message, any & b.KXV_ERROR_BITS ? "error"
                    : any & (b.KXV_WARNING_BITS | b.KXV_FAILED_BITS) ? "warning" : "info", words);
      }
      results.append(table(lib, fn, columns, r, withSlopes));
      return r;
    }

    function table(lib, fn, columns, r, withSlopes) {
      const digits = $("calc-digits").value;
      const t = element("table", { id: "calc-table" });
      const head = element("tr");
      head.append(element("th", {}, "#"));
      const unit = (q) => q.name + (q.unit_text ? " [" + q.unit_text + "]" : "");
      for (const q of fn.inputs) head.append(element("th", {}, unit(q)));
      for (const q of fn.outputs) head.append(element("th", {}, unit(q)));
      if (withSlopes)
        fn.outputs.forEach((o, k) => fn.inputs.forEach((i, j) => {
          const u = fn.slope_units[k * fn.inputs.length + j];
          head.append(element("th", {}, "\u2202" + o.name + "/\u2202" + i.name +
                              (u ? " [" + u + "]" : "")));
        }));
      head.append(element("th", {}, "status"));
      t.append(head);
      const n = columns[0].length;
      const shown = Math.min(n, 2000);
      const cell = (x, cls) => {
        const c = element("td", { "data-bits": bitsOf(x) }, format(x, digits));
        if (cls) c.className = cls;
        return c;
      };
      for (let i = 0; i < shown; ++i) {
        const s = r.status[i];
        const v = verdict(lib, fn, s);
        const tr = element("tr");
        tr.append(element("td", {}, String(i + 1)));
        for (const c of columns) tr.append(cell(c[i]));
        r.outputs.forEach((c, k) => tr.append(cell(c[i], v.flagged.has(k) ? "failed" : "")));
        for (const c of r.slopes) tr.append(cell(c[i]));
        const words = element("td", { class: "words" + (v.kind ? " " + v.kind : ""),
                                      "data-status": String(s) }, v.words);
        tr.append(words);
        t.append(tr);
      }
      if (shown < n) {
        const tr = element("tr");
        tr.append(element("td", { colspan: String(head.children.length), class: "words" },
                          "the first " + shown + " of " + n + " states are shown"));
        t.append(tr);
      }
      return t;
    }

    select.addEventListener("change", guarded($("calc-message"), build));
    $("calc-slopes").addEventListener("change", guarded($("calc-message"), help));
    $("calc-form").addEventListener("submit", (e) => {
      e.preventDefault();
      guarded($("calc-message"), compute)();
    });
    $("calc-digits").addEventListener("change", guarded($("calc-message"), () => {
      if ($("calc-table")) compute();
    }));
    build();
    return { select: select, build: build, compute: compute, fields: () => fields };
  }

  // ---- The equilibrium chart ------------------------------------------------------

  const SVG = "http://www.w3.org/2000/svg";
  function svg(tag, attributes, text) {
    const e = document.createElementNS(SVG, tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function chart(lib) {
    const pSat = lib.byName("p_sat");
    const tSat = lib.byName("t_sat");
    const tCryst = lib.byName("t_cryst");
    const b = lib.bits;
    const clean = (s) => (s & (b.KXV_ERROR_BITS | b.KXV_WARNING_BITS | b.KXV_FAILED_BITS |
                               b.KXV_REFUSED)) === 0;
    let point = null; // a chosen state
    let cycle = null; // a machine's states

    // The saturation temperature of water at each pressure (NaN where not clean).
    function waterTemperature(P) {
      const r = lib.call(tSat, [P, new Float64Array(P.length)], false);
      return r.outputs[0].map((t, i) => (clean(r.status[i]) ? t : NaN));
    }
    // Each state (T, X) of the solution: its pressure, and water's temperature there.
    function equilibrium(T, X) {
      const r = lib.call(pSat, [T, X], false);
      const P = r.outputs[0].map((p, i) => (clean(r.status[i]) ? p : NaN));
      return { P: P, Tw: waterTemperature(P) };
    }

    const inputs = $("chart-inputs");
    const fields = pSat.inputs.map((q, k) => field(inputs, "chart-in-" + k, q.name, q.unit_text, ""));

    function draw() {
      const W = 760, H = 500, left = 60, right = 70, top = 24, bottom = 50;
      let tMax = 180, yMax = 100;
      const cycleT = cycle ? cycle.state.map((s) => s.T).filter(Number.isFinite) : [];
      if (cycleT.length) tMax = Math.max(tMax, Math.ceil((Math.max(...cycleT) + 10) / 20) * 20);
      const x = (T) => left + (T / tMax) * (W - left - right);
      const y = (Tw) => H - bottom - (Tw / yMax) * (H - top - bottom);
      const root = svg("svg", { viewBox: "0 0 " + W + " " + H, width: W, height: H,
                                id: "duhring", role: "img",
                                "aria-label": "Dühring chart of LiBr-water solutions" });
      const unit = pSat.inputs[0].unit_text;
      // axes and grid
      const grid = svg("g", { stroke: "#e4e4e4" });
      for (let T = 0; T <= tMax; T += 20) {
        grid.append(svg("line", { x1: x(T), x2: x(T), y1: y(0), y2: y(yMax) }));
        root.append(svg("text", { x: x(T), y: H - bottom + 16, "text-anchor": "middle" }, String(T)));
      }
      for (let Tw = 0; Tw <= yMax; Tw += 20) {
        grid.append(svg("line", { x1: x(0), x2: x(tMax), y1: y(Tw), y2: y(Tw) }));
        root.append(svg("text", { x: left - 6, y: y(Tw) + 4, "text-anchor": "end" }, String(Tw)));
      }
      root.append(grid);
      root.append(svg("text", { x: (left + W - right) / 2, y: H - 12, "text-anchor": "middle" },
                      "solution temperature " + pSat.inputs[0].name + " [" + unit + "]"));
      root.append(svg("text", { x: 14, y: (top + H - bottom) / 2, "text-anchor": "middle",
                                transform: "rotate(-90 14 " + (top + H - bottom) / 2 + ")" },
                      "saturation temperature of water [" + unit + "]"));
      // the pressure on the right: water's saturation temperature at round pressures
      const pressures = Float64Array.from([0.5, 1, 2, 5, 10, 20, 50, 100]);
      const pTw = waterTemperature(pressures);
      const pUnit = pSat.outputs[0].unit_text;
      pressures.forEach((P, i) => {
        if (!(pTw[i] >= 0 && pTw[i] <= yMax)) return;
        root.append(svg("line", { x1: x(tMax), x2: x(tMax) + 5, y1: y(pTw[i]), y2: y(pTw[i]),
                                  stroke: "#333" }));
        root.append(svg("text", { x: x(tMax) + 8, y: y(pTw[i]) + 4 }, String(P)));
      });
      const mid = (top + H - bottom) / 2;
      root.append(svg("text", { x: W - 14, y: mid, "text-anchor": "middle",
                                transform: "rotate(90 " + (W - 14) + " " + mid + ")" },
                      "pressure " + pSat.outputs[0].name + " [" + pUnit + "]"));
      root.append(svg("text", { x: left + 6, y: top + 14, fill: "#2a64a8" },
                      "lines of constant " + pSat.inputs[1].name + " [" + pSat.inputs[1].unit_text + "]"));
      // lines of constant X
      const Xs = [0, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7];
      const steps = Math.round(tMax / 2) + 1;
      const T = new Float64Array(Xs.length * steps);
      const X = new Float64Array(Xs.length * steps);
      Xs.forEach((xv, k) => {
        for (let i = 0; i < steps; ++i) {
          T[k * steps + i] = (i * tMax) / (steps - 1);
          X[k * steps + i] = xv;
        }
      });
      const e = equilibrium(T, X);
      const lines = svg("g", { fill: "none", stroke: "#2a64a8", "stroke-width": "1.2" });
      Xs.forEach((xv, k) => {
        const pts = [];
        let last = null;
        for (let i = 0; i < steps; ++i) {
          const Tw = e.Tw[k * steps + i];
          if (!(Tw >= 0 && Tw <= yMax)) continue;
          last = [x(T[k * steps + i]), y(Tw)];
          pts.push(last.join(","));
        }
        if (pts.length < 2) return;
        lines.append(svg("polyline", { points: pts.join(" "), class: "x-line" }));
        root.append(svg("text", { x: last[0], y: last[1] - 4, fill: "#2a64a8",
                                  "text-anchor": "middle" }, String(xv)));
      });
      root.append(lines);
      // the crystallisation line
      const [low, high] = lib.crystallisationRange;
      const m = 60;
      const Xc = Float64Array.from({ length: m }, (_, i) => low + ((high - low) * i) / (m - 1));
      const rc = lib.call(tCryst, [Xc], false);
      const Tc = rc.outputs[0].map((t, i) => (clean(rc.status[i]) ? t : NaN));
      const ec = equilibrium(Tc, Xc);
      const cpts = [];
      for (let i = 0; i < m; ++i)
        if (ec.Tw[i] >= 0 && ec.Tw[i] <= yMax && Tc[i] <= tMax) cpts.push(x(Tc[i]) + "," + y(ec.Tw[i]));
      if (cpts.length > 1) {
        root.append(svg("polyline", { points: cpts.join(" "), fill: "none", stroke: "#a40000",
                                      "stroke-width": "2.5", id: "crystallisation-line" }));
        const [cx, cy] = cpts[cpts.length - 1].split(",").map(Number);
        root.append(svg("text", { x: cx + 4, y: cy + 12, fill: "#a40000" }, "crystallisation"));
      }
      // a machine's cycle: the solution's states in a loop, then the water's
      if (cycle) {
        const states = cycle.state;
        const P = Float64Array.from(states.map((s) => s.P));
        const Tw = waterTemperature(P);
        const g = svg("g", { id: "cycle" });
        const at = (i) => (Number.isFinite(states[i].T) && Tw[i] >= 0 && Tw[i] <= yMax
                           ? [x(states[i].T), y(Tw[i])] : null);
        const loop = [];
        for (let i = 0; i < cycle.solution_states; ++i) if (at(i)) loop.push(at(i).join(","));
        if (loop.length > 1)
          g.append(svg("polygon", { points: loop.join(" "), fill: "none", stroke: "#1b7f3b",
                                    "stroke-width": "2" }));
        states.forEach((s, i) => {
          const p = at(i);
          if (!p) return;
          const water = i >= cycle.solution_states;
          g.append(svg("circle", { cx: p[0], cy: p[1], r: 3.5, fill: water ? "#fff" : "#1b7f3b",
                                   stroke: "#1b7f3b", class: "state" }));
          g.append(svg("text", { x: p[0] + 5, y: p[1] - 5, fill: "#1b7f3b" }, String(i + 1)));
        });
        root.append(g);
      }
      if (point) {
        root.append(svg("circle", { cx: x(point.T), cy: y(point.Tw), r: 5, fill: "#b07800",
                                    id: "chosen-state" }));
      }
      $("chart-box").replaceChildren(root);
    }

    function show() {
      const message = $("chart-message");
      const columns = readColumns(fields, true);
      if (!columns) {
        showMessage(message, "error", "Some inputs cannot be read: see beside the fields.");
        return;
      }
      const r = lib.call(pSat, columns, false);
      const s = r.status[0];
      const v = verdict(lib, pSat, s);
      if (s & (b.KXV_ERROR_BITS | b.KXV_FAILED_BITS | b.KXV_REFUSED)) {
        point = null;
        showMessage(message, "error", v.words);
      } else {
        const Tw = waterTemperature(Float64Array.from(r.outputs[0]))[0];
        point = Number.isFinite(Tw) ? { T: columns[0][0], Tw: Tw } : null;
        const words = pSat.outputs[0].name + " = " + format(r.outputs[0][0], 6) + " " +
          pSat.outputs[0].unit_text + (v.words ? "\n" + v.words : "");
        showMessage(message, v.kind || "info", words);
      }
      draw();
    }

    $("chart-form").addEventListener("submit", (e) => {
      e.preventDefault();
      guarded($("chart-message"), show)();
    });
    draw();
    return {
      draw: draw,
      setCycle: (c) => {
        cycle = c;
        draw();
      },
    };
  }

  // An input's bounds and order (the inputs it must lie above), in words.
  function bounds(q, inputs) {
    const words = [];
    const low = Number.isFinite(q.low), high = Number.isFinite(q.high);
    const le = (included) => (included ? " \u2264 " : " < ");
    if (low && high) words.push(format(q.low, 6) + le(q.low_included) + "\u2026" +
                                le(q.high_included) + format(q.high, 6));
    else if (low) words.push((q.low_included ? "\u2265 " : "> ") + format(q.low, 6));
    else if (high) words.push((q.high_included ? "\u2264 " : "< ") + format(q.high, 6));
    for (const a of q.above || []) words.push("above the " + inputs[a].words);
    return words.length ? " (" + words.join("; ") + ")" : "";
  }

  // ---- The machines ---------------------------------------------------------------

  function machines(lib, drawing) {
    const select = $("machine-choice");
    lib.machines.forEach((m) => select.append(element("option", { value: String(m.id) },
                                                      m.name + ": " + m.title)));
    let fields = [];
    const current = () => lib.machines.find((m) => String(m.id) === select.value);

    function build() {
      const m = current();
      const box = $("machine-inputs");
      box.replaceChildren();
      fields = m.inputs.map((q, k) => field(box, "machine-in-" + k, q.words,
                                             q.unit_text + bounds(q, m.inputs), String(q.default),
                                             q.name + ": " + q.meaning));
      showMessage($("machine-message"), "", "");
      $("machine-results").replaceChildren();
      $("machine-report").textContent = "";
    }

    // The single values of a result, with their units and meanings.
    function values(m, result) {
      const t = element("table", { id: "machine-values" });
      const head = element("tr");
      for (const h of ["result", "value", "unit", "meaning"]) head.append(element("th", {}, h));
      t.append(head);
      for (const f of m.fields) {
        if (f.used === 0 || f.rows !== 1 || f.columns !== 1 ||
            f.type !== lib.fieldTypes.KXV_FIELD_DOUBLE) continue;
        const x = result[f.name];
        const tr = element("tr");
        tr.append(element("td", { class: "words" }, f.name),
                  element("td", { "data-bits": bitsOf(x) }, format(x, 6)),
                  element("td", { class: "words" }, f.unit_text),
                  element("td", { class: "words" }, f.meaning));
        t.append(tr);
      }
      return t;
    }

    function compute() {
      const m = current();
      const message = $("machine-message");
      const columns = readColumns(fields, true);
      if (!columns) {
        showMessage(message, "error", "Some inputs cannot be read: see beside the fields.");
        $("machine-report").textContent = "";
        return null;
      }
      const r = lib.machine(m, columns.map((c) => c[0]));
      $("machine-report").textContent = r.report;
      const runs = (r.status & lib.bits.KXV_INFEASIBLE) === 0;
      $("machine-results").replaceChildren(...(runs ? [values(m, r.result)] : []));
      if (!runs) {
        showMessage(message, "error", "This design cannot run: " + r.reason);
        // A reason that names an input: beside that field too.
        const reason = lib.reasons.find((x) => x.id === r.result.reason);
        if (reason && reason.where === "input" && fields[r.result.where[0]])
          setProblem(fields[r.result.where[0]], r.reason);
      } else {
        showMessage(message, "info", m.title + ": computed.");
      }
      drawing.setCycle(r.result);
      return r;
    }

    select.addEventListener("change", guarded($("machine-message"), build));
    $("machine-defaults").addEventListener("click", guarded($("machine-message"), build));
    $("machine-form").addEventListener("submit", (e) => {
      e.preventDefault();
      guarded($("machine-message"), compute)();
    });
    build();
    return { select: select, build: build, compute: compute, fields: () => fields };
  }

  // ---- The machines from their water circuits --------------------------------------

  function ratings(lib, drawing) {
    const select = $("rating-machine");
    const kinds = $("rating-kind");
    const title = (r) => lib.machines.find((m) => m.id === r.id);
    lib.ratings.forEach((r) => select.append(element("option", { value: String(r.id) },
                                                     title(r).name + ": " + title(r).title)));
    let fields = [];
    const current = () => lib.ratings.find((r) => String(r.id) === select.value);
    const kind = () => lib.ratingKinds.find((k) => String(k.id) === kinds.value);
    const columns = () => current().columns[lib.ratingKinds.indexOf(kind())];

    // The kinds the chosen machine is computed in: those it has columns for.
    function offer() {
      const was = kinds.value;
      kinds.replaceChildren();
      lib.ratingKinds.forEach((k, i) => {
        if (current().columns[i].length)
          kinds.append(element("option", { value: String(k.id) }, k.title));
      });
      if (Array.from(kinds.options).some((o) => o.value === was)) kinds.value = was;
      build();
    }

    function build() {
      const box = $("rating-inputs");
      box.replaceChildren();
      $("rating-words").textContent = kind().title + ": " + kind().words + ".";
      fields = columns().map((q, k) => field(box, "rating-in-" + k, q.words,
                                             q.unit_text + bounds(q, []), String(q.default),
                                             q.name + ": " + q.meaning));
      showMessage($("rating-message"), "", "");
      $("rating-results").replaceChildren();
      $("rating-report").textContent = "";
    }

    // The record's values: its single ones and each row of its arrays
    // (each exchanger's, each outlet's, in the machine's order, as the
    // report names them).
    function values(rating, result) {
      const t = element("table", { id: "rating-values" });
      const head = element("tr");
      for (const h of ["result", "value", "unit", "meaning"]) head.append(element("th", {}, h));
      t.append(head);
      for (const f of rating.fields) {
        if (f.type !== lib.ratingFieldTypes.KXV_FIELD_DOUBLE || f.used === 0) continue;
        const x = f.rows === 1 && f.columns === 1 ? [result[f.name]] : result[f.name];
        x.forEach((v, i) => {
          const tr = element("tr");
          tr.append(element("td", { class: "words" }, f.name + (x.length > 1 ? "[" + i + "]" : "")),
                    element("td", { "data-bits": bitsOf(v) }, format(v, 6)),
                    element("td", { class: "words" }, f.unit_text),
                    element("td", { class: "words" }, f.meaning));
          t.append(tr);
        });
      }
      return t;
    }

    function compute() {
      const r0 = current();
      const message = $("rating-message");
      const read = readColumns(fields, true);
      if (!read) {
        showMessage(message, "error", "Some inputs cannot be read: see beside the fields.");
        $("rating-report").textContent = "";
        return null;
      }
      const r = lib.rating(r0, kind().id, read.map((c) => c[0]));
      $("rating-report").textContent = r.report;
      const rated = (r.status & lib.bits.KXV_INFEASIBLE) === 0;
      $("rating-results").replaceChildren(...(rated ? [values(r0, r.result)] : []));
      if (!rated) {
        showMessage(message, "error", "No result: " + r.reason);
        // A reason that names a column: beside that field too.
        const reason = lib.ratingReasons.find((x) => x.id === r.result.reason);
        if (reason && reason.where === "column" && fields[r.result.where])
          setProblem(fields[r.result.where], r.reason);
      } else {
        showMessage(message, "info", title(r0).title + ": " + kind().title + " computed.");
        drawing.setCycle(r.result.machine);
      }
      return r;
    }

    select.addEventListener("change", guarded($("rating-message"), offer));
    kinds.addEventListener("change", guarded($("rating-message"), build));
    $("rating-defaults").addEventListener("click", guarded($("rating-message"), build));
    $("rating-form").addEventListener("submit", (e) => {
      e.preventDefault();
      guarded($("rating-message"), compute)();
    });
    if (lib.ratings.length) offer();
    return { select: select, kinds: kinds, build: build, compute: compute,
             fields: () => fields };
  }

  // A handler that shows what went wrong where its answer would appear.
  function guarded(box, f) {
    return function () {
      try {
        return f.apply(this, arguments);
      } catch (e) {
        showMessage(box, "error", "The page failed: " + e.message);
        console.error(e);
        return null;
      }
    };
  }

  // ---- Start ---------------------------------------------------------------------

  async function start() {
    if (typeof WebAssembly !== "object" || typeof KXVLiBrWasm !== "function") {
      $("loading").textContent = "This browser cannot run WebAssembly, or kxvlibr.js did not load.";
      return;
    }
    const wasm = await KXVLiBrWasm();
    timings.loaded = performance.now();
    const lib = new Library(wasm);
    const calc = calculator(lib);
    const drawing = chart(lib);
    const mach = machines(lib, drawing);
    const rate = ratings(lib, drawing);
    mach.compute();
    timings.firstResult = performance.now();
    $("loading").textContent = "";
    $("build-note").textContent = lib.functions.length + " functions and " + lib.machines.length +
      " machines (" + lib.ratings.length + " from their water circuits), from the library's " +
      "description.";

    // For scripts (the browser test): the same calls as the page's own.
    window.kxvPage = {
      lib: lib,
      calculator: calc,
      chart: drawing,
      machines: mach,
      ratings: rate,
      bitsOf: bitsOf,
      fromBits: fromBits,
      // Function id over columns of doubles given as hexadecimal bit patterns;
      // the outputs (and slopes) the same way, with each state's status.
      callHex: (id, columns, withSlopes) => {
        const fn = lib.functions.find((f) => f.id === id);
        const r = lib.call(fn, columns.map((c) => Float64Array.from(c, fromBits)), !!withSlopes);
        const hex = (c) => Array.from(c, bitsOf);
        return { call: r.call, outputs: r.outputs.map(hex), slopes: r.slopes.map(hex),
                 status: r.status ? Array.from(r.status) : null };
      },
      message: (id, status) => lib.message(lib.functions.find((f) => f.id === id), status),
      // Machine id over n designs (columns[k]: input k's n values): the call's
      // status and each result record's bytes in hexadecimal.
      machineHex: (id, columns) => {
        const m = lib.machines.find((x) => x.id === id);
        const n = columns[0].length, k = columns.length, size = lib.resultSize;
        const base = wasm._malloc(n * size + k * n * 8 + k * 4);
        try {
          const table = base + n * size + k * n * 8;
          columns.forEach((c, i) => {
            const at = base + n * size + i * n * 8;
            wasm.HEAPF64.set(Float64Array.from(c), at / 8);
            wasm.HEAPU32[table / 4 + i] = at;
          });
          const status = wasm._kxv_machine_array(m.id, n, table, base, 1) >>> 0;
          const hex = (i) => Array.from(wasm.HEAPU8.subarray(base + i * size, base + (i + 1) * size),
                                        (b) => b.toString(16).padStart(2, "0")).join("");
          return { status: status, results: Array.from({ length: n }, (_, i) => hex(i)) };
        } finally {
          wasm._free(base);
        }
      },
      // Rated machine id, a kind, n rows (columns[k]: column k's n values as
      // hexadecimal bit patterns): the call's status and each result
      // record's bytes in hexadecimal.
      ratingHex: (id, kind, columns) => {
        const n = columns[0].length, k = columns.length, size = lib.ratingResultSize;
        const base = wasm._malloc(n * size + k * n * 8 + k * 4);
        try {
          const table = base + n * size + k * n * 8;
          columns.forEach((c, i) => {
            const at = base + n * size + i * n * 8;
            wasm.HEAPF64.set(Float64Array.from(c, fromBits), at / 8);
            wasm.HEAPU32[table / 4 + i] = at;
          });
          const status = wasm._kxv_rating_array(id, kind, n, table, base, 1) >>> 0;
          const hex = (i) => Array.from(wasm.HEAPU8.subarray(base + i * size, base + (i + 1) * size),
                                        (b) => b.toString(16).padStart(2, "0")).join("");
          return { status: status, results: Array.from({ length: n }, (_, i) => hex(i)) };
        } finally {
          wasm._free(base);
        }
      },
      // Milliseconds for function id over the states of the given columns:
      // the page's call (the arrays into the library's memory and back) and,
      // on the same arrays, kxv_call alone.
      time: (id, columns) => {
        const fn = lib.functions.find((f) => f.id === id);
        const c = columns.map((x) => Float64Array.from(x));
        let t0 = performance.now();
        lib.call(fn, c, false);
        const page = performance.now() - t0;
        const n = c[0].length, nIn = fn.inputs.length, nOut = fn.outputs.length;
        const base = wasm._malloc((nIn + nOut) * n * 8 + n * 4 + (nIn + nOut) * 4);
        const table = base + (nIn + nOut) * n * 8 + n * 4;
        for (let k = 0; k < nIn + nOut; ++k) {
          if (k < nIn) wasm.HEAPF64.set(c[k], (base + k * n * 8) / 8);
          wasm.HEAPU32[table / 4 + k] = base + k * n * 8;
        }
        t0 = performance.now();
        wasm._kxv_call(fn.id, n, nIn, table, nOut, table + nIn * 4, base + (nIn + nOut) * n * 8, 1);
        const call = performance.now() - t0;
        wasm._free(base);
        return { page: page, call: call };
      },
    };
  }

  start().catch((e) => {
    $("loading").textContent = "The library did not start: " + e.message;
    console.error(e);
  });
})();
