/* One row of a machine's sizing or rating through the C API, its record
 * printed bit for bit, for the faces' tests to hold their results against:
 *
 *   rating_rows <machine> <kind> [<column> <bits>]...
 *
 * each column by its number, its value as the 16 hexadecimal digits of the
 * double's bits (the others at their defaults). Prints each field the
 * machine fills, as kxv_rating_field_describe and kxv_machine_field_describe
 * tell them ("UA" or "machine.COP", then each value's bits in the record's
 * order), and "text " with the reason's text. */
#include <kxv.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void print_fields(kxv_machine m, const char* prefix, const char* record, int rating) {
    const int count = rating ? kxv_rating_field_count() : kxv_machine_field_count();
    for (int k = 0; k < count; ++k) {
        kxv_machine_field f;
        if ((rating ? kxv_rating_field_describe(m, k, &f) : kxv_machine_field_describe(m, k, &f)) !=
                KXV_OK ||
            f.used == 0)
            continue;
        if (f.type == KXV_FIELD_MACHINE) {
            print_fields(m, "machine.", record + f.offset, 0);
            continue;
        }
        printf("%s%s", prefix, f.name);
        for (int e = 0; e < f.used * f.columns; ++e) {
            double v;
            if (f.type == KXV_FIELD_INT) {
                int i;
                memcpy(&i, record + f.offset + sizeof(int) * (size_t)e, sizeof i);
                v = i;
            } else {
                memcpy(&v, record + f.offset + sizeof(double) * (size_t)e, sizeof v);
            }
            uint64_t bits;
            memcpy(&bits, &v, sizeof bits);
            printf(" %016llx", (unsigned long long)bits);
        }
        printf("\n");
    }
}

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 != 1) {
        fprintf(stderr, "usage: rating_rows <machine> <kind> [<column> <bits>]...\n");
        return 2;
    }
    const kxv_machine m = (kxv_machine)atoi(argv[1]);
    const int kind = atoi(argv[2]);
    double values[KXV_RATING_COLUMNS];
    const double* in[KXV_RATING_COLUMNS] = {0};
    for (int a = 3; a + 1 < argc; a += 2) {
        const int k = atoi(argv[a]);
        if (k < 0 || k >= KXV_RATING_COLUMNS) return 2;
        const uint64_t bits = strtoull(argv[a + 1], NULL, 16);
        memcpy(&values[k], &bits, sizeof bits);
        in[k] = &values[k];
    }
    kxv_rating_result r;
    if (kxv_rating_array(m, kind, 1, in, &r, 1) & KXV_CALL_BITS) return 1;
    print_fields(m, "", (const char*)&r, 1);
    char text[2048];
    kxv_rating_reason_text(&r, text, sizeof text);
    printf("text %s\n", text);
    return 0;
}
