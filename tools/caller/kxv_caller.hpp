// The calling side of the protocol, the least host that stands in for the
// equation solver: loads a module by path, finds its exports by name and
// calls them the way the solver does, with a value list, a mode word and a
// text buffer that it owns and guards.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "KXVLiBr.h"
#include "list.hpp"

namespace kxvcaller {

using NameListFn = void (*)(char*);
using FunctionFn = double (*)(char*, int*, ValueNode*);
using ProcedureFn = void (*)(char*, int*, ValueNode*, ValueNode*);

struct Module {
    void* handle = nullptr;
    std::string path;
};

// Loads the module; on failure the handle is null and error says why.
Module load_module(const std::string& path, std::string* error);

// The export's address, or null when the module has no such name.
void* find_export(const Module& module, const char* name);

// The module built beside the running program (or KXVLIBR_MODULE if set);
// for an installed program whose directory holds no module, the one in the
// installed library directory.
std::string default_module_path(const char* argv0);

// Size of the host's text buffer and of the guard area behind it.
constexpr std::size_t kBufferSize = 256;
constexpr std::size_t kGuardSize = 32;

// What the host finds after one call.
struct Call {
    double result = 0.0;          // single-result functions
    std::vector<double> outputs;  // procedures, one per output node
    int mode = 0;                 // the mode word after the call
    std::string text;             // buffer bytes up to the terminator
    bool terminated = true;       // a terminator lies within the buffer
    bool guard_intact = true;     // nothing was written past the buffer
    bool inputs_intact = true;    // input values and links are as passed
};

// Value a procedure's output nodes hold before the call.
constexpr double kUnwritten = -123456.789;

Call call_name_list(NameListFn f);
Call call_function(FunctionFn f, const std::vector<double>& inputs, int mode = 0,
                   const std::string& text_before = "");
Call call_procedure(ProcedureFn f, const std::vector<double>& inputs, std::size_t outputs,
                    int mode = 0, const std::string& text_before = "");

// Calls an export found by find_export: a procedure with that many output
// nodes, or a single-result function.
Call call_export(void* fn, bool procedure, const std::vector<double>& inputs, std::size_t outputs,
                 int mode = 0);

// ---- What a module offers -----------------------------------------------------
// A host learns the exports from the module itself: their names from the
// name lists, and all else from each export's answers to the three queries.

// The name-list exports, in the library's list of exports: the first lists
// the single-result functions and the second the procedures,
// comma-separated; the third is the third list.
#define KXV_CALLER_NAME_LIST_NameList(name) #name,
#define KXV_CALLER_NAME_LIST_Function(name)
#define KXV_CALLER_NAME_LIST_Procedure(name)
#define KXV_CALLER_NAME_LIST(name, kind, what) KXV_CALLER_NAME_LIST_##kind(name)
inline constexpr const char* kNameLists[] = {KXV_EXPORT_LIST(KXV_CALLER_NAME_LIST)};

enum class Kind { Function, Procedure };

// The library's functions and procedures: a module may offer one by name
// though no list names it.
struct Named {
    const char* name;
    Kind kind;
};
#define KXV_CALLER_NAMED_NameList(name)
#define KXV_CALLER_NAMED_Function(name) {#name, Kind::Function},
#define KXV_CALLER_NAMED_Procedure(name) {#name, Kind::Procedure},
#define KXV_CALLER_NAMED(name, kind, what) KXV_CALLER_NAMED_##kind(name)
inline constexpr Named kLibraryExports[] = {KXV_EXPORT_LIST(KXV_CALLER_NAMED)};

struct Export {
    std::string name;
    Kind kind = Kind::Function;
    void* fn = nullptr;                     // null when a list names an export the module lacks
    std::string call_text;                  // the answer to mode -1: the calling sequence
    std::string input_units;                // -2
    std::string output_units;               // -3, comma-separated
    std::vector<std::size_t> input_counts;  // those the calling sequence shows
    std::size_t outputs = 0;                // a procedure's: one per output unit
};

// Every export the module offers, in the byte order of the names.
std::vector<Export> offered_exports(const Module& module);

// The export of that name among those offered; null when there is none.
const Export* find_offered(const std::vector<Export>& offered, const std::string& name);

// The parts of s between the separators (one part when there is none).
std::vector<std::string> split(const std::string& s, const std::string& sep);

// The input counts a calling sequence shows, in increasing order: one per
// form of a function ("h = F(Tc,X,P) or h_sat = F(Tc,X)"), the inputs before
// the colon of a procedure ("CALL F(Tc, X, P : g, dgdx)").
std::vector<std::size_t> input_counts(const std::string& call_text, Kind kind);

}  // namespace kxvcaller
