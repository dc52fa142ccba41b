/* Writes the .m files of the kxvlibr package for MATLAB and GNU Octave from
 * the C API's description: one file per function and per name list, each
 * calling the MEX gateway, with its help text (what `help kxvlibr.enthalpy`
 * prints): the summary, the calling forms, the inputs and outputs with
 * their units, the export's answers to the host's queries, how the module's
 * checks and flags reach MATLAB, and the related functions.
 *
 *   write_package <folder>      writes <folder>/<name>.m for each */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kxv.h"
#include "package_texts.h"

enum { WIDTH = 76, TEXT = 2048 };

/* ---- Writing help text ------------------------------------------------------ */

/* Writes text as comment lines of at most WIDTH columns, broken at blanks:
 * the first line after `first`, the others after `rest`. */
static void wrap(FILE* o, const char* first, const char* rest, const char* text) {
    const char* prefix = first;
    size_t column = strlen(prefix);
    fputs(prefix, o);
    int line_empty = 1;
    for (const char* c = text; *c != '\0';) {
        while (*c == ' ') ++c;
        if (*c == '\0') break;
        size_t len = 0;
        while (c[len] != ' ' && c[len] != '\0') ++len;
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
    fputc('\n', o);
}

static void upper(const char* in, char* out, size_t size) {
    size_t k = 0;
    for (; in[k] != '\0' && k + 1 < size; ++k) out[k] = (char)toupper((unsigned char)in[k]);
    out[k] = '\0';
}

/* Appends to a text of TEXT bytes. */
static void append(char* text, const char* more) { strncat(text, more, TEXT - strlen(text) - 1); }

/* "Tc [C], X [-], P [kPa]" */
static void quantities(const kxv_quantity* q, int n, char* out) {
    out[0] = '\0';
    for (int k = 0; k < n; ++k) {
        if (k > 0) append(out, ", ");
        append(out, q[k].name);
        append(out, " [");
        append(out, q[k].unit);
        append(out, "]");
    }
}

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
    const char* at = strstr(form->summary, " at ");
    const char* from = at ? at + 1 : form->summary;
    out[0] = '\0';
    append(out, from);
    size_t len = strlen(out);
    if (len > 0 && out[len - 1] == '.') out[len - 1] = '\0';
    if (!at) out[0] = (char)tolower((unsigned char)out[0]);
}

/* The module's texts (UTF-8) of every range check of f, in the order the
 * export makes them, one per line. */
static void check_texts(kxv_function f, char* out) {
    char raw[TEXT];
    out[0] = '\0';
    if (kxv_message(f, KXV_RANGE_BITS, raw, sizeof raw) == 0) return;
    kxvm_to_utf8(raw, out, TEXT);
}

/* The sentences on the flags of f: a failing flag raises
 * kxvlibr:convergence (or gives NaN with 'strict', false); the flag of an
 * output that has no value (the flash's hv when no vapour forms) is NaN. */
static void flag_sentences(const kxv_info* f, char* out) {
    char part[TEXT];
    out[0] = '\0';
    int said[KXV_MAX_FLAGS] = {0};
    for (int k = 0; k < f->flags; ++k) {
        const kxv_flag* flag = &f->flag[k];
        if (said[k]) continue;
        if (flag->bit & KXV_FAILED_BITS) {
            /* The outputs that carry the same flag for the same reason. */
            char where[TEXT] = "";
            int count = 0;
            for (int j = k; j < f->flags; ++j) {
                const kxv_flag* other = &f->flag[j];
                if (other->value != flag->value || other->bit != flag->bit ||
                    strcmp(other->meaning, flag->meaning) != 0) {
                    continue;
                }
                said[j] = 1;
                if (count++ > 0) append(where, " or ");
                append(where, f->output[other->output].name);
            }
            snprintf(part, sizeof part,
                     " The flag %g%s%s (%s) raises the error "
                     "kxvlibr:convergence, or gives NaN%s with 'strict', false.",
                     flag->value, f->outputs > 1 ? " in " : "", f->outputs > 1 ? where : "",
                     flag->meaning, f->outputs > 1 ? " in every output" : "");
        } else if (flag->bit & KXV_NO_VAPOUR) {
            snprintf(part, sizeof part, " %s is NaN where the module gives %g (%s).",
                     f->output[flag->output].name, flag->value, flag->meaning);
        } else {
            continue;
        }
        append(out, part);
    }
}

/* What the extra outputs of a function with slopes are: their order, their
 * units by the inputs', and what a state without a value gives. */
static void slope_sentences(const kxv_info* f, char* out) {
    char part[TEXT];
    out[0] = '\0';
    append(out,
           "Partial derivatives: asked for with more outputs than results, the partial "
           "derivative of each result with respect to each input follows, result by result "
           "and input by input (d<result>_d<input>). They are exact for the formulas the "
           "library evaluates; for an equilibrium solve they come from the equilibrium "
           "equation at the root returned (no new solve), and at the equilibrium pressure "
           "they include its slope. Units: per");
    for (int j = 0; j < f->inputs; ++j) {
        const char* unit = f->input[j].unit;
        const char* name = f->input[j].name;
        if (strcmp(unit, "-") == 0) {
            snprintf(part, sizeof part,
                     " mass PERCENT of %s (a hundredth of the derivative per unit of %s)", name,
                     name);
        } else {
            snprintf(part, sizeof part, " %s of %s", strcmp(unit, "C") == 0 ? "K" : unit, name);
        }
        if (j > 0) append(out, j + 1 == f->inputs ? " and per" : ", per");
        append(out, part);
    }
    append(out, ".");
    if (uses_unit(f, "-")) {
        for (int k = 0; k < f->outputs; ++k) {
            if (strcmp(f->output[k].unit, "-") == 0) {
                append(out, " A result without a unit ([-]) keeps it in its derivatives.");
                break;
            }
        }
    }
    append(out,
           " A state that is refused, flagged or not a number has NaN derivatives, with "
           "the same warnings and errors as its values.");
    for (int k = 0; k < f->flags; ++k) {
        if (f->flag[k].bit & KXV_NO_VAPOUR) {
            snprintf(part, sizeof part,
                     " Where %s is NaN (%s) its derivatives are NaN; at the bubble point, where "
                     "the quality has a kink, the derivatives are those of the liquid side.",
                     f->output[f->flag[k].output].name, f->flag[k].meaning);
            append(out, part);
        }
    }
}

/* ---- The files --------------------------------------------------------------- */

static FILE* open_file(const char* folder, const char* name) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s.m", folder, name);
    FILE* o = fopen(path, "wb");
    if (o == NULL) {
        fprintf(stderr, "write_package: cannot write %s\n", path);
        exit(1);
    }
    return o;
}

static void close_file(FILE* o) {
    if (ferror(o) || fclose(o) != 0) {
        fprintf(stderr, "write_package: a file could not be written\n");
        exit(1);
    }
}

static void write_function(const char* folder, const kxv_info* f) {
    FILE* o = open_file(folder, f->name);
    char text[TEXT], more[TEXT], head[TEXT + 8];
    kxv_info form;
    const int has_short = kxvm_short_form(f, &form);

    fprintf(o, "function varargout = %s(varargin)\n", f->name);
    upper(f->name, text, sizeof text);
    snprintf(head, sizeof head, "%%%s  ", text);
    wrap(o, head, "%   ", f->summary);
    fputs("%\n", o);
    kxvm_calling_form(f->name, f, text, sizeof text);
    fprintf(o, "%%   %s\n", text);
    if (has_short) {
        kxvm_calling_form(f->name, &form, text, sizeof text);
        short_form_note(&form, more);
        fprintf(o, "%%   %s   %s\n", text, more);
    }
    if (f->slopes) {
        kxvm_slopes_form(f->name, f, text, sizeof text);
        wrap(o, "%   ", "%       ", text);
    }
    if (has_short && form.slopes) {
        kxvm_slopes_form(f->name, &form, text, sizeof text);
        wrap(o, "%   ", "%       ", text);
    }
    if (kxvm_may_fail(f)) fprintf(o, "%%   ... = kxvlibr.%s(..., 'strict', false)\n", f->name);
    fputs("%\n", o);
    quantities(f->input, f->inputs, text);
    fprintf(o, "%%   Inputs:  %s\n", text);
    quantities(f->output, f->outputs, text);
    fprintf(o, "%%   Returns: %s\n", text);
    const int celsius = uses_unit(f, "C"), fraction = uses_unit(f, "-");
    if (celsius || fraction) {
        fprintf(o, "%%   (%s%s%s.)\n", celsius ? "C is degrees Celsius" : "",
                celsius && fraction ? ", " : "", fraction ? "- a mass fraction or ratio" : "");
    }

    /* The export's own answers, as the module gives them (a comment line
     * keeps no trailing blank); a function of the C API alone states its
     * texts in the same form. */
    fputs("%\n", o);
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
        kxvm_to_utf8(answers[k], text, sizeof text);
        size_t len = strlen(text);
        while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
        fprintf(o, "%%      %s%s\n", labels[k], text);
    }

    fputs("%\n", o);
    wrap(o, "%   ", "%   ",
         "Inputs are arrays of one size, or scalars and arrays (implicit expansion); the "
         "results have that shape and come from one call of the C API.");
    check_texts(f->id, text);
    if (text[0] != '\0') {
        fputs(
            "%\n%   The module's range checks, each reported for every state that fails "
            "it:\n",
            o);
        for (char* line = text; line != NULL;) {
            char* end = strchr(line, '\n');
            if (end) *end = '\0';
            fprintf(o, "%%      %s\n", line);
            line = end ? end + 1 : NULL;
        }
    }
    const int has_error = kxvm_has_check(f->id, KXV_ERROR_BITS);
    const int has_warning = kxvm_has_check(f->id, KXV_WARNING_BITS);
    more[0] = '\0';
    if (has_error) {
        append(more,
               "A state that fails the check marked Error raises the error kxvlibr:range with "
               "the module's text, whatever else it fails.");
    }
    if (has_warning) {
        append(more, has_error ? " Each other check" : "Each check");
        append(more,
               " a state fails issues the warning kxvlibr:range with the module's text, once "
               "per distinct text and call, and the values are returned");
        if (!f->procedure && kxvm_has_check(f->id, KXV_X_HIGH)) {
            append(more, " (NaN where the module refuses to compute: X above 0.8)");
        }
        append(more, ".");
    }
    flag_sentences(f, text);
    append(more, more[0] != '\0' ? text : text + (text[0] == ' '));
    if (more[0] != '\0') {
        fputs("%\n", o);
        wrap(o, "%   ", "%   ", more);
    }

    if (f->slopes) {
        slope_sentences(f, more);
        fputs("%\n", o);
        wrap(o, "%   ", "%   ", more);
    }

    if (f->related != NULL && f->related[0] != '\0') {
        strcpy(more, "See also");
        const char* c = f->related;
        int first = 1;
        while (*c != '\0') {
            while (*c == ' ') ++c;
            size_t len = 0;
            while (c[len] != ' ' && c[len] != '\0') ++len;
            if (len == 0) break;
            append(more, first ? " kxvlibr." : ", kxvlibr.");
            strncat(more, c, len < TEXT - strlen(more) - 1 ? len : TEXT - strlen(more) - 1);
            first = 0;
            c += len;
        }
        append(more, ".");
        fputs("%\n", o);
        wrap(o, "%   ", "%       ", more);
    }
    fprintf(o, "[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('%s', varargin{:});\nend\n",
            f->name);
    close_file(o);
}

static void write_name_list(const char* folder, const kxv_names_info* l) {
    FILE* o = open_file(folder, l->name);
    char text[TEXT], head[TEXT + 8];
    fprintf(o, "function names = %s(varargin)\n", l->name);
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
    fprintf(o, "names = kxvlibr.gateway('%s', varargin{:});\nend\n", l->name);
    close_file(o);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: write_package <folder of +kxvlibr>\n");
        return 2;
    }
    int written = 0;
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        kxv_info f;
        if (kxv_describe((kxv_function)i, &f) != KXV_OK) {
            fprintf(stderr, "write_package: the C API does not describe function %d\n", i);
            return 1;
        }
        if (f.long_form >= 0) continue; /* a short form: its long form without its last input */
        write_function(argv[1], &f);
        ++written;
    }
    for (int i = 0; i < KXV_NAME_LIST_COUNT; ++i) {
        kxv_names_info l;
        if (kxv_describe_names((kxv_name_list)i, &l) != KXV_OK) {
            fprintf(stderr, "write_package: the C API does not describe name list %d\n", i);
            return 1;
        }
        write_name_list(argv[1], &l);
        ++written;
    }
    return written > 0 ? 0 : 1;
}
