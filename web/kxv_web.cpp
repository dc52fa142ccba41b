// The page's window on the C API's description: the functions, the status
// bits and the machines as JSON texts, which the page's JavaScript parses
// once to build itself. Compiled into the WebAssembly build only; every
// computation goes through the C API's own calls (kxv_call, kxv_call_slopes,
// kxv_machine_array and their texts).
//
// Each text is written as kxv_message writes: at most size bytes,
// zero-terminated when size > 0, and the whole text's length is returned.
// The functions' texts are the module's, Windows-1252 (0xB0 the degree
// sign), and pass through byte for byte; the machines' texts are UTF-8.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kxv.h"

namespace {

class Json {
  public:
    // A key of the object being written, with its comma.
    Json& key(const char* k) {
        comma();
        quoted(k);
        text_ += ':';
        fresh_ = true;
        return *this;
    }
    Json& open(char c) {
        comma();
        text_ += c;
        fresh_ = true;
        return *this;
    }
    Json& close(char c) {
        text_ += c;
        fresh_ = false;
        return *this;
    }
    // A string; null for a null pointer.
    Json& string(const char* s) {
        comma();
        if (s)
            quoted(s);
        else
            text_ += "null";
        return *this;
    }
    Json& integer(long long v) {
        comma();
        text_ += std::to_string(v);
        return *this;
    }
    // A double to the bit (17 significant digits); JSON has no NaN or
    // infinity, so those are the strings JavaScript's Number() reads.
    Json& number(double v) {
        comma();
        if (std::isnan(v)) {
            text_ += "\"NaN\"";
        } else if (std::isinf(v)) {
            text_ += v > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        } else {
            char e[32];
            std::snprintf(e, sizeof e, "%.17g", v);
            text_ += e;
        }
        return *this;
    }
    size_t write(char* text, size_t size) const {
        if (text && size > 0) {
            const size_t n = text_.size() < size - 1 ? text_.size() : size - 1;
            std::memcpy(text, text_.data(), n);
            text[n] = '\0';
        }
        return text_.size();
    }

  private:
    // Bytes from 0x80 up pass as they are, for the reader to decode in the
    // text's own encoding.
    void quoted(const char* s) {
        text_ += '"';
        for (; *s; ++s) {
            const unsigned char c = static_cast<unsigned char>(*s);
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += static_cast<char>(c);
            } else if (c < 0x20) {
                char e[8];
                std::snprintf(e, sizeof e, "\\u%04x", c);
                text_ += e;
            } else {
                text_ += static_cast<char>(c);
            }
        }
        text_ += '"';
    }
    void comma() {
        if (!fresh_) text_ += ',';
        fresh_ = false;
    }
    std::string text_;
    bool fresh_ = true;
};

void quantity(Json& j, const kxv_quantity& q) {
    j.open('{').key("name").string(q.name).key("unit").string(q.unit).close('}');
}

void function(Json& j, const kxv_info& d) {
    j.open('{');
    j.key("id").integer(d.id).key("name").string(d.name);
    j.key("export_name").string(d.export_name).key("summary").string(d.summary);
    j.key("procedure").integer(d.procedure);
    j.key("inputs").open('[');
    for (int k = 0; k < d.inputs; ++k) quantity(j, d.input[k]);
    j.close(']').key("outputs").open('[');
    for (int k = 0; k < d.outputs; ++k) quantity(j, d.output[k]);
    j.close(']');
    j.key("result_name").string(d.result_name);
    j.key("short_form").integer(d.short_form).key("long_form").integer(d.long_form);
    j.key("flags").open('[');
    for (int k = 0; k < d.flags; ++k) {
        const kxv_flag& f = d.flag[k];
        j.open('{').key("output").integer(f.output).key("value").number(f.value);
        j.key("bit").integer(f.bit).key("meaning").string(f.meaning).close('}');
    }
    j.close(']');
    j.key("call_text").string(d.call_text).key("input_units").string(d.input_units);
    j.key("output_units").string(d.output_units).key("related").string(d.related);
    j.key("checks").integer(d.checks).key("refusing").integer(d.refusing);
    j.key("slopes").integer(d.slopes);
    j.close('}');
}

}  // namespace

extern "C" {

// The status bits by their names in kxv.h, every function's description,
// the name lists and the crystallisation line's range of mass fractions.
size_t kxv_web_functions(char* text, size_t size) {
    Json j;
    j.open('{').key("status").open('{');
#define KXV_WEB_BIT(b) j.key(#b).integer(b)
    KXV_WEB_BIT(KXV_OK);
    KXV_WEB_BIT(KXV_X_LOW);
    KXV_WEB_BIT(KXV_X_HIGH);
    KXV_WEB_BIT(KXV_TC_RANGE);
    KXV_WEB_BIT(KXV_P_RANGE);
    KXV_WEB_BIT(KXV_X_SPAN);
    KXV_WEB_BIT(KXV_X_CRYST);
    KXV_WEB_BIT(KXV_RANGE_BITS);
    KXV_WEB_BIT(KXV_REFUSED);
    KXV_WEB_BIT(KXV_NOT_SETTLED);
    KXV_WEB_BIT(KXV_NO_LINE);
    KXV_WEB_BIT(KXV_NO_VAPOUR);
    KXV_WEB_BIT(KXV_FLAG_BITS);
    KXV_WEB_BIT(KXV_ERROR_BITS);
    KXV_WEB_BIT(KXV_WARNING_BITS);
    KXV_WEB_BIT(KXV_FAILED_BITS);
    KXV_WEB_BIT(KXV_BAD_POINTER);
    KXV_WEB_BIT(KXV_BAD_OVERLAP);
    KXV_WEB_BIT(KXV_BAD_THREADS);
    KXV_WEB_BIT(KXV_BAD_FUNCTION);
    KXV_WEB_BIT(KXV_BAD_ARITY);
    KXV_WEB_BIT(KXV_CALL_BITS);
    KXV_WEB_BIT(KXV_INFEASIBLE);
#undef KXV_WEB_BIT
    j.close('}');
    j.key("functions").open('[');
    for (int f = 0; f < KXV_FUNCTION_COUNT; ++f) {
        kxv_info d;
        if (kxv_describe(static_cast<kxv_function>(f), &d) == KXV_OK) function(j, d);
    }
    j.close(']');
    j.key("name_lists").open('[');
    for (int l = 0; l < KXV_NAME_LIST_COUNT; ++l) {
        kxv_names_info d;
        if (kxv_describe_names(static_cast<kxv_name_list>(l), &d) != KXV_OK) continue;
        j.open('{').key("id").integer(d.id).key("name").string(d.name);
        j.key("export_name").string(d.export_name).key("summary").string(d.summary);
        j.key("text").string(d.text).close('}');
    }
    j.close(']');
    double low = 0, high = 0;
    kxv_crystallisation_range(&low, &high);
    j.key("crystallisation_range").open('[').number(low).number(high).close(']');
    j.close('}');
    return j.write(text, size);
}

// Every machine's description: its inputs with their defaults and bounds,
// the fields of its result record (where each lies in the record, for the
// page to read a result from the heap), its states; every reason; and the
// size of one result, for the page to hand kxv_machine_array.
size_t kxv_web_machines(char* text, size_t size) {
    Json j;
    j.open('{').key("result_size").integer(sizeof(kxv_machine_result));
    j.key("field_types").open('{');
    j.key("KXV_FIELD_INT").integer(KXV_FIELD_INT).key("KXV_FIELD_DOUBLE").integer(KXV_FIELD_DOUBLE);
    j.close('}').key("machines").open('[');
    for (int m = 0; m < KXV_MACHINE_COUNT; ++m) {
        const kxv_machine machine = static_cast<kxv_machine>(m);
        kxv_machine_info d;
        if (kxv_machine_describe(machine, &d) != KXV_OK) continue;
        j.open('{').key("id").integer(m).key("name").string(d.name).key("title").string(d.title);
        j.key("inputs").open('[');
        for (int k = 0; k < d.inputs; ++k) {
            kxv_machine_input in;
            if (kxv_machine_input_describe(machine, k, &in) != KXV_OK) continue;
            j.open('{').key("name").string(in.name).key("option").string(in.option);
            j.key("words").string(in.words).key("unit").string(in.unit);
            j.key("meaning").string(in.meaning).key("default").number(in.default_value);
            j.key("low").number(in.low).key("high").number(in.high);
            j.key("low_included").integer(in.low_included);
            j.key("high_included").integer(in.high_included);
            j.key("above").open('[');
            for (int a : in.above)
                if (a >= 0) j.integer(a);
            j.close(']').close('}');
        }
        j.close(']').key("fields").open('[');
        for (int k = 0; k < kxv_machine_field_count(); ++k) {
            kxv_machine_field f;
            if (kxv_machine_field_describe(machine, k, &f) != KXV_OK) continue;
            j.open('{').key("name").string(f.name).key("unit").string(f.unit);
            j.key("meaning").string(f.meaning).key("offset").integer(f.offset);
            j.key("type").integer(f.type).key("rows").integer(f.rows);
            j.key("columns").integer(f.columns).key("used").integer(f.used);
            j.key("column_names").string(f.column_names).close('}');
        }
        j.close(']').key("states").open('[');
        for (int k = 0; k < d.states; ++k) j.string(d.state_names[k]);
        j.close(']').key("solution_states").integer(d.solution_states);
        j.key("balances").open('[');
        for (int k = 0; k < d.balances; ++k) j.string(d.balance_names[k]);
        j.close(']').key("capacity_name").string(d.capacity_name).close('}');
    }
    j.close(']').key("reasons").open('[');
    for (int r = 0; r < KXV_REASON_COUNT; ++r) {
        kxv_reason_info d;
        if (kxv_reason_describe(static_cast<kxv_reason>(r), &d) != KXV_OK) continue;
        // What where[0] names, in words: kxv_reason_info's 1 an input, 2 a state.
        const char* where = d.where == 1 ? "input" : d.where == 2 ? "state" : nullptr;
        j.open('{').key("id").integer(d.id).key("name").string(d.name);
        j.key("meaning").string(d.meaning).key("where").string(where);
        j.key("input").integer(d.input).key("crystallisation").integer(d.crystallisation);
        j.close('}');
    }
    j.close(']').close('}');
    return j.write(text, size);
}

}  // extern "C"
