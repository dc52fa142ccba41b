// kxvlibr._core: the Python functions over the C API, compiled.
//
// One entry per property. Python numbers go straight to the scalar call;
// anything else is broadcast into contiguous float64 arrays (by the package's
// own Python helper, so numpy's conversion rules stay numpy's) and evaluated
// by one array call with the GIL released. Each state's status then becomes
// what the package has always made of the module's answer: the text the
// module would leave in the host's buffer raises ValueError ("Error: ...") or
// issues one RangeWarning per distinct text ("Warning: ..."), and a flag value
// raises ConvergenceError or, with strict=False, gives NaN.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "catalogue.hpp"
#include "kxv.h"

namespace py = pybind11;

namespace {

constexpr int kMaxIn = 3;
constexpr int kMaxOut = 5;
constexpr int kRangeCombinations = KXV_RANGE_BITS + 1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every property's scalar and array call, under one shape each.
using ScalarCall = kxv_status (*)(const double* in, double* out);
using ArrayCall = kxv_status (*)(size_t n, const double* const* in, double* const* out,
                                 kxv_status* status, int threads);

template <kxv_status (*F)(double, double*)>
kxv_status s11(const double* i, double* o) {
    return F(i[0], o);
}
template <kxv_status (*F)(double, double, double*)>
kxv_status s21(const double* i, double* o) {
    return F(i[0], i[1], o);
}
template <kxv_status (*F)(double, double, double, double*)>
kxv_status s31(const double* i, double* o) {
    return F(i[0], i[1], i[2], o);
}
template <kxv_status (*F)(double, double, double*, double*, double*, double*)>
kxv_status s24(const double* i, double* o) {
    return F(i[0], i[1], o, o + 1, o + 2, o + 3);
}
template <kxv_status (*F)(double, double, double, double*, double*, double*, double*)>
kxv_status s34(const double* i, double* o) {
    return F(i[0], i[1], i[2], o, o + 1, o + 2, o + 3);
}
template <kxv_status (*F)(double, double, double, double*, double*, double*, double*, double*)>
kxv_status s35(const double* i, double* o) {
    return F(i[0], i[1], i[2], o, o + 1, o + 2, o + 3, o + 4);
}

template <kxv_status (*F)(size_t, const double*, double*, kxv_status*, int)>
kxv_status a11(size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
    return F(n, i[0], o[0], s, t);
}
template <kxv_status (*F)(size_t, const double*, const double*, double*, kxv_status*, int)>
kxv_status a21(size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
    return F(n, i[0], i[1], o[0], s, t);
}
template <kxv_status (*F)(size_t, const double*, const double*, const double*, double*, kxv_status*,
                          int)>
kxv_status a31(size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
    return F(n, i[0], i[1], i[2], o[0], s, t);
}
template <kxv_status (*F)(size_t, const double*, const double*, double*, double*, double*, double*,
                          kxv_status*, int)>
kxv_status a24(size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
    return F(n, i[0], i[1], o[0], o[1], o[2], o[3], s, t);
}
template <kxv_status (*F)(size_t, const double*, const double*, const double*, double*, double*,
                          double*, double*, kxv_status*, int)>
kxv_status a34(size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
    return F(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, t);
}
template <kxv_status (*F)(size_t, const double*, const double*, const double*, double*, double*,
                          double*, double*, double*, kxv_status*, int)>
kxv_status a35(size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
    return F(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], o[4], s, t);
}

struct Form {
    int inputs;  // 0: no such form
    ScalarCall scalar;
    ArrayCall array;
};

// A Python function: its export, its results and its flag. A function with
// an optional last input (the pressure of h, s and cp) has a short form
// without it.
struct Family {
    const char* name;
    kxv_function function;
    int outputs;         // 1 for a single-result function
    bool flagged;        // whether a flag value is a failure
    double flag;         // that value
    Form full, short_;   // short_.inputs == 0 when the last input is required
    const char* result;  // the named tuple of a procedure
};

constexpr Form none{0, nullptr, nullptr};
constexpr double kNotSettled = 9999.0;

const Family families[] = {
    {"mu_water",
     KXV_MU_WATER,
     1,
     false,
     0.0,
     {3, s31<kxv_mu_water>, a31<kxv_mu_water_array>},
     none,
     nullptr},
    {"mu_salt",
     KXV_MU_SALT,
     1,
     false,
     0.0,
     {3, s31<kxv_mu_salt>, a31<kxv_mu_salt_array>},
     none,
     nullptr},
    {"part_g",
     KXV_PART_G,
     4,
     false,
     0.0,
     {3, s34<kxv_part_g>, a34<kxv_part_g_array>},
     none,
     "PartG"},
    {"enthalpy",
     KXV_ENTHALPY,
     1,
     true,
     kNotSettled,
     {3, s31<kxv_enthalpy>, a31<kxv_enthalpy_array>},
     {2, s21<kxv_enthalpy_sat>, a21<kxv_enthalpy_sat_array>},
     nullptr},
    {"part_h",
     KXV_PART_H,
     4,
     false,
     0.0,
     {3, s34<kxv_part_h>, a34<kxv_part_h_array>},
     none,
     "PartH"},
    {"entropy",
     KXV_ENTROPY,
     1,
     true,
     kNotSettled,
     {3, s31<kxv_entropy>, a31<kxv_entropy_array>},
     {2, s21<kxv_entropy_sat>, a21<kxv_entropy_sat_array>},
     nullptr},
    {"part_s",
     KXV_PART_S,
     4,
     false,
     0.0,
     {3, s34<kxv_part_s>, a34<kxv_part_s_array>},
     none,
     "PartS"},
    {"cp",
     KXV_CP,
     1,
     true,
     kNotSettled,
     {3, s31<kxv_cp>, a31<kxv_cp_array>},
     {2, s21<kxv_cp_sat>, a21<kxv_cp_sat_array>},
     nullptr},
    {"volume",
     KXV_VOLUME,
     1,
     false,
     0.0,
     {2, s21<kxv_volume>, a21<kxv_volume_array>},
     none,
     nullptr},
    {"part_v",
     KXV_PART_V,
     4,
     false,
     0.0,
     {2, s24<kxv_part_v>, a24<kxv_part_v_array>},
     none,
     "PartV"},
    {"p_sat",
     KXV_P_SAT,
     1,
     true,
     kNotSettled,
     {2, s21<kxv_p_sat>, a21<kxv_p_sat_array>},
     none,
     nullptr},
    {"t_sat",
     KXV_T_SAT,
     1,
     true,
     kNotSettled,
     {2, s21<kxv_t_sat>, a21<kxv_t_sat_array>},
     none,
     nullptr},
    {"x_sat",
     KXV_X_SAT,
     1,
     true,
     kNotSettled,
     {2, s21<kxv_x_sat>, a21<kxv_x_sat_array>},
     none,
     nullptr},
    {"flash",
     KXV_FLASH,
     5,
     true,
     kNotSettled,
     {3, s35<kxv_flash>, a35<kxv_flash_array>},
     none,
     "Flash"},
    {"conductivity",
     KXV_CONDUCTIVITY,
     1,
     false,
     0.0,
     {2, s21<kxv_conductivity>, a21<kxv_conductivity_array>},
     none,
     nullptr},
    {"viscosity",
     KXV_VISCOSITY,
     1,
     false,
     0.0,
     {2, s21<kxv_viscosity>, a21<kxv_viscosity_array>},
     none,
     nullptr},
    {"refractive_index",
     KXV_REFRACTIVE_INDEX,
     1,
     false,
     0.0,
     {2, s21<kxv_refractive_index>, a21<kxv_refractive_index_array>},
     none,
     nullptr},
    {"t_cryst",
     KXV_T_CRYST,
     1,
     true,
     -9999.0,
     {1, s11<kxv_t_cryst>, a11<kxv_t_cryst_array>},
     none,
     nullptr},
    {"activity_coefficient",
     KXV_ACTIVITY_COEFFICIENT,
     1,
     true,
     999.0,
     {3, s31<kxv_activity_coefficient>, a31<kxv_activity_coefficient_array>},
     none,
     nullptr},
};

// What the package's Python side lends the entries: its warning and error
// classes and helpers, and the named tuples.
struct Bindings {
    PyObject* range_warning = nullptr;
    PyObject* raise_flag = nullptr;  // (export, inputs, flag): raises ConvergenceError
    PyObject* prepare = nullptr;     // (*inputs) -> (shape, [flat float64 arrays])
    PyObject* results[KXV_FUNCTION_COUNT] = {};
    bool ready = false;
};
Bindings bound;

// The text the module's export leaves in the host's buffer for a set of
// range bits: the last of the checks that fired, in the export's order.
struct Text {
    bool made = false;
    bool error = false;
    std::string utf8;
};
Text texts[KXV_FUNCTION_COUNT][kRangeCombinations];

const Text& text_of(kxv_function f, kxv_status status) {
    Text& t = texts[f][status & KXV_RANGE_BITS];
    if (!t.made) {
        char buffer[1024];
        size_t length = kxv_message(f, status & KXV_RANGE_BITS, buffer, sizeof buffer);
        std::string all(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
        while (!all.empty() && all.back() == '\n') all.pop_back();
        std::string last =
            all.substr(all.rfind('\n') == std::string::npos ? 0 : all.rfind('\n') + 1);
        py::object decoded = py::reinterpret_steal<py::object>(PyUnicode_Decode(
            last.data(), static_cast<Py_ssize_t>(last.size()), "cp1252", "strict"));
        if (!decoded) throw py::error_already_set();
        t.utf8 = decoded.cast<std::string>();
        t.error = t.utf8.rfind("Error: ", 0) == 0;
        t.made = true;
    }
    return t;
}

// The distinct warning texts of one call, in the order they first came.
struct Warnings {
    std::vector<const Text*> texts;
    void add(const Text& t) {
        for (const Text* seen : texts)
            if (seen == &t || seen->utf8 == t.utf8) return;
        texts.push_back(&t);
    }
    // Issues them, pointing at the caller of the package's function.
    bool issue() const {
        for (const Text* t : texts)
            if (PyErr_WarnEx(bound.range_warning, t->utf8.c_str(), 2) < 0) return false;
        return true;
    }
};

// Issues the warnings so far, then raises whatever the state calls for.
PyObject* fail(const Warnings& warnings, PyObject* type, const Text* error) {
    if (!warnings.issue()) return nullptr;
    PyObject* message = PyUnicode_FromStringAndSize(error->utf8.data(),
                                                    static_cast<Py_ssize_t>(error->utf8.size()));
    if (message) {
        PyErr_SetObject(type, message);
        Py_DECREF(message);
    }
    return nullptr;
}

PyObject* fail_flag(const Warnings& warnings, const Family& fam, const double* in, int inputs) {
    if (!warnings.issue()) return nullptr;
    PyObject* args = PyTuple_New(inputs);
    if (!args) return nullptr;
    for (int k = 0; k < inputs; ++k) {
        PyObject* v = PyFloat_FromDouble(in[k]);
        if (!v) {
            Py_DECREF(args);
            return nullptr;
        }
        PyTuple_SET_ITEM(args, k, v);
    }
    PyObject* r = PyObject_CallFunction(bound.raise_flag, "sNd", kxv_export_name(fam.function),
                                        args, fam.flag);
    Py_XDECREF(r);
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "flag not raised");
    return nullptr;
}

enum class Outcome { Keep, Fail };

// Turns one state's status and values into Python's terms, in the order the
// package has always translated the module's answer: the buffer's text, then
// the refusal, then the flag. Changes v (NaN) where the value is no result.
// On Fail a Python exception has been set.
Outcome settle(const Family& fam, kxv_status status, double* v, const double* in, int inputs,
               bool strict, Warnings& warnings) {
    if (status & KXV_RANGE_BITS) {
        const Text& t = text_of(fam.function, status);
        if (t.error) {
            fail(warnings, PyExc_ValueError, &t);
            return Outcome::Fail;
        }
        warnings.add(t);
        if (fam.outputs == 1 && (status & KXV_REFUSED)) {
            v[0] = kNaN;
            return Outcome::Keep;
        }
    }
    if (!fam.flagged) return Outcome::Keep;
    bool flagged;
    if (fam.outputs == 5) {  // the flash: q, T, x, hl, hv
        flagged = v[0] == fam.flag || v[1] == fam.flag;
        if (!flagged && v[0] == 0.0 && v[4] == fam.flag) {
            v[4] = kNaN;  // no vapour formed
            return Outcome::Keep;
        }
    } else {
        flagged = v[0] == fam.flag;
    }
    if (!flagged) return Outcome::Keep;
    if (strict) {
        fail_flag(warnings, fam, in, inputs);
        return Outcome::Fail;
    }
    for (int k = 0; k < fam.outputs; ++k) v[k] = kNaN;
    return Outcome::Keep;
}

bool needs_settling(const Family& fam, kxv_status status, const double* v) {
    if (status & (KXV_RANGE_BITS | KXV_REFUSED)) return true;
    if (!fam.flagged) return false;
    if (fam.outputs == 5) return v[0] == fam.flag || v[1] == fam.flag || v[4] == fam.flag;
    return v[0] == fam.flag;
}

// A procedure's named tuple of values (Python floats or arrays); steals them.
PyObject* named(const Family& fam, PyObject* const* items) {
    PyObject* tuple = PyTuple_New(fam.outputs);
    if (!tuple) {
        for (int k = 0; k < fam.outputs; ++k) Py_XDECREF(items[k]);
        return nullptr;
    }
    for (int k = 0; k < fam.outputs; ++k) {
        if (!items[k]) {
            Py_DECREF(tuple);
            for (int j = k + 1; j < fam.outputs; ++j) Py_XDECREF(items[j]);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, k, items[k]);
    }
    PyObject* args = PyTuple_Pack(1, tuple);
    Py_DECREF(tuple);
    if (!args) return nullptr;
    PyObject* result = PyTuple_Type.tp_new(
        reinterpret_cast<PyTypeObject*>(bound.results[fam.function]), args, nullptr);
    Py_DECREF(args);
    return result;
}

PyObject* values_to_python(const Family& fam, const double* v) {
    if (fam.outputs == 1) return PyFloat_FromDouble(v[0]);
    PyObject* items[kMaxOut];
    for (int k = 0; k < fam.outputs; ++k) items[k] = PyFloat_FromDouble(v[k]);
    return named(fam, items);
}

PyObject* evaluate_scalar(const Family& fam, const Form& form, const double* in, bool strict) {
    double v[kMaxOut];
    kxv_status status = form.scalar(in, v);
    if (needs_settling(fam, status, v)) {
        Warnings warnings;
        if (settle(fam, status, v, in, form.inputs, strict, warnings) == Outcome::Fail)
            return nullptr;
        if (!warnings.issue()) return nullptr;
    }
    return values_to_python(fam, v);
}

// Whether any of n values is the flag; a plain reduction, without a branch
// per value, since flags are rare.
bool contains(const double* values, size_t n, double flag) {
    bool found = false;
    for (size_t i = 0; i < n; ++i) found |= values[i] == flag;
    return found;
}

PyObject* evaluate_arrays(const Family& fam, const Form& form, PyObject* const* args, bool strict) {
    py::tuple prepared = py::reinterpret_steal<py::tuple>(
        PyObject_Vectorcall(bound.prepare, args, static_cast<size_t>(form.inputs), nullptr));
    if (!prepared) throw py::error_already_set();
    py::tuple shape_tuple = prepared[0];
    py::list flat = prepared[1];
    std::vector<py::ssize_t> shape;
    for (py::handle d : shape_tuple) shape.push_back(d.cast<py::ssize_t>());

    const double* in[kMaxIn];
    size_t n = 0;
    for (int k = 0; k < form.inputs; ++k) {
        py::array a = flat[static_cast<size_t>(k)];
        in[k] = static_cast<const double*>(a.data());
        n = static_cast<size_t>(a.size());
    }
    std::vector<py::array_t<double>> outs;
    double* out[kMaxOut];
    for (int k = 0; k < fam.outputs; ++k) {
        outs.emplace_back(shape);
        out[k] = outs.back().mutable_data();
    }
    // The statuses are scratch: each thread keeps its buffer from call to call.
    thread_local std::vector<kxv_status> scratch;
    if (scratch.size() < n) scratch.resize(n);
    kxv_status* status = scratch.data();
    kxv_status any;
    {
        py::gil_scoped_release released;
        any = form.array(n, in, out, n > 0 ? status : nullptr, 1);
    }
    if (any & KXV_CALL_BITS) throw std::runtime_error("kxvlibr: the array call was refused");

    bool scan = (any & (KXV_RANGE_BITS | KXV_REFUSED)) != 0;
    if (!scan && fam.flagged) {
        scan = contains(out[0], n, fam.flag);
        if (fam.outputs == 5)
            scan = scan || contains(out[1], n, fam.flag) || contains(out[4], n, fam.flag);
    }
    if (scan) {
        Warnings warnings;
        double v[kMaxOut], x[kMaxIn];
        for (size_t i = 0; i < n; ++i) {
            for (int k = 0; k < fam.outputs; ++k) v[k] = out[k][i];
            if (!needs_settling(fam, status[i], v)) continue;
            for (int k = 0; k < form.inputs; ++k) x[k] = in[k][i];
            if (settle(fam, status[i], v, x, form.inputs, strict, warnings) == Outcome::Fail)
                throw py::error_already_set();
            for (int k = 0; k < fam.outputs; ++k) out[k][i] = v[k];
        }
        if (!warnings.issue()) throw py::error_already_set();
    }

    if (shape.empty()) {  // 0-d inputs give Python floats
        double v[kMaxOut];
        for (int k = 0; k < fam.outputs; ++k) v[k] = out[k][0];
        return values_to_python(fam, v);
    }
    if (fam.outputs == 1) return outs[0].release().ptr();
    PyObject* items[kMaxOut];
    for (int k = 0; k < fam.outputs; ++k) items[k] = outs[static_cast<size_t>(k)].release().ptr();
    return named(fam, items);
}

bool is_number(PyObject* o, double* value) {
    if (PyFloat_Check(o)) {
        *value = PyFloat_AS_DOUBLE(o);
        return true;
    }
    if (PyLong_Check(o)) {
        *value = PyLong_AsDouble(o);
        return true;  // an overflow leaves its error set
    }
    return false;
}

// entry(input, ..., strict): the inputs of the export in its order, an
// optional last input as None when left out, and strict.
PyObject* entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    const Family& fam = *static_cast<const Family*>(PyCapsule_GetPointer(self, nullptr));
    if (!bound.ready) {
        PyErr_SetString(PyExc_RuntimeError, "kxvlibr._core is not bound to the package");
        return nullptr;
    }
    if (nargs != fam.full.inputs + 1) {
        PyErr_Format(PyExc_TypeError, "%s takes %d inputs and strict", fam.name, fam.full.inputs);
        return nullptr;
    }
    int strict = PyObject_IsTrue(args[nargs - 1]);
    if (strict < 0) return nullptr;
    const Form* form = &fam.full;
    if (fam.short_.inputs && args[fam.full.inputs - 1] == Py_None) form = &fam.short_;

    double in[kMaxIn];
    bool numbers = true;
    for (int k = 0; k < form->inputs && numbers; ++k) numbers = is_number(args[k], &in[k]);
    if (PyErr_Occurred()) return nullptr;
    try {
        if (numbers) return evaluate_scalar(fam, *form, in, strict != 0);
        return evaluate_arrays(fam, *form, args, strict != 0);
    } catch (py::error_already_set& e) {
        e.restore();
        return nullptr;
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
}

constexpr int kFamilies = sizeof families / sizeof families[0];
PyMethodDef methods[kFamilies];

py::str decode(const char* s) {
    PyObject* o = PyUnicode_Decode(s, static_cast<Py_ssize_t>(std::strlen(s)), "cp1252", "strict");
    if (!o) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

const kxv::Export& record_of(const std::string& name) {
    const kxv::catalogue::Entry* e = kxv::catalogue::find(name.c_str());
    if (!e || !e->record) throw py::key_error("no export named '" + name + "'");
    return *e->record;
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The compiled functions of kxvlibr, over the C API of the core.";

    for (int i = 0; i < kFamilies; ++i) {
        const Family& fam = families[i];
        methods[i] = {fam.name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry)),
                      METH_FASTCALL, nullptr};
        PyObject* capsule = PyCapsule_New(const_cast<Family*>(&fam), nullptr, nullptr);
        if (!capsule) throw py::error_already_set();
        PyObject* fn = PyCFunction_NewEx(&methods[i], capsule, nullptr);
        Py_DECREF(capsule);
        if (!fn) throw py::error_already_set();
        m.add_object(fam.name, py::reinterpret_steal<py::object>(fn));
    }

    m.def(
        "bind",
        [](py::object range_warning, py::object raise_flag, py::object prepare, py::dict results) {
            bound.range_warning = range_warning.release().ptr();
            bound.raise_flag = raise_flag.release().ptr();
            bound.prepare = prepare.release().ptr();
            for (const Family& fam : families)
                if (fam.result)
                    bound.results[fam.function] = py::object(results[fam.result]).release().ptr();
            bound.ready = true;
        },
        "Lends the entries the package's warning class, its flag error, its array "
        "preparation and its named tuples.");

    m.def(
        "queries",
        [](const std::string& name) {
            const kxv::Export& e = record_of(name);
            return py::make_tuple(decode(e.call_text), decode(e.in_units), decode(e.out_units));
        },
        "The export's three query answers: calling sequence, input units, output units.");

    m.def(
        "name_list",
        [](const std::string& name) {
            using namespace kxv::catalogue;
            if (name == "DLFNames") return decode(function_names);
            if (name == "DLPNames") return decode(procedure_names);
            if (name == "FDLNames") return decode(fdl_names);
            throw py::key_error("no name list '" + name + "'");
        },
        "The text of a name-list export.");

    m.def(
        "message",
        [](const std::string& name, kxv_status status) {
            for (const Family& fam : families) {
                if (name != fam.name) continue;
                char buffer[1024];
                size_t length = kxv_message(fam.function, status, buffer, sizeof buffer);
                buffer[length < sizeof buffer ? length : sizeof buffer - 1] = '\0';
                return decode(buffer);
            }
            throw py::key_error("no function '" + name + "'");
        },
        "The module's texts for the range bits of a status, one per line, in the order its "
        "export checks them.");
    m.attr("X_CRYST") = KXV_X_CRYST;

    m.def(
        "export_name",
        [](int i) { return std::string(kxv_export_name(static_cast<kxv_function>(i))); },
        "The export a function stands for, by its index.");
}
