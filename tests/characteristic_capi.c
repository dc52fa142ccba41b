/* The characteristic equation through the C API, printed bit for bit, for
 * the faces' tests to hold their fits against:
 *
 *   characteristic_capi rows <machine> <kind> [<column> <bits>]...
 *   characteristic_capi fit <t_G> <t_AC> <t_E> <Q_E> <Q_G>
 *
 * Each <bits> a list of values, each the 16 hexadecimal digits of the
 * double's bits, separated by commas ("-": no values); every list of a
 * call has one length. rows: the sizings or ratings of the rows (the
 * columns by their numbers, the others at their defaults), then their
 * characteristic's rows ("row.t_G ...", by the names
 * kxv_rating_characteristic_describe gives); fit: the rows given. Then
 * the fit of the rows ("fit.a ...", each field kxv_characteristic_field_describe
 * tells, as a double), the fit applied at the rows' temperatures
 * ("apply.ddT", "apply.Q_E", "apply.Q_G") and "text " with the reason's
 * text. */
#include <kxv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The values of a list; their number in *n (the same for every list). */
static double* values_of(const char* list, size_t* n) {
    size_t count = 0;
    if (strcmp(list, "-") != 0) {
        count = 1;
        for (const char* c = list; *c; ++c) count += *c == ',';
    }
    double* v = (double*)malloc((count ? count : 1) * sizeof *v);
    const char* c = list;
    for (size_t i = 0; i < count; ++i) {
        char* end;
        const uint64_t bits = strtoull(c, &end, 16);
        memcpy(&v[i], &bits, sizeof bits);
        c = *end == ',' ? end + 1 : end;
    }
    if (*n != (size_t)-1 && *n != count) {
        fprintf(stderr, "characteristic_capi: lists of different lengths\n");
        exit(2);
    }
    *n = count;
    return v;
}

static void print_values(const char* name, const double* v, size_t n) {
    printf("%s", name);
    for (size_t i = 0; i < n; ++i) {
        uint64_t bits;
        memcpy(&bits, &v[i], sizeof bits);
        printf(" %016llx", (unsigned long long)bits);
    }
    printf("\n");
}

int main(int argc, char** argv) {
    enum { ROWS = KXV_CHARACTERISTIC_QUANTITIES - 1 };
    double* row[ROWS];
    size_t n = (size_t)-1;
    if (argc >= 4 && strcmp(argv[1], "rows") == 0 && argc % 2 == 0) {
        const kxv_machine m = (kxv_machine)atoi(argv[2]);
        const int kind = atoi(argv[3]);
        const double* in[KXV_RATING_COLUMNS] = {0};
        for (int a = 4; a + 1 < argc; a += 2) {
            const int k = atoi(argv[a]);
            if (k < 0 || k >= KXV_RATING_COLUMNS) return 2;
            in[k] = values_of(argv[a + 1], &n);
        }
        if (n == (size_t)-1) n = 1;
        kxv_rating_result* r = (kxv_rating_result*)malloc((n ? n : 1) * sizeof *r);
        if (kxv_rating_array(m, kind, n, in, r, 1) & KXV_CALL_BITS) return 1;
        for (int k = 0; k < ROWS; ++k) row[k] = (double*)malloc((n ? n : 1) * sizeof(double));
        if (kxv_rating_characteristic_rows(m, kind, n, in, r, row[0], row[1], row[2], row[3],
                                           row[4]) != KXV_OK)
            return 1;
        for (int k = 0; k < ROWS; ++k) {
            kxv_machine_input q;
            char name[64];
            kxv_rating_characteristic_describe(m, k, &q);
            snprintf(name, sizeof name, "row.%s", q.name);
            print_values(name, row[k], n);
        }
    } else if (argc == 2 + ROWS && strcmp(argv[1], "fit") == 0) {
        for (int k = 0; k < ROWS; ++k) row[k] = values_of(argv[2 + k], &n);
    } else {
        fprintf(stderr,
                "usage: characteristic_capi rows <machine> <kind> [<column> <bits>]...\n"
                "       characteristic_capi fit <t_G> <t_AC> <t_E> <Q_E> <Q_G>\n");
        return 2;
    }
    kxv_characteristic fit;
    if (kxv_characteristic_fit(n, row[0], row[1], row[2], row[3], row[4], &fit) & KXV_CALL_BITS)
        return 1;
    for (int k = 0; k < kxv_characteristic_field_count(); ++k) {
        kxv_machine_field f;
        kxv_characteristic_field_describe(k, &f);
        const char* at = (const char*)&fit + f.offset;
        double v;
        if (f.type == KXV_FIELD_INT) {
            int i;
            memcpy(&i, at, sizeof i);
            v = i;
        } else if (f.type == KXV_FIELD_SIZE) {
            size_t z;
            memcpy(&z, at, sizeof z);
            v = (double)z;
        } else {
            memcpy(&v, at, sizeof v);
        }
        char name[64];
        snprintf(name, sizeof name, "fit.%s", f.name);
        print_values(name, &v, 1);
    }
    double* out[3];
    for (int k = 0; k < 3; ++k) out[k] = (double*)malloc((n ? n : 1) * sizeof(double));
    if (kxv_characteristic_apply(&fit, n, row[0], row[1], row[2], out[0], out[1], out[2]) &
        KXV_CALL_BITS)
        return 1;
    print_values("apply.ddT", out[0], n);
    print_values("apply.Q_E", out[1], n);
    print_values("apply.Q_G", out[2], n);
    char text[2048];
    kxv_fit_reason_text(&fit, text, sizeof text);
    printf("text %s\n", text);
    return 0;
}
