/* The C API from a C program: one state, an array of states on two
 * threads, and what a status says. */
#include <kxv.h>
#include <stdio.h>

int main(void) {
    double h;
    kxv_status s = kxv_enthalpy(50.0, 0.5, 10.0, &h);
    printf("h(50 C, 0.5, 10 kPa) = %.7f J/g, status %u\n", h, (unsigned)s);

    double T[4] = {30, 40, 50, 400}, X[4] = {0.55, 0.55, -0.1, 0.55}, P[4];
    kxv_status status[4];
    kxv_status all = kxv_p_sat_array(4, T, X, P, status, 2);
    for (int i = 0; i < 4; ++i) {
        char text[256]; /* the module's texts, in UTF-8 for people */
        kxv_message_utf8(KXV_P_SAT, status[i], text, sizeof text);
        printf("p_sat(%g, %g) = %.6g kPa  %s\n", T[i], X[i], P[i], text);
    }
    if (all & KXV_CALL_BITS) return 1;
    /* The states refused (X below 0) hold NaN; the others computed. */
    return (status[2] & KXV_REFUSED) && !(status[0] & KXV_REFUSED) && h > 107.0 && h < 108.0 ? 0
                                                                                             : 1;
}
