// kxvlibr._machinery: the absorption machines of the C API for Python. It
// hands out the C API's description of the machines (their inputs with
// bounds, the result record's fields, the reasons), runs blocks of designs
// into records the caller owns, and hands out the records' texts; it
// computes nothing and knows no machine, input or field by name.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "kxv.h"

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style>;
using Records = py::array_t<unsigned char, py::array::c_style>;

py::list words(const char* const* s, int n) {
    py::list out;
    for (int k = 0; k < n; ++k) out.append(s[k]);
    return out;
}

py::object text(const char* s) { return s ? py::object(py::str(s)) : py::object(py::none()); }

py::dict input_of(const kxv_machine_input& in) {
    py::dict d;
    d["name"] = in.name;
    d["option"] = in.option;
    d["words"] = in.words;
    d["unit"] = in.unit;
    d["meaning"] = in.meaning;
    d["default"] = in.default_value;
    d["low"] = in.low;
    d["high"] = in.high;
    d["low_included"] = in.low_included != 0;
    d["high_included"] = in.high_included != 0;
    d["bound_reason"] = in.bound_reason;
    py::list above;
    for (int a : in.above)
        if (a >= 0) above.append(a);
    d["above"] = above;
    return d;
}

py::dict input_of(kxv_machine m, int k) {
    kxv_machine_input in;
    kxv_machine_input_describe(m, k, &in);
    return input_of(in);
}

// A field: numpy's type of its values, or "machine" for a whole machine's
// record (the rating's nested machine).
py::dict field_of(const kxv_machine_field& f) {
    py::dict d;
    d["name"] = f.name;
    d["unit"] = f.unit;
    d["meaning"] = f.meaning;
    d["offset"] = f.offset;
    d["type"] = f.type == KXV_FIELD_INT       ? "i4"
                : f.type == KXV_FIELD_MACHINE ? "machine"
                : f.type == KXV_FIELD_SIZE    ? (sizeof(std::size_t) == 8 ? "u8" : "u4")
                                              : "f8";
    d["rows"] = f.rows;
    d["columns"] = f.columns;
    d["used"] = f.used;
    d["column_names"] = text(f.column_names);
    return d;
}

py::dict field_of(kxv_machine m, int k) {
    kxv_machine_field f;
    kxv_machine_field_describe(m, k, &f);
    return field_of(f);
}

// Every machine the C API describes, in id order.
py::list machines() {
    py::list out;
    kxv_machine_info info;
    for (int m = 0; kxv_machine_describe(static_cast<kxv_machine>(m), &info) == KXV_OK; ++m) {
        const auto id = static_cast<kxv_machine>(m);
        py::dict d;
        d["id"] = m;
        d["name"] = info.name;
        d["title"] = info.title;
        d["alias"] = text(kxv_machine_alias(id));
        py::list inputs, fields;
        for (int k = 0; k < info.inputs; ++k) inputs.append(input_of(id, k));
        for (int k = 0; k < kxv_machine_field_count(); ++k) fields.append(field_of(id, k));
        d["inputs"] = inputs;
        d["fields"] = fields;
        d["state_names"] = words(info.state_names, info.states);
        d["solution_states"] = info.solution_states;
        d["balance_names"] = words(info.balance_names, info.balances);
        d["capacity_name"] = info.capacity_name;
        out.append(d);
    }
    return out;
}

// Every reason of a describing call, from id 0 (the design runs) on.
template <typename Reason, kxv_status (*describe)(Reason, kxv_reason_info*)>
py::list reasons() {
    py::list out;
    kxv_reason_info r;
    for (int k = 0; describe(static_cast<Reason>(k), &r) == KXV_OK; ++k) {
        py::dict d;
        d["id"] = r.id;
        d["name"] = r.name;
        d["meaning"] = r.meaning;
        d["where"] = r.where;
        d["values"] = r.values;
        d["input"] = r.input != 0;
        d["crystallisation"] = r.crystallisation != 0;
        out.append(d);
    }
    return out;
}

py::list names(int n, const char* const* list) {
    py::list out;
    for (int k = 0; k < n; ++k) out.append(py::str(list[k]));
    return out;
}

// The sizing and rating of machine m (None where it has none): each kind's
// columns (None for a kind the machine lacks), the record's fields,
// the exchangers and outlets, and the reasons.
py::object rating(int m) {
    const auto machine = static_cast<kxv_machine>(m);
    kxv_rating_info info;
    if (kxv_rating_describe(machine, &info) != KXV_OK) return py::none();
    // Every kind, None for one the machine lacks.
    py::list kinds;
    kxv_machine_input in;
    for (int kind : {KXV_SIZING, KXV_RATING, KXV_CAPACITY}) {
        py::list columns;
        for (int k = 0; kxv_rating_input_describe(machine, kind, k, &in) == KXV_OK; ++k)
            columns.append(input_of(in));
        kinds.append(columns.empty() ? py::object(py::none()) : py::object(columns));
    }
    py::list fields;
    kxv_machine_field f;
    for (int k = 0; k < kxv_rating_field_count(); ++k) {
        kxv_rating_field_describe(machine, k, &f);
        fields.append(field_of(f));
    }
    py::dict d;
    d["inputs"] = kinds;
    d["fields"] = fields;
    d["exchangers"] = names(info.exchangers, info.exchanger_names);
    d["exchanger_words"] = names(info.exchangers, info.exchanger_words);
    d["outlets"] = names(info.outlets, info.outlet_names);
    d["outlet_words"] = names(info.outlets, info.outlet_words);
    d["machine_inputs"] = info.machine_inputs;
    d["reasons"] = reasons<kxv_rating_reason, kxv_rating_reason_describe>();
    return d;
}

using Call = kxv_status (*)(int, int, std::size_t, const double* const*, void*, int);

kxv_status machine_call(int m, int, std::size_t n, const double* const* in, void* out,
                        int threads) {
    return kxv_machine_array(static_cast<kxv_machine>(m), n, in,
                             static_cast<kxv_machine_result*>(out), threads);
}

kxv_status rating_call(int m, int kind, std::size_t n, const double* const* in, void* out,
                       int threads) {
    return kxv_rating_array(static_cast<kxv_machine>(m), kind, n, in,
                            static_cast<kxv_rating_result*>(out), threads);
}

// The rows of `which` (a machine; with a kind, its rating), one flat float64
// array per input (None: its default), written into the first n records of
// `out`, a writable (rows, the record's size) array of bytes the caller
// owns and may use again. The package checks the inputs; this passes on
// what the C API refuses.
template <typename Record, Call call>
kxv_status run(int which, int kind, const py::list& inputs, py::array out, int threads) {
    std::vector<const double*> columns;
    std::vector<Doubles> held;
    py::ssize_t n = -1;
    for (const py::handle v : inputs) {
        if (v.is_none()) {
            columns.push_back(nullptr);
            continue;
        }
        if (!Doubles::check_(v))
            throw py::type_error("kxvlibr._machinery: the inputs are not float64 arrays");
        held.push_back(py::reinterpret_borrow<Doubles>(v));
        if (held.back().ndim() != 1 || (n >= 0 && held.back().size() != n))
            throw py::value_error("kxvlibr._machinery: the inputs are not flat arrays of n values");
        n = held.back().size();
        columns.push_back(held.back().data());
    }
    if (n < 0) n = 1;
    if (!out.dtype().is(py::dtype::of<unsigned char>()) || !(out.flags() & Records::c_style) ||
        out.ndim() != 2 || out.shape(1) != static_cast<py::ssize_t>(sizeof(Record)) ||
        out.shape(0) < n || !out.writeable())
        throw py::value_error("kxvlibr._machinery: out holds no room for the records");
    void* results = out.mutable_data();
    py::gil_scoped_release free;
    return call(which, kind, static_cast<std::size_t>(n), columns.data(), results, threads);
}

// The text of each of the first n records of an array of records.
template <typename Record, std::size_t (*text)(const Record*, char*, std::size_t)>
py::list texts(const Records& records, py::ssize_t n) {
    if (records.ndim() != 2 || records.shape(1) != static_cast<py::ssize_t>(sizeof(Record)) ||
        n < 0 || n > records.shape(0))
        throw py::value_error("kxvlibr._machinery: not an array of result records");
    py::list out;
    for (py::ssize_t i = 0; i < n; ++i) {
        const auto* r = reinterpret_cast<const Record*>(records.data(i, 0));
        std::string s(text(r, nullptr, 0), '\0');
        text(r, s.data(), s.size() + 1);
        out.append(py::str(s));
    }
    return out;
}

// The characteristic equation's fit: its record's fields and reasons.
py::dict characteristic() {
    py::list fields;
    kxv_machine_field f;
    for (int k = 0; k < kxv_characteristic_field_count(); ++k) {
        kxv_characteristic_field_describe(k, &f);
        fields.append(field_of(f));
    }
    py::dict d;
    d["fields"] = fields;
    d["reasons"] = reasons<kxv_fit_reason, kxv_fit_reason_describe>();
    return d;
}

// The characteristic of the rows of five flat float64 arrays of one length
// (t_G, t_AC, t_E, Q_E, Q_G), written into out, a writable array of the
// record's bytes; returns the C API's status.
kxv_status fit(const Doubles& t_G, const Doubles& t_AC, const Doubles& t_E, const Doubles& Q_E,
               const Doubles& Q_G, py::array out) {
    const Doubles* columns[5] = {&t_G, &t_AC, &t_E, &Q_E, &Q_G};
    for (const Doubles* c : columns)
        if (c->ndim() != 1 || c->size() != t_G.size())
            throw py::value_error("kxvlibr._machinery: the rows are not flat arrays of one length");
    if (!out.dtype().is(py::dtype::of<unsigned char>()) || !(out.flags() & Records::c_style) ||
        out.nbytes() != static_cast<py::ssize_t>(sizeof(kxv_characteristic)) || !out.writeable())
        throw py::value_error("kxvlibr._machinery: out holds no room for the fit");
    auto* f = static_cast<kxv_characteristic*>(out.mutable_data());
    py::gil_scoped_release free;
    return kxv_characteristic_fit(static_cast<std::size_t>(t_G.size()), t_G.data(), t_AC.data(),
                                  t_E.data(), Q_E.data(), Q_G.data(), f);
}

// Machine m's characteristic quantities (t_G, t_AC, t_E, Q_E, Q_G, ddT) as
// the C API describes them, or None for a machine without them.
py::object characteristic_quantities(int m) {
    kxv_machine_input q;
    const auto machine = static_cast<kxv_machine>(m);
    if (kxv_rating_characteristic_describe(machine, 0, &q) != KXV_OK) return py::none();
    py::list out;
    for (int k = 0; kxv_rating_characteristic_describe(machine, k, &q) == KXV_OK; ++k)
        out.append(input_of(q));
    return out;
}

// The characteristic's rows of the first n records, rated (kind) from the
// flat float64 arrays of inputs (None: the column's default): a list of
// five arrays (t_G, t_AC, t_E, Q_E, Q_G).
py::list characteristic_rows(int m, int kind, const py::list& inputs, const Records& records,
                             py::ssize_t n) {
    if (records.ndim() != 2 ||
        records.shape(1) != static_cast<py::ssize_t>(sizeof(kxv_rating_result)) || n < 0 ||
        n > records.shape(0))
        throw py::value_error("kxvlibr._machinery: not an array of rating records");
    std::vector<const double*> columns;
    for (const py::handle v : inputs) {
        if (v.is_none()) {
            columns.push_back(nullptr);
            continue;
        }
        const auto a = py::reinterpret_borrow<py::array>(v);
        if (!Doubles::check_(v) || a.ndim() != 1 || a.shape(0) != n ||
            !(a.flags() & Doubles::c_style))
            throw py::value_error("kxvlibr._machinery: the inputs are not flat arrays of n values");
        columns.push_back(static_cast<const double*>(a.data()));
    }
    columns.resize(KXV_RATING_COLUMNS, nullptr);
    std::vector<Doubles> out;
    std::vector<double*> o;
    for (int k = 0; k < 5; ++k) {
        out.emplace_back(n);  // each its own array
        o.push_back(out.back().mutable_data());
    }
    const auto* r = reinterpret_cast<const kxv_rating_result*>(records.data());
    kxv_status s;
    {
        py::gil_scoped_release free;
        s = kxv_rating_characteristic_rows(static_cast<kxv_machine>(m), kind,
                                           static_cast<std::size_t>(n), columns.data(), r, o[0],
                                           o[1], o[2], o[3], o[4]);
    }
    if (s != KXV_OK)
        throw py::value_error("kxvlibr._machinery: the C API refused the characteristic's rows");
    py::list l;
    for (auto& a : out) l.append(a);
    return l;
}

// A fit (its record's bytes) applied to rows of temperatures: (status,
// ddT, Q_E, Q_G).
py::tuple apply(const Records& fit, const Doubles& t_G, const Doubles& t_AC, const Doubles& t_E) {
    if (fit.nbytes() != static_cast<py::ssize_t>(sizeof(kxv_characteristic)))
        throw py::value_error("kxvlibr._machinery: not a fit's record");
    if (t_G.ndim() != 1 || t_AC.ndim() != 1 || t_E.ndim() != 1 || t_AC.size() != t_G.size() ||
        t_E.size() != t_G.size())
        throw py::value_error("kxvlibr._machinery: the rows are not flat arrays of one length");
    const auto n = t_G.size();
    Doubles ddT(n), Q_E(n), Q_G(n);
    kxv_characteristic f;
    std::memcpy(&f, fit.data(), sizeof f);
    kxv_status s;
    {
        py::gil_scoped_release free;
        s = kxv_characteristic_apply(&f, static_cast<std::size_t>(n), t_G.data(), t_AC.data(),
                                     t_E.data(), ddT.mutable_data(), Q_E.mutable_data(),
                                     Q_G.mutable_data());
    }
    return py::make_tuple(s, ddT, Q_E, Q_G);
}

}  // namespace

PYBIND11_MODULE(_machinery, m) {
    m.doc() = "The absorption machines of the KXVLiBr C API.";
    m.attr("RECORD_SIZE") = sizeof(kxv_machine_result);
    m.attr("CALL_BITS") = KXV_CALL_BITS;
    m.def("machines", &machines, "Every machine's description: inputs, fields, states.");
    m.def("reasons", &reasons<kxv_reason, kxv_reason_describe>,
          "Every reason's description, KXV_RUNS first.");
    m.def(
        "run",
        [](int machine, const py::list& inputs, py::array out, int threads) {
            return run<kxv_machine_result, machine_call>(machine, 0, inputs, out, threads);
        },
        py::arg("machine"), py::arg("inputs"), py::arg("out"), py::arg("threads"),
        "Runs designs into the records of out; returns the C API's status.");
    m.def("reason_texts", &texts<kxv_machine_result, kxv_machine_reason>, py::arg("records"),
          py::arg("n"), "Why each of the first n records cannot run ('' if it can).");
    m.def("reports", &texts<kxv_machine_result, kxv_machine_report>, py::arg("records"),
          py::arg("n"), "The report of each of the first n records.");
    // The machines from their water circuits.
    m.attr("RATING_RECORD_SIZE") = sizeof(kxv_rating_result);
    py::dict kinds;
    kxv_rating_kind_info kind;
    for (int k = 0; kxv_rating_kind_describe(k, &kind) == KXV_OK; ++k) kinds[kind.name] = kind.id;
    m.attr("RATING_KINDS") = kinds;
    m.def("rating", &rating, py::arg("machine"),
          "A machine's sizing and rating: columns, fields, exchangers, outlets, reasons (None "
          "where it has none).");
    m.def("run_rating", &run<kxv_rating_result, rating_call>, py::arg("machine"), py::arg("kind"),
          py::arg("inputs"), py::arg("out"), py::arg("threads"),
          "Runs rows of a kind into the records of out; returns the C API's status.");
    m.def("rating_reason_texts", &texts<kxv_rating_result, kxv_rating_reason_text>,
          py::arg("records"), py::arg("n"), "Why each of the first n records has no result.");
    // The characteristic equation.
    m.attr("CHARACTERISTIC_RECORD_SIZE") = sizeof(kxv_characteristic);
    m.def("characteristic", &characteristic, "The characteristic fit's fields and reasons.");
    m.def("fit", &fit, py::arg("t_G"), py::arg("t_AC"), py::arg("t_E"), py::arg("Q_E"),
          py::arg("Q_G"), py::arg("out"),
          "Fits the characteristic into out's bytes; returns the C API's status.");
    m.def("apply", &apply, py::arg("fit"), py::arg("t_G"), py::arg("t_AC"), py::arg("t_E"),
          "A fit applied to rows of temperatures: (status, ddT, Q_E, Q_G).");
    m.def("characteristic_quantities", &characteristic_quantities, py::arg("machine"),
          "A machine's characteristic quantities, or None.");
    m.def("characteristic_rows", &characteristic_rows, py::arg("machine"), py::arg("kind"),
          py::arg("inputs"), py::arg("records"), py::arg("n"),
          "The characteristic's rows of the first n rating records: five arrays.");
    m.def("fit_reason_texts", &texts<kxv_characteristic, kxv_fit_reason_text>, py::arg("records"),
          py::arg("n"), "Why each of the first n fits has no result ('' if it has one).");
}
