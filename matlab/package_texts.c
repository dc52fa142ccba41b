/* What the MEX gateway and the writer of the .m files both say about a
 * function of the package, from the C API's description alone. */
#include "package_texts.h"

#include <string.h>

/* Scans every function id, skips those the description refuses, and matches only functions with a
   negative long_form, so a short form's name never resolves to a package function. *info may be
   overwritten even when 0 is returned. */
int kxvm_find_function(const char* name, kxv_info* info) {
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        if (kxv_describe((kxv_function)i, info) != KXV_OK) continue;
        if (info->long_form < 0 && strcmp(info->name, name) == 0) return 1;
    }
    return 0;
}

int kxvm_short_form(const kxv_info* f, kxv_info* form) {
    /* A negative short_form means none; an id that kxv_describe refuses also counts as none, so 1
       always comes with *form filled. */
    return f->short_form >= 0 && kxv_describe((kxv_function)f->short_form, form) == KXV_OK;
}

/* The same scan as kxvm_find_function, over the name lists and without the short-form filter. */
int kxvm_find_names(const char* name, kxv_names_info* info) {
    for (int i = 0; i < KXV_NAME_LIST_COUNT; ++i) {
        if (kxv_describe_names((kxv_name_list)i, info) != KXV_OK) continue;
        if (strcmp(info->name, name) == 0) return 1;
    }
    return 0;
}

/* Appends text to out[0 .. size), keeping it terminated; *k is its length. */
static void put(char* out, size_t size, size_t* k, const char* text) {
    /* Copies until the text ends or one byte is left for the terminator, so a long text is cut
       silently once *k reaches size - 1. It needs size of at least 1 and *k below size on entry. */
    for (; *text != '\0' && *k + 1 < size; ++text) out[(*k)++] = *text;
    out[*k] = '\0';
}

void kxvm_calling_form(const char* name, const kxv_info* form, char* out, size_t size) {
    size_t k = 0;
    /* With no room even for a terminator, out is left untouched. */
    if (size == 0) return;
    out[0] = '\0';
    /* Brackets only for several outputs: one output gives "h = kxvlibr.enthalpy(Tc, X, P)", two
       give "[q, T] = ...". */
    if (form->outputs > 1) put(out, size, &k, "[");
    for (int j = 0; j < form->outputs; ++j) {
        if (j > 0) put(out, size, &k, ", ");
        put(out, size, &k, form->output[j].name);
    }
    put(out, size, &k, form->outputs > 1 ? "] = kxvlibr." : " = kxvlibr.");
    put(out, size, &k, name);
    put(out, size, &k, "(");
    for (int j = 0; j < form->inputs; ++j) {
        if (j > 0) put(out, size, &k, ", ");
        put(out, size, &k, form->input[j].name);
    }
    put(out, size, &k, ")");
}

void kxvm_slope_name(const kxv_info* form, int k, int j, char* out, size_t size) {
    size_t n = 0;
    if (size == 0) return;
    out[0] = '\0';
    /* Output "h" and input "Tc" give "d" + "h" + "_d" + "Tc" = "dh_dTc", cut to size - 1 bytes. */
    put(out, size, &n, "d");
    put(out, size, &n, form->output[k].name);
    put(out, size, &n, "_d");
    put(out, size, &n, form->input[j].name);
}

void kxvm_slopes_form(const char* name, const kxv_info* form, char* out, size_t size) {
    if (!form->slopes) {
        kxvm_calling_form(name, form, out, size);
        return;
    }
    size_t n = 0;
    char slope[64];
    if (size == 0) return;
    out[0] = '\0';
    /* Always bracketed here, because the slopes add outputs even when the form has a single
       result. */
    put(out, size, &n, "[");
    for (int k = 0; k < form->outputs; ++k) {
        if (k > 0) put(out, size, &n, ", ");
        put(out, size, &n, form->output[k].name);
    }
    for (int k = 0; k < form->outputs; ++k) {
        for (int j = 0; j < form->inputs; ++j) {
            /* Each slope name is built in a 64-byte buffer, so a longer name is cut before it
               joins out. */
            kxvm_slope_name(form, k, j, slope, sizeof slope);
            put(out, size, &n, ", ");
            put(out, size, &n, slope);
        }
    }
    put(out, size, &n, "] = kxvlibr.");
    put(out, size, &n, name);
    put(out, size, &n, "(");
    for (int j = 0; j < form->inputs; ++j) {
        if (j > 0) put(out, size, &n, ", ");
        put(out, size, &n, form->input[j].name);
    }
    put(out, size, &n, ")");
}

void kxvm_calling_sequence(const kxv_info* f, char* out, size_t size) {
    kxv_info form;
    kxvm_calling_form(f->name, f, out, size);
    if (!kxvm_short_form(f, &form)) return;
    /* Continues at the current end of out. If out is already full, k is size - 1 and the short
       form gets a one-byte buffer that holds only its terminator. */
    size_t k = strlen(out);
    put(out, size, &k, " or ");
    kxvm_calling_form(f->name, &form, out + k, size - k);
}

static int fails_by_flag(const kxv_info* f) {
    for (int k = 0; k < f->flags; ++k) {
        if (f->flag[k].bit & KXV_FAILED_BITS) return 1;
    }
    return 0;
}

int kxvm_may_fail(const kxv_info* f) {
    kxv_info form;
    /* The short form is looked up only when f's own flags cannot fail a state. */
    return fails_by_flag(f) || (kxvm_short_form(f, &form) && fails_by_flag(&form));
}

/* Asks for the message with no buffer and reads only its length: a positive length means f has a
   text for that bit. */
int kxvm_has_check(kxv_function f, kxv_status bit) { return kxv_message(f, bit, NULL, 0) > 0; }

void kxvm_to_utf8(const char* in, char* out, size_t size) {
    /* Windows-1252's 0x80..0x9F; the rest of its upper half is Latin-1. */
    static const unsigned short k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    size_t k = 0;
    if (size == 0) return;
    for (; *in != '\0'; ++in) {
        unsigned c = (unsigned char)*in;
        /* Only bytes 0x80..0x9F go through the table; every other byte keeps its value as the code
           point. The table's entries are unsigned short, so c stays below 0x10000 and three UTF-8
           bytes always suffice. */
        if (c >= 0x80 && c < 0xA0) c = k80[c - 0x80];
        char bytes[3];
        size_t len;
        if (c < 0x80) {
            bytes[0] = (char)c;
            len = 1;
        } else if (c < 0x800) {
            /* Two-byte case, e.g. byte 0xE9: 0xE9 >> 6 = 3 gives 0xC3, and 0xE9 & 0x3F = 0x29
               gives 0xA9. */
            bytes[0] = (char)(0xC0 | (c >> 6));
            bytes[1] = (char)(0x80 | (c & 0x3F));
            len = 2;
        } else {
            bytes[0] = (char)(0xE0 | (c >> 12));
            bytes[1] = (char)(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = (char)(0x80 | (c & 0x3F));
            len = 3;
        }
        /* A sequence that would not fit with the terminator is dropped whole and conversion stops,
           so the output never ends in a partial character. */
        if (k + len >= size) break;
        memcpy(out + k, bytes, len);
        k += len;
    }
    out[k] = '\0';
}
