/* The heat transformer's sizings, ratings and capacity targets through the
 * C API, from C: the machine describes its exchangers, outlets and columns;
 * a sizing's conductances rated back give its design; a map of ratings in
 * one array call gives each row the bits it gives alone, on one thread and
 * on two, a row that cannot be rated holding NaN and its reason; a capacity
 * target gives the rating at the pump flow it finds. */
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

#define ROWS 10
#define M KXV_HEAT_TRANSFORMER

/* The column of a kind's rows named `name`; -1: none. */
static int column(int kind, const char* name) {
    kxv_rating_info info;
    kxv_machine_input in;
    if (kxv_rating_describe(M, &info) != KXV_OK) return -1;
    for (int k = 0; k < info.inputs; ++k)
        if (kxv_rating_input_describe(M, kind, k, &in) == KXV_OK && strcmp(in.name, name) == 0)
            return k;
    return -1;
}

int main(void) {
    /* What the machine takes and gives. */
    kxv_rating_info info;
    CHECK(kxv_rating_describe(M, &info) == KXV_OK);
    CHECK(info.machine == M && info.exchangers == KXV_HX_COUNT && info.outlets == 4);
    CHECK(info.inputs == 19 && info.machine_inputs == 6);
    CHECK(strcmp(info.exchanger_names[KXV_HX_ABSORBER], "absorber") == 0);
    CHECK(strcmp(info.outlet_names[3], "T_process_out") == 0);
    CHECK(column(KXV_SIZING, "T_abs") == 3 && column(KXV_RATING, "UA_shx") == 4);
    CHECK(column(KXV_CAPACITY, "Q_abs") == 5 && column(KXV_RATING, "m_pump") == 5);
    CHECK(column(KXV_RATING, "T_process") == 15 && column(KXV_SIZING, "cp_process") == 17);
    CHECK(column(KXV_CAPACITY, "waste_series") == 18);
    kxv_machine_input none;
    CHECK(kxv_rating_input_describe(M, KXV_RATING, info.inputs, &none) == KXV_BAD_FUNCTION);
    kxv_machine_field f;
    for (int k = 0; k < kxv_rating_field_count(); ++k) {
        CHECK(kxv_rating_field_describe(M, k, &f) == KXV_OK);
        if (strcmp(f.name, "T_out") == 0) CHECK(f.used == 4);
        if (strcmp(f.name, "UA") == 0) CHECK(f.used == KXV_HX_COUNT);
    }
    kxv_reason_info why;
    CHECK(kxv_rating_reason_describe(KXV_RATING_NO_LIFT, &why) == KXV_OK);
    CHECK(strcmp(why.name, "no_lift") == 0 && why.input == 1);

    /* The worked design and its circuits: every column at its default. */
    kxv_rating_result sized;
    CHECK(kxv_rating_array(M, KXV_SIZING, 1, NULL, &sized, 1) == KXV_OK);
    CHECK(sized.reason == KXV_RATED);
    CHECK(sized.machine.machine == M);
    CHECK(fabs(sized.machine.COP - 0.48467) < 5e-6);
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        kxv_machine_input ua;
        CHECK(kxv_rating_input_describe(M, KXV_RATING, k, &ua) == KXV_OK);
        /* The conductances' defaults: the worked design's, rounded. */
        CHECK(fabs(ua.default_value - sized.UA[k]) < 1e-6);
    }

    /* Rated back at its conductances. */
    double ua[KXV_HX_COUNT][1];
    const double* rate_in[KXV_RATING_COLUMNS] = {0};
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        ua[k][0] = sized.UA[k];
        rate_in[k] = ua[k];
    }
    kxv_rating_result back;
    CHECK(kxv_rating_array(M, KXV_RATING, 1, rate_in, &back, 1) == KXV_OK);
    for (int k = 0; k < 5; ++k)
        CHECK(fabs(back.machine.design[k] - sized.machine.design[k]) < 1e-8);
    CHECK(fabs(back.machine.Q_abs / sized.machine.Q_abs - 1.0) < 1e-9);
    for (int k = 0; k < 4; ++k) CHECK(fabs(back.T_out[k] - sized.T_out[k]) < 1e-8);
    printf("sized: UA %.6f %.6f %.6f %.6f %.6f kW/K; rated back in %d passes: COP %.9f\n",
           sized.UA[0], sized.UA[1], sized.UA[2], sized.UA[3], sized.UA[4], back.passes,
           back.machine.COP);

    /* A map of waste-heat and process-stream inlets, one row whose waste heat
     * lies below the cooling water. */
    double waste[ROWS], process[ROWS];
    for (int i = 0; i < ROWS; ++i) {
        waste[i] = i == 7 ? 15.0 : 80.0 + 5.0 * (i % 5);
        process[i] = 100.0 + 15.0 * (i / 5);
    }
    const double* map_in[KXV_RATING_COLUMNS] = {0};
    map_in[6] = waste;
    map_in[9] = waste;
    map_in[15] = process;
    static kxv_rating_result one[ROWS], two[ROWS], alone;
    CHECK(kxv_rating_array(M, KXV_RATING, ROWS, map_in, one, 1) == KXV_INFEASIBLE);
    CHECK(kxv_rating_array(M, KXV_RATING, ROWS, map_in, two, 2) == KXV_INFEASIBLE);
    CHECK(memcmp(one, two, sizeof one) == 0);
    for (int i = 0; i < ROWS; ++i) {
        const double* row_in[KXV_RATING_COLUMNS] = {0};
        row_in[6] = row_in[9] = &waste[i];
        row_in[15] = &process[i];
        kxv_rating_array(M, KXV_RATING, 1, row_in, &alone, 1);
        CHECK(memcmp(&alone, &one[i], sizeof alone) == 0);
        if (i == 7) {
            char text[300];
            CHECK(one[i].reason == KXV_RATING_NO_LIFT && one[i].where == 6);
            CHECK(isnan(one[i].machine.COP) && isnan(one[i].T_out[3]));
            kxv_rating_reason_text(&one[i], text, sizeof text);
            CHECK(strcmp(text,
                         "the generator waste-heat inlet temperature is 15 \u00b0C: it must lie "
                         "above the cooling water's, 20 \u00b0C, to drive the machine") == 0);
        } else {
            CHECK(one[i].reason == KXV_RATED);
            printf("waste heat %5.1f C, process stream %5.1f C: %7.4f kW, COP %.5f, out %.3f C\n",
                   waste[i], process[i], one[i].machine.Q_abs, one[i].machine.COP, one[i].T_out[3]);
        }
    }

    /* A capacity target: the rating at the flow it finds, to the bit. */
    double asked[1] = {12.0};
    const double* target_in[KXV_RATING_COLUMNS] = {0};
    target_in[5] = asked;
    kxv_rating_result met, at_flow;
    CHECK(kxv_rating_array(M, KXV_CAPACITY, 1, target_in, &met, 1) == KXV_OK);
    CHECK(met.reason == KXV_RATED);
    CHECK(fabs(met.machine.Q_abs / 12.0 - 1.0) < 1e-11);
    double flow[1];
    flow[0] = met.machine.design[5];
    target_in[5] = flow;
    CHECK(kxv_rating_array(M, KXV_RATING, 1, target_in, &at_flow, 1) == KXV_OK);
    CHECK(memcmp(&met.machine, &at_flow.machine, sizeof met.machine) == 0);
    printf("12 kW delivered at a pump flow of %.6f kg/s, COP %.5f\n", flow[0], met.machine.COP);

    /* Bad calls. */
    CHECK(kxv_rating_array(M, 7, 1, NULL, &alone, 1) == KXV_BAD_FUNCTION);
    CHECK(kxv_rating_array(M, KXV_RATING, 1, NULL, &alone, 0) == KXV_BAD_THREADS);
    CHECK(kxv_rating_array(M, KXV_RATING, 1, NULL, NULL, 1) == KXV_BAD_POINTER);

    return failures ? 1 : 0;
}
