/*
 * Acts as the host side of the module protocol: it opens the module with LoadLibraryA or dlopen,
 * resolves exports by name, and calls them. Each call gets a fresh guarded text buffer and
 * host-owned linked lists of values. After the export returns, the buffer, the mode word and the
 * lists are read back into a Call, so that a test or tool can see what the module wrote and
 * whether it stayed inside what it was given. offered_exports builds on this: it gathers names
 * from the module's name lists and the library's table, then asks each export for its calling
 * sequence and units through the negative mode values.
 */
#include "kxv_caller.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace kxvcaller {
namespace {

constexpr unsigned char kGuardByte = 0xA5;
constexpr unsigned char kFreshByte = 0x5A;

// The host's buffer: text area, then a guard that the module must not touch.
struct Buffer {
    // The guard lies directly behind the text area, so a write that runs past kBufferSize lands in
    // bytes that read_into checks.
    unsigned char bytes[kBufferSize + kGuardSize];

    explicit Buffer(const std::string& before) {
        // The text area is filled with a nonzero byte, so a terminator found afterwards must have
        // been written by the caller or the module.
        std::memset(bytes, kFreshByte, kBufferSize);
        std::memset(bytes + kBufferSize, kGuardByte, kGuardSize);
        // Copies the terminator too, so an empty before leaves the buffer starting with a zero
        // byte.
        std::memcpy(bytes, before.c_str(), before.size() + 1);
    }
    char* text() { return reinterpret_cast<char*>(bytes); }

    void read_into(Call& call) const {
        const void* end = std::memchr(bytes, 0, kBufferSize);
        // With no zero byte in the text area, the whole area becomes the text and terminated is
        // false.
        call.terminated = end != nullptr;
        const std::size_t n =
            end ? static_cast<std::size_t>(static_cast<const unsigned char*>(end) - bytes)
                : kBufferSize;
        call.text.assign(reinterpret_cast<const char*>(bytes), n);
        call.guard_intact = true;
        // Every guard byte is checked; one changed byte clears guard_intact.
        for (std::size_t i = kBufferSize; i < kBufferSize + kGuardSize; ++i)
            if (bytes[i] != kGuardByte) call.guard_intact = false;
    }
};

// A host-owned list of values, linked in order; null head when empty.
struct List {
    std::vector<ValueNode> nodes;

    // The vector is sized before any link is taken and is never resized, so the next pointers into
    // it stay valid; a copy of a List would still point into the original's nodes.
    explicit List(const std::vector<double>& values) : nodes(values.size()) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].value = values[i];
            nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
        }
    }
    ValueNode* head() { return nodes.empty() ? nullptr : nodes.data(); }

    bool unchanged(const std::vector<double>& values) const {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const ValueNode* next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
            if (nodes[i].next != next) return false;
            // Compared bit for bit, so a NaN input counts as unchanged and a sign flip of zero
            // counts as a change.
            if (std::memcmp(&nodes[i].value, &values[i], sizeof(double)) != 0) return false;
        }
        return true;
    }
};

}  // namespace

Module load_module(const std::string& path, std::string* error) {
    Module m;
    m.path = path;
#if defined(_WIN32)
    m.handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    if (!m.handle && error)
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
#else
    // RTLD_NOW resolves every symbol at load, so missing dependencies fail here instead of at the
    // first call; RTLD_LOCAL keeps the module's symbols out of the global namespace.
    m.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle && error) *error = dlerror();
#endif
    return m;
}

void* find_export(const Module& module, const char* name) {
    // A failed load leaves a null handle, and every lookup through it then yields null.
    if (!module.handle) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module.handle), name));
#else
    return dlsym(module.handle, name);
#endif
}

std::string default_module_path(const char* argv0) {
    if (const char* env = std::getenv("KXVLIBR_MODULE")) return env;
#if defined(_WIN32)
    const char* file = "KXVLiBr.dll";
#else
    const char* file = "KXVLiBr.so";
#endif
    // Example: argv0 "build/kxvcall" gives dir "build" and "build/KXVLiBr.so".
    std::string dir = argv0 ? argv0 : "";
#if !defined(_WIN32)
    // A program found on the PATH knows its own file from the kernel.
    if (dir.find('/') == std::string::npos) {
        char self[4096];
        // readlink writes no terminator, hence the room left for one and the assign by length; if
        // it fails, dir keeps the bare name and the directory falls back to ".".
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length > 0) dir.assign(self, static_cast<std::size_t>(length));
    }
#endif
    const std::size_t slash = dir.find_last_of("/\\");
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    const std::string beside = dir + "/" + file;
#if defined(KXVCALLER_INSTALLED_MODULE_DIR)
    // An installed program: the module lies in the library directory,
    // KXVCALLER_INSTALLED_MODULE_DIR relative to the program's own.
    if (std::FILE* f = std::fopen(beside.c_str(), "rb")) {
        std::fclose(f);
        return beside;
    }
    const std::string installed = dir + "/" KXVCALLER_INSTALLED_MODULE_DIR "/" + file;
    if (std::FILE* f = std::fopen(installed.c_str(), "rb")) {
        std::fclose(f);
        return installed;
    }
#endif
    // When neither file opens, the path beside the program is still returned, so the load error
    // names that path.
    return beside;
}

Call call_name_list(NameListFn f) {
    Buffer buffer("");
    f(buffer.text());
    Call call;
    buffer.read_into(call);
    return call;
}

Call call_function(FunctionFn f, const std::vector<double>& inputs, int mode,
                   const std::string& text_before) {
    Buffer buffer(text_before);
    List in(inputs);
    Call call;
    call.mode = mode;
    // The mode word is passed by address and read back into call.mode, so a module that changes it
    // is seen by the caller.
    call.result = f(buffer.text(), &call.mode, in.head());
    buffer.read_into(call);
    call.inputs_intact = in.unchanged(inputs);
    return call;
}

Call call_procedure(ProcedureFn f, const std::vector<double>& inputs, std::size_t outputs, int mode,
                    const std::string& text_before) {
    Buffer buffer(text_before);
    List in(inputs);
    // Output nodes start at kUnwritten, so an output the procedure never set shows up as that
    // value.
    List out(std::vector<double>(outputs, kUnwritten));
    Call call;
    call.mode = mode;
    f(buffer.text(), &call.mode, in.head(), out.head());
    buffer.read_into(call);
    call.inputs_intact = in.unchanged(inputs);
    for (std::size_t i = 0; i < outputs; ++i) {
        const ValueNode* next = i + 1 < outputs ? &out.nodes[i + 1] : nullptr;
        // A changed link in the output list is folded into inputs_intact, because Call has no
        // separate flag for it.
        if (out.nodes[i].next != next) call.inputs_intact = false;
        call.outputs.push_back(out.nodes[i].value);
    }
    return call;
}

Call call_export(void* fn, bool procedure, const std::vector<double>& inputs, std::size_t outputs,
                 int mode) {
    if (procedure) return call_procedure(reinterpret_cast<ProcedureFn>(fn), inputs, outputs, mode);
    return call_function(reinterpret_cast<FunctionFn>(fn), inputs, mode);
}

std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Example: split("a,,b", ",") gives "a", "" and "b"; an empty string gives one empty part,
    // which offered_exports skips by its empty-name check.
    for (std::size_t at; (at = s.find(sep, start)) != std::string::npos; start = at + sep.size())
        parts.push_back(s.substr(start, at - start));
    parts.push_back(s.substr(start));
    return parts;
}

std::vector<std::size_t> input_counts(const std::string& call_text, Kind kind) {
    std::vector<std::size_t> counts;
    const auto count = [&counts](const std::string& inputs) {
        // Inputs that are empty or all spaces count as zero, not as one empty part.
        const bool none = inputs.find_first_not_of(' ') == std::string::npos;
        const std::size_t n = none ? 0 : split(inputs, ",").size();
        // Forms with the same count are recorded once.
        if (std::find(counts.begin(), counts.end(), n) == counts.end()) counts.push_back(n);
    };
    if (kind == Kind::Procedure) {
        const std::size_t open = call_text.find('(');
        // Searching from open finds the colon inside the parentheses. Example: "CALL F(Tc, X, P :
        // g, dgdx)" gives "Tc, X, P " and so 3.
        const std::size_t colon = call_text.find(':', open);
        if (open != std::string::npos && colon != std::string::npos)
            count(call_text.substr(open + 1, colon - open - 1));
    } else {
        // Example: "h = F(Tc,X,P) or h_sat = F(Tc,X)" gives counts 3 and 2, sorted below to {2,
        // 3}.
        for (const std::string& form : split(call_text, " or ")) {
            const std::size_t open = form.find('('), close = form.find(')', open);
            if (open != std::string::npos && close != std::string::npos)
                count(form.substr(open + 1, close - open - 1));
        }
    }
    std::sort(counts.begin(), counts.end());
    return counts;
}

std::vector<Export> offered_exports(const Module& module) {
    std::vector<Export> offered;
    const auto offer = [&](const std::string& name, Kind kind, bool listed) {
        // The first offer of a name wins, so the name lists run first and their kind takes
        // precedence over the library table.
        if (name.empty() || find_offered(offered, name)) return;
        Export e;
        e.name = name;
        e.kind = kind;
        e.fn = find_export(module, name.c_str());
        // A name from a name list is kept even without an address; one from the library table only
        // when the module exports it.
        if (!e.fn && !listed) return;
        if (e.fn) {
            const bool procedure = kind == Kind::Procedure;
            // Modes -1, -2 and -3 ask for the calling sequence and the input and output units,
            // each with no inputs and no output nodes.
            e.call_text = call_export(e.fn, procedure, {}, 0, -1).text;
            e.input_units = call_export(e.fn, procedure, {}, 0, -2).text;
            e.output_units = call_export(e.fn, procedure, {}, 0, -3).text;
            e.input_counts = input_counts(e.call_text, kind);
            // Example: output units "J/g,-" give 2 outputs.
            if (procedure) e.outputs = split(e.output_units, ",").size();
        }
        offered.push_back(e);
    };
    const auto listed = [&](const char* list, Kind kind) {
        if (void* fn = find_export(module, list))
            for (const std::string& name :
                 split(call_name_list(reinterpret_cast<NameListFn>(fn)).text, ","))
                offer(name, kind, true);
    };
    listed(kNameLists[0], Kind::Function);
    listed(kNameLists[1], Kind::Procedure);
    for (const Named& e : kLibraryExports) offer(e.name, e.kind, false);
    std::sort(offered.begin(), offered.end(),
              [](const Export& a, const Export& b) { return a.name < b.name; });
    return offered;
}

const Export* find_offered(const std::vector<Export>& offered, const std::string& name) {
    // A linear search; the first match is returned.
    for (const Export& e : offered)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace kxvcaller
