/* The single effect's sizings and ratings through the C API, from C: a
 * sizing's conductances rated back give its design; a map of ratings in
 * one array call gives each row the bits it gives alone, on one thread and
 * on two; a row that cannot be rated holds NaN and its reason while the
 * others run; every column, field and reason describes itself. */
#include <kxv.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;
#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                \
        }                                                              \
    } while (0)

#define ROWS 12

int main(void) {
    /* The worked design and its circuits: every column at its default. */
    kxv_rating_result sized;
    CHECK(kxv_single_effect_rating_array(KXV_SIZING, 1, NULL, &sized, 1) == KXV_OK);
    CHECK(sized.reason == KXV_RATED);
    CHECK(fabs(sized.machine.COP - 0.74168) < 5e-6);

    /* Rated back at its conductances. */
    double ua[KXV_HX_COUNT][1];
    const double* rate_in[KXV_RATING_INPUTS] = {0};
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        ua[k][0] = sized.UA[k];
        rate_in[k] = ua[k];
    }
    kxv_rating_result back;
    CHECK(kxv_single_effect_rating_array(KXV_RATING, 1, rate_in, &back, 1) == KXV_OK);
    for (int k = 0; k < 5; ++k)
        CHECK(fabs(back.machine.design[k] - sized.machine.design[k]) < 1e-8);
    CHECK(fabs(back.machine.Q_evap / sized.machine.Q_evap - 1.0) < 1e-9);
    printf("sized: UA %.6f %.6f %.6f %.6f %.6f kW/K; rated back in %d passes: COP %.9f\n",
           sized.UA[0], sized.UA[1], sized.UA[2], sized.UA[3], sized.UA[4], back.passes,
           back.machine.COP);

    /* A map of hot- and cooling-water inlets, one row a UA of 0. */
    double hot[ROWS], cooling[ROWS], ua_abs[ROWS];
    for (int i = 0; i < ROWS; ++i) {
        hot[i] = 75.0 + 5.0 * (i % 4);
        cooling[i] = 24.0 + 3.0 * (i / 4);
        ua_abs[i] = i == 5 ? 0.0 : sized.UA[KXV_HX_ABSORBER];
    }
    const double* map_in[KXV_RATING_INPUTS] = {0};
    map_in[KXV_HX_ABSORBER] = ua_abs;
    map_in[6] = hot;
    map_in[9] = cooling;
    static kxv_rating_result one[ROWS], two[ROWS], alone;
    CHECK(kxv_single_effect_rating_array(KXV_RATING, ROWS, map_in, one, 1) == KXV_INFEASIBLE);
    CHECK(kxv_single_effect_rating_array(KXV_RATING, ROWS, map_in, two, 2) == KXV_INFEASIBLE);
    CHECK(memcmp(one, two, sizeof one) == 0);
    for (int i = 0; i < ROWS; ++i) {
        const double* row_in[KXV_RATING_INPUTS] = {0};
        row_in[KXV_HX_ABSORBER] = &ua_abs[i];
        row_in[6] = &hot[i];
        row_in[9] = &cooling[i];
        kxv_single_effect_rating_array(KXV_RATING, 1, row_in, &alone, 1);
        CHECK(memcmp(&alone, &one[i], sizeof alone) == 0);
        if (i == 5) {
            char text[200];
            CHECK(one[i].reason == KXV_RATING_UA && one[i].where == KXV_HX_ABSORBER);
            CHECK(isnan(one[i].machine.COP));
            kxv_rating_reason_text(&one[i], text, sizeof text);
            CHECK(strcmp(text, "the absorber's conductance UA is 0 kW/K: it must lie above 0") ==
                  0);
        } else {
            CHECK(one[i].reason == KXV_RATED);
            printf("hot %5.1f C, cooling %4.1f C: %7.4f kW, COP %.5f\n", hot[i], cooling[i],
                   one[i].machine.Q_evap, one[i].machine.COP);
        }
    }

    /* The descriptions. */
    for (int kind = KXV_SIZING; kind <= KXV_RATING; ++kind)
        for (int k = 0; k < KXV_RATING_INPUTS; ++k) {
            kxv_machine_input in;
            CHECK(kxv_rating_input_describe(kind, k, &in) == KXV_OK);
            CHECK(in.name && in.unit && in.meaning && in.words && in.option);
        }
    kxv_machine_input none;
    CHECK(kxv_rating_input_describe(2, 0, &none) == KXV_BAD_FUNCTION);
    CHECK(kxv_rating_input_describe(KXV_RATING, KXV_RATING_INPUTS, &none) == KXV_BAD_FUNCTION);
    CHECK(kxv_rating_input_describe(KXV_RATING, 0, NULL) == KXV_BAD_POINTER);
    size_t bytes = 0;
    for (int k = 0; k < kxv_rating_field_count(); ++k) {
        kxv_machine_field f;
        CHECK(kxv_rating_field_describe(k, &f) == KXV_OK);
        CHECK(f.offset == bytes);
        bytes += (size_t)f.rows * (f.type == KXV_FIELD_INT      ? sizeof(int)
                                   : f.type == KXV_FIELD_DOUBLE ? sizeof(double)
                                                                : sizeof(kxv_machine_result));
    }
    CHECK(bytes == sizeof(kxv_rating_result));
    for (int r = 0; r < KXV_RATING_REASON_COUNT; ++r) {
        kxv_reason_info info;
        CHECK(kxv_rating_reason_describe((kxv_rating_reason)r, &info) == KXV_OK);
        CHECK(info.id == r && info.name && info.meaning);
    }
    CHECK(kxv_single_effect_rating_array(KXV_RATING, 1, NULL, &alone, 0) == KXV_BAD_THREADS);
    CHECK(kxv_single_effect_rating_array(7, 1, NULL, &alone, 1) == KXV_BAD_FUNCTION);
    CHECK(kxv_single_effect_rating_array(KXV_RATING, 1, NULL, NULL, 1) == KXV_BAD_POINTER);
    return failures ? 1 : 0;
}
