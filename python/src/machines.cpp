// kxvlibr._machinery: the absorption machines of the C API for Python. It
// moves arrays of designs in and the C API's result records out, and asks
// the C API for the machines' descriptions and texts; it computes nothing.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kxv.h"

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

kxv_machine machine_of(int m) {
    if (m < 0 || m >= KXV_MACHINE_COUNT) throw py::value_error("no such machine");
    return static_cast<kxv_machine>(m);
}

std::vector<std::string> strings(const char* const* s, int n) { return {s, s + n}; }

py::dict describe(int m) {
    kxv_machine_info info;
    kxv_machine_describe(machine_of(m), &info);
    py::dict d;
    d["name"] = info.name;
    d["title"] = info.title;
    d["input_names"] = strings(info.input_names, info.inputs);
    d["input_options"] = strings(info.input_options, info.inputs);
    d["input_words"] = strings(info.input_words, info.inputs);
    d["input_units"] = strings(info.input_units, info.inputs);
    d["defaults"] = std::vector<double>(info.defaults, info.defaults + info.inputs);
    d["state_names"] = strings(info.state_names, info.states);
    d["solution_states"] = info.solution_states;
    d["balance_names"] = strings(info.balance_names, info.balances);
    d["capacity_name"] = info.capacity_name;
    return d;
}

// The record's fields: (name, offset, numpy type, shape), for a dtype over
// the records' bytes.
py::list layout() {
    using R = kxv_machine_result;
    py::list fields;
    const auto field = [&](const char* name, std::size_t offset, const char* type,
                           std::vector<int> shape) {
        fields.append(py::make_tuple(name, offset, type, py::tuple(py::cast(shape))));
    };
    field("machine", offsetof(R, machine), "i4", {});
    field("reason", offsetof(R, reason), "i4", {});
    field("where", offsetof(R, where), "i4", {2});
    field("states", offsetof(R, states), "i4", {});
    field("solution_states", offsetof(R, solution_states), "i4", {});
    field("lowest_state", offsetof(R, lowest_state), "i4", {});
    field("balances", offsetof(R, balances), "i4", {});
    field("value", offsetof(R, value), "f8", {3});
    field("design", offsetof(R, design), "f8", {KXV_MACHINE_INPUTS});
    field("state", offsetof(R, state), "f8", {KXV_MACHINE_STATES, 6});
    field("x_liquid", offsetof(R, x_liquid), "f8", {KXV_MACHINE_STATES});
    field("margin", offsetof(R, margin), "f8", {KXV_MACHINE_STATES});
    field("balance", offsetof(R, balance), "f8", {KXV_MACHINE_BALANCES, 3});
#define KXV_SCALAR(name) field(#name, offsetof(R, name), "f8", {})
    KXV_SCALAR(lowest_margin);
    KXV_SCALAR(P_low);
    KXV_SCALAR(P_mid);
    KXV_SCALAR(P_high);
    KXV_SCALAR(T_c);
    KXV_SCALAR(Q_gen);
    KXV_SCALAR(Q_low);
    KXV_SCALAR(Q_cond);
    KXV_SCALAR(Q_evap);
    KXV_SCALAR(Q_abs);
    KXV_SCALAR(Q_shx);
    KXV_SCALAR(Q_htx);
    KXV_SCALAR(W_pump);
    KXV_SCALAR(W_water);
    KXV_SCALAR(COP);
    KXV_SCALAR(capacity);
    KXV_SCALAR(water_balance);
#undef KXV_SCALAR
    return fields;
}

// n designs from one array per input (each of n values, or None for the
// default); the records as an (n, record size) array of bytes.
py::array_t<unsigned char> run(int m, const std::vector<py::object>& inputs, int threads) {
    const kxv_machine machine = machine_of(m);
    kxv_machine_info info;
    kxv_machine_describe(machine, &info);
    if (static_cast<int>(inputs.size()) != info.inputs)
        throw py::value_error("wrong number of design inputs");
    if (threads < 1) throw py::value_error("threads must be at least 1");
    std::vector<Doubles> arrays;
    std::vector<const double*> columns;
    py::ssize_t n = -1;
    for (const py::object& v : inputs) {
        if (v.is_none()) {
            columns.push_back(nullptr);
            continue;
        }
        arrays.push_back(Doubles::ensure(v));
        if (!arrays.back() || arrays.back().ndim() != 1)
            throw py::value_error("each design input is a one-dimensional array");
        if (n >= 0 && arrays.back().size() != n)
            throw py::value_error("the design inputs differ in length");
        n = arrays.back().size();
        columns.push_back(arrays.back().data());
    }
    if (n < 0) n = 1;
    py::array_t<unsigned char> out({n, static_cast<py::ssize_t>(sizeof(kxv_machine_result))});
    auto* results = reinterpret_cast<kxv_machine_result*>(out.mutable_data());
    kxv_status status;
    {
        py::gil_scoped_release free;
        status = kxv_machine_array(machine, static_cast<std::size_t>(n), columns.data(), results,
                                   threads);
    }
    if (status & KXV_CALL_BITS) throw py::value_error("the machines' array call was refused");
    return out;
}

using Text = std::size_t (*)(const kxv_machine_result*, char*, std::size_t);

// The text of each record of an (n, record size) array of bytes.
template <Text text>
std::vector<std::string> texts(const py::array_t<unsigned char, py::array::c_style>& records) {
    if (records.ndim() != 2 || records.shape(1) != sizeof(kxv_machine_result))
        throw py::value_error("not an array of result records");
    std::vector<std::string> out;
    for (py::ssize_t i = 0; i < records.shape(0); ++i) {
        const auto* r = reinterpret_cast<const kxv_machine_result*>(records.data(i, 0));
        std::string s(text(r, nullptr, 0), '\0');
        text(r, s.data(), s.size() + 1);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

PYBIND11_MODULE(_machinery, m) {
    m.doc() = "The absorption machines of the KXVLiBr C API.";
    m.attr("MACHINES") = static_cast<int>(KXV_MACHINE_COUNT);
    m.attr("RECORD_SIZE") = sizeof(kxv_machine_result);
    m.def("describe", &describe, "The description of machine m.");
    m.def("layout", &layout, "The result record's fields: (name, offset, type, shape).");
    m.def("run", &run, py::arg("machine"), py::arg("inputs"), py::arg("threads") = 1,
          "The result records of n designs, as an (n, RECORD_SIZE) array of bytes.");
    m.def("reasons", &texts<kxv_machine_reason>, "Why each design cannot run ('' if it can).");
    m.def("reports", &texts<kxv_machine_report>, "The report of each design.");
}
