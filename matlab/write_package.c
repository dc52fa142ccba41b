/* Writes the .m files of the kxvlibr package for MATLAB and GNU Octave from
 * the C API's description:
 *   - description.m: the description itself as MATLAB data (the functions,
 *     their checks' texts in the order the exports make them, their flags,
 *     the name lists, the status masks, the machines with their inputs and
 *     result fields), which the package's generic .m files read;
 *   - one file per function, per name list and per machine (and the
 *     machine's older names), each with its help text (what `help
 *     kxvlibr.enthalpy` prints): the summary, the calling forms, the inputs
 *     and outputs with their units, the export's answers to the host's
 *     queries, how the module's checks and flags reach MATLAB, the related
 *     functions; a machine's options, defaults, bounds and result fields.
 *
 *   write_package <folder>      writes <folder>/<name>.m for each */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kxv.h"

/* WIDTH is the widest help line in bytes; TEXT is the size of every buffer built with append,
   which cuts texts at TEXT - 1 bytes. */
enum { WIDTH = 76, TEXT = 2048 };

/* ---- Writing help text ------------------------------------------------------ */

/* Writes text as comment lines of at most WIDTH columns, broken at blanks:
 * the first line after `first`, the others after `rest`. */
static void wrap(FILE* o, const char* first, const char* rest, const char* text) {
    /* column counts bytes from the start of the line, prefix included, so a UTF-8 character of
       several bytes counts as several columns and its line breaks early. */
    const char* prefix = first;
    size_t column = strlen(prefix);
    fputs(prefix, o);
    int line_empty = 1;
    /* Runs of blanks collapse to one, and leading or trailing blanks vanish. */
    for (const char* c = text; *c != '\0';) {
        while (*c == ' ') ++c;
        if (*c == '\0') break;
        size_t len = 0;
        while (c[len] != ' ' && c[len] != '\0') ++len;
        /* A line breaks before a word only when the line already holds one, so a word longer than
           the room still gets a line of its own, past WIDTH. Example: at column 72 a 4-byte word
           needs 72 + 1 + 4 = 77 > 76, so it starts the next line after `rest`. */
        if (!line_empty && column + 1 + len > WIDTH) {
            prefix = rest;
            fprintf(o, "\n%s", prefix);
            column = strlen(prefix);
            line_empty = 1;
        }
        if (!line_empty) {
            fputc(' ', o);
            ++column;
        }
        fwrite(c, 1, len, o);
        column += len;
        line_empty = 0;
        c += len;
    }
    /* An empty or all-blank text still prints the first prefix and a line break. */
    fputc('\n', o);
}

static void upper(const char* in, char* out, size_t size) {
    size_t k = 0;
    /* Cut at size - 1 bytes; toupper gets the byte as unsigned char, so bytes above 0x7F are valid
       arguments. */
    for (; in[k] != '\0' && k + 1 < size; ++k) out[k] = (char)toupper((unsigned char)in[k]);
    out[k] = '\0';
}

/* Appends to a text of TEXT bytes. */
static void append(char* text, const char* more) {
    /* text must already be terminated and at most TEXT - 1 bytes long. room is what is left before
       the last byte, and `more` is cut to fit, so a long text loses its tail without any error. */
    const size_t have = strlen(text), room = TEXT - 1 - have, add = strlen(more);
    memcpy(text + have, more, add < room ? add : room);
    text[have + (add < room ? add : room)] = '\0';
}

/* ---- What the package says about a function, from its description -------------- */

static int short_form_of(const kxv_info* f, kxv_info* form) {
    /* The same rule as kxvm_short_form: a negative id or a refused description means no short
       form. */
    return f->short_form >= 0 && kxv_describe((kxv_function)f->short_form, form) == KXV_OK;
}

/* How a form of the package function `name` is called, in MATLAB's
 * notation: "h = kxvlibr.enthalpy(Tc, X, P)"; with slopes, every partial
 * derivative follows the results, output by output and input by input:
 * "[h, dh_dTc, dh_dX, dh_dP] = kxvlibr.enthalpy(Tc, X, P)". */
static void calling_form(const char* name, const kxv_info* form, int slopes, char* out) {
    /* out is filled from its start with append, so it must be a buffer of TEXT bytes beginning at
       out. */
    out[0] = '\0';
    /* Slopes add outputs, so they force brackets even for one result: "[h, dh_dTc, ...] = ...". */
    const int bracket = form->outputs > 1 || slopes;
    if (bracket) append(out, "[");
    for (int k = 0; k < form->outputs; ++k) {
        if (k > 0) append(out, ", ");
        append(out, form->output[k].name);
    }
    /* Outputs h and q with inputs Tc and P give dh_dTc, dh_dP, dq_dTc, dq_dP: the outer loop runs
       over outputs, the inner over inputs. */
    for (int k = 0; slopes && k < form->outputs; ++k) {
        for (int j = 0; j < form->inputs; ++j) {
            append(out, ", d");
            append(out, form->output[k].name);
            append(out, "_d");
            append(out, form->input[j].name);
        }
    }
    append(out, bracket ? "] = kxvlibr." : " = kxvlibr.");
    append(out, name);
    append(out, "(");
    for (int j = 0; j < form->inputs; ++j) {
        if (j > 0) append(out, ", ");
        append(out, form->input[j].name);
    }
    append(out, ")");
}

static int fails_by_flag(const kxv_info* f) {
    /* A form fails by flag when any of its flags carries a bit of KXV_FAILED_BITS; a form with no
       flags never does. */
    for (int k = 0; k < f->flags; ++k) {
        if (f->flag[k].bit & KXV_FAILED_BITS) return 1;
    }
    return 0;
}

/* 1 when a state of f (or of its short form) may be failed by a flag: the
 * calls that take 'strict', false. */
static int may_fail(const kxv_info* f) {
    kxv_info form;
    return fails_by_flag(f) || (short_form_of(f, &form) && fails_by_flag(&form));
}

/* "Tc [°C], X [-], P [kPa]": the units in their form for people. */
static void quantities(const kxv_quantity* q, int n, char* out) {
    char unit[64];
    out[0] = '\0';
    for (int k = 0; k < n; ++k) {
        /* Each unit is converted into a 64-byte buffer, so a longer unit text is cut. */
        kxv_unit_for_people(q[k].unit, unit, sizeof unit);
        if (k > 0) append(out, ", ");
        append(out, q[k].name);
        append(out, " [");
        append(out, unit);
        append(out, "]");
    }
}

/* Compares the unit texts exactly, so write_function's note on "-" appears only when some input or
   output has exactly that unit. */
static int uses_unit(const kxv_info* f, const char* unit) {
    for (int k = 0; k < f->inputs; ++k) {
        if (strcmp(f->input[k].unit, unit) == 0) return 1;
    }
    for (int k = 0; k < f->outputs; ++k) {
        if (strcmp(f->output[k].unit, unit) == 0) return 1;
    }
    return 0;
}

/* What a short form adds to its long form, from its summary: "at its
 * equilibrium pressure" of "Enthalpy of the solution at its equilibrium
 * pressure.", or the whole summary. */
static void short_form_note(const kxv_info* form, char* out) {
    /* The note starts at the first " at ", skipping its leading blank, so it begins with "at".
       Without " at " the whole summary is used with its first letter lowered. */
    const char* at = strstr(form->summary, " at ");
    const char* from = at ? at + 1 : form->summary;
    out[0] = '\0';
    append(out, from);
    size_t len = strlen(out);
    /* Only one trailing period is dropped; for an empty summary tolower only touches the
       terminator, and out stays empty. */
    if (len > 0 && out[len - 1] == '.') out[len - 1] = '\0';
    if (!at) out[0] = (char)tolower((unsigned char)out[0]);
}

/* ---- The files --------------------------------------------------------------- */

static FILE* open_file(const char* folder, const char* name) {
    char path[4096];
    /* Opened in binary mode, so every line ends with a bare line feed on any platform. */
    snprintf(path, sizeof path, "%s/%s.m", folder, name);
    FILE* o = fopen(path, "wb");
    /* A file that cannot be opened ends the program with status 1; files written before stay in
       place. */
    if (o == NULL) {
        fprintf(stderr, "write_package: cannot write %s\n", path);
        exit(1);
    }
    return o;
}

static void close_file(FILE* o) {
    /* Fails when any earlier write set the stream's error flag or the final flush in fclose fails;
       either way the program exits with status 1. */
    if (ferror(o) || fclose(o) != 0) {
        fprintf(stderr, "write_package: a file could not be written\n");
        exit(1);
    }
}

static void write_function(const char* folder, const kxv_info* f) {
    FILE* o = open_file(folder, f->name);
    /* head holds '%', the upper-cased name and two blanks, hence its 8 extra bytes over a
       TEXT-long name. */
    char text[TEXT], more[TEXT], head[TEXT + 8];
    kxv_info form;
    const int has_short = short_form_of(f, &form);

    /* The generated function takes and returns everything through varargin and varargout, so one
       wrapper serves every form, the slopes and the 'strict' option. */
    fprintf(o, "function varargout = %s(varargin)\n", f->name);
    /* The first help line is the name in capitals, two blanks and the summary; longer summaries
       continue on lines indented by "%   ". */
    upper(f->name, text, sizeof text);
    snprintf(head, sizeof head, "%%%s  ", text);
    wrap(o, head, "%   ", f->summary);
    fputs("%\n", o);
    calling_form(f->name, f, 0, text);
    fprintf(o, "%%   %s\n", text);
    if (has_short) {
        calling_form(f->name, &form, 0, text);
        short_form_note(&form, more);
        /* The short form's line carries the short_form_note text after three blanks, e.g. "at its
           equilibrium pressure". */
        fprintf(o, "%%   %s   %s\n", text, more);
    }
    /* Slopes forms go through wrap, since a form with several inputs and outputs soon passes
       WIDTH; continuation lines are indented further than the form. */
    if (f->slopes) {
        calling_form(f->name, f, 1, text);
        wrap(o, "%   ", "%       ", text);
    }
    if (has_short && form.slopes) {
        calling_form(f->name, &form, 1, text);
        wrap(o, "%   ", "%       ", text);
    }
    /* Offered only when the function or its short form has a flag that can fail a state. */
    if (may_fail(f)) fprintf(o, "%%   ... = kxvlibr.%s(..., 'strict', false)\n", f->name);
    fputs("%\n", o);
    quantities(f->input, f->inputs, text);
    fprintf(o, "%%   Inputs:  %s\n", text);
    quantities(f->output, f->outputs, text);
    fprintf(o, "%%   Returns: %s\n", text);
    /* The note on the dimensionless unit appears only when some quantity uses it. */
    if (uses_unit(f, "-")) fputs("%   (- is a mass fraction or ratio.)\n", o);

    /* The export's own answers, as the module gives them (a comment line
     * keeps no trailing blank); a function of the C API alone states its
     * texts in the same form. */
    fputs("%\n", o);
    /* A NULL export_name marks a function computed by the C API alone, which takes the second
       heading. */
    if (f->export_name != NULL) {
        fprintf(o, "%%   Export %s of the KXVLiBr module, as it describes itself:\n",
                f->export_name);
    } else {
        fputs(
            "%   Computed by the C API alone: no export of the KXVLiBr module computes it.\n"
            "%   Its texts, in the form of the exports' answers to their host:\n",
            o);
    }
    const char* const labels[] = {"calling sequence: ", "input units:      ", "output units:     "};
    const char* const answers[] = {f->call_text, f->input_units, f->output_units};
    for (int k = 0; k < 3; ++k) {
        /* The three answers are converted to UTF-8 in the same order as labels before each is
           printed after its label. */
        kxv_text_utf8(answers[k], text, sizeof text);
        size_t len = strlen(text);
        while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
        fprintf(o, "%%      %s%s\n", labels[k], text);
    }

    fputs("%\n", o);
    wrap(o, "%   ", "%   ",
         "Inputs are arrays of one size, or scalars and arrays (implicit expansion); the "
         "results have that shape and come from one call of the C API.");
    /* Asks for all range bits at once: the texts of every check of f, one per line. A positive
       length means f has at least one check. */
    if (kxv_message_utf8(f->id, KXV_RANGE_BITS, text, sizeof text) > 0) {
        fputs(
            "%\n%   The module's range checks, each reported for every state that fails "
            "it:\n",
            o);
        /* Splits text in place at each line feed and prints each check on its own indented comment
           line; the last piece has no line feed and ends the loop. */
        for (char* line = text; line != NULL;) {
            char* end = strchr(line, '\n');
            if (end) *end = '\0';
            fprintf(o, "%%      %s\n", line);
            line = end ? end + 1 : NULL;
        }
    }
    /* The library's words on the checks and flags, then how MATLAB reports them. */
    kxv_help(f->id, KXV_HELP_STATUS, more, sizeof more);
    /* The MATLAB part of this paragraph is added only when the library has a status help text for
       f; otherwise the paragraph is left out. */
    if (more[0] != '\0') {
        append(more, " In MATLAB and Octave:");
        /* Only the length is asked: a positive length means f has range checks, whose errors and
           warnings MATLAB reports as described. */
        if (kxv_message(f->id, KXV_RANGE_BITS, NULL, 0) > 0) {
            append(more,
                   " an error raises kxvlibr:range with the module's text, each warning is the "
                   "warning kxvlibr:range, once per distinct text and call;");
        }
        if (may_fail(f)) {
            append(more,
                   " a failed state raises kxvlibr:convergence, or gives NaN with 'strict', "
                   "false;");
        }
        /* Overwrites the last character: the ';' closing the last clause added, or else the ':'
           after "In MATLAB and Octave". */
        more[strlen(more) - 1] = '.';
        fputs("%\n", o);
        wrap(o, "%   ", "%   ", more);
    }
    /* The slopes paragraph is written only when the library has help text on them. */
    if (kxv_help(f->id, KXV_HELP_SLOPES, text, sizeof text) > 0) {
        strcpy(more, "Partial derivatives (asked for with more outputs than results). ");
        append(more, text);
        fputs("%\n", o);
        wrap(o, "%   ", "%   ", more);
    }

    /* related is a blank-separated list of package names; each becomes "kxvlibr.<name>", the first
       after "See also", the others after commas. */
    if (f->related != NULL && f->related[0] != '\0') {
        strcpy(more, "See also");
        const char* c = f->related;
        int first = 1;
        while (*c != '\0') {
            while (*c == ' ') ++c;
            size_t len = 0;
            while (c[len] != ' ' && c[len] != '\0') ++len;
            /* A tail of blanks gives an empty word and ends the list. */
            if (len == 0) break;
            append(more, first ? " kxvlibr." : ", kxvlibr.");
            /* Copies the word's len bytes, but never more than the room left before TEXT - 1, so
               the list is cut rather than overflowing. */
            strncat(more, c, len < TEXT - strlen(more) - 1 ? len : TEXT - strlen(more) - 1);
            first = 0;
            c += len;
        }
        append(more, ".");
        fputs("%\n", o);
        wrap(o, "%   ", "%       ", more);
    }
    /* The gateway computes a plain call; any other, and the states whose status
     * has bits to report, take the package's rule. */
    fprintf(o,
            "[status, varargout{1:max(nargout, 1)}] = kxvlibr.gateway(%d, nargout, varargin{:});\n"
            "if any(status(:))\n"
            "    [varargout{1:max(nargout, 1)}] = kxvlibr.function_call(%d, nargout, "
            "{status, varargout}, varargin{:});\n"
            "end\nend\n",
            (int)f->id, (int)f->id);
    close_file(o);
}

static void write_name_list(const char* folder, const kxv_names_info* l) {
    /* A name list's file follows the same layout as a function's: the name in capitals with its
       summary, the calling form, what it gives, and the other lists. */
    FILE* o = open_file(folder, l->name);
    char text[TEXT], head[TEXT + 8];
    fprintf(o, "function varargout = %s(varargin)\n", l->name);
    upper(l->name, text, sizeof text);
    snprintf(head, sizeof head, "%%%s  ", text);
    wrap(o, head, "%   ", l->summary);
    fprintf(o, "%%\n%%   names = kxvlibr.%s()\n%%\n", l->name);
    snprintf(text, sizeof text,
             "The text the module's export %s copies, as a 1-by-n cell array of the names it "
             "lists, in its order.",
             l->export_name);
    wrap(o, "%   ", "%   ", text);
    strcpy(text, "See also");
    int first = 1;
    /* See also names every other list the description knows; with a single list first stays 1 and
       no See also paragraph is written. */
    for (int i = 0; i < KXV_NAME_LIST_COUNT; ++i) {
        kxv_names_info other;
        if (kxv_describe_names((kxv_name_list)i, &other) != KXV_OK || other.id == l->id) continue;
        append(text, first ? " kxvlibr." : ", kxvlibr.");
        append(text, other.name);
        first = 0;
    }
    if (!first) {
        append(text, ".");
        fputs("%\n", o);
        wrap(o, "%   ", "%       ", text);
    }
    /* The generated code refuses any input or a second output, then reads the names from the
       description. l->id + 1 is the 1-based index, as write_description stores list k at k + 1. */
    fprintf(o,
            "if nargin > 0 || nargout > 1\n"
            "    error('kxvlibr:arguments', ['kxvlibr.%s: expects no inputs and gives one "
            "output.' char(10) 'Call it as names = kxvlibr.%s()']);\n"
            "end\n"
            "d = kxvlibr.description();\n"
            "varargout = {d.name_lists(%d).names};\nend\n",
            l->name, l->name, (int)l->id + 1);
    close_file(o);
}

/* ---- The description as MATLAB data ------------------------------------------ */

/* A MATLAB text: quotes doubled, a line break as char(10). */
static void put_text(FILE* o, const char* s) {
    /* MATLAB doubles a quote inside a quoted text; a line break cannot stand inside quotes, so it
       closes the quote and joins char(10). Example: "it's" then a line break then "ok" gives
       ['it''s' char(10) 'ok']. NULL gives [''], an empty text. */
    fputs("['", o);
    for (; s != NULL && *s != '\0'; ++s) {
        if (*s == '\'') {
            fputs("''", o);
        } else if (*s == '\n') {
            fputs("' char(10) '", o);
        } else {
            fputc(*s, o);
        }
    }
    fputs("']", o);
}

static void put_number(FILE* o, double v) {
    /* Only NaN differs from itself; the infinities are matched against 1.0 / 0.0 and -1.0 / 0.0.
       Other values get 17 significant digits, enough for a double to read back as the same value. */
    if (v != v) {
        fputs("NaN", o);
    } else if (v == 1.0 / 0.0 || v == -1.0 / 0.0) {
        fputs(v > 0 ? "Inf" : "-Inf", o);
    } else {
        fprintf(o, "%.17g", v);
    }
}

/* A 1-by-n cell of the words of a text separated by `sep`. */
static void put_words(FILE* o, const char* text, char sep) {
    /* Starts with an empty 1-by-0 cell, so inside [...] the result is 1-by-0 for an empty or NULL
       text and 1-by-n otherwise. Example: "a,b" with ',' gives cell(1, 0), {'a'}, {'b'}. */
    fputs("cell(1, 0)", o);
    for (const char* c = text; c != NULL && *c != '\0';) {
        while (*c == sep) ++c;
        size_t len = 0;
        while (c[len] != sep && c[len] != '\0') ++len;
        if (len == 0) break;
        fprintf(o, ", {'%.*s'}", (int)len, c);
        c += len;
    }
}

static void put_names(FILE* o, const char* const* names, int n, const kxv_quantity* q, int units) {
    fputs("{", o);
    for (int k = 0; k < n; ++k) {
        /* names, when given, wins; otherwise the quantities give their units when units is set,
           else their names. */
        fprintf(o, k ? ", '%s'" : "'%s'", names ? names[k] : units ? q[k].unit : q[k].name);
    }
    fputs("}", o);
}

/* Each range check of f, in the order the export makes its texts: its bit
 * and its text (UTF-8). */
static void put_checks(FILE* o, const kxv_info* f) {
    /* all receives the text of every check, one per line; each line is then matched back to the
       single bit whose own text is identical, so bits come in the export's order. */
    char all[TEXT], one[TEXT], text[TEXT];
    kxv_status bits[32], used = 0;
    int count = 0;
    kxv_message(f->id, KXV_RANGE_BITS, all, sizeof all);
    for (const char* line = all; *line != '\0';) {
        const size_t len = strcspn(line, "\n");
        /* Tries the bits from the lowest up and stops at the first bit outside KXV_RANGE_BITS. */
        for (kxv_status bit = 1; bit & KXV_RANGE_BITS; bit <<= 1) {
            /* A bit matches when it is not yet used and its own message has the line's length and
               bytes; `used` keeps two identical lines from taking the same bit. A line that
               matches no bit is skipped. */
            if ((used & bit) || kxv_message(f->id, bit, one, sizeof one) != len ||
                strncmp(one, line, len) != 0) {
                continue;
            }
            bits[count++] = bit;
            used |= bit;
            break;
        }
        /* Steps past the line and its line feed, if any, so a last line without one ends the loop
           at the terminator. */
        line += len + (line[len] == '\n');
    }
    /* Without checks the field is still a 1-by-0 struct array with the fields bit and text. */
    if (count == 0) {
        fputs("struct('bit', cell(1, 0), 'text', cell(1, 0))", o);
        return;
    }
    fputs("struct('bit', {", o);
    for (int k = 0; k < count; ++k)
        fprintf(o, k ? ", uint32(%u)" : "uint32(%u)", (unsigned)bits[k]);
    fputs("}, 'text', {", o);
    for (int k = 0; k < count; ++k) {
        kxv_message_utf8(f->id, bits[k], text, sizeof text);
        if (k > 0) fputs(", ", o);
        put_text(o, text);
    }
    fputs("})", o);
}

static void put_function(FILE* o, const kxv_info* f) {
    kxv_info other;
    char text[TEXT];
    /* MATLAB counts from 1: the function with id 0 is f(1). */
    const int i = (int)f->id + 1;
    const char* package_name = f->name;
    /* A short form's calling forms use its long form's name, since only long forms get their own
       .m file; f(i).calling_sequence below keeps f's own name. */
    if (f->long_form >= 0 && kxv_describe((kxv_function)f->long_form, &other) == KXV_OK) {
        package_name = other.name;
    }
    fprintf(o, "f(%d).name = '%s';\nf(%d).id = %d;\nf(%d).export = ", i, f->name, i, (int)f->id, i);
    put_text(o, f->export_name);
    fprintf(o, ";\nf(%d).summary = ", i);
    put_text(o, f->summary);
    fprintf(o, ";\nf(%d).procedure = %s;\nf(%d).inputs = ", i, f->procedure ? "true" : "false", i);
    put_names(o, NULL, f->inputs, f->input, 0);
    fprintf(o, ";\nf(%d).input_units = ", i);
    put_names(o, NULL, f->inputs, f->input, 1);
    fprintf(o, ";\nf(%d).outputs = ", i);
    put_names(o, NULL, f->outputs, f->output, 0);
    fprintf(o, ";\nf(%d).output_units = ", i);
    put_names(o, NULL, f->outputs, f->output, 1);
    fprintf(o, ";\nf(%d).result_name = ", i);
    put_text(o, f->result_name);
    /* Both forms are stored by name, '' when absent or when the description refuses the id. */
    const int forms[2] = {f->short_form, f->long_form};
    const char* const form_fields[2] = {"short_form", "long_form"};
    for (int k = 0; k < 2; ++k) {
        const int known = forms[k] >= 0 && kxv_describe((kxv_function)forms[k], &other) == KXV_OK;
        fprintf(o, ";\nf(%d).%s = '%s'", i, form_fields[k], known ? other.name : "");
    }
    fprintf(o, ";\nf(%d).flags = struct('output', {", i);
    /* Flag outputs are stored counting from 1, as MATLAB indexes the outputs. */
    for (int k = 0; k < f->flags; ++k) fprintf(o, k ? ", %d" : "%d", f->flag[k].output + 1);
    fputs("}, 'value', {", o);
    for (int k = 0; k < f->flags; ++k) {
        if (k > 0) fputs(", ", o);
        put_number(o, f->flag[k].value);
    }
    fputs("}, 'bit', {", o);
    for (int k = 0; k < f->flags; ++k)
        fprintf(o, k ? ", uint32(%u)" : "uint32(%u)", f->flag[k].bit);
    fputs("}, 'meaning', {", o);
    for (int k = 0; k < f->flags; ++k) {
        if (k > 0) fputs(", ", o);
        put_text(o, f->flag[k].meaning);
    }
    fputs("});\n", o);
    /* struct() of empty cells is 0-by-0; a function without flags has a row of none. */
    if (f->flags == 0) fprintf(o, "f(%d).flags = reshape(f(%d).flags, 1, 0);\n", i, i);
    const char* const answer_fields[3] = {"call_text", "input_units_text", "output_units_text"};
    const char* const answers[3] = {f->call_text, f->input_units, f->output_units};
    for (int k = 0; k < 3; ++k) {
        /* The three answers are stored in UTF-8, as the help text prints them. */
        kxv_text_utf8(answers[k], text, sizeof text);
        fprintf(o, "f(%d).%s = ", i, answer_fields[k]);
        put_text(o, text);
        fputs(";\n", o);
    }
    fprintf(o, "f(%d).related = [", i);
    put_words(o, f->related, ' ');
    fprintf(o, "];\nf(%d).checks = ", i);
    put_checks(o, f);
    calling_form(package_name, f, 0, text);
    fprintf(o, ";\nf(%d).calling = '%s';\nf(%d).slopes = {", i, text, i);
    for (int k = 0; f->slopes && k < f->outputs; ++k) {
        for (int j = 0; j < f->inputs; ++j) {
            /* k + j is zero only for the first pair, so only the first name has no leading comma. */
            fprintf(o, "%s'd%s_d%s'", k + j ? ", " : "", f->output[k].name, f->input[j].name);
        }
    }
    calling_form(package_name, f, f->slopes, text);
    fprintf(o, "};\nf(%d).slopes_calling = '%s';\n", i, text);
    /* Joins the form and its short form with " or ", the same sequence kxvm_calling_sequence
       builds. */
    calling_form(f->name, f, 0, text);
    if (short_form_of(f, &other)) {
        append(text, " or ");
        calling_form(f->name, &other, 0, text + strlen(text));
    }
    fprintf(o, "f(%d).calling_sequence = '%s';\nf(%d).may_fail = %s;\n", i, text, i,
            may_fail(f) ? "true" : "false");
}

/* The older name a machine keeps, for the people and scripts that use it, as
 * the C API gives it (the single effect was kxvlibr.chiller). */
static const char* older_name(kxv_machine m) { return kxv_machine_alias(m); }

/* Machine m as element m + 1 of the struct array m. */
static void put_machine(FILE* o, kxv_machine m, const kxv_machine_info* info) {
    /* MATLAB counts from 1: machine 0 is m(1). */
    const int i = (int)m + 1;
    fprintf(o, "m(%d).name = '%s';\nm(%d).id = %d;\nm(%d).title = ", i, info->name, i, (int)m, i);
    put_text(o, info->title);
    fprintf(o, ";\nm(%d).aliases = {", i);
    /* aliases is an empty cell for a machine without an older name, a one-name cell otherwise. */
    if (older_name(m) != NULL) fprintf(o, "'%s'", older_name(m));
    fputs("};\n", o);
    /* Declared first as an empty struct with every field, so each m(i).inputs(k) assignment adds
       an element of the same shape and a machine without inputs still has the fields. */
    fprintf(o, "m(%d).inputs = struct('name', {}, 'option', {}, 'words', {}, 'unit', {}, ", i);
    fputs("'meaning', {}, 'default', {}, 'low', {}, 'high', {}, 'low_included', {}, ", o);
    fputs("'high_included', {}, 'above', {});\n", o);
    for (int k = 0; k < info->inputs; ++k) {
        kxv_machine_input in;
        kxv_machine_input_describe(m, k, &in);
        fprintf(o, "m(%d).inputs(%d) = struct('name', '%s', 'option', '%s', 'words', ", i, k + 1,
                in.name, in.option);
        put_text(o, in.words);
        fprintf(o, ", 'unit', '%s', 'meaning', ", in.unit);
        put_text(o, in.meaning);
        const double numbers[3] = {in.default_value, in.low, in.high};
        const char* const number_fields[3] = {"default", "low", "high"};
        for (int j = 0; j < 3; ++j) {
            fprintf(o, ", '%s', ", number_fields[j]);
            put_number(o, numbers[j]);
        }
        fprintf(o, ", 'low_included', %s, 'high_included', %s, 'above', {{",
                in.low_included ? "true" : "false", in.high_included ? "true" : "false");
        /* Each of the two slots holds an index into input_names of an input this one must lie
           above; a negative index adds nothing. The double braces make struct store the whole cell
           as one field value. */
        for (int j = 0; j < 2; ++j) {
            if (in.above[j] >= 0)
                fprintf(o, "%s'%s'", j ? ", " : "", info->input_names[in.above[j]]);
        }
        fputs("}});\n", o);
    }
    fprintf(o, "m(%d).state_names = ", i);
    put_names(o, info->state_names, info->states, NULL, 0);
    fprintf(o, ";\nm(%d).solution_states = %d;\nm(%d).balance_names = ", i, info->solution_states,
            i);
    put_names(o, info->balance_names, info->balances, NULL, 0);
    fprintf(o, ";\nm(%d).capacity_name = '%s';\n", i, info->capacity_name);
    fprintf(o, "m(%d).fields = struct('name', {}, 'unit', {}, 'meaning', {}, 'type', {}, ", i);
    fputs("'rows', {}, 'columns', {}, 'used', {}, 'column_names', {});\n", o);
    /* Every field of the result is listed for every machine, with `used`; a field with used 0 is
       one write_machine leaves out of the help. */
    for (int k = 0; k < kxv_machine_field_count(); ++k) {
        kxv_machine_field field;
        kxv_machine_field_describe(m, k, &field);
        fprintf(o, "m(%d).fields(%d) = struct('name', '%s', 'unit', '%s', 'meaning', ", i, k + 1,
                field.name, field.unit);
        put_text(o, field.meaning);
        fprintf(o, ", 'type', '%s', 'rows', %d, 'columns', %d, 'used', %d, 'column_names', {[",
                field.type == KXV_FIELD_INT ? "int" : "double", field.rows, field.columns,
                field.used);
        /* The column names are blank-separated; {[...]} keeps the whole cell as one field value. */
        put_words(o, field.column_names, ' ');
        fputs("]});\n", o);
    }
}

/* A machine input (a design's or a rating row's column) as a MATLAB struct. */
static void put_input(FILE* o, const kxv_machine_input* in) {
    /* The same struct as a machine's input in put_machine, with bound_reason and without 'above'. */
    fprintf(o, "struct('name', '%s', 'option', '%s', 'words', ", in->name, in->option);
    put_text(o, in->words);
    fprintf(o, ", 'unit', '%s', 'meaning', ", in->unit);
    put_text(o, in->meaning);
    const double numbers[3] = {in->default_value, in->low, in->high};
    const char* const number_fields[3] = {"default", "low", "high"};
    for (int j = 0; j < 3; ++j) {
        fprintf(o, ", '%s', ", number_fields[j]);
        put_number(o, numbers[j]);
    }
    fprintf(o, ", 'low_included', %s, 'high_included', %s, 'bound_reason', %d)",
            in->low_included ? "true" : "false", in->high_included ? "true" : "false",
            in->bound_reason);
}

/* Machine m's sizing and rating as m(i).rating: its exchangers and outlets,
 * the columns of each kind of row (kinds{kind + 1}), the result's fields;
 * [] for a machine that is not rated. */
static void put_rating(FILE* o, kxv_machine m) {
    const int i = (int)m + 1;
    kxv_rating_info info;
    /* A machine that is not rated still gets the field, as [], so every element of d.machines has
       it. */
    if (kxv_rating_describe(m, &info) != KXV_OK) {
        fprintf(o, "m(%d).rating = [];\n", i);
        return;
    }
    /* r is reset by struct() for each machine and copied into m(i).rating at the end. */
    fprintf(o, "r = struct();\nr.exchangers = ");
    put_names(o, info.exchanger_names, info.exchangers, NULL, 0);
    fputs(";\nr.exchanger_words = {", o);
    for (int k = 0; k < info.exchangers; ++k) {
        if (k > 0) fputs(", ", o);
        put_text(o, info.exchanger_words[k]);
    }
    fputs("};\nr.outlets = ", o);
    put_names(o, info.outlet_names, info.outlets, NULL, 0);
    fputs(";\nr.outlet_words = {", o);
    for (int k = 0; k < info.outlets; ++k) {
        if (k > 0) fputs(", ", o);
        put_text(o, info.outlet_words[k]);
    }
    int kinds = 0;
    /* Counts the rating kinds by describing from 0 until one is refused; the count is the same for
       every machine. */
    for (kxv_rating_kind_info kind; kxv_rating_kind_describe(kinds, &kind) == KXV_OK;) ++kinds;
    fprintf(o, "};\nr.machine_inputs = %d;\nr.kinds = cell(1, %d);\n", info.machine_inputs, kinds);
    kxv_machine_input in;
    for (int kind = 0; kind < kinds; ++kind) {
        fprintf(o, "r.kinds{%d} = [", kind + 1);
        /* Each kind lists its inputs until the C API refuses the next index; elements are joined
           with ", ..." continuations, and a kind with none gives []. */
        for (int k = 0; kxv_rating_input_describe(m, kind, k, &in) == KXV_OK; ++k) {
            fputs(k ? ", ...\n    " : "", o);
            put_input(o, &in);
        }
        fputs("];\n", o);
    }
    fputs("r.fields = struct('name', {}, 'unit', {}, 'meaning', {}, 'type', {}, 'rows', {}, ", o);
    fputs("'columns', {}, 'used', {});\n", o);
    /* The rating's fields, with the type machine besides int and double. */
    for (int k = 0; k < kxv_rating_field_count(); ++k) {
        kxv_machine_field f;
        kxv_rating_field_describe(m, k, &f);
        fprintf(o, "r.fields(%d) = struct('name', '%s', 'unit', '%s', 'meaning', ", k + 1, f.name,
                f.unit);
        put_text(o, f.meaning);
        fprintf(o, ", 'type', '%s', 'rows', %d, 'columns', %d, 'used', %d);\n",
                f.type == KXV_FIELD_INT       ? "int"
                : f.type == KXV_FIELD_MACHINE ? "machine"
                                              : "double",
                f.rows, f.columns, f.used);
    }
    /* The characteristic's quantities: its rows' (t_G, t_AC, t_E, Q_E, Q_G),
     * then ddT; none for a machine without them. */
    fputs("r.characteristic = struct('name', {}, 'words', {}, 'unit', {}, 'meaning', {});\n", o);
    /* The characteristic's quantities are listed until the C API refuses the next index. */
    for (int k = 0; kxv_rating_characteristic_describe(m, k, &in) == KXV_OK; ++k) {
        fprintf(o, "r.characteristic(%d) = struct('name', '%s', 'words', ", k + 1, in.name);
        put_text(o, in.words);
        fprintf(o, ", 'unit', '%s', 'meaning', ", in.unit);
        put_text(o, in.meaning);
        fputs(");\n", o);
    }
    fprintf(o, "m(%d).rating = r;\n", i);
}

static void write_description(const char* folder) {
    /* description.m holds two functions: description keeps a persistent copy and describe builds
       it, so the data is built only on the first call while the copy lasts. */
    FILE* o = open_file(folder, "description");
    fputs(
        "function d = description()\n"
        "%DESCRIPTION  The C API's description as the package reads it, written from\n"
        "%   the C API when the package was built.\n"
        "%\n"
        "%   d = kxvlibr.description()\n"
        "%\n"
        "%   d.functions   every function (the short forms too), by id: names, inputs\n"
        "%                 and outputs with their units, flags, the range checks'\n"
        "%                 bits and texts, the calling forms and the slopes' names\n"
        "%   d.name_lists  the module's name lists and their names\n"
        "%   d.bits        the status masks by which the package reports a state\n"
        "%   d.machines    the absorption machines: their inputs (option, default,\n"
        "%                 bounds), states, balances and result fields\n"
        "%   d.reasons     why a design may not run\n"
        "%   d.rating_kinds, d.rating_reasons  the kinds of a sizing's or rating's\n"
        "%                 rows and why one may have no result (each machine's\n"
        "%                 rating: d.machines(k).rating, [] where it has none;\n"
        "%                 its characteristic's quantities: .rating.characteristic)\n"
        "%   d.characteristic_fields, d.fit_reasons  the characteristic equation's\n"
        "%                 fit: its fields and why one may have no result\n"
        "%\n"
        "%   See also kxvlibr.study, kxvlibr.function_names.\n"
        "persistent described;\n"
        "if isempty(described)\n"
        "    described = describe();\n"
        "end\n"
        "d = described;\n"
        "end\n\n"
        "function d = describe()\n",
        o);
    /* The masks the package's rule reads: the union of the status bits of
     * each kind, as the C API describes its bits. */
    kxv_status kinds[KXV_KIND_MASK] = {0};
    /* Each status bit is OR-ed into the mask of its kind; a bit whose kind lies outside 0 ..
       KXV_KIND_MASK - 1 is left out. */
    kxv_bit_info bit;
    for (int k = 0; kxv_status_describe(k, &bit) == KXV_OK; ++k) {
        if (bit.kind >= 0 && bit.kind < KXV_KIND_MASK) kinds[bit.kind] |= bit.value;
    }
    /* Six of the collected masks are written, by kind; any other kind's mask is not. */
    fprintf(o,
            "d.bits = struct('error', uint32(%u), 'warning', uint32(%u), 'failed', uint32(%u), "
            "'no_vapour', uint32(%u), 'refused', uint32(%u), 'call', uint32(%u));\n",
            kinds[KXV_KIND_ERROR], kinds[KXV_KIND_WARNING], kinds[KXV_KIND_FAILED],
            kinds[KXV_KIND_NO_VALUE], kinds[KXV_KIND_REFUSED], kinds[KXV_KIND_CALL]);
    double low, high;
    kxv_crystallisation_range(&low, &high);
    fprintf(o, "d.crystallisation_range = [%.17g, %.17g];\n", low, high);
    /* f(i) follows the id, so short forms get their own elements too; an id the description
       refuses leaves its element unset. */
    for (int k = 0; k < KXV_FUNCTION_COUNT; ++k) {
        kxv_info f;
        if (kxv_describe((kxv_function)k, &f) == KXV_OK) put_function(o, &f);
    }
    fputs("d.functions = f;\n", o);
    for (int k = 0; k < KXV_NAME_LIST_COUNT; ++k) {
        kxv_names_info l;
        if (kxv_describe_names((kxv_name_list)k, &l) != KXV_OK) continue;
        /* The names field splits the list's text at commas into a 1-by-n cell. */
        fprintf(o, "d.name_lists(%d) = struct('name', '%s', 'export', '%s', 'summary', ", k + 1,
                l.name, l.export_name);
        put_text(o, l.summary);
        fputs(", 'text', ", o);
        put_text(o, l.text);
        fputs(", 'names', {[", o);
        put_words(o, l.text, ',');
        fputs("]});\n", o);
    }
    kxv_machine_info info;
    /* Machines are described from 0 until one is refused; each writes its m(i) fields, then
       m(i).rating. */
    for (int m = 0; kxv_machine_describe((kxv_machine)m, &info) == KXV_OK; ++m) {
        put_machine(o, (kxv_machine)m, &info);
        put_rating(o, (kxv_machine)m);
    }
    fputs("d.machines = m;\n", o);
    kxv_reason_info r;
    /* Reasons are listed until the C API refuses the next index, each at k + 1. */
    for (int k = 0; kxv_reason_describe((kxv_reason)k, &r) == KXV_OK; ++k) {
        fprintf(o, "d.reasons(%d) = struct('name', '%s', 'meaning', ", k + 1, r.name);
        put_text(o, r.meaning);
        fprintf(o, ", 'input', %s, 'crystallisation', %s);\n", r.input ? "true" : "false",
                r.crystallisation ? "true" : "false");
    }
    fputs("d.rating_kinds = {", o);
    /* The kinds of a rating's rows, as the C API describes them: a kind's
     * number is its place in this list less one. */
    kxv_rating_kind_info kind;
    /* Each kind name is quoted; they are joined by commas. */
    for (int k = 0; kxv_rating_kind_describe(k, &kind) == KXV_OK; ++k)
        fprintf(o, k ? ", '%s'" : "'%s'", kind.name);
    fputs("};\n", o);
    /* Rating reasons also record where and values, besides the flags a design reason has. */
    for (int k = 0; kxv_rating_reason_describe((kxv_rating_reason)k, &r) == KXV_OK; ++k) {
        fprintf(o, "d.rating_reasons(%d) = struct('name', '%s', 'meaning', ", k + 1, r.name);
        put_text(o, r.meaning);
        fprintf(o, ", 'where', %d, 'values', %d, 'input', %s, 'crystallisation', %s);\n", r.where,
                r.values, r.input ? "true" : "false", r.crystallisation ? "true" : "false");
    }
    /* The characteristic equation's fit: its record's fields and why one may
     * have no result. */
    fputs("d.characteristic_fields = struct('name', {}, 'unit', {}, 'meaning', {}, 'type', {});\n",
          o);
    /* The characteristic's fields take the type size besides int and double. */
    for (int k = 0; k < kxv_characteristic_field_count(); ++k) {
        kxv_machine_field f;
        kxv_characteristic_field_describe(k, &f);
        fprintf(o, "d.characteristic_fields(%d) = struct('name', '%s', 'unit', '%s', 'meaning', ",
                k + 1, f.name, f.unit);
        put_text(o, f.meaning);
        fprintf(o, ", 'type', '%s');\n",
                f.type == KXV_FIELD_INT    ? "int"
                : f.type == KXV_FIELD_SIZE ? "size"
                                           : "double");
    }
    /* The fit's reasons hold only a name and a meaning. */
    for (int k = 0; kxv_fit_reason_describe((kxv_fit_reason)k, &r) == KXV_OK; ++k) {
        fprintf(o, "d.fit_reasons(%d) = struct('name', '%s', 'meaning', ", k + 1, r.name);
        put_text(o, r.meaning);
        fputs(");\n", o);
    }
    /* Closes describe, the function that builds the description. */
    fputs("end\n", o);
    close_file(o);
}

/* ---- The machines ------------------------------------------------------------ */

/* kxvlibr.<face>: machine m under its name or an older one. */
static void write_machine(const char* folder, kxv_machine m, const kxv_machine_info* info,
                          const char* face) {
    /* face is the machine's name or its older name, and names both the file and the generated
       function. */
    FILE* o = open_file(folder, face);
    char text[TEXT], head[TEXT + 8];
    kxv_machine_input in;
    fprintf(o, "function varargout = %s(varargin)\n", face);
    upper(face, text, sizeof text);
    snprintf(head, sizeof head, "%%%s  ", text);
    wrap(o, head, "%   ", info->title);
    /* A file under an older name says which current name it stands for. */
    if (strcmp(face, info->name) != 0) {
        snprintf(text, sizeof text, "kxvlibr.%s is kxvlibr.%s under its older name.", face,
                 info->name);
        fputs("%\n", o);
        wrap(o, "%   ", "%   ", text);
    }
    /* The example option is the fourth input when there are more than three, otherwise the first,
       shown with its default value. */
    kxv_machine_input_describe(m, info->inputs > 3 ? 3 : 0, &in);
    char call[4][TEXT];
    snprintf(call[0], TEXT, "kxvlibr.%s", face);
    snprintf(call[1], TEXT, "kxvlibr.%s('%s', %g, ...)", face, in.option, in.default_value);
    snprintf(call[2], TEXT, "text = kxvlibr.%s(...)", face);
    snprintf(call[3], TEXT, "[text, cycle] = kxvlibr.%s(...)", face);
    const char* const what[4] = {"prints the report of the worked design", "another design",
                                 "the report as text, not printed", "and the result, a struct"};
    fputs("%\n", o);
    int width = 0;
    /* width is the longest of the four calls, so %-*s pads each one and the four meanings start in
       one column. */
    for (int k = 0; k < 4; ++k) width = (int)strlen(call[k]) > width ? (int)strlen(call[k]) : width;
    for (int k = 0; k < 4; ++k) fprintf(o, "%%   %-*s  %s\n", width, call[k], what[k]);
    fputs("%\n", o);
    fputs("%   The options, each one number: the design's inputs, with the worked\n", o);
    fputs("%   design's values and the bounds a design must keep:\n", o);
    for (int k = 0; k < info->inputs; ++k) {
        kxv_machine_input_describe(m, k, &in);
        char unit[64];
        kxv_unit_for_people(in.unit, unit, sizeof unit);
        snprintf(head, sizeof head, "%%      '%s' %g [%s] (%s): ", in.option, in.default_value,
                 unit, in.name);
        text[0] = '\0';
        append(text, in.meaning);
        append(text, ".");
        /* The bounds: "From 0 to 1.", "Above 0.", "At least 0." */
        char bounds[256] = "";
        /* A bound counts only when it is finite, so an infinite low or high gives no text for that
           side. */
        const int low = in.low > -1.0 / 0.0, high = in.high < 1.0 / 0.0;
        /* Examples: low 0 included and high 1 excluded give " From 0 to 1 (excluded)."; only low
           0, excluded, gives " Above 0.". */
        if (low && high) {
            snprintf(bounds, sizeof bounds, " From %g%s to %g%s.", in.low,
                     in.low_included ? "" : " (excluded)", in.high,
                     in.high_included ? "" : " (excluded)");
        } else if (low || high) {
            snprintf(bounds, sizeof bounds, " %s %g.",
                     low ? (in.low_included ? "At least" : "Above")
                         : (in.high_included ? "At most" : "Below"),
                     low ? in.low : in.high);
        }
        append(text, bounds);
        /* Stops at the first negative index; two names give " It must lie above A and B.". */
        for (int j = 0; j < 2 && in.above[j] >= 0; ++j) {
            append(text, j ? " and " : " It must lie above ");
            append(text, info->input_names[in.above[j]]);
        }
        /* The closing period follows only when at least one input was named. */
        if (in.above[0] >= 0) append(text, ".");
        wrap(o, head, "%          ", text);
    }
    fputs("%\n", o);
    wrap(o, "%   ", "%   ",
         "The cycle: the fields of the C API's kxv_machine_result this machine fills, by "
         "their names, each state or balance a row (the records of columns, state and "
         "balance, as struct arrays of their rows):");
    /* Only the fields this machine uses (used non-zero) are described. */
    for (int k = 0; k < kxv_machine_field_count(); ++k) {
        kxv_machine_field field;
        kxv_machine_field_describe(m, k, &field);
        if (field.used == 0) continue;
        char unit[64];
        kxv_unit_for_people(field.unit, unit, sizeof unit);
        /* An empty unit leaves out the brackets. */
        snprintf(head, sizeof head, unit[0] ? "%%      %s [%s]: " : "%%      %s: ", field.name,
                 unit);
        wrap(o, head, "%          ", field.meaning);
    }
    fputs("%\n%   The states:\n", o);
    for (int k = 0; k < info->states; ++k) {
        /* States are numbered from 1, right-aligned in two columns. */
        snprintf(head, sizeof head, "%%     %2d  ", k + 1);
        wrap(o, head, "%         ", info->state_names[k]);
    }
    /* The error id takes face, so a file under an older name raises kxvlibr:<older name>. */
    snprintf(text, sizeof text,
             "The library computes the machine (kxv_machine_array of the C API); the report is "
             "kxvhost's, to the last byte. A design that cannot run raises the error "
             "kxvlibr:%s with the reason every face gives. For many designs in one call, "
             "kxvlibr.study('%s', ...).",
             face, face);
    fputs("%\n", o);
    wrap(o, "%   ", "%   ", text);
    strcpy(text, "See also kxvlibr.study");
    kxv_machine_info other;
    /* See also lists every other machine by its current name, not by its older one. */
    for (int k = 0; kxv_machine_describe((kxv_machine)k, &other) == KXV_OK; ++k) {
        if (k == (int)m) continue;
        append(text, ", kxvlibr.");
        append(text, other.name);
    }
    append(text, ".");
    fputs("%\n", o);
    wrap(o, "%   ", "%       ", text);
    /* The generated code passes face, all arguments and nargout to kxvlibr.machine. */
    fprintf(o, "varargout = kxvlibr.machine('%s', varargin, nargout);\nend\n", face);
    close_file(o);
}

int main(int argc, char** argv) {
    /* Usage errors exit with 2, distinct from the 1 of a failed write or description. */
    if (argc != 2) {
        fprintf(stderr, "usage: write_package <folder of +kxvlibr>\n");
        return 2;
    }
    int written = 0;
    /* Every function id must be described; one refusal stops the program with status 1, even after
       some files were written. */
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        kxv_info f;
        if (kxv_describe((kxv_function)i, &f) != KXV_OK) {
            fprintf(stderr, "write_package: the C API does not describe function %d\n", i);
            return 1;
        }
        /* Short forms get no file; their long form's file shows them as its short form. */
        if (f.long_form >= 0) continue; /* a short form: its long form without its last input */
        write_function(argv[1], &f);
        ++written;
    }
    for (int i = 0; i < KXV_NAME_LIST_COUNT; ++i) {
        kxv_names_info l;
        /* As for functions, every name list id must be described. */
        if (kxv_describe_names((kxv_name_list)i, &l) != KXV_OK) {
            fprintf(stderr, "write_package: the C API does not describe name list %d\n", i);
            return 1;
        }
        write_name_list(argv[1], &l);
        ++written;
    }
    kxv_machine_info info;
    for (int m = 0; kxv_machine_describe((kxv_machine)m, &info) == KXV_OK; ++m) {
        /* A machine with an older name gets a second file under it. */
        write_machine(argv[1], (kxv_machine)m, &info, info.name);
        if (older_name((kxv_machine)m) != NULL) {
            write_machine(argv[1], (kxv_machine)m, &info, older_name((kxv_machine)m));
        }
    }
    /* The description is written last. `written` counts only function and name list files, so the
       status is 1 when neither was written, even if machines were. */
    write_description(argv[1]);
    return written > 0 ? 0 : 1;
}
