// The rules the C API states for every face: the status bits against the
// header's own definitions, a module's answer text read back into the bits
// the C API gives for the same state, the slopes' units, the UTF-8 forms of
// the texts and the help paragraphs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kxv.h"
#include "test_support.hpp"

namespace {

// kxv_info d{} starts every field at zero or null, so if kxv_describe fails and leaves the record
// alone, the caller gets nulls and zeros rather than indeterminate fields; EXPECT_EQ records the
// failure without stopping the test.
kxv_info describe(kxv_function f) {
    kxv_info d{};
    EXPECT_EQ(kxv_describe(f, &d), KXV_OK);
    return d;
}

std::vector<kxv_bit_info> status_entries() {
    std::vector<kxv_bit_info> entries;
    kxv_bit_info b;
    // Indices run from 0 until kxv_status_describe stops answering KXV_OK, so the number of
    // entries comes from the library itself, and a refused index in the middle would end the list
    // there.
    for (int k = 0; kxv_status_describe(k, &b) == KXV_OK; ++k) entries.push_back(b);
    return entries;
}

// ---- The status bits ---------------------------------------------------------------

// Every "#define KXV_... 0x...u" of the header is a status bit: each one is
// described, with the header's value, and nothing else is.
TEST(StatusDescribe, EveryBitTheHeaderDefinesWithItsValue) {
    const std::string header = kxvtest::read_text(KXVLIBR_CAPI_HEADER);
    ASSERT_FALSE(header.empty()) << KXVLIBR_CAPI_HEADER;
    std::map<std::string, kxv_status> defined;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string define, name, value;
        words >> define >> name >> value;
        // A line counts only when its first three words are "#define", a name starting with KXV_,
        // and a value made of "0x", uppercase hex digits and a final 'u'. The first character
        // after "0x" that is not such a digit must be that last 'u': "0x0010u" passes, while
        // "0x10" and "0xffu" are skipped.
        if (define != "#define" || name.rfind("KXV_", 0) != 0 || value.size() < 4 ||
            value.rfind("0x", 0) != 0 || value.back() != 'u' ||
            value.find_first_not_of("0123456789ABCDEF", 2) != value.size() - 1)
            continue;
        // std::stoul stops at the trailing 'u', so "0x0010u" gives 16.
        defined[name] = static_cast<kxv_status>(std::stoul(value.substr(2), nullptr, 16));
    }
    // KXV_OK matches the pattern too, but it is taken out of both comparisons below, so it must
    // not be among the described single bits.
    defined.erase("KXV_OK");
    // With this floor, a parse that matched few or no lines fails here instead of comparing two
    // nearly empty maps.
    ASSERT_GE(defined.size(), 16u);

    std::map<std::string, kxv_status> singles;
    std::set<std::string> names;
    for (const kxv_bit_info& b : status_entries()) {
        // insert().second is false for a name already seen, so each described name must be unique.
        EXPECT_TRUE(names.insert(b.name).second) << b.name;
        EXPECT_NE(b.meaning, nullptr);
        EXPECT_GT(std::strlen(b.meaning), 10u) << b.name;
        if (b.kind != KXV_KIND_MASK) singles[b.name] = b.value;
    }
    // The single bits are exactly the header's hexadecimal definitions but
    // the two masks written as numbers, which are masks here too.
    std::map<std::string, kxv_status> defined_singles = defined;
    // These three are hex definitions in the header that are described as masks, so they drop out
    // of the comparison of single bits. The loop below still checks their values by name.
    defined_singles.erase("KXV_RANGE_BITS");
    defined_singles.erase("KXV_FLAG_BITS");
    defined_singles.erase("KXV_CALL_BITS");
    EXPECT_EQ(singles, defined_singles);
    // Each hex definition, masks included, must be found among the entries by name with the same
    // value. If it is not found, b stays zero and both expectations fail.
    for (const auto& [name, value] : defined) {
        kxv_bit_info b{};
        bool found = false;
        for (const kxv_bit_info& e : status_entries())
            if (name == e.name) found = true, b = e;
        EXPECT_TRUE(found) << name;
        EXPECT_EQ(b.value, value) << name;
    }
}

// The masks are the unions of the bits of their kinds: the rule a face
// applies from the kinds is the rule the masks state.
TEST(StatusDescribe, MasksAreTheUnionsOfTheirKinds) {
    std::map<int, kxv_status> of_kind;
    std::map<std::string, kxv_status> masks;
    // Each entry that is not a mask is ORed into the union for its kind, and each mask is kept
    // under its name.
    for (const kxv_bit_info& b : status_entries()) {
        if (b.kind == KXV_KIND_MASK)
            masks[b.name] = b.value;
        else
            of_kind[b.kind] |= b.value;
    }
    EXPECT_EQ(masks.size(), 6u);
    EXPECT_EQ(masks["KXV_ERROR_BITS"], of_kind[KXV_KIND_ERROR]);
    EXPECT_EQ(masks["KXV_WARNING_BITS"], of_kind[KXV_KIND_WARNING]);
    // The range mask covers both errors and warnings; the flag mask covers failures and no-value
    // bits.
    EXPECT_EQ(masks["KXV_RANGE_BITS"], of_kind[KXV_KIND_ERROR] | of_kind[KXV_KIND_WARNING]);
    EXPECT_EQ(masks["KXV_FAILED_BITS"], of_kind[KXV_KIND_FAILED]);
    EXPECT_EQ(masks["KXV_FLAG_BITS"], of_kind[KXV_KIND_FAILED] | of_kind[KXV_KIND_NO_VALUE]);
    EXPECT_EQ(masks["KXV_CALL_BITS"], of_kind[KXV_KIND_CALL]);
    // The refused and infeasible kinds have no bits beyond the one constant each names.
    EXPECT_EQ(of_kind[KXV_KIND_REFUSED], KXV_REFUSED);
    EXPECT_EQ(of_kind[KXV_KIND_INFEASIBLE], KXV_INFEASIBLE);
}

TEST(StatusDescribe, RefusesOutsideItsEntriesAndANullInfo) {
    const int count = static_cast<int>(status_entries().size());
    kxv_bit_info b{};
    // b.name points at a literal sentinel, so after a refused call the test can tell that nothing
    // was written into the record.
    b.name = "untouched";
    EXPECT_EQ(kxv_status_describe(-1, &b), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_status_describe(count, &b), KXV_BAD_FUNCTION);
    EXPECT_STREQ(b.name, "untouched");
    // count - 1 is the last index answered, so the valid range is exactly 0 to count - 1.
    EXPECT_EQ(kxv_status_describe(count - 1, &b), KXV_OK);
    EXPECT_EQ(kxv_status_describe(0, nullptr), KXV_BAD_POINTER);
}

// ---- A module's answer text --------------------------------------------------------

// Values of an input by its unit: below, inside and above its checks' ranges.
std::vector<double> trial_values(const char* unit) {
    // Inputs with any other unit get the single value 200, which adds no states to the product.
    if (std::strcmp(unit, "C") == 0) return {-1, 50, 301};
    if (std::strcmp(unit, "-") == 0) return {-0.1, 0.3, 0.6, 0.85};
    if (std::strcmp(unit, "kPa") == 0) return {-1, 10, 600};
    return {200};
}

// The text the module's export leaves for a state, read back, is the C API's
// status for the state as far as the text can tell: the one range bit the
// export kept (its last check that fired), and the refusal.
TEST(StatusOfText, TheModulesAnswerIsTheCapiStatus) {
    // compared counts states whose C API status has at most one range bit; several counts states
    // with two or more, where the export's text can only carry one.
    int compared = 0, several = 0;
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_function f = static_cast<kxv_function>(i);
        const kxv_info d = describe(f);
        // Functions that are only part of the C API have no export to compare with.
        if (!d.export_name) continue;
        SCOPED_TRACE(d.name);
        void* fn = kxvcaller::find_export(kxvtest::module(), d.export_name);
        ASSERT_NE(fn, nullptr);
        // States start as one empty state, and each input multiplies their number by its trial
        // values: inputs in C, - and kPa give 3 * 4 * 3 = 36 states.
        std::vector<std::vector<double>> states{{}};
        for (int j = 0; j < d.inputs; ++j) {
            std::vector<std::vector<double>> longer;
            for (const auto& s : states)
                for (double v : trial_values(d.input[j].unit)) {
                    longer.push_back(s);
                    longer.back().push_back(v);
                }
            states = longer;
        }
        for (const std::vector<double>& s : states) {
            const double* in[KXV_MAX_INPUTS];
            double values[KXV_MAX_OUTPUTS];
            double* out[KXV_MAX_OUTPUTS];
            for (int j = 0; j < d.inputs; ++j) in[j] = &s[static_cast<std::size_t>(j)];
            for (int k = 0; k < d.outputs; ++k) out[k] = &values[k];
            kxv_status status = 0;
            // A call-level bit would mean the C API refused the call itself, so no status could be
            // compared; ASSERT stops the test.
            ASSERT_EQ(kxv_call(f, 1, d.inputs, in, d.outputs, out, &status, 1) & KXV_CALL_BITS, 0u);
            const kxv_status range = status & KXV_RANGE_BITS;
            const kxvcaller::Call c = kxvcaller::call_export(
                fn, d.procedure != 0, s, static_cast<std::size_t>(d.procedure ? d.outputs : 0));
            const kxv_status read = kxv_status_of_text(f, c.text.c_str());
            // range & (range - 1) clears the lowest set bit, so the result is zero only for no bit
            // or one bit: 0b0100 gives 0, while 0b0110 leaves 0b0100.
            if ((range & (range - 1)) == 0) {
                // With at most one range bit, the text must give back exactly that bit, plus the
                // refusal if the C API set it.
                EXPECT_EQ(read, status & (KXV_RANGE_BITS | KXV_REFUSED)) << c.text;
                ++compared;
            } else {
                // The export kept one of them.
                EXPECT_EQ(read & KXV_RANGE_BITS & (read - 1), 0u) << c.text;
                // read & (read - 1) drops read's lowest set bit, and no range bit may remain after
                // that; read must also claim no bit that the C API's status lacks.
                EXPECT_EQ(read & ~status, 0u) << c.text;
                EXPECT_NE(read, 0u);
                ++several;
            }
        }
    }
    // These floors make sure both branches ran over many states, so the test cannot pass by
    // skipping one of them.
    EXPECT_GT(compared, 300);
    EXPECT_GT(several, 50);
}

// Each of a function's texts, alone and all together one per line as
// kxv_message writes them.
TEST(StatusOfText, EveryTextOfEveryFunctionAloneAndTogether) {
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_function f = static_cast<kxv_function>(i);
        const kxv_info d = describe(f);
        SCOPED_TRACE(d.name);
        // bit walks the single-bit values 1, 2, 4 and so on, up to KXV_RANGE_BITS, and only those
        // in the function's checks are tried.
        for (kxv_status bit = 1; bit <= KXV_RANGE_BITS; bit <<= 1) {
            if (!(d.checks & bit)) continue;
            char text[256];
            ASSERT_GT(kxv_message(f, bit, text, sizeof text), 0u);
            // A check that refuses must read back with KXV_REFUSED beside its own bit.
            EXPECT_EQ(kxv_status_of_text(f, text), bit | ((d.refusing & bit) ? KXV_REFUSED : 0));
        }
        char all[1024];
        // With all the checks at once, the message has one line per check; the refusal bit is
        // expected when any of the checks refuses.
        kxv_message(f, d.checks, all, sizeof all);
        EXPECT_EQ(kxv_status_of_text(f, all), d.checks | (d.refusing ? KXV_REFUSED : 0));
    }
}

TEST(StatusOfText, EmptyUnknownAndOtherTexts) {
    // Empty text and a null text both read as a clean state, but an id outside 0 to
    // KXV_FUNCTION_COUNT - 1 is refused before the text is looked at.
    EXPECT_EQ(kxv_status_of_text(KXV_ENTHALPY, ""), KXV_OK);
    EXPECT_EQ(kxv_status_of_text(KXV_ENTHALPY, nullptr), KXV_OK);
    EXPECT_EQ(kxv_status_of_text(static_cast<kxv_function>(KXV_FUNCTION_COUNT), ""),
              KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_status_of_text(static_cast<kxv_function>(-1), ""), KXV_BAD_FUNCTION);
    // Another function's text, a text with a line more, and the export's
    // message on a wrong number of inputs.
    char text[256];
    kxv_message(KXV_P_SAT, KXV_TC_RANGE, text, sizeof text);
    // Text that is not exactly one of the function's own lines reads as KXV_BAD_ARITY rather than
    // as partial bits, even with only a trailing newline or space added.
    EXPECT_EQ(kxv_status_of_text(KXV_ENTHALPY, text), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_status_of_text(KXV_P_SAT, (std::string(text) + "\n").c_str()), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_status_of_text(KXV_P_SAT, (std::string(text) + " ").c_str()), KXV_BAD_ARITY);
    // The export is called by name with four values, and its answer text must not be empty before
    // it is read back.
    const kxvcaller::Call c = kxvtest::fn("LiBrKXVp", {50, 0.5, 1, 2});
    ASSERT_FALSE(c.text.empty());
    EXPECT_EQ(kxv_status_of_text(KXV_P_SAT, c.text.c_str()), KXV_BAD_ARITY);
}

// ---- Slope units -----------------------------------------------------------------

TEST(SlopeUnit, OutputPerInput) {
    // k indexes the function's outputs and j its inputs, in the order the record lists them.
    struct Case {
        kxv_function f;
        int k, j;
        const char* unit;
    };
    const Case cases[] = {
        {KXV_P_SAT, 0, 0, "kPa per K"},
        {KXV_P_SAT, 0, 1, "kPa per mass %"},
        {KXV_T_SAT, 0, 0, "K per kPa"},
        {KXV_T_SAT, 0, 1, "K per mass %"},
        {KXV_X_SAT, 0, 0, "per K"},
        {KXV_X_SAT, 0, 1, "per kPa"},
        {KXV_ENTHALPY, 0, 2, "J/g per kPa"},
        {KXV_CP, 0, 0, "J/g-K per K"},
        {KXV_FLASH, 0, 0, "per J/g"},
        {KXV_FLASH, 1, 2, "K per mass %"},
        {KXV_VOLUME, 0, 1, "m^3/kg per mass %"},
        {KXV_T_CRYST, 0, 0, "K per mass %"},
    };
    for (const Case& c : cases) {
        char text[64];
        // The return value is the length of the unit text, not counting the terminator.
        EXPECT_EQ(kxv_slope_unit(c.f, c.k, c.j, text, sizeof text), std::strlen(c.unit));
        EXPECT_STREQ(text, c.unit);
    }
    // Every slope of every function with slopes has a unit; none of one without.
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_info d = describe(static_cast<kxv_function>(i));
        for (int k = 0; k < d.outputs; ++k)
            for (int j = 0; j < d.inputs; ++j)
                EXPECT_EQ(kxv_slope_unit(d.id, k, j, nullptr, 0) > 0, d.slopes != 0) << d.name;
    }
}

TEST(SlopeUnit, NoSuchSlopeAndAShortBuffer) {
    char text[8] = "x";
    // A function without slopes returns 0 and still writes an empty string into the buffer.
    EXPECT_EQ(kxv_slope_unit(KXV_PART_G, 0, 0, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    // Output and input indexes past the listed slopes, or negative ones, and a bad function id,
    // all return 0.
    EXPECT_EQ(kxv_slope_unit(KXV_P_SAT, 1, 0, text, sizeof text), 0u);
    EXPECT_EQ(kxv_slope_unit(KXV_P_SAT, 0, 2, text, sizeof text), 0u);
    EXPECT_EQ(kxv_slope_unit(KXV_P_SAT, -1, 0, text, sizeof text), 0u);
    EXPECT_EQ(kxv_slope_unit(static_cast<kxv_function>(KXV_FUNCTION_COUNT), 0, 0, text, 8), 0u);
    // A five-byte buffer holds four characters and the terminator, giving "kPa ", yet the full
    // length of 14 is returned so the caller can size a second call.
    EXPECT_EQ(kxv_slope_unit(KXV_P_SAT, 0, 1, text, 5), std::strlen("kPa per mass %"));
    EXPECT_STREQ(text, "kPa ");
}

// ---- UTF-8 ------------------------------------------------------------------------

TEST(Utf8, WindowsCodePageToUtf8) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"0 < Tc < 300\xB0"
         "C",
         "0 < Tc < 300\xC2\xB0"
         "C"},
        {"\x80", "\xE2\x82\xAC"},  // the euro sign
        {"\x81", "\xEF\xBF\xBD"},  // undefined: the replacement character
        {"\x9F\xA0\xFF", "\xC5\xB8\xC2\xA0\xC3\xBF"},
        {"plain ASCII ~", "plain ASCII ~"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(kxv_text_utf8(c.in, out, sizeof out), std::strlen(c.out));
        EXPECT_STREQ(out, c.out);
    }
    char out[8] = "x";
    EXPECT_EQ(kxv_text_utf8(nullptr, out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    // Cut short before a character that does not fit whole, never inside one.
    EXPECT_EQ(kxv_text_utf8("ab\x80", out, 4), 5u);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(kxv_text_utf8("ab\x80", out, 6), 5u);
    EXPECT_STREQ(out, "ab\xE2\x82\xAC");
    // A null buffer of size 0 only measures.
    EXPECT_EQ(kxv_text_utf8("ab\x80", nullptr, 0), 5u);
}

TEST(Utf8, MessagesAreTheModulesInUtf8) {
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_function f = static_cast<kxv_function>(i);
        char raw[1024], want[1024], got[1024];
        // kxv_message_utf8 must equal kxv_message followed by kxv_text_utf8, in both text and
        // returned length.
        kxv_message(f, KXV_RANGE_BITS, raw, sizeof raw);
        kxv_text_utf8(raw, want, sizeof want);
        EXPECT_EQ(kxv_message_utf8(f, KXV_RANGE_BITS, got, sizeof got), std::strlen(want));
        EXPECT_STREQ(got, want);
    }
    char text[128];
    EXPECT_GT(kxv_message_utf8(KXV_ENTHALPY, KXV_TC_RANGE, text, sizeof text), 0u);
    EXPECT_STREQ(text,
                 "Warning: LiBrKXVh: Input out of bounds: 0 < Tc < 300\xC2\xB0"
                 "C");
    // A clean status has no message, so the buffer gets no text and 0 is returned; a bad function
    // id also returns 0.
    EXPECT_EQ(kxv_message_utf8(KXV_ENTHALPY, KXV_OK, text, sizeof text), 0u);
    EXPECT_EQ(kxv_message_utf8(static_cast<kxv_function>(-1), KXV_TC_RANGE, text, 128), 0u);
}

// "C" is replaced only as a whole unit between spaces, commas or the ends of the text: "Ca" stays
// as it is, while "C" at the start or end of a list is converted.
TEST(Utf8, UnitsForPeople) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"C",
         "\xC2\xB0"
         "C"},
        {"K", "K"},
        {"kg/s", "kg/s"},
        {"", ""},
        {"Ca", "Ca"},
        {"C kPa - J/g - kg/s",
         "\xC2\xB0"
         "C kPa - J/g - kg/s"},
        {"C,-,kPa",
         "\xC2\xB0"
         "C,-,kPa"},
        {"kPa C",
         "kPa \xC2\xB0"
         "C"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(kxv_unit_for_people(c.in, out, sizeof out), std::strlen(c.out)) << c.in;
        EXPECT_STREQ(out, c.out);
    }
    char out[3] = "x";
    // A buffer of 3 is one byte short of the three-byte result and its terminator; it gets the
    // empty string, not a cut form, and the needed length is still returned.
    EXPECT_EQ(kxv_unit_for_people("C", out, sizeof out), 3u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(kxv_unit_for_people(nullptr, out, sizeof out), 0u);
}

// ---- Help ------------------------------------------------------------------------

std::string help(kxv_function f, kxv_help_part part) {
    // The first call only measures; the string gets one extra byte for the terminator that
    // kxv_help writes, and resize drops that byte again.
    const std::size_t length = kxv_help(f, part, nullptr, 0);
    std::string text(length + 1, '\0');
    EXPECT_EQ(kxv_help(f, part, &text[0], text.size()), length);
    text.resize(length);
    return text;
}

TEST(Help, EveryFunctionsStatusAndSlopes) {
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_function f = static_cast<kxv_function>(i);
        const kxv_info d = describe(f);
        SCOPED_TRACE(d.name);
        const std::string status = help(f, KXV_HELP_STATUS);
        // The status paragraph is empty exactly when the function has neither checks nor flags,
        // and it is always a single line.
        EXPECT_EQ(status.empty(), d.checks == 0 && d.flags == 0);
        EXPECT_EQ(status.find('\n'), std::string::npos);
        EXPECT_EQ(status.find("is in error") != std::string::npos,
                  (d.checks & KXV_ERROR_BITS) != 0);
        EXPECT_EQ(status.find("is a warning") != std::string::npos,
                  (d.checks & KXV_WARNING_BITS) != 0);
        // "refuses to compute" appears only when one of the warnings refuses; refusing errors do
        // not bring in the phrase.
        EXPECT_EQ(status.find("refuses to compute") != std::string::npos,
                  (d.refusing & KXV_WARNING_BITS) != 0);
        // Each flag's meaning from the record must appear word for word in the paragraph.
        for (int k = 0; k < d.flags; ++k)
            EXPECT_NE(status.find(d.flag[k].meaning), std::string::npos) << d.flag[k].meaning;

        const std::string slopes = help(f, KXV_HELP_SLOPES);
        EXPECT_EQ(slopes.empty(), !d.slopes);
        EXPECT_EQ(slopes.find('\n'), std::string::npos);
        if (!d.slopes) continue;
        for (int j = 0; j < d.inputs; ++j) {
            const std::string unit = d.input[j].unit;
            // The phrase depends on the input's unit: "-" gives "per mass PERCENT of X", "C" gives
            // "per K of Tc", and a kPa input P gives "per kPa of P".
            const std::string per = unit == "-"   ? "per mass PERCENT of "
                                    : unit == "C" ? "per K of "
                                                  : "per " + unit + " of ";
            EXPECT_NE(slopes.find(per + d.input[j].name), std::string::npos) << per;
        }
    }
}

TEST(Help, TheFlashAndNoSuchPart) {
    const std::string status = help(KXV_FLASH, KXV_HELP_STATUS);
    EXPECT_NE(status.find("(q or T = 9999 from the module), the state has failed"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("hv = 9999 from the module), hv is NaN and the other results stand."),
              std::string::npos)
        << status;
    EXPECT_NE(help(KXV_FLASH, KXV_HELP_SLOPES).find("the liquid side"), std::string::npos);
    EXPECT_NE(help(KXV_P_SAT, KXV_HELP_STATUS)
                  .find("(NaN where the module refuses to compute: X <= 80 % LiBr)"),
              std::string::npos);
    char text[8] = "x";
    // KXV_HELP_PART_COUNT is the end of the parts, not a part itself, so it gets 0 and an empty
    // string, as does a bad function id.
    EXPECT_EQ(kxv_help(KXV_FLASH, KXV_HELP_PART_COUNT, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(kxv_help(static_cast<kxv_function>(KXV_FUNCTION_COUNT), KXV_HELP_STATUS, text, 8),
              0u);
}

}  // namespace

namespace {

// Every function's typical state is one an absorption machine meets: inside
// every check, settled, with a value in every output (the flash forms
// vapour there).
TEST(TypicalState, EveryFunctionsIsCleanAndComputes) {
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_info d = describe(static_cast<kxv_function>(i));
        SCOPED_TRACE(d.name);
        // in is zeroed so that slots past the function's own inputs hold defined values.
        double in[KXV_MAX_INPUTS] = {}, out[KXV_MAX_OUTPUTS];
        ASSERT_EQ(kxv_typical_state(d.id, in), KXV_OK);
        const double* in_rows[KXV_MAX_INPUTS];
        double* out_rows[KXV_MAX_OUTPUTS];
        for (int j = 0; j < d.inputs; ++j) in_rows[j] = &in[j];
        for (int k = 0; k < d.outputs; ++k) out_rows[k] = &out[k];
        // The status starts with every bit set, so a call that never writes it cannot pass as
        // clean.
        kxv_status status = ~0u;
        EXPECT_EQ(kxv_call(d.id, 1, d.inputs, in_rows, d.outputs, out_rows, &status, 1), KXV_OK);
        EXPECT_EQ(status, KXV_OK);
        // Each output must be finite; a NaN or infinity would mean the typical state missed a
        // value.
        for (int k = 0; k < d.outputs; ++k) EXPECT_TRUE(std::isfinite(out[k])) << d.output[k].name;
    }
    // A refused id must leave the buffer alone, and 7 shows that nothing was written.
    double untouched = 7;
    EXPECT_EQ(kxv_typical_state(static_cast<kxv_function>(KXV_FUNCTION_COUNT), &untouched),
              KXV_BAD_FUNCTION);
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(kxv_typical_state(KXV_FLASH, nullptr), KXV_BAD_POINTER);
}

}  // namespace
