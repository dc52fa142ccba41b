// kxvhost: calls the exports of a KXVLiBr module from the command line, the
// way an equation-solving host does, and prints what comes back. The
// partial derivatives (--derivatives) and the functions no export computes
// (the heat of absorption) come from this library's C API, which the
// module's exports stand on.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kxv.h"
#include "kxv_caller.hpp"
#include "module_properties.hpp"
#include "solve.hpp"

namespace {

using kxvcaller::Kind;
using kxvcaller::split;

const char* const kUsage =
    "usage: kxvhost [--module PATH] [--mode M] [--outputs N] [--derivatives] NAME [V1 V2 ...]\n"
    "       kxvhost [--module PATH] --names | --query NAME\n"
    "       kxvhost [--module PATH] MACHINE [OPTIONS]\n"
    "With no arguments: the name lists and a table of typical states.\n"
    "--derivatives: after the export's results, their partial derivatives with respect to\n"
    "  each input at the same state, from this library's C API (per K, per kPa, per J/g\n"
    "  and per mass percent of X).\n"
    "NAME may also be a function of the C API alone, which no export computes:\n"
    "  heat_of_absorption and heat_of_absorption_clapeyron (Tc, X).\n";

// A name of the C API as a command word: '-' for '_'.
std::string command_word(const char* name) {
    std::string word = name;
    for (char& c : word)
        if (c == '_') c = '-';
    return word;
}

// The machine a command word names, by its name or its alias; -1 for none.
int machine_named(const std::string& word) {
    kxv_machine_info info;
    for (int m = 0; kxv_machine_describe(static_cast<kxv_machine>(m), &info) == KXV_OK; ++m) {
        const char* alias = kxv_machine_alias(static_cast<kxv_machine>(m));
        if (word == command_word(info.name) || (alias && word == command_word(alias))) return m;
    }
    return -1;
}

void print_usage() {
    std::fputs(kUsage, stdout);
    std::printf(
        "MACHINE (kxvhost MACHINE --help lists its design options, defaults and bounds):\n");
    kxv_machine_info info;
    for (int m = 0; kxv_machine_describe(static_cast<kxv_machine>(m), &info) == KXV_OK; ++m) {
        const char* alias = kxv_machine_alias(static_cast<kxv_machine>(m));
        std::printf("  %-18s %s%s%s%s\n", command_word(info.name).c_str(), info.title,
                    alias ? " (also: " : "", alias ? command_word(alias).c_str() : "",
                    alias ? ")" : "");
    }
    // The kinds of rows a machine is computed in from its water circuits.
    std::string kinds;
    kxv_rating_kind_info kind;
    for (int k = 0; kxv_rating_kind_describe(k, &kind) == KXV_OK; ++k)
        kinds += (k ? " | --" : "--") + std::string(kind.option);
    std::printf(
        "A machine from its water circuits: kxvhost MACHINE %s [OPTIONS]\n"
        "(kxvhost MACHINE --help lists the kinds, kxvhost MACHINE %s --help a kind's "
        "options).\n",
        kinds.c_str(), kinds.substr(0, kinds.find(' ')).c_str());
}

// A module's Windows-1252 text, for a UTF-8 terminal.
std::string utf8(const std::string& text) {
    std::string out(kxv_text_utf8(text.c_str(), nullptr, 0) + 1, '\0');
    out.resize(kxv_text_utf8(text.c_str(), &out[0], out.size()));
    return out;
}

int usage_error(const std::string& message) {
    std::fprintf(stderr, "kxvhost: %s\n", message.c_str());
    return 2;
}

// Names of the results, read from the calling-sequence text.
std::vector<std::string> result_names(const std::string& call, Kind kind, std::size_t inputs) {
    if (kind == Kind::Procedure) {
        const std::size_t colon = call.find(" : ");
        const std::size_t close = call.rfind(')');
        if (colon == std::string::npos || close == std::string::npos) return {};
        return split(call.substr(colon + 3, close - colon - 3), ", ");
    }
    std::vector<std::string> forms = split(call, " or ");
    for (const std::string& form : forms) {
        const std::size_t open = form.find('('), close = form.find(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        if (split(form.substr(open + 1, close - open - 1), ",").size() == inputs)
            return {form.substr(0, form.find(" = "))};
    }
    return {forms[0].substr(0, forms[0].find(" = "))};
}

void print_value(const std::string& name, double v, const std::string& unit) {
    std::printf("  %-10s = %.10g %s\n", name.c_str(), v, unit == "-" ? "" : unit.c_str());
}

// Calls one export, prints the outcome, named and with units as the export
// describes them, and returns the exit status.
int call_and_print(const kxvcaller::Export& e, const std::vector<double>& in, int mode,
                   std::size_t outputs) {
    const Kind kind = e.kind;
    const std::vector<std::string> units = split(e.output_units, ",");
    const std::vector<std::string> names = result_names(e.call_text, kind, in.size());
    const kxvcaller::Call c =
        kxvcaller::call_export(e.fn, kind == Kind::Procedure, in, outputs, mode);

    std::printf("%s(", e.name.c_str());
    for (std::size_t i = 0; i < in.size(); ++i) std::printf("%s%.10g", i ? ", " : "", in[i]);
    std::printf(")\n");
    const bool query_call = mode == -1 || mode == -2 || mode == -3;
    if (!query_call) {
        if (kind == Kind::Function) {
            print_value(names.empty() ? "result" : names[0], c.result,
                        units.empty() ? "" : units[0]);
        } else {
            for (std::size_t i = 0; i < c.outputs.size(); ++i)
                print_value(i < names.size() ? names[i] : "out" + std::to_string(i + 1),
                            c.outputs[i], i < units.size() ? units[i] : "");
        }
    }
    std::printf("  mode word  = %d\n  text       = \"%s\"\n", c.mode, utf8(c.text).c_str());
    if (!c.guard_intact || !c.terminated) {
        std::printf("  the module wrote past the host's text buffer\n");
        return 1;
    }
    if (query_call) return 0;
    const bool problem = kind == Kind::Function ? (c.mode != mode || !c.text.empty())
                                                : (c.mode != 0 || !c.text.empty());
    return problem ? 1 : 0;
}

// ---- From the C API: the derivatives, and the functions no export computes.

// The C API's function that the export `name` computes with `inputs`
// inputs (a short form for fewer inputs than its long form), or that is
// the C API's own function `name`.
bool capi_function(const std::string& name, std::size_t inputs, bool own, kxv_info* info) {
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        if (kxv_describe(static_cast<kxv_function>(i), info) != KXV_OK) continue;
        const bool named = own ? info->export_name == nullptr && name == info->name
                               : info->export_name != nullptr && name == info->export_name;
        if (named && static_cast<std::size_t>(info->inputs) == inputs) return true;
    }
    return false;
}

// The unit of the derivative of output k with respect to input j.
std::string slope_unit(kxv_function f, int k, int j) {
    char text[64];
    kxv_slope_unit(f, k, j, text, sizeof text);
    return text;
}

// One state through the C API: the outputs, then (with slopes) the partial
// derivatives, output by output and input by input. Returns the status.
kxv_status capi_state(const kxv_info& f, const std::vector<double>& in, bool slopes,
                      std::vector<double>* out) {
    out->assign(static_cast<std::size_t>(f.outputs * (1 + (slopes ? f.inputs : 0))), 0.0);
    const double* in_rows[KXV_MAX_INPUTS];
    double* out_rows[KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS)];
    for (int j = 0; j < f.inputs; ++j) in_rows[j] = &in[static_cast<std::size_t>(j)];
    for (std::size_t k = 0; k < out->size(); ++k) out_rows[k] = &(*out)[k];
    kxv_status status = 0;
    const kxv_status call =
        slopes ? kxv_call_slopes(f.id, 1, f.inputs, in_rows, f.outputs, out_rows,
                                 out_rows + f.outputs, &status, 1)
               : kxv_call(f.id, 1, f.inputs, in_rows, f.outputs, out_rows, &status, 1);
    return (call & KXV_CALL_BITS) ? call : status;
}

// Prints the partial derivatives of the C API's function f at the state in;
// `values` are the results the module gave there, which the C API's must
// match to the bit (a module of another build may differ).
void print_derivatives(const kxv_info& f, const std::vector<double>& in,
                       const std::vector<double>& values) {
    std::vector<double> out;
    const kxv_status status = capi_state(f, in, true, &out);
    std::printf("  derivatives, from the C API (status 0x%x):\n", static_cast<unsigned>(status));
    for (int k = 0; k < f.outputs; ++k)
        for (int j = 0; j < f.inputs; ++j) {
            const std::string name =
                "d" + std::string(f.output[k].name) + "/d" + std::string(f.input[j].name);
            std::printf("  %-10s = %.10g %s\n", name.c_str(),
                        out[static_cast<std::size_t>(f.outputs + k * f.inputs + j)],
                        slope_unit(f.id, k, j).c_str());
        }
    for (int k = 0; k < f.outputs && static_cast<std::size_t>(k) < values.size(); ++k) {
        const double a = out[static_cast<std::size_t>(k)], b = values[static_cast<std::size_t>(k)];
        if (!(a == b || (a != a && (b != b || (status & KXV_REFUSED))) ||
              ((status & KXV_REFUSED) && b == 0.0)))
            std::printf("  (the C API's %s here is %.10g: the module is of another build)\n",
                        f.output[k].name, a);
    }
}

// A function of the C API alone, which no export computes: its results,
// the state's status and the texts of its range checks, in the form the
// exports' calls take above.
int call_own_and_print(const kxv_info& f, const std::vector<double>& in) {
    std::vector<double> out;
    const kxv_status status = capi_state(f, in, false, &out);
    std::printf("%s(", f.name);
    for (std::size_t i = 0; i < in.size(); ++i) std::printf("%s%.10g", i ? ", " : "", in[i]);
    std::printf(")   [the C API's own: no export of the module computes it]\n");
    for (int k = 0; k < f.outputs; ++k)
        print_value(f.output[k].name, out[static_cast<std::size_t>(k)], f.output[k].unit);
    char text[1024];
    kxv_message(f.id, status, text, sizeof text);
    std::printf("  status     = 0x%x\n  text       = \"%s\"\n", static_cast<unsigned>(status),
                utf8(text).c_str());
    return (status & (KXV_RANGE_BITS | KXV_FAILED_BITS | KXV_REFUSED)) ? 1 : 0;
}

void print_name_lists(const kxvcaller::Module& m) {
    for (const char* name : kxvcaller::kNameLists) {
        void* fn = kxvcaller::find_export(m, name);
        if (!fn) continue;
        std::printf(
            "%s: \"%s\"\n", name,
            kxvcaller::call_name_list(reinterpret_cast<kxvcaller::NameListFn>(fn)).text.c_str());
    }
}

bool parse_number(const char* s, double* v) {
    char* end = nullptr;
    *v = std::strtod(s, &end);
    return end != s && *end == '\0';
}

bool parse_int(const char* s, int* v) {
    char* end = nullptr;
    const long n = std::strtol(s, &end, 10);
    *v = static_cast<int>(n);
    return end != s && *end == '\0';
}

// A result's report or reason, as the C API writes it.
std::string machine_text(std::size_t (*text)(const kxv_machine_result*, char*, std::size_t),
                         const kxv_machine_result& result) {
    std::string out(text(&result, nullptr, 0) + 1, '\0');
    out.resize(text(&result, &out[0], out.size()));
    return out;
}

// A value with its unit, as people read it: "85 °C", "0.05 kg/s", "0.7".
std::string value_text(double v, const char* unit) {
    char number[32], people[64];
    std::snprintf(number, sizeof number, "%g", v);
    kxv_unit_for_people(unit, people, sizeof people);
    return std::strcmp(unit, "-") == 0 ? number : std::string(number) + " " + people;
}

// What an input of machine m must be: its bounds and the inputs it must lie above.
std::string bounds_text(kxv_machine m, const kxv_machine_input& in) {
    std::vector<std::string> parts;
    const bool low = std::isfinite(in.low), high = std::isfinite(in.high);
    if (low && high && in.low_included && in.high_included) {
        parts.push_back("from " + value_text(in.low, in.unit) + " to " +
                        value_text(in.high, in.unit));
    } else {
        if (low)
            parts.push_back((in.low_included ? "at least " : "above ") +
                            value_text(in.low, in.unit));
        if (high)
            parts.push_back((in.high_included ? "at most " : "below ") +
                            value_text(in.high, in.unit));
    }
    std::string above;
    for (int j : in.above) {
        kxv_machine_input other;
        if (j < 0 || kxv_machine_input_describe(m, j, &other) != KXV_OK) continue;
        above += (above.empty() ? "above the " : " and the ") + std::string(other.words);
    }
    if (!above.empty()) parts.push_back(above);
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "; " : ", ") + p;
    return text;
}

// ---- Sizings and ratings from the water circuits ---------------------------------
// Computed by this library's C API (as the derivatives are), each kind's
// options from its columns' description.

// The kind a machine's option asks for (--size, --rate, --capacity); -1: none.
int rating_kind_named(const char* arg) {
    kxv_rating_kind_info k;
    for (int i = 0; kxv_rating_kind_describe(i, &k) == KXV_OK; ++i)
        if (std::string("--") + k.option == arg) return i;
    return -1;
}

// After a machine's design options: the kinds it is computed in from its
// water circuits, if it is.
void rating_kinds_help(const char* word, kxv_machine m) {
    kxv_rating_info info;
    if (kxv_rating_describe(m, &info) != KXV_OK) return;
    std::printf(
        "From its water circuits, by this library's C API (kxvhost %s --rate --help\n"
        "lists the options of a kind):\n",
        word);
    kxv_rating_kind_info k;
    kxv_machine_input first;
    for (int i = 0; kxv_rating_kind_describe(i, &k) == KXV_OK; ++i) {
        if (kxv_rating_input_describe(m, i, 0, &first) != KXV_OK) continue;  // not this one's
        const std::string option = std::string("--") + k.option;
        std::printf("  %-22s %s: %s\n", option.c_str(), k.title, k.words);
    }
}

// A value with its unit in the fewest digits that give it back: "1.126259 kW/K".
std::string exact_text(double v, const char* unit) {
    char number[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(number, sizeof number, "%.*g", digits, v);
        if (std::strtod(number, nullptr) == v) break;
    }
    const std::string text = value_text(v, unit);
    return number + text.substr(text.find_first_of(' ') == std::string::npos
                                    ? text.size()
                                    : text.find_first_of(' '));
}

// Lists the options of a kind of machine m's rows, their defaults and bounds.
void rating_help(const char* word, kxv_machine m, const kxv_rating_kind_info& kind,
                 const kxv_rating_info& info) {
    kxv_machine_info machine;
    kxv_machine_describe(m, &machine);
    std::printf(
        "usage: kxvhost %s --%s [OPTIONS]\n%s\n%s from its water circuits, by this library's C "
        "API:\n%s.\n",
        word, kind.option, machine.title, kind.title, kind.words);
    std::printf("Options (defaults: the worked design's):\n");
    for (int k = 0; k < info.inputs; ++k) {
        kxv_machine_input in;
        kxv_rating_input_describe(m, kind.id, k, &in);
        const std::string option = std::string("--") + in.option;
        std::printf("  %-22s %s, %s%s\n", option.c_str(), in.words,
                    exact_text(in.default_value, in.unit).c_str(), bounds_text(m, in).c_str());
    }
    std::printf("A row without a result is refused with its reason and exit status 1.\n");
}

// `kxvhost MACHINE --size | --rate | --capacity [OPTIONS]`: the row's report,
// or its reason. -1 when the machine's options ask for no such kind (a
// design), else the exit status.
int rating_command(int argc, char** argv, int first, const char* word, kxv_machine m) {
    int kind = -1, kind_at = 0;
    for (int i = first; i < argc; ++i) {
        const int k = rating_kind_named(argv[i]);
        if (k < 0) continue;
        if (kind >= 0 && k != kind)
            return usage_error(std::string(argv[kind_at]) + " and " + argv[i] +
                               ": one kind at a time");
        kind = k, kind_at = i;
    }
    if (kind < 0) return -1;
    kxv_rating_info info;
    kxv_rating_kind_info how;
    kxv_rating_kind_describe(kind, &how);
    const std::string command = std::string(word) + " --" + how.option;
    kxv_machine_input column0;
    if (kxv_rating_describe(m, &info) != KXV_OK ||
        kxv_rating_input_describe(m, kind, 0, &column0) != KXV_OK)
        return usage_error(std::string(word) + " is not computed from water circuits (" +
                           argv[kind_at] + ")");
    std::vector<kxv_machine_input> columns(static_cast<std::size_t>(info.inputs));
    std::vector<double> row(columns.size());
    for (int k = 0; k < info.inputs; ++k) {
        kxv_rating_input_describe(m, kind, k, &columns[static_cast<std::size_t>(k)]);
        row[static_cast<std::size_t>(k)] = columns[static_cast<std::size_t>(k)].default_value;
    }
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            rating_help(word, m, how, info);
            return 0;
        }
        std::size_t found = columns.size();
        for (std::size_t k = 0; k < columns.size(); ++k)
            if (std::string("--") + columns[k].option == argv[i]) found = k;
        // The kind's own option stands alone, or gives the column of its
        // name its value (--capacity 9).
        const bool valued = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0;
        if (rating_kind_named(argv[i]) == kind && (found == columns.size() || !valued)) continue;
        if (found == columns.size())
            return usage_error("unknown " + command + " option: '" + std::string(argv[i]) + "'");
        if (i + 1 >= argc) return usage_error(std::string(argv[i]) + " needs a value");
        if (!parse_number(argv[++i], &row[found]))
            return usage_error("not a number: '" + std::string(argv[i]) + "'");
    }
    std::vector<const double*> in(row.size());
    for (std::size_t k = 0; k < row.size(); ++k) in[k] = &row[k];
    kxv_rating_result result;
    kxv_rating_array(m, kind, 1, in.data(), &result, 1);
    std::string text(kxv_rating_report(&result, kind, row.data(), nullptr, 0) + 1, '\0');
    text.resize(kxv_rating_report(&result, kind, row.data(), &text[0], text.size()));
    if (result.reason == KXV_RATED) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "kxvhost %s: %s\n", command.c_str(), text.c_str());
    return 1;
}

// Lists a machine's design options, their units, defaults and bounds.
void machine_help(const char* word, kxv_machine m) {
    kxv_machine_info info;
    kxv_machine_describe(m, &info);
    const char* alias = kxv_machine_alias(m);
    std::printf("usage: kxvhost [--module PATH] %s [OPTIONS]\n%s, from the module's exports.\n",
                word, info.title);
    if (alias)
        std::printf("%s and %s name the same machine.\n", command_word(info.name).c_str(),
                    command_word(alias).c_str());
    std::printf("Options (defaults: the worked design):\n");
    for (int k = 0; k < info.inputs; ++k) {
        kxv_machine_input in;
        kxv_machine_input_describe(m, k, &in);
        const std::string option = std::string("--") + in.option;
        std::printf("  %-22s %s, %s%s\n", option.c_str(), in.words,
                    value_text(in.default_value, in.unit).c_str(), bounds_text(m, in).c_str());
    }
    std::printf(
        "A design that cannot run is refused with its reason and exit status 1; one whose "
        "states lie\noutside the properties' ranges is reported with a warning and exit "
        "status 1.\n");
    rating_kinds_help(word, m);
}

// A machine's design options, after the machine's word; -1 when it asked
// for help (printed), else the exit status of a bad option (0: none).
int parse_design(int argc, char** argv, int first, const char* word, kxv_machine m,
                 double* design) {
    kxv_machine_info info;
    kxv_machine_describe(m, &info);
    for (int k = 0; k < info.inputs; ++k) design[k] = info.defaults[k];
    for (int i = first; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            machine_help(word, m);
            return -1;
        }
        int found = -1;
        for (int k = 0; k < info.inputs; ++k)
            if (std::string("--") + info.input_options[k] == argv[i]) found = k;
        if (found < 0)
            return usage_error("unknown " + std::string(word) + " option: '" +
                               std::string(argv[i]) + "'");
        if (i + 1 >= argc) return usage_error(std::string(argv[i]) + " needs a value");
        if (!parse_number(argv[++i], &design[found]))
            return usage_error("not a number: '" + std::string(argv[i]) + "'");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string module_path = kxvcaller::default_module_path(argv[0]);
    int mode = 0, outputs = -1;
    bool names = false, derivatives = false;
    const char* query_name = nullptr;
    std::vector<const char*> args;
    int machine = -1;
    const char* machine_word = nullptr;
    double design[KXV_MACHINE_INPUTS];
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (args.empty() && !names && !query_name) machine = machine_named(a);
        if (machine >= 0) {
            machine_word = argv[i];
            const int rated =
                rating_command(argc, argv, i + 1, machine_word, static_cast<kxv_machine>(machine));
            if (rated >= 0) return rated;
            const int status = parse_design(argc, argv, i + 1, machine_word,
                                            static_cast<kxv_machine>(machine), design);
            if (status) return status < 0 ? 0 : status;
            break;
        }
        const bool has_value = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            print_usage();
            return 0;
        } else if (a == "--names") {
            names = true;
        } else if (a == "--derivatives") {
            derivatives = true;
        } else if (a == "--module" || a == "--mode" || a == "--outputs" || a == "--query") {
            if (!has_value) return usage_error(a + " needs a value");
            const char* v = argv[++i];
            if (a == "--module") module_path = v;
            if (a == "--query") query_name = v;
            if (a == "--mode" && !parse_int(v, &mode))
                return usage_error("not a mode word: '" + std::string(v) + "'");
            if (a == "--outputs" && (!parse_int(v, &outputs) || outputs < 0))
                return usage_error("not an output count: '" + std::string(v) + "'");
        } else if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            return usage_error("unknown option: '" + a + "'");
        } else {
            args.push_back(argv[i]);
        }
    }

    std::string error;
    kxvcaller::Module m = kxvcaller::load_module(module_path, &error);
    if (!m.handle) return usage_error(error);

    if (machine >= 0) {
        kxvcaller::ModuleProperties properties(m);
        if (!properties.missing().empty())
            return usage_error("the module has no export " + properties.missing());
        kxv_machine_result result;
        kxv::machines::solve(properties, static_cast<kxv_machine>(machine), design, &result);
        if (result.reason == KXV_RUNS) {
            // A state outside the properties' ranges: the report ends with
            // the warning, and the status is a warned function's.
            std::fputs(machine_text(kxv_machine_report, result).c_str(), stdout);
            return result.warnings ? 1 : 0;
        }
        std::fprintf(stderr, "kxvhost %s: %s\n", machine_word,
                     machine_text(kxv_machine_reason, result).c_str());
        return 1;
    }
    if (names) {
        print_name_lists(m);
        return 0;
    }
    // What the module offers, as it describes itself.
    const std::vector<kxvcaller::Export> offered = kxvcaller::offered_exports(m);
    const auto find = [&offered](const char* name) -> const kxvcaller::Export* {
        const kxvcaller::Export* e = kxvcaller::find_offered(offered, name);
        return e && e->fn ? e : nullptr;
    };
    if (query_name) {
        const kxvcaller::Export* e = find(query_name);
        kxv_info own;
        if (!e && capi_function(query_name, 2, true, &own)) {
            // The C API's own function: its texts in the form of the answers.
            int q = -1;
            for (const char* answer : {own.call_text, own.input_units, own.output_units})
                std::printf("%d: \"%s\"\n", q--, utf8(answer).c_str());
            return 0;
        }
        if (!e) return usage_error("unknown export: '" + std::string(query_name) + "'");
        int q = -1;
        for (const std::string* answer : {&e->call_text, &e->input_units, &e->output_units})
            std::printf("%d: \"%s\"\n", q--, utf8(*answer).c_str());
        return 0;
    }
    if (args.empty()) {
        print_name_lists(m);
        std::printf("\nTypical states:\n");
        int status = 0;
        // Each export at each form's typical state, as the C API describes them.
        kxv_info f;
        for (int i = 0; kxv_describe(static_cast<kxv_function>(i), &f) == KXV_OK; ++i) {
            const kxvcaller::Export* e = f.export_name ? find(f.export_name) : nullptr;
            std::vector<double> in(static_cast<std::size_t>(f.inputs));
            if (!e || kxv_typical_state(f.id, in.data()) != KXV_OK) continue;
            if (call_and_print(*e, in, 0, e->outputs) != 0) status = 1;
        }
        return status;
    }

    for (const char* list : kxvcaller::kNameLists) {
        if (std::strcmp(list, args[0]) != 0) continue;
        void* fn = kxvcaller::find_export(m, args[0]);
        if (!fn) return usage_error("unknown export: '" + std::string(args[0]) + "'");
        std::printf(
            "%s: \"%s\"\n", args[0],
            kxvcaller::call_name_list(reinterpret_cast<kxvcaller::NameListFn>(fn)).text.c_str());
        return 0;
    }
    std::vector<double> in;
    for (std::size_t i = 1; i < args.size(); ++i) {
        double v;
        if (!parse_number(args[i], &v))
            return usage_error("not a number: '" + std::string(args[i]) + "'");
        in.push_back(v);
    }
    const kxvcaller::Export* e = find(args[0]);
    kxv_info f;
    if (!e && capi_function(args[0], in.size(), true, &f)) {
        if (derivatives) return usage_error(std::string(args[0]) + " has no derivatives");
        return call_own_and_print(f, in);
    }
    if (!e) return usage_error("unknown export: '" + std::string(args[0]) + "'");
    if (derivatives) {
        // The C API's form of this export for as many inputs, with slopes.
        if (!capi_function(e->name, in.size(), false, &f) || !f.slopes)
            return usage_error("no derivatives of " + e->name + " with " +
                               std::to_string(in.size()) + " inputs");
        if (mode != 0 || outputs >= 0)
            return usage_error("--derivatives takes neither --mode nor --outputs");
    }
    const int status =
        call_and_print(*e, in, mode, outputs < 0 ? e->outputs : static_cast<std::size_t>(outputs));
    if (derivatives) {
        const kxvcaller::Call c =
            kxvcaller::call_export(e->fn, e->kind == Kind::Procedure, in, e->outputs, 0);
        print_derivatives(f, in, e->kind == Kind::Procedure ? c.outputs : std::vector{c.result});
    }
    return status;
}
