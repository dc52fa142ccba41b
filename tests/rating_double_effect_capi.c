/* The double effect's sizings and ratings through the C API, from C: the
 * machine describes its seven exchangers, five outlets and twenty columns;
 * a sizing's conductances rated back give its design; a map of hot water
 * and steam in one array call gives each row the bits it gives alone, on
 * one thread and on two; a row that cannot be rated holds NaN and its
 * reason while the others run; a capacity target is the rating at its flow. */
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

#define ROWS 8
#define EXCHANGERS 7

/* The column of the named input of a kind's rows; -1: none. */
static int column(int kind, const char* name) {
    kxv_rating_info info;
    kxv_machine_input in;
    if (kxv_rating_describe(KXV_DOUBLE_EFFECT, &info) != KXV_OK) return -1;
    for (int k = 0; k < info.inputs; ++k)
        if (kxv_rating_input_describe(KXV_DOUBLE_EFFECT, kind, k, &in) == KXV_OK &&
            strcmp(in.name, name) == 0)
            return k;
    return -1;
}

int main(void) {
    kxv_rating_info info;
    CHECK(kxv_rating_describe(KXV_DOUBLE_EFFECT, &info) == KXV_OK);
    CHECK(info.machine == KXV_DOUBLE_EFFECT);
    CHECK(info.exchangers == EXCHANGERS && info.outlets == 5);
    CHECK(info.inputs == 20 && info.machine_inputs == 8);
    CHECK(strcmp(info.exchanger_names[6], "low_generator") == 0);
    CHECK(column(KXV_SIZING, "approach") == 7 && column(KXV_RATING, "m_pump") == 7);
    CHECK(column(KXV_RATING, "UA_low_gen") == 6 && column(KXV_RATING, "steam") == 19);
    const int hot = column(KXV_RATING, "T_hot"), steam = column(KXV_RATING, "steam");
    const int cooling = column(KXV_RATING, "T_cooling");

    /* The worked design and its circuits: every column at its default. */
    kxv_rating_result sized;
    CHECK(kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_SIZING, 1, NULL, &sized, 1) == KXV_OK);
    CHECK(sized.reason == KXV_RATED);
    CHECK(fabs(sized.machine.COP - 1.24563) < 5e-6);
    for (int k = 0; k < KXV_RATING_EXCHANGERS; ++k)
        CHECK(k < EXCHANGERS ? sized.UA[k] > 0.0 && sized.pinch[k] > 0.0 : isnan(sized.UA[k]));

    /* Rated back at its conductances. */
    double ua[EXCHANGERS][1];
    const double* rate_in[KXV_RATING_COLUMNS] = {0};
    for (int k = 0; k < EXCHANGERS; ++k) {
        ua[k][0] = sized.UA[k];
        rate_in[k] = ua[k];
    }
    kxv_rating_result back;
    CHECK(kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_RATING, 1, rate_in, &back, 1) == KXV_OK);
    for (int k = 0; k < 8; ++k)
        CHECK(fabs(back.machine.design[k] - sized.machine.design[k]) < 1e-8);
    CHECK(fabs(back.machine.Q_evap / sized.machine.Q_evap - 1.0) < 1e-9);
    printf("sized: UA");
    for (int k = 0; k < EXCHANGERS; ++k) printf(" %.6f", sized.UA[k]);
    printf(" kW/K; rated back in %d passes: COP %.9f\n", back.passes, back.machine.COP);

    /* A map of hot water and steam, one row too cold to drive the machine. */
    double T_hot[ROWS], kind[ROWS], T_cooling[ROWS];
    for (int i = 0; i < ROWS; ++i) {
        T_hot[i] = i == 5 ? 50.0 : 145.0 + 5.0 * (i % 4);
        kind[i] = i >= 4 ? 1.0 : 0.0;
        T_cooling[i] = 24.0 + (i % 4);
    }
    const double* map_in[KXV_RATING_COLUMNS] = {0};
    double ua_map[EXCHANGERS][ROWS];
    for (int k = 0; k < EXCHANGERS; ++k) {
        for (int i = 0; i < ROWS; ++i) ua_map[k][i] = sized.UA[k];
        map_in[k] = ua_map[k];
    }
    map_in[hot] = T_hot;
    map_in[steam] = kind;
    map_in[cooling] = T_cooling;
    static kxv_rating_result one[ROWS], two[ROWS], alone;
    CHECK(kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_RATING, ROWS, map_in, one, 1) == KXV_INFEASIBLE);
    CHECK(kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_RATING, ROWS, map_in, two, 2) == KXV_INFEASIBLE);
    CHECK(memcmp(one, two, sizeof one) == 0);
    for (int i = 0; i < ROWS; ++i) {
        const double* row_in[KXV_RATING_COLUMNS] = {0};
        double values[KXV_RATING_COLUMNS];
        for (int k = 0; k < info.inputs; ++k)
            if (map_in[k]) {
                values[k] = map_in[k][i];
                row_in[k] = &values[k];
            }
        kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_RATING, 1, row_in, &alone, 1);
        CHECK(memcmp(&alone, &one[i], sizeof alone) == 0);
        if (i == 5) {
            char text[300];
            CHECK(one[i].reason == KXV_RATING_HOT_COLD && one[i].where == hot);
            CHECK(isnan(one[i].machine.COP) && isnan(one[i].T_out[0]));
            kxv_rating_reason_text(&one[i], text, sizeof text);
            CHECK(strncmp(text,
                          "the heat source at 50 \xc2\xb0"
                          "C does not boil",
                          33) == 0);
            printf("row %d: %s\n", i, text);
        } else {
            CHECK(one[i].reason == KXV_RATED);
            printf("row %d: %s at %g degC, cooling water %g degC: Q_evap %.4f kW, COP %.5f\n", i,
                   kind[i] ? "steam" : "hot water", T_hot[i], T_cooling[i], one[i].machine.Q_evap,
                   one[i].machine.COP);
        }
    }
    /* Steam at the same temperature drives more than the hot water, which
     * cools on its way. */
    CHECK(one[4].machine.Q_evap > one[0].machine.Q_evap);

    /* The capacity target: the least pump flow that gives 14 kW, in place of
     * the pump flow's column; the rating at that flow, to the bit. */
    kxv_machine_input in;
    CHECK(kxv_rating_input_describe(KXV_DOUBLE_EFFECT, KXV_CAPACITY, 7, &in) == KXV_OK);
    CHECK(strcmp(in.name, "Q_evap") == 0);
    double Q = 14.0, flow[1];
    const double* cap_in[KXV_RATING_COLUMNS] = {0};
    cap_in[7] = &Q;
    kxv_rating_result met, at;
    CHECK(kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_CAPACITY, 1, cap_in, &met, 1) == KXV_OK);
    CHECK(fabs(met.machine.Q_evap / Q - 1.0) < 1e-11);
    flow[0] = met.machine.design[6];
    cap_in[7] = flow;
    CHECK(kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_RATING, 1, cap_in, &at, 1) == KXV_OK);
    CHECK(memcmp(&at.machine, &met.machine, sizeof at.machine) == 0);
    printf("14 kW at a pump flow of %.6f kg/s, COP %.5f\n", flow[0], met.machine.COP);
    /* The fields: UA and pinch use the seven exchangers' rows, T_out five. */
    kxv_machine_field field;
    for (int k = 0; k < kxv_rating_field_count(); ++k) {
        CHECK(kxv_rating_field_describe(KXV_DOUBLE_EFFECT, k, &field) == KXV_OK);
        if (strcmp(field.name, "UA") == 0 || strcmp(field.name, "pinch") == 0)
            CHECK(field.used == EXCHANGERS);
        if (strcmp(field.name, "T_out") == 0) CHECK(field.used == 5);
    }

    if (failures) fprintf(stderr, "%d failures\n", failures);
    return failures ? 1 : 0;
}
