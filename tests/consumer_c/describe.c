/* Every function of the C API as it describes itself, and one of them
 * through the generic call: what a language's face builds on. */
#include <kxv.h>
#include <stdio.h>

int main(void) {
    for (int f = 0; f < KXV_FUNCTION_COUNT; ++f) {
        kxv_info d;
        if (kxv_describe((kxv_function)f, &d) != KXV_OK) return 1;
        /* No export: a function of the C API alone (the heat of absorption). */
        printf("%-20s %-15s (", d.name, d.export_name ? d.export_name : "-");
        for (int k = 0; k < d.inputs; ++k)
            printf("%s%s [%s]", k ? ", " : "", d.input[k].name, d.input[k].unit);
        printf(") -> ");
        for (int k = 0; k < d.outputs; ++k)
            printf("%s%s [%s]", k ? ", " : "", d.output[k].name, d.output[k].unit);
        printf("\n");
    }

    /* Any function by its id: the equilibrium pressure of three states. */
    const double Tc[3] = {30, 40, 50}, X[3] = {0.55, 0.55, 0.55};
    const double* in[2] = {Tc, X};
    double P[3];
    double* out[1] = {P};
    kxv_status status[3];
    const kxv_status all = kxv_call(KXV_P_SAT, 3, 2, in, 1, out, status, 1);
    for (int i = 0; i < 3; ++i) printf("p_sat(%g, %g) = %.6g kPa\n", Tc[i], X[i], P[i]);
    return all == KXV_OK ? 0 : 1;
}
