// kxvlibr._machinery: the absorption machines of the C API for Python. It
// hands out the C API's description of the machines (their inputs with
// bounds, the result record's fields, the reasons), runs blocks of designs
// into records the caller owns, and hands out the records' texts; it
// computes nothing and knows no machine, input or field by name.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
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
    d["type"] = f.type == KXV_FIELD_INT ? "i4" : f.type == KXV_FIELD_MACHINE ? "machine" : "f8";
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
    kinds["sizing"] = KXV_SIZING;
    kinds["rating"] = KXV_RATING;
    kinds["capacity"] = KXV_CAPACITY;
    m.attr("RATING_KINDS") = kinds;
    m.def("rating", &rating, py::arg("machine"),
          "A machine's sizing and rating: columns, fields, exchangers, outlets, reasons (None "
          "where it has none).");
    m.def("run_rating", &run<kxv_rating_result, rating_call>, py::arg("machine"), py::arg("kind"),
          py::arg("inputs"), py::arg("out"), py::arg("threads"),
          "Runs rows of a kind into the records of out; returns the C API's status.");
    m.def("rating_reason_texts", &texts<kxv_rating_result, kxv_rating_reason_text>,
          py::arg("records"), py::arg("n"), "Why each of the first n records has no result.");
}
