// kxvlibr._core: the C API for Python, generic over its function ids.
//
// describe() hands out kxv_describe()'s record of a function and
// describe_names() that of a name list, message() the module's texts for a
// status, crystallisation_range() and STATUS_BITS what kxv.h states, and the
// C API's rules: a module's answer text read into status bits, the slopes'
// units, the help paragraphs, units for people; every text in UTF-8. call() runs
// kxv_call() for any function id: Python numbers go straight through as one
// state; flat float64 arrays (prepared by the package, so that what counts
// as a number is decided once, in Python) as one call over all their states
// with the GIL released. It returns the values and the statuses; what a
// status means to a Python caller is the package's one rule (kxvlibr/_rule.py).
// Asked for slopes, it runs kxv_call_slopes() instead and returns after the
// outputs their partial derivatives, output by output and input by input.
// Nothing here knows a function by name: a function added to the C API's
// description comes to Python without a line here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kxv.h"

namespace py = pybind11;

namespace {

// A text the C API writes into a buffer (kxv_message and its kin): its
// length first, then the text, as a Python str from UTF-8.
template <typename Write>
py::str written(Write write) {
    std::string s(write(nullptr, 0), '\0');
    write(s.data(), s.size() + 1);
    return py::str(s);
}

// The description's texts are the module's Windows-1252 (0xB0 is the degree
// sign); the C API writes them in UTF-8.
py::object text(const char* s) {
    if (s == nullptr) return py::none();
    return written([s](char* out, size_t size) { return kxv_text_utf8(s, out, size); });
}

std::string no_function(long f) {
    return "kxvlibr._core: no function with id " + std::to_string(f) +
           " in the description (its ids run from 0 to " + std::to_string(KXV_FUNCTION_COUNT - 1) +
           ")";
}

// The description of function f, or ValueError for an id it does not have.
kxv_info info_of(long f) {
    kxv_info info;
    if (f < 0 || f >= KXV_FUNCTION_COUNT ||
        kxv_describe(static_cast<kxv_function>(f), &info) != KXV_OK)
        throw py::value_error(no_function(f));
    return info;
}

py::dict describe(long f) {
    const kxv_info info = info_of(f);
    py::list inputs, outputs, flags;
    for (int k = 0; k < info.inputs; ++k)
        inputs.append(py::make_tuple(text(info.input[k].name), text(info.input[k].unit)));
    for (int k = 0; k < info.outputs; ++k)
        outputs.append(py::make_tuple(text(info.output[k].name), text(info.output[k].unit)));
    for (int k = 0; k < info.flags; ++k) {
        const kxv_flag& g = info.flag[k];
        flags.append(py::make_tuple(g.output, g.value, g.bit, text(g.meaning)));
    }
    py::dict d;
    d["id"] = static_cast<int>(info.id);
    d["name"] = text(info.name);
    d["export"] = text(info.export_name);
    d["summary"] = text(info.summary);
    d["procedure"] = info.procedure != 0;
    d["inputs"] = inputs;
    d["outputs"] = outputs;
    d["result_name"] = text(info.result_name);
    d["short_form"] = info.short_form;
    d["long_form"] = info.long_form;
    d["flags"] = flags;
    d["call_text"] = text(info.call_text);
    d["input_units"] = text(info.input_units);
    d["output_units"] = text(info.output_units);
    d["related"] = text(info.related);
    d["checks"] = info.checks;
    d["refusing"] = info.refusing;
    d["slopes"] = info.slopes != 0;
    return d;
}

py::dict describe_names(long list) {
    kxv_names_info info;
    if (list < 0 || list >= KXV_NAME_LIST_COUNT ||
        kxv_describe_names(static_cast<kxv_name_list>(list), &info) != KXV_OK)
        throw py::value_error("kxvlibr._core: no name list with id " + std::to_string(list));
    py::dict d;
    d["id"] = static_cast<int>(info.id);
    d["name"] = text(info.name);
    d["export"] = text(info.export_name);
    d["summary"] = text(info.summary);
    d["text"] = text(info.text);
    return d;
}

py::str message(long f, kxv_status status) {
    const auto fn = static_cast<kxv_function>(info_of(f).id);
    return written([&](char* out, size_t size) { return kxv_message_utf8(fn, status, out, size); });
}

// The status a module's answer text (its bytes, Windows-1252) stands for.
kxv_status status_of_text(long f, const py::bytes& answer) {
    const auto fn = static_cast<kxv_function>(info_of(f).id);
    return kxv_status_of_text(fn, std::string(answer).c_str());
}

py::str slope_unit(long f, int k, int j) {
    const auto fn = static_cast<kxv_function>(info_of(f).id);
    return written([&](char* out, size_t size) { return kxv_slope_unit(fn, k, j, out, size); });
}

py::str help(long f, int part) {
    const auto fn = static_cast<kxv_function>(info_of(f).id);
    return written([&](char* out, size_t size) {
        return kxv_help(fn, static_cast<kxv_help_part>(part), out, size);
    });
}

py::str unit_for_people(const std::string& unit) {
    return written(
        [&](char* out, size_t size) { return kxv_unit_for_people(unit.c_str(), out, size); });
}

// Every status bit and mask kxv.h defines: (name without "KXV_", value,
// kind, meaning), single bits first.
py::list status_bits() {
    py::list out;
    kxv_bit_info bit;
    for (int k = 0; kxv_status_describe(k, &bit) == KXV_OK; ++k)
        out.append(
            py::make_tuple(std::string(bit.name).substr(4), bit.value, bit.kind, bit.meaning));
    return out;
}

// A call kxv_call() did not carry out: a fault of the caller's, in
// Python's terms.
[[noreturn]] void refused(const kxv_info& info, kxv_status r) {
    const std::string name = py::str(text(info.name));
    if (r & KXV_BAD_FUNCTION && !info.slopes)
        throw py::value_error("kxvlibr._core: " + name + " has no slopes");
    if (r & KXV_BAD_FUNCTION) throw py::value_error(no_function(info.id));
    if (r & KXV_BAD_ARITY)
        throw py::type_error("kxvlibr._core: " + name + " takes " + std::to_string(info.inputs) +
                             " inputs");
    throw std::runtime_error("kxvlibr._core: kxv_call refused the call of " + name + " (status " +
                             std::to_string(r) + ")");
}

// One state from Python numbers (float, int, bool and their subclasses):
// (values, status). None when an input is no such number, or an int too
// large for a double: the package then prepares arrays, and says why.
constexpr int kMaxValues = KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS);

// The number of values a call gives: the outputs, and with slopes theirs.
int values_of(const kxv_info& info, bool slopes) {
    return info.outputs * (slopes ? 1 + info.inputs : 1);
}

kxv_status run(const kxv_info& info, bool slopes, size_t n, const double* const* in,
               double* const* out, kxv_status* status) {
    if (slopes && !info.slopes) return KXV_BAD_FUNCTION;
    return slopes ? kxv_call_slopes(info.id, n, info.inputs, in, info.outputs, out,
                                    out + info.outputs, status, 1)
                  : kxv_call(info.id, n, info.inputs, in, info.outputs, out, status, 1);
}

PyObject* call_numbers(const kxv_info& info, PyObject* const* items, bool slopes) {
    double in[KXV_MAX_INPUTS], out[kMaxValues];
    const double* in_rows[KXV_MAX_INPUTS];
    double* out_rows[kMaxValues];
    const int count = values_of(info, slopes);
    for (int k = 0; k < info.inputs; ++k) {
        PyObject* o = items[k];
        if (PyFloat_Check(o)) {
            in[k] = PyFloat_AS_DOUBLE(o);
        } else if (PyLong_Check(o)) {
            in[k] = PyLong_AsDouble(o);
            if (in[k] == -1.0 && PyErr_Occurred()) {  // too large a number: the package names it
                PyErr_Clear();
                Py_RETURN_NONE;
            }
        } else {
            Py_RETURN_NONE;
        }
        in_rows[k] = &in[k];
    }
    for (int k = 0; k < count; ++k) out_rows[k] = &out[k];
    kxv_status status = 0;
    const kxv_status r = run(info, slopes, 1, in_rows, out_rows, &status);
    if (r & KXV_CALL_BITS) refused(info, r);
    PyObject* values = PyTuple_New(count);
    if (!values) return nullptr;
    for (int k = 0; k < count; ++k) {
        PyObject* v = PyFloat_FromDouble(out[k]);
        if (!v) {
            Py_DECREF(values);
            return nullptr;
        }
        PyTuple_SET_ITEM(values, k, v);
    }
    PyObject* code = PyLong_FromUnsignedLong(status);
    if (!code) {
        Py_DECREF(values);
        return nullptr;
    }
    PyObject* pair = PyTuple_Pack(2, values, code);
    Py_DECREF(values);
    Py_DECREF(code);
    return pair;
}

// The states of flat, contiguous float64 arrays of equal size: (values,
// statuses), the values in arrays of the given shape, the statuses a flat
// uint32 array, or None when every state is clean.
PyObject* call_arrays(const kxv_info& info, PyObject* const* items, PyObject* shape_object,
                      bool slopes) {
    std::vector<py::ssize_t> shape;
    py::ssize_t n = 1;
    for (py::handle d : py::reinterpret_borrow<py::tuple>(shape_object)) {
        shape.push_back(d.cast<py::ssize_t>());
        if (shape.back() < 0) throw py::value_error("kxvlibr._core: a negative extent");
        n *= shape.back();
    }
    using Flat = py::array_t<double, py::array::c_style>;
    std::vector<py::array> inputs;
    const double* in_rows[KXV_MAX_INPUTS];
    for (int k = 0; k < info.inputs; ++k) {
        if (!Flat::check_(items[k]))
            throw py::type_error("kxvlibr._core: the inputs are not contiguous float64 arrays");
        inputs.push_back(py::reinterpret_borrow<py::array>(items[k]));
        if (inputs.back().ndim() != 1 || inputs.back().size() != n)
            throw py::value_error("kxvlibr._core: the inputs do not hold one value a state");
        in_rows[k] = static_cast<const double*>(inputs.back().data());
    }
    const int count = values_of(info, slopes);
    std::vector<py::array_t<double>> outputs;
    double* out_rows[kMaxValues];
    for (int k = 0; k < count; ++k) {
        outputs.emplace_back(shape);
        out_rows[k] = outputs.back().mutable_data();
    }
    // The statuses live as long as the package needs them, and no longer.
    py::array_t<kxv_status> status(n);
    kxv_status r;
    {
        py::gil_scoped_release released;
        r = run(info, slopes, static_cast<size_t>(n), in_rows, out_rows, status.mutable_data());
    }
    if (r & KXV_CALL_BITS) refused(info, r);
    py::tuple values(count);
    for (int k = 0; k < count; ++k) values[k] = std::move(outputs[k]);
    py::object statuses = r == 0 ? py::object(py::none()) : py::object(std::move(status));
    return py::make_tuple(std::move(values), std::move(statuses)).release().ptr();
}

// call(f, inputs[, shape[, slopes]]): inputs a tuple or list of Python
// numbers, or, with the shape of the result, of flat contiguous float64
// arrays; slopes true for the partial derivatives after the outputs.
PyObject* call(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    try {
        if (nargs < 2 || nargs > 4)
            throw py::type_error("kxvlibr._core.call(f, inputs[, shape[, slopes]])");
        const int truth = nargs == 4 ? PyObject_IsTrue(args[3]) : 0;
        if (truth < 0) return nullptr;
        const bool slopes = truth == 1;
        const long f = PyLong_AsLong(args[0]);
        if (f == -1 && PyErr_Occurred()) return nullptr;
        const kxv_info info = info_of(f);
        py::object inputs = py::reinterpret_steal<py::object>(
            PySequence_Fast(args[1], "kxvlibr._core.call: the inputs are a tuple or a list"));
        if (!inputs) return nullptr;
        if (PySequence_Fast_GET_SIZE(inputs.ptr()) != info.inputs) refused(info, KXV_BAD_ARITY);
        PyObject* const* items = PySequence_Fast_ITEMS(inputs.ptr());
        if (nargs == 2 || args[2] == Py_None) return call_numbers(info, items, slopes);
        return call_arrays(info, items, args[2], slopes);
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const py::builtin_exception& e) {
        e.set_error();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    return nullptr;
}

PyMethodDef call_method = {
    "call", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(call)), METH_FASTCALL,
    "call(f, inputs[, shape[, slopes]]) -> (values, status)\n\n"
    "Function f of the description over one state of Python numbers (values a tuple of "
    "floats, status an int; None when an input is no Python number), or, given the shape of "
    "the result, over flat contiguous float64 arrays (values a tuple of arrays of that shape, "
    "status a flat uint32 array of the states' statuses, or None when every state is clean). "
    "With slopes true, the values are followed by their partial derivatives with respect to "
    "each input (kxv_call_slopes: output by output, input by input)."};

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() =
        "The C API of the library's core for the package kxvlibr: its description of "
        "every function and its generic call.";

    m.def("describe", &describe, py::arg("f"),
          "The description of function f (kxv_describe): names, inputs and outputs with their "
          "units, flags, the export's query answers. ValueError for an id it does not have.");
    m.def("describe_names", &describe_names, py::arg("list"),
          "The description of name list `list` (kxv_describe_names), with its text.");
    m.def("message", &message, py::arg("f"), py::arg("status"),
          "The module's texts for the range bits of a status of function f, one per line, in "
          "the order its export checks them (kxv_message).");
    m.def("status_of_text", &status_of_text, py::arg("f"), py::arg("text"),
          "The status the text (bytes, as the module wrote it) the export of function f left "
          "in the host's buffer stands for (kxv_status_of_text).");
    m.def(
        "text", [](const py::bytes& module_text) { return text(std::string(module_text).c_str()); },
        py::arg("module_text"), "A text of the module's (Windows-1252 bytes) in a str.");
    m.def("slope_unit", &slope_unit, py::arg("f"), py::arg("k"), py::arg("j"),
          "The unit of the slope of output k with respect to input j of function f.");
    m.def("help", &help, py::arg("f"), py::arg("part"),
          "A paragraph of help on function f (kxv_help; part 0: status, 1: slopes).");
    m.def("unit_for_people", &unit_for_people, py::arg("unit"),
          "A unit text as people read it (C written with the degree sign).");
    m.def(
        "crystallisation_range",
        [] {
            double low = 0.0, high = 0.0;
            kxv_crystallisation_range(&low, &high);
            return py::make_tuple(low, high);
        },
        "The mass fractions, both included, between which the crystallisation line is "
        "defined.");

    PyObject* fn = PyCFunction_NewEx(&call_method, nullptr, m.attr("__name__").ptr());
    if (!fn) throw py::error_already_set();
    m.add_object("call", py::reinterpret_steal<py::object>(fn));

    m.attr("FUNCTION_COUNT") = static_cast<int>(KXV_FUNCTION_COUNT);
    m.attr("NAME_LIST_COUNT") = static_cast<int>(KXV_NAME_LIST_COUNT);
    m.attr("HELP_PARTS") = static_cast<int>(KXV_HELP_PART_COUNT);
    m.attr("STATUS_BITS") = status_bits();
    py::dict status;
    for (py::handle bit : m.attr("STATUS_BITS")) status[bit[py::int_(0)]] = bit[py::int_(1)];
    m.attr("STATUS") = status;
}
