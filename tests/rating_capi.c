/* The single effect's sizings and ratings through the C API, from C: a
 * sizing's conductances rated back give its design; a map of ratings in
 * one array call gives each row the bits it gives alone, on one thread and
 * on two; a row that cannot be rated holds NaN and its reason while the
 * others run; every column, field and reason describes itself. */
#include <kxv.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Each failed CHECK prints its condition and adds one here, and the checks after it still run;
   main returns 1 if any check failed. */
static int failures = 0;
#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                \
        }                                                              \
    } while (0)

/* The map is four hot-water inlets by three cooling-water inlets: row i takes its hot inlet from i
   % 4 and its cooling inlet from i / 4. */
#define ROWS 12

int main(void) {
    /* The worked design and its circuits: every column at its default. */
    kxv_rating_result sized;
    /* With NULL for the columns, the one row takes every column's default: the worked design,
       sized on one thread. */
    CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_SIZING, 1, NULL, &sized, 1) == KXV_OK);
    CHECK(sized.reason == KXV_RATED);
    CHECK(fabs(sized.machine.COP - 0.74168) < 5e-6);

    /* Rated back at its conductances. */
    double ua[KXV_HX_COUNT][1];
    /* Columns left NULL keep their defaults, so only the conductance columns, indices 0 to
       KXV_HX_COUNT - 1, are set, each to a one-value array. */
    const double* rate_in[KXV_RATING_COLUMNS] = {0};
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        ua[k][0] = sized.UA[k];
        rate_in[k] = ua[k];
    }
    kxv_rating_result back;
    CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, 1, rate_in, &back, 1) == KXV_OK);
    /* Only the first five design entries are compared; the rating's pump flow is an input here,
       not a result. */
    for (int k = 0; k < 5; ++k)
        CHECK(fabs(back.machine.design[k] - sized.machine.design[k]) < 1e-8);
    CHECK(fabs(back.machine.Q_evap / sized.machine.Q_evap - 1.0) < 1e-9);
    printf("sized: UA %.6f %.6f %.6f %.6f %.6f kW/K; rated back in %d passes: COP %.9f\n",
           sized.UA[0], sized.UA[1], sized.UA[2], sized.UA[3], sized.UA[4], back.passes,
           back.machine.COP);

    /* A map of hot- and cooling-water inlets, one row a UA of 0. */
    double hot[ROWS], cooling[ROWS], ua_abs[ROWS];
    for (int i = 0; i < ROWS; ++i) {
        /* For example, row 5 gets hot 75 + 5 * 1 = 80 C and cooling 24 + 3 * 1 = 27 C, and it is
           the row with the absorber's UA at 0. */
        hot[i] = 75.0 + 5.0 * (i % 4);
        cooling[i] = 24.0 + 3.0 * (i / 4);
        ua_abs[i] = i == 5 ? 0.0 : sized.UA[KXV_HX_ABSORBER];
    }
    const double* map_in[KXV_RATING_COLUMNS] = {0};
    map_in[KXV_HX_ABSORBER] = ua_abs;
    /* Columns 6 and 9 carry the hot- and cooling-water inlets, as the printout below labels them. */
    map_in[6] = hot;
    map_in[9] = cooling;
    /* Being static, these arrays start zeroed, so both calls begin from the same bytes before
       memcmp compares them. */
    static kxv_rating_result one[ROWS], two[ROWS], alone;
    /* The call still rates every other row; KXV_INFEASIBLE reports that at least one row, here row
       5, was refused. */
    CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, ROWS, map_in, one, 1) == KXV_INFEASIBLE);
    CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, ROWS, map_in, two, 2) == KXV_INFEASIBLE);
    /* Splitting the rows across two threads must not change a single bit of any row. */
    CHECK(memcmp(one, two, sizeof one) == 0);
    for (int i = 0; i < ROWS; ++i) {
        /* The same columns as the map call, each pointing at row i's value, so the single-row call
           sees exactly that row's inputs. */
        const double* row_in[KXV_RATING_COLUMNS] = {0};
        row_in[KXV_HX_ABSORBER] = &ua_abs[i];
        row_in[6] = &hot[i];
        row_in[9] = &cooling[i];
        /* The return code is not checked; the byte comparison with the map's row is the test. */
        kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, 1, row_in, &alone, 1);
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

    /* Rows each refused for another reason, between rows that run: each
     * holds its reason, the column it names and NaN for every result, each
     * the bits it gives alone, on one thread and on two. */
    {
        /* Rows 1 to 6 each break one input while row 0 keeps valid values, so a refusal must not
           leak into the rows around it. */
        enum { N = 7 };
        const double nan = NAN;
        double m_hot[N] = {0.6, 0.0, 0.6, 0.6, 0.6, 0.6, 0.6};
        double t_chill[N] = {12, 12, nan, 12, 12, 0.0, 12};
        double t_cool[N] = {27, 27, 27, 300.5, 27, 27, 27};
        double split[N] = {0, 0, 0, 0, nan, 0, 0};
        double ua_gen[N] = {sized.UA[0], sized.UA[0], sized.UA[0], sized.UA[0],
                            sized.UA[0], sized.UA[0], -1.0};
        /* Expected outcomes: row 1's zero hot flow names column 7, row 2's NaN chilled inlet
           column 12, row 3's cooling inlet of 300.5 C column 9, row 4's NaN split column 15, row
           5's chilled water at 0 C column 12, and row 6's UA of -1 the generator. */
        const int reason[N] = {KXV_RATED,          KXV_RATING_CIRCUIT,    KXV_RATING_NOT_FINITE,
                               KXV_RATING_CIRCUIT, KXV_RATING_NOT_FINITE, KXV_RATING_CHILLED_COLD,
                               KXV_RATING_UA};
        const int where[N] = {0, 7, 12, 9, 15, 12, KXV_HX_GENERATOR};
        const double* cols[KXV_RATING_COLUMNS] = {0};
        cols[0] = ua_gen;
        for (int k = 1; k < KXV_HX_COUNT; ++k) cols[k] = rate_in[k];
        cols[7] = m_hot;
        cols[9] = t_cool;
        cols[12] = t_chill;
        cols[15] = split;
        /* the conductances' columns of one value: repeat them */
        double ua_rest[KXV_HX_COUNT][N];
        /* The columns taken from rate_in hold a single value, but an N-row call reads N values
           from each column, so each conductance is repeated N times. */
        for (int k = 1; k < KXV_HX_COUNT; ++k) {
            for (int i = 0; i < N; ++i) ua_rest[k][i] = sized.UA[k];
            cols[k] = ua_rest[k];
        }
        static kxv_rating_result a[N], b[N];
        CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, N, cols, a, 1) == KXV_INFEASIBLE);
        CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, N, cols, b, 2) == KXV_INFEASIBLE);
        CHECK(memcmp(a, b, sizeof a) == 0);
        for (int i = 0; i < N; ++i) {
            /* This inner one shadows the outer results array and holds per-row pointers for the
               set columns only. */
            const double* one[KXV_RATING_COLUMNS] = {0};
            for (int k = 0; k < KXV_RATING_COLUMNS; ++k)
                if (cols[k]) one[k] = &cols[k][i];
            kxv_rating_result r;
            kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, 1, one, &r, 1);
            CHECK(memcmp(&r, &a[i], sizeof r) == 0);
            CHECK(a[i].reason == reason[i]);
            CHECK(a[i].where == where[i]);
            char text[300];
            /* The text call returns 0 only for the row that runs, row 0; every refused row returns
               nonzero. */
            CHECK((kxv_rating_reason_text(&a[i], text, sizeof text) == 0) == (i == 0));
            if (i == 0) {
                CHECK(a[i].machine.Q_evap > 9.0);
                continue;
            }
            CHECK(isnan(a[i].machine.COP) && isnan(a[i].machine.Q_evap));
            CHECK(isnan(a[i].T_out[4]) && isnan(a[i].T_out[3]));
            for (int k = 0; k < 5; ++k) CHECK(isnan(a[i].machine.design[k]));
            /* A refused row keeps its pump flow in design[5] at the default of 0.05, while the
               five design results are NaN. */
            CHECK(a[i].machine.design[5] == 0.05);
            printf("row %d: %s\n", i, text);
        }
    }

    /* The capacity target: the pump flow that gives 9 kW on the worked
     * circuits, and the rating at that flow, bit for bit; 10 kW out of reach. */
    {
        /* Under KXV_CAPACITY, column 5 holds the capacity asked for in kW in place of the pump
           flow; 9 kW is within reach and 10 kW is not. */
        double Q[2] = {9.0, 10.0};
        const double* cols[KXV_RATING_COLUMNS] = {0};
        for (int k = 0; k < KXV_HX_COUNT; ++k) cols[k] = rate_in[k];
        double ua2[KXV_HX_COUNT][2];
        for (int k = 0; k < KXV_HX_COUNT; ++k) {
            ua2[k][0] = ua2[k][1] = sized.UA[k];
            cols[k] = ua2[k];
        }
        cols[5] = Q;
        kxv_rating_result target[2], at_flow;
        CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_CAPACITY, 2, cols, target, 2) ==
              KXV_INFEASIBLE);
        CHECK(target[0].reason == KXV_RATED);
        CHECK(fabs(target[0].machine.Q_evap / 9.0 - 1.0) < 1e-9);
        const double* one[KXV_RATING_COLUMNS] = {0};
        for (int k = 0; k < KXV_HX_COUNT; ++k) one[k] = rate_in[k];
        /* The flow the target found becomes column 5 of a plain rating, which must match the
           target's record byte for byte, passes included. */
        one[5] = &target[0].machine.design[5];
        kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, 1, one, &at_flow, 1);
        CHECK(memcmp(&at_flow, &target[0], sizeof at_flow) == 0);
        /* The refusal names column 5, the capacity asked for. */
        CHECK(target[1].reason == KXV_RATING_CAPACITY && target[1].where == 5);
        char text[300];
        kxv_rating_reason_text(&target[1], text, sizeof text);
        printf("9 kW at a pump flow of %.9f kg/s, COP %.5f; %s\n", target[0].machine.design[5],
               target[0].machine.COP, text);
    }

    /* The descriptions. */
    kxv_rating_info info;
    CHECK(kxv_rating_describe(KXV_SINGLE_EFFECT, &info) == KXV_OK);
    /* The single effect has 17 columns, and 6 of them are the machine's own inputs. */
    CHECK(info.inputs == 17 && info.machine_inputs == 6 && info.exchangers == KXV_HX_COUNT);
    CHECK(strcmp(info.exchanger_names[KXV_HX_SOLUTION], "solution") == 0);
    CHECK(info.outlets == 5 && strcmp(info.outlet_names[4], "T_chilled_out") == 0);
    CHECK(kxv_rating_describe((kxv_machine)99, &info) == KXV_BAD_FUNCTION);
    CHECK(kxv_rating_describe(KXV_SINGLE_EFFECT, NULL) == KXV_BAD_POINTER);
    /* Every kind from sizing to capacity must describe each of the 17 columns with non-null
       strings. */
    for (int kind = KXV_SIZING; kind <= KXV_CAPACITY; ++kind)
        for (int k = 0; k < info.inputs; ++k) {
            kxv_machine_input in;
            CHECK(kxv_rating_input_describe(KXV_SINGLE_EFFECT, kind, k, &in) == KXV_OK);
            CHECK(in.name && in.unit && in.meaning && in.words && in.option);
        }
    kxv_machine_input none;
    /* Kind 3 lies past the last kind, so it is refused like an unknown machine. */
    CHECK(kxv_rating_input_describe(KXV_SINGLE_EFFECT, 3, 0, &none) == KXV_BAD_FUNCTION);
    CHECK(kxv_rating_input_describe(KXV_SINGLE_EFFECT, KXV_CAPACITY, 5, &none) == KXV_OK);
    CHECK(strcmp(none.unit, "kW") == 0 && none.bound_reason == KXV_RATING_CAPACITY);
    CHECK(kxv_rating_input_describe(KXV_SINGLE_EFFECT, KXV_RATING, info.inputs, &none) ==
          KXV_BAD_FUNCTION);
    CHECK(kxv_rating_input_describe(KXV_SINGLE_EFFECT, KXV_RATING, 0, NULL) == KXV_BAD_POINTER);
    /* Each field's offset must equal the bytes of the fields before it, so the fields tile the
       result without gaps; for example, a field of eight doubles adds 64 bytes. */
    size_t bytes = 0;
    for (int k = 0; k < kxv_rating_field_count(); ++k) {
        kxv_machine_field f;
        CHECK(kxv_rating_field_describe(KXV_SINGLE_EFFECT, k, &f) == KXV_OK);
        CHECK(f.offset == bytes);
        if (strcmp(f.name, "T_out") == 0) CHECK(f.rows == KXV_RATING_OUTLETS && f.used == 5);
        if (strcmp(f.name, "UA") == 0) CHECK(f.rows == KXV_RATING_EXCHANGERS && f.used == 5);
        bytes += (size_t)f.rows * (f.type == KXV_FIELD_INT      ? sizeof(int)
                                   : f.type == KXV_FIELD_DOUBLE ? sizeof(double)
                                                                : sizeof(kxv_machine_result));
    }
    /* The sum of all the fields' sizes must equal the whole struct. */
    CHECK(bytes == sizeof(kxv_rating_result));
    {
        kxv_machine_field f;
        CHECK(kxv_rating_field_describe(KXV_SINGLE_EFFECT, kxv_rating_field_count(), &f) ==
              KXV_BAD_FUNCTION);
    }
    /* Each reason id, from 0 to the count, describes itself with that same id. */
    for (int r = 0; r < KXV_RATING_REASON_COUNT; ++r) {
        kxv_reason_info info;
        CHECK(kxv_rating_reason_describe((kxv_rating_reason)r, &info) == KXV_OK);
        CHECK(info.id == r && info.name && info.meaning);
    }
    /* Zero threads is refused even with NULL columns, which would otherwise take the defaults. */
    CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, 1, NULL, &alone, 0) == KXV_BAD_THREADS);
    /* Kind 7 is not a known kind. */
    CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, 7, 1, NULL, &alone, 1) == KXV_BAD_FUNCTION);
    CHECK(kxv_rating_array((kxv_machine)99, KXV_RATING, 1, NULL, &alone, 1) == KXV_BAD_FUNCTION);
    /* A NULL result pointer is refused. */
    CHECK(kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, 1, NULL, NULL, 1) == KXV_BAD_POINTER);
    return failures ? 1 : 0;
}
