// The differential heat of absorption over the range, beside its Clapeyron
// form with the ideal-gas vapour volume: a markdown table of the two and
// their difference in percent, for the README.
#include <cstdio>
#include <initializer_list>

#include "equilibrium.hpp"
#include "equilibrium_slopes.hpp"

int main() {
    const double Xs[] = {0.3, 0.4, 0.5, 0.55, 0.6, 0.65};
    std::printf("| Tc (C) |");
    for (double X : Xs) std::printf(" X = %.2f |", X);
    std::printf("\n|---|");
    for (double X : Xs) std::printf("%s", X > 0 ? "---|" : "|");
    std::printf("\n");
    for (double Tc : {20.0, 40.0, 60.0, 80.0, 100.0, 130.0, 160.0}) {
        std::printf("| %.0f |", Tc);
        for (double X : Xs) {
            const double P = kxv::Psat_TX(Tc, X);
            const double dh = kxv::heat_of_absorption_TX(Tc, X);
            const double cl = kxv::clapeyron_heat_TX(Tc, X);
            if (P == kxv::kNotSettled || !(P > 0 && P <= 500))
                std::printf(" - |");
            else
                std::printf(" %.0f / %.0f (%+.2f %%) |", dh, cl, 100 * (cl - dh) / dh);
        }
        std::printf("\n");
    }
}
