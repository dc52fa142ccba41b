// kxvlibr._core: the C API for Python, generic over its function ids.
//
// describe() hands out kxv_describe()'s record of a function and
// describe_names() that of a name list, message() the module's texts for a
// status, crystallisation_range() and STATUS what kxv.h states. call() runs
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

// The C API's texts are Windows-1252 (0xB0 is the degree sign).
py::object text(const char* s) {
    if (s == nullptr) return py::none();
    PyObject* o = PyUnicode_Decode(s, static_cast<Py_ssize_t>(std::strlen(s)), "cp1252", "strict");
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(o);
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

py::object message(long f, kxv_status status) {
    const auto fn = static_cast<kxv_function>(info_of(f).id);
    const size_t length = kxv_message(fn, status, nullptr, 0);
    std::vector<char> buffer(length + 1);
    kxv_message(fn, status, buffer.data(), buffer.size());
    return text(buffer.data());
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
    py::dict status;
#define KXV_STATE(name) status[#name] = KXV_##name
    KXV_STATE(OK);
    KXV_STATE(X_LOW);
    KXV_STATE(X_HIGH);
    KXV_STATE(TC_RANGE);
    KXV_STATE(P_RANGE);
    KXV_STATE(X_SPAN);
    KXV_STATE(X_CRYST);
    KXV_STATE(RANGE_BITS);
    KXV_STATE(REFUSED);
    KXV_STATE(NOT_SETTLED);
    KXV_STATE(NO_LINE);
    KXV_STATE(NO_VAPOUR);
    KXV_STATE(FLAG_BITS);
    KXV_STATE(ERROR_BITS);
    KXV_STATE(WARNING_BITS);
    KXV_STATE(FAILED_BITS);
    KXV_STATE(BAD_POINTER);
    KXV_STATE(BAD_OVERLAP);
    KXV_STATE(BAD_THREADS);
    KXV_STATE(BAD_FUNCTION);
    KXV_STATE(BAD_ARITY);
    KXV_STATE(CALL_BITS);
#undef KXV_STATE
    m.attr("STATUS") = status;
}
