// The rules every face reads the same way: the status bits described, a
// module's answer text read into status bits, the units of the slopes, the
// texts for people in UTF-8 and the help paragraphs. Each is stated here
// once, over the description kxv_describe() hands out, so that a face
// offers them without a copy of its own.
#include <cstdio>
#include <cstring>

#include "kxv.h"

namespace {

// ---- Writing a text the way kxv_message writes it ------------------------------

// Puts a text into a caller's buffer of `size` bytes, always terminated when
// size > 0, and counts the length of the whole text. A text cut short ends
// before the first piece that does not fit whole, so that no character of
// UTF-8 is cut in two.
class Text {
  public:
    // Terminating at once leaves the caller an empty string even when nothing is put or nothing
    // fits.
    Text(char* text, std::size_t size) : text_(text), size_(size) {
        if (text_ && size_ > 0) text_[0] = '\0';
    }
    void put(char c) { put(&c, 1); }
    void put(const char* s) {
        // A null string puts nothing.
        for (; s && *s != '\0'; ++s) put(*s);
    }
    // n bytes that stand together: written whole or not at all.
    void put(const char* s, std::size_t n) {
        // The strict < keeps a byte for the terminator. Example: with size 8 and 5 bytes written,
        // a 3-byte piece needs 5+3 < 8, which fails. Once whole_ is false it stays false, so no
        // shorter piece can show up after a gap.
        if (whole_ && text_ && length_ + n < size_) {
            std::memcpy(text_ + length_, s, n);
            text_[length_ + n] = '\0';
        } else {
            whole_ = false;
        }
        // Every byte asked for is counted, written or not, so length() is the whole text's length
        // and a buffer of length()+1 holds it.
        length_ += n;
    }
    // A number as the module's flag values are read: 9999, -9999, 999.
    void number(double v) {
        char s[32];
        // %g prints the module's flag values as plain integers, with no trailing decimals.
        std::snprintf(s, sizeof s, "%g", v);
        put(s);
    }
    std::size_t length() const { return length_; }

  private:
    char* text_;
    std::size_t size_;
    std::size_t length_ = 0;
    bool whole_ = true;
};

// ---- The status bits -----------------------------------------------------------

struct Bit {
    // The macro name written as a string, so it reads as in kxv.h.
    const char* name;
    kxv_status value;
    kxv_bit_kind kind;
    const char* meaning;
};

// Each bit by its name in kxv.h, written once.
#define KXV_BIT(bit, kind, meaning) \
    { #bit, bit, kind, meaning }
// kxv_status_describe indexes this table by position, and bits_in_order checks the order when
// compiling.
constexpr Bit kBits[] = {
    KXV_BIT(KXV_X_LOW, KXV_KIND_ERROR, "X below 0: the inputs are in error"),
    KXV_BIT(KXV_X_HIGH, KXV_KIND_WARNING, "X above 0.8, outside the validated range"),
    KXV_BIT(KXV_TC_RANGE, KXV_KIND_WARNING, "Tc outside 0 to 300 C, the validated range"),
    KXV_BIT(KXV_P_RANGE, KXV_KIND_WARNING, "P outside 0 to 500 kPa, the validated range"),
    KXV_BIT(KXV_X_SPAN, KXV_KIND_WARNING,
            "X outside 0 to 0.8, the validated range of conductivity and viscosity"),
    KXV_BIT(KXV_X_CRYST, KXV_KIND_WARNING, "X outside the range of the crystallisation line"),
    KXV_BIT(KXV_REFUSED, KXV_KIND_REFUSED,
            "the state was refused: a single-result function's X check ends the call, the result "
            "is NaN"),
    KXV_BIT(KXV_NOT_SETTLED, KXV_KIND_FAILED,
            "a solve or a search did not settle: the result is the module's flag, not a property"),
    KXV_BIT(KXV_NO_LINE, KXV_KIND_FAILED,
            "no crystallisation line at this X: the result is the module's flag, not a property"),
    KXV_BIT(KXV_NO_VAPOUR, KXV_KIND_NO_VALUE,
            "the flash formed no vapour: hv is no value, the other results stand"),
    KXV_BIT(KXV_INFEASIBLE, KXV_KIND_INFEASIBLE,
            "a machine's design, a rating or a fit has no result: its reason says why"),
    KXV_BIT(KXV_BAD_POINTER, KXV_KIND_CALL, "a null pointer where an array or a result is needed"),
    KXV_BIT(KXV_BAD_OVERLAP, KXV_KIND_CALL, "an output array overlaps an input or another output"),
    KXV_BIT(KXV_BAD_THREADS, KXV_KIND_CALL, "a thread count below 1"),
    KXV_BIT(KXV_BAD_FUNCTION, KXV_KIND_CALL, "no such function, or no such form of it"),
    KXV_BIT(KXV_BAD_ARITY, KXV_KIND_CALL, "not the function's number of arrays"),
    KXV_BIT(KXV_RANGE_BITS, KXV_KIND_MASK, "every range check"),
    KXV_BIT(KXV_FLAG_BITS, KXV_KIND_MASK, "every flag a result may be"),
    KXV_BIT(KXV_ERROR_BITS, KXV_KIND_MASK,
            "the inputs are in error: report the error whatever else is set"),
    KXV_BIT(KXV_WARNING_BITS, KXV_KIND_MASK,
            "inputs outside the validated ranges: a warning for each, the results are returned"),
    KXV_BIT(
        KXV_FAILED_BITS, KXV_KIND_MASK,
        "the result is a flag, not a property: a failure, or NaN for a caller who asks for NaN"),
    KXV_BIT(KXV_CALL_BITS, KXV_KIND_MASK, "the call was not carried out"),
};
#undef KXV_BIT

constexpr int kBitCount = static_cast<int>(sizeof kBits / sizeof kBits[0]);

// Every single bit once, in increasing value, before the masks; each mask
// the union of single bits listed.
constexpr bool bits_in_order() {
    // singles collects every single bit seen, and last holds the previous value so an out-of-order
    // or repeated bit is caught.
    kxv_status singles = 0, last = 0;
    int k = 0;
    for (; k < kBitCount && kBits[k].kind != KXV_KIND_MASK; ++k) {
        const kxv_status v = kBits[k].value;
        // v & (v-1) clears the lowest set bit, so it is nonzero when v has more than one. Example:
        // 6 & 5 = 4, so 6 is rejected.
        if (v == 0 || (v & (v - 1)) != 0 || v <= last) return false;
        singles |= v;
        last = v;
    }
    // After the first mask every entry must be a mask, and each must use only bits listed as
    // singles.
    for (; k < kBitCount; ++k)
        if (kBits[k].kind != KXV_KIND_MASK || (kBits[k].value & ~singles) != 0) return false;
    return true;
}
static_assert(bits_in_order(), "single bits in increasing value, then masks of them");

// ---- Texts -----------------------------------------------------------------------

// Windows-1252's 0x80..0x9F as code points; the rest of its upper half is Latin-1.
constexpr unsigned short kCp1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Reads each byte as Windows-1252: ASCII passes through, 0x80..0x9F go through the table, and
// 0xA0..0xFF are their own code points. Example: byte 0xE9 becomes 0xC3 0xA9. The table holds
// unsigned short values, so three bytes always suffice.
void put_utf8(Text& t, const char* in) {
    for (; in && *in != '\0'; ++in) {
        unsigned cp = static_cast<unsigned char>(*in);
        if (cp >= 0x80 && cp < 0xA0) cp = kCp1252[cp - 0x80];
        char bytes[3];
        std::size_t n = 1;
        if (cp < 0x80) {
            bytes[0] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 2;
        } else {
            bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
            n = 3;
        }
        // Each character goes to put as one piece, so a cut text never ends inside a character.
        t.put(bytes, n);
    }
}

// Both helpers compare with strcmp, so the unit must not be null.
bool is_celsius(const char* unit) { return std::strcmp(unit, "C") == 0; }
bool is_fraction(const char* unit) { return std::strcmp(unit, "-") == 0; }

// "the equilibrium solve did not settle (P = 9999 from the module)": the
// outputs that carry flag k's value for the same reason, joined by "or".
// Marks them said.
void flag_outputs(Text& t, const kxv_info& d, int k, bool* said) {
    // Scans from k onward for flags with the same value, bit and meaning; earlier ones were
    // already said, and the marks stop status_help from repeating a flag.
    const kxv_flag& g = d.flag[k];
    int count = 0;
    for (int j = k; j < d.flags; ++j) {
        const kxv_flag& o = d.flag[j];
        if (said[j] || o.value != g.value || o.bit != g.bit ||
            std::strcmp(o.meaning, g.meaning) != 0)
            continue;
        said[j] = true;
        if (count++ > 0) t.put(" or ");
        t.put(d.output[o.output].name);
    }
    t.put(" = ");
    t.number(g.value);
    t.put(" from the module");
}

void status_help(Text& t, const kxv_info& d) {
    // Puts a space before a sentence only when some text came before it.
    const auto sentence = [&] {
        if (t.length() > 0) t.put(' ');
    };
    if (d.checks & KXV_ERROR_BITS)
        t.put("A state that fails the check marked Error is in error, whatever else it fails.");
    if (d.checks & KXV_WARNING_BITS) {
        sentence();
        t.put((d.checks & KXV_ERROR_BITS) ? "Each other check" : "Each check");
        t.put(" a state fails is a warning with the module's text, and the values are returned");
        if (d.refusing & KXV_WARNING_BITS) {
            t.put(" (NaN where the module refuses to compute: ");
            char range[128];
            // The refusing check's own range, as the module states it.
            kxv_message_utf8(d.id, d.refusing & KXV_WARNING_BITS, range, sizeof range);
            const char* bounds = std::strstr(range, "Input out of bounds: ");
            t.put(bounds ? bounds + std::strlen("Input out of bounds: ") : range);
            t.put(")");
        }
        t.put(".");
    }
    bool said[KXV_MAX_FLAGS] = {};
    for (int k = 0; k < d.flags; ++k) {
        if (said[k]) continue;
        const kxv_flag& g = d.flag[k];
        // Failed flags and no-vapour flags each get one sentence; a flag with neither bit gets
        // none.
        if (g.bit & KXV_FAILED_BITS) {
            sentence();
            t.put("When ");
            t.put(g.meaning);
            t.put(" (");
            flag_outputs(t, d, k, said);
            t.put("), the state has failed: an error, or NaN in ");
            t.put(d.outputs > 1 ? "every result" : "the result");
            t.put(" for a caller who asks for NaN in place of failures.");
        } else if (g.bit & KXV_NO_VAPOUR) {
            sentence();
            t.put("When ");
            t.put(g.meaning);
            t.put(" (");
            flag_outputs(t, d, k, said);
            t.put("), ");
            t.put(d.output[g.output].name);
            t.put(" is NaN and the other results stand.");
        }
    }
}

void slopes_help(Text& t, const kxv_info& d) {
    t.put(
        "The partial derivatives follow the results: that of each result with respect to each "
        "input, result by result and input by input (d<result>_d<input>). They are exact for "
        "the formulas the library evaluates; for an equilibrium solve they come from the "
        "equilibrium equation at the root returned (no new solve), and at the equilibrium "
        "pressure they include its slope. Units:");
    for (int j = 0; j < d.inputs; ++j) {
        const kxv_quantity& q = d.input[j];
        // Joins with commas and puts " and" before the last input. Example: three inputs give ",
        // ... , ... and ...".
        if (j > 0) t.put(j + 1 == d.inputs ? " and" : ",");
        if (is_fraction(q.unit)) {
            t.put(" per mass PERCENT of ");
            t.put(q.name);
            t.put(" (a hundredth of the derivative per unit of ");
            t.put(q.name);
            t.put(")");
        } else {
            t.put(" per ");
            // A slope per degree Celsius equals one per kelvin, so C is given as K.
            t.put(is_celsius(q.unit) ? "K" : q.unit);
            t.put(" of ");
            t.put(q.name);
        }
    }
    t.put(".");
    // The unitless note appears once, however many outputs have no unit.
    for (int k = 0; k < d.outputs; ++k) {
        if (is_fraction(d.output[k].unit)) {
            t.put(" A result without a unit ([-]) keeps it in its derivatives.");
            break;
        }
    }
    t.put(
        " A state that is refused, flagged or not a number has NaN derivatives, with the same "
        "warnings and errors as its values.");
    // Adds one sentence for each no-vapour flag.
    for (int k = 0; k < d.flags; ++k) {
        if (d.flag[k].bit & KXV_NO_VAPOUR) {
            t.put(" Where ");
            t.put(d.output[d.flag[k].output].name);
            t.put(" is NaN (");
            t.put(d.flag[k].meaning);
            t.put(
                ") its derivatives are NaN; at the bubble point, where the quality has a kink, "
                "the derivatives are those of the liquid side.");
        }
    }
}

}  // namespace

extern "C" {

KXV_CAPI kxv_status kxv_status_describe(int k, kxv_bit_info* info) {
    // k is a position in kBits, singles first and then masks.
    if (k < 0 || k >= kBitCount) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    const Bit& b = kBits[k];
    *info = {b.name, b.value, b.kind, b.meaning};
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_status_of_text(kxv_function f, const char* text) {
    kxv_info d;
    // An unknown function is reported first. An empty or null text then reads as no bits at all.
    if (kxv_describe(f, &d) != KXV_OK) return KXV_BAD_FUNCTION;
    if (!text || *text == '\0') return KXV_OK;
    kxv_status status = 0;
    for (const char* line = text; line;) {
        const char* end = std::strchr(line, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
        kxv_status found = 0;
        // Tries bits 1, 2, 4 and so on up to KXV_RANGE_BITS, but only the function's own checks;
        // the first match wins.
        for (kxv_status bit = 1; bit <= KXV_RANGE_BITS && !found; bit <<= 1) {
            char message[256];
            // Comparing the returned length with the line's length rules out a line that is only a
            // prefix of a message.
            if ((d.checks & bit) && kxv_message(f, bit, message, sizeof message) == length &&
                std::strncmp(message, line, length) == 0)
                found = bit;
        }
        // Any line that matches no check fails the whole text.
        if (!found) return KXV_BAD_ARITY;
        status |= found;
        line = end ? end + 1 : nullptr;
    }
    // A check the module refuses on adds KXV_REFUSED to the bits read.
    return (status & d.refusing) ? status | KXV_REFUSED : status;
}

KXV_CAPI std::size_t kxv_slope_unit(kxv_function f, int k, int j, char* text, std::size_t size) {
    // The Text is built before the checks, so bad arguments still leave an empty, terminated
    // buffer and return 0.
    Text t(text, size);
    kxv_info d;
    if (kxv_describe(f, &d) != KXV_OK || !d.slopes || k < 0 || k >= d.outputs || j < 0 ||
        j >= d.inputs)
        return 0;
    const char* out = d.output[k].unit;
    const char* in = d.input[j].unit;
    // Example: output "kJ/kg" and input "C" give "kJ/kg per K". A unitless output gives just "per
    // K", and a fraction input gives "per mass %".
    if (!is_fraction(out)) {
        t.put(is_celsius(out) ? "K" : out);
        t.put(' ');
    }
    t.put("per ");
    t.put(is_celsius(in) ? "K" : is_fraction(in) ? "mass %" : in);
    return t.length();
}

KXV_CAPI std::size_t kxv_text_utf8(const char* in, char* out, std::size_t size) {
    Text t(out, size);
    put_utf8(t, in);
    return t.length();
}

KXV_CAPI std::size_t kxv_message_utf8(kxv_function f, kxv_status status, char* text,
                                      std::size_t size) {
    char raw[1024];  // every check of a function, one per line, is far shorter
    // The module's own text is read first, then rewritten as UTF-8 into the caller's buffer.
    kxv_message(f, status, raw, sizeof raw);
    Text t(text, size);
    put_utf8(t, raw);
    return t.length();
}

KXV_CAPI std::size_t kxv_unit_for_people(const char* unit, char* out, std::size_t size) {
    Text t(out, size);
    for (const char* c = unit; c && *c != '\0';) {
        // Splits the unit at spaces and commas. Only a token that is exactly "C" becomes the
        // degree sign and C, put as one 3-byte piece, so "C, kPa" becomes "°C, kPa". The
        // separators are copied as they are.
        std::size_t n = std::strcspn(c, " ,");
        if (n == 1 && *c == 'C')
            t.put(
                "\xC2\xB0"
                "C",
                3);
        else
            t.put(c, n);
        c += n;
        for (; *c == ' ' || *c == ','; ++c) t.put(*c);
    }
    return t.length();
}

KXV_CAPI std::size_t kxv_help(kxv_function f, kxv_help_part part, char* text, std::size_t size) {
    Text t(text, size);
    kxv_info d;
    // An unknown function, an unknown part, or slopes asked of a function without slopes all give
    // 0 and an empty text.
    if (kxv_describe(f, &d) != KXV_OK) return 0;
    if (part == KXV_HELP_STATUS)
        status_help(t, d);
    else if (part == KXV_HELP_SLOPES && d.slopes)
        slopes_help(t, d);
    return t.length();
}

}  // extern "C"
