// The page's window on the C API's description: the functions, the status
// bits, the machines and their sizings and ratings as JSON texts, which the
// page's JavaScript parses once to build itself. Compiled into the
// WebAssembly build only; every computation goes through the C API's own
// calls (kxv_call, kxv_call_slopes, kxv_machine_array, kxv_rating_array and
// their texts).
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
    // A UTF-8 string with every character beyond ASCII written as \u
    // escapes: plain ASCII in the text, whatever the encoding the reader
    // decodes the rest of it in.
    Json& utf8(const char* s) {
        comma();
        if (!s) {
            text_ += "null";
            return *this;
        }
        text_ += '"';
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
            unsigned long c = *p++;
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (more) c &= 0x3Fu >> more;
            for (; more > 0 && (*p & 0xC0) == 0x80; --more) c = c << 6 | (*p++ & 0x3F);
            if (c >= 0x10000) {
                escape(0xD800 + ((c - 0x10000) >> 10));
                escape(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                character(c);
            }
        }
        text_ += '"';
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
            if (c >= 0x80)
                text_ += static_cast<char>(c);
            else
                character(c);
        }
        text_ += '"';
    }
    // One character of a string, escaped where JSON asks for it or where
    // it lies beyond ASCII.
    void character(unsigned long c) {
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x80) {
            escape(c);
        } else {
            text_ += static_cast<char>(c);
        }
    }
    void escape(unsigned long c) {
        char e[8];
        std::snprintf(e, sizeof e, "\\u%04lx", c);
        text_ += e;
    }
    void comma() {
        if (!fresh_) text_ += ',';
        fresh_ = false;
    }
    std::string text_;
    bool fresh_ = true;
};

// A text the C API writes into a buffer (as kxv_message writes), whole.
template <typename Write>
std::string text_of(Write write) {
    std::string s(write(nullptr, 0) + 1, '\0');
    s.resize(write(&s[0], s.size()));
    return s;
}

std::string unit_for_people(const char* unit) {
    return text_of([&](char* t, size_t n) { return kxv_unit_for_people(unit, t, n); });
}

// An input or an output: its name, its unit as the module states it and as
// people read it.
void quantity(Json& j, const kxv_quantity& q) {
    j.open('{').key("name").string(q.name).key("unit").string(q.unit);
    j.key("unit_text").utf8(unit_for_people(q.unit).c_str()).close('}');
}

// A result field of a machine's or a rating's record.
void field(Json& j, const kxv_machine_field& f) {
    j.open('{').key("name").string(f.name).key("unit").string(f.unit);
    j.key("unit_text").string(unit_for_people(f.unit).c_str());
    j.key("meaning").string(f.meaning).key("offset").integer(f.offset);
    j.key("type").integer(f.type).key("rows").integer(f.rows);
    j.key("columns").integer(f.columns).key("used").integer(f.used);
    j.key("column_names").string(f.column_names).close('}');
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
    // d out[k] / d in[j] at k * inputs + j, as kxv_call_slopes orders them
    j.key("slope_units").open('[');
    for (int k = 0; d.slopes && k < d.outputs; ++k)
        for (int i = 0; i < d.inputs; ++i)
            j.utf8(text_of([&](char* t, size_t n) {
                       return kxv_slope_unit(d.id, k, i, t, n);
                   }).c_str());
    j.close(']').key("help").open('{');
    j.key("status").utf8(
        text_of([&](char* t, size_t n) { return kxv_help(d.id, KXV_HELP_STATUS, t, n); }).c_str());
    j.key("slopes").utf8(
        text_of([&](char* t, size_t n) { return kxv_help(d.id, KXV_HELP_SLOPES, t, n); }).c_str());
    j.close('}').close('}');
}

}  // namespace

extern "C" {

// The status bits, every function's description with its slopes' units and
// its help, the name lists and the crystallisation line's range of mass
// fractions.
size_t kxv_web_functions(char* text, size_t size) {
    Json j;
    // The status bits and masks by their names in kxv.h, and what each is.
    j.open('{').key("status").open('{');
    kxv_bit_info bit;
    for (int k = 0; kxv_status_describe(k, &bit) == KXV_OK; ++k) j.key(bit.name).integer(bit.value);
    j.close('}').key("status_bits").open('[');
    for (int k = 0; kxv_status_describe(k, &bit) == KXV_OK; ++k) {
        j.open('{').key("name").string(bit.name).key("value").integer(bit.value);
        j.key("kind").integer(bit.kind).key("meaning").utf8(bit.meaning).close('}');
    }
    j.close(']');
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
            j.key("unit_text").string(unit_for_people(in.unit).c_str());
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
            field(j, f);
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

// The machines sized and rated from their water circuits: the kinds of
// rows, each rated machine's exchangers, outlets and each kind's columns
// (defaults and bounds), the fields of a row's result record (its machine
// at the operating point read with the machines' own fields), the reasons,
// and the size of one result, for the page to hand kxv_rating_array.
size_t kxv_web_ratings(char* text, size_t size) {
    Json j;
    j.open('{').key("result_size").integer(sizeof(kxv_rating_result));
    j.key("field_types").open('{');
    j.key("KXV_FIELD_INT").integer(KXV_FIELD_INT).key("KXV_FIELD_DOUBLE").integer(KXV_FIELD_DOUBLE);
    j.key("KXV_FIELD_MACHINE").integer(KXV_FIELD_MACHINE);
    j.close('}').key("kinds").open('[');
    kxv_rating_kind_info kind;
    for (int k = 0; kxv_rating_kind_describe(k, &kind) == KXV_OK; ++k) {
        j.open('{').key("id").integer(kind.id).key("name").string(kind.name);
        j.key("option").string(kind.option).key("title").string(kind.title);
        j.key("words").string(kind.words).close('}');
    }
    j.close(']').key("machines").open('[');
    for (int m = 0; m < KXV_MACHINE_COUNT; ++m) {
        const kxv_machine machine = static_cast<kxv_machine>(m);
        kxv_rating_info d;
        if (kxv_rating_describe(machine, &d) != KXV_OK) continue;
        j.open('{').key("id").integer(m);
        j.key("exchangers").open('[');
        for (int k = 0; k < d.exchangers; ++k) j.string(d.exchanger_names[k]);
        j.close(']').key("exchanger_words").open('[');
        for (int k = 0; k < d.exchangers; ++k) j.string(d.exchanger_words[k]);
        j.close(']').key("outlets").open('[');
        for (int k = 0; k < d.outlets; ++k) j.string(d.outlet_names[k]);
        j.close(']').key("outlet_words").open('[');
        for (int k = 0; k < d.outlets; ++k) j.string(d.outlet_words[k]);
        j.close(']').key("machine_inputs").integer(d.machine_inputs);
        // Each kind's columns, in the kinds' order.
        j.key("columns").open('[');
        for (int k = 0; kxv_rating_kind_describe(k, &kind) == KXV_OK; ++k) {
            j.open('[');
            for (int c = 0; c < d.inputs; ++c) {
                kxv_machine_input in;
                if (kxv_rating_input_describe(machine, k, c, &in) != KXV_OK) continue;
                j.open('{').key("name").string(in.name).key("option").string(in.option);
                j.key("words").string(in.words).key("unit").string(in.unit);
                j.key("unit_text").string(unit_for_people(in.unit).c_str());
                j.key("meaning").string(in.meaning).key("default").number(in.default_value);
                j.key("low").number(in.low).key("high").number(in.high);
                j.key("low_included").integer(in.low_included);
                j.key("high_included").integer(in.high_included).close('}');
            }
            j.close(']');
        }
        j.close(']').key("fields").open('[');
        for (int k = 0; k < kxv_rating_field_count(); ++k) {
            kxv_machine_field f;
            if (kxv_rating_field_describe(machine, k, &f) != KXV_OK) continue;
            field(j, f);
        }
        j.close(']').close('}');
    }
    j.close(']').key("reasons").open('[');
    for (int r = 0; r < KXV_RATING_REASON_COUNT; ++r) {
        kxv_reason_info d;
        if (kxv_rating_reason_describe(static_cast<kxv_rating_reason>(r), &d) != KXV_OK) continue;
        // What where names, in words: kxv_reason_info's 1 a column, 4 an exchanger.
        const char* where = d.where == 1 ? "column" : d.where == 4 ? "exchanger" : nullptr;
        j.open('{').key("id").integer(d.id).key("name").string(d.name);
        j.key("meaning").string(d.meaning).key("where").string(where);
        j.key("input").integer(d.input).close('}');
    }
    j.close(']').close('}');
    return j.write(text, size);
}

}  // extern "C"
