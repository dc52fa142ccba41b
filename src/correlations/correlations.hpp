// Correlations outside the free-energy model. Tc in degC, X the LiBr mass
// fraction, P in kPa. No range checks here.
#pragma once

namespace kxv {

// Thermal conductivity, W/m-K.
double k_TX(double Tc, double X);
// Dynamic viscosity, cP.
double visc_TX(double Tc, double X);
// Refractive index.
double refindex_TX(double Tc, double X);

// Crystallisation temperature, degC; kNoCrystallisationLine outside the
// concentrations the correlation covers, kCrystallisationLineLow to
// kCrystallisationLineHigh in mass percent (both included).
inline constexpr double kNoCrystallisationLine = -9999.0;
inline constexpr double kCrystallisationLineLow = 48.46908;
inline constexpr double kCrystallisationLineHigh = 71.90951;
double tcryst_X(double X);

// The solution holding 1 mol of LiBr per litre at Tc: its mass fraction,
// the passes of the density iteration, and whether it settled. When trace
// is given it receives the density of each pass (at most 101 values).
struct ReferenceSolution {
    double X;
    int passes;
    bool settled;
};
ReferenceSolution reference_solution(double Tc, double* trace = nullptr);

// Activity coefficient of LiBr against the 1 mol/l solution;
// kActivityNotSettled when the reference iteration does not settle.
inline constexpr double kActivityNotSettled = 999.0;
double gamma_TXP(double Tc, double X, double P);

// ---- Slopes: each function's value (with its bits) and its exact partial
// derivatives in d, in input order: per K for Tc, per mass percent for X,
// per kPa for P. Where the value is a flag, every slope is NaN.
double k_slopes_TX(double Tc, double X, double* d);
double visc_slopes_TX(double Tc, double X, double* d);
double refindex_slopes_TX(double Tc, double X, double* d);
double tcryst_slopes_X(double X, double* d);
// The reference solution's concentration depends on Tc through its density
// iteration; its slope is that of the iteration's fixed point (implicit
// differentiation of X_ref = phi(1 / v(Tc, X_ref))).
double gamma_slopes_TXP(double Tc, double X, double P, double* d);

}  // namespace kxv
