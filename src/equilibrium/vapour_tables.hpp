// The pure-water correlations' coefficients: the vapour-pressure curve in
// three rows, and the saturated vapour's enthalpy, entropy and specific heat
// as quartics in the saturation temperature.
#pragma once

namespace kxv::vapour {

// One row of log10 P = A + B/T + C/T^2 (P in kPa, T in K).
struct CurveRow {
    double A, B, C;
};

constexpr CurveRow kBelowIcePoint{9.4372027, -2609.14446, -7402.86714};        // P <= 0.6108
constexpr CurveRow kBelowBoilingPoint{7.08255409, -1624.125012, -100801.502};  // P <= 101.33
constexpr CurveRow kAboveBoilingPoint{7.097293315, -1656.057757, -90800.60157};

// The pressures at which the curve changes rows, kPa. The rows do not meet
// there: at 0.6108 kPa the row over ice gives a saturation temperature about
// 0.01 K below the next row's.
inline constexpr double kJoints[2] = {0.6108, 101.33};

// The row a pressure takes; a pressure equal to a limit takes the lower row.
inline const CurveRow& curve_row(double P) {
    return P <= kJoints[0]   ? kBelowIcePoint
           : P <= kJoints[1] ? kBelowBoilingPoint
                             : kAboveBoilingPoint;
}

// c0 + c1 ts + c2 ts^2 + c3 ts^3 + c4 ts^4, ts in degC.
struct Quartic {
    double c[5];
};

// Saturated vapour: enthalpy J/g, entropy and specific heat J/g-K.
struct VapourForms {
    Quartic hg, sg, cpv;
};

constexpr VapourForms kAtOrBelowZero{{{2500.115, 1.838998, -0.00023923, 0, 0}},
                                     {{9.147076, -0.030922, 0.00015063, 0, 0}},
                                     {{1.845578, 0, 0, 0, 0}}};
constexpr VapourForms kAboveZero{{{2500.115, 1.874387, -0.00090046, -1.9068e-07, -2.7883e-08}},
                                 {{9.147076, -0.025946, 0.00010253, -2.4822e-07, 2.251e-10}},
                                 {{1.845578, 0.00290712, -4.2916e-05, 3.7127e-07, -5.0913e-10}}};

// The forms a saturation temperature takes (degC); 0 takes the first.
inline const VapourForms& forms_at(double ts) { return ts <= 0 ? kAtOrBelowZero : kAboveZero; }

inline double eval(const Quartic& p, double ts) {
    const double ts2 = ts * ts, ts3 = ts * ts2, ts4 = ts2 * ts2;
    return p.c[0] + p.c[1] * ts + p.c[2] * ts2 + p.c[3] * ts3 + p.c[4] * ts4;
}

// Its derivative with respect to ts, per K.
inline double slope(const Quartic& p, double ts) {
    return p.c[1] + (2 * p.c[2]) * ts + (3 * p.c[3]) * (ts * ts) + (4 * p.c[4]) * (ts * (ts * ts));
}

}  // namespace kxv::vapour
