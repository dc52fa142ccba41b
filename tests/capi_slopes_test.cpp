// kxv_call_slopes over the description: every function that has slopes, over
// grids that reach every check, flag and non-number, against kxv_call (the
// same outputs and statuses, to the bit) and the core's slopes (the same
// bits), with NaN slopes wherever a state is refused, failed or has an input
// that is not a finite number; and the call's own errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "equilibrium_slopes.hpp"
#include "kxv.h"
#include "slopes.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same bits, except that a NaN is a NaN: which operand's NaN an
// operation passes on (its sign) depends on the registers the compiler
// picks for the code around it, not on the formula.
bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

// Values of an input by its unit, inside and outside the ranges.
std::vector<double> values_of(const std::string& unit) {
    if (unit == "C") return {-5, 0, 25, 80, 150, 310, kNaN, kInf};
    if (unit == "-") return {-0.1, 0, 0.3, 0.55, 0.8, 0.85, kNaN};
    if (unit == "kPa") return {-1, 0, 1, 7, 100, 600, kNaN, -kInf};
    return {100, 200, 1000, 1500, kNaN};  // J/g
}

// Every combination of the inputs' values, one array per input.
std::vector<std::vector<double>> grid(const kxv_info& d) {
    std::vector<std::vector<double>> in(d.inputs);
    std::vector<std::vector<double>> v;
    for (int k = 0; k < d.inputs; ++k) v.push_back(values_of(d.input[k].unit));
    std::vector<std::size_t> i(d.inputs, 0);
    for (;;) {
        for (int k = 0; k < d.inputs; ++k) in[k].push_back(v[k][i[k]]);
        int k = 0;
        while (k < d.inputs && ++i[k] == v[k].size()) i[k++] = 0;
        if (k == d.inputs) break;
    }
    return in;
}

struct Outcome {
    std::vector<std::vector<double>> out, slopes;
    std::vector<kxv_status> status;
    kxv_status all;
};

Outcome call(kxv_function f, const kxv_info& d, const std::vector<std::vector<double>>& in,
             bool sloped, int threads) {
    const std::size_t n = in[0].size();
    Outcome r{std::vector<std::vector<double>>(d.outputs, std::vector<double>(n)),
              std::vector<std::vector<double>>(d.outputs * d.inputs, std::vector<double>(n)),
              std::vector<kxv_status>(n), 0};
    std::vector<const double*> pin;
    std::vector<double*> pout, pslopes;
    for (auto& a : in) pin.push_back(a.data());
    for (auto& a : r.out) pout.push_back(a.data());
    for (auto& a : r.slopes) pslopes.push_back(a.data());
    r.all = sloped ? kxv_call_slopes(f, n, d.inputs, pin.data(), d.outputs, pout.data(),
                                     pslopes.data(), r.status.data(), threads)
                   : kxv_call(f, n, d.inputs, pin.data(), d.outputs, pout.data(), r.status.data(),
                              threads);
    return r;
}

}  // namespace

TEST(CapiSlopes, EveryFunctionWithSlopesGivesTheValuesOfKxvCallAndNaNSlopesWhereItMust) {
    int with_slopes = 0;
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_function f = static_cast<kxv_function>(i);
        kxv_info d;
        ASSERT_EQ(kxv_describe(f, &d), KXV_OK);
        const std::vector<std::vector<double>> in = grid(d);
        if (!d.slopes) {
            const Outcome r = call(f, d, in, true, 1);
            EXPECT_EQ(r.all, KXV_BAD_FUNCTION) << d.name;
            continue;
        }
        ++with_slopes;
        const Outcome plain = call(f, d, in, false, 1);
        for (int threads : {1, 3}) {
            const Outcome r = call(f, d, in, true, threads);
            EXPECT_EQ(r.all, plain.all) << d.name;
            int finite_states = 0;
            for (std::size_t j = 0; j < in[0].size(); ++j) {
                SCOPED_TRACE(std::string(d.name) + " state " + std::to_string(j));
                ASSERT_EQ(r.status[j], plain.status[j]);
                for (int k = 0; k < d.outputs; ++k)
                    ASSERT_TRUE(same_value(r.out[k][j], plain.out[k][j]))
                        << r.out[k][j] << " " << plain.out[k][j];
                bool finite_in = true;
                for (int k = 0; k < d.inputs; ++k) finite_in = finite_in && std::isfinite(in[k][j]);
                const bool no_slopes =
                    !finite_in || (r.status[j] & (KXV_REFUSED | KXV_FAILED_BITS)) != 0;
                bool any_number = false;
                for (const auto& s : r.slopes) {
                    if (no_slopes) {
                        EXPECT_TRUE(std::isnan(s[j]));
                    }
                    any_number |= !std::isnan(s[j]);
                }
                if (!no_slopes && any_number) ++finite_states;
            }
            EXPECT_GT(finite_states, 0) << d.name;
        }
    }
    EXPECT_EQ(with_slopes, 18);  // all but the four property procedures
}

// Over many states (the solves side by side, the closed forms one after the
// other, on one and on several threads) each state's outputs, status and
// slopes are those of the state called alone, to the bit.
TEST(CapiSlopes, ArraysGiveEachStateTheSlopesOfItsCallAlone) {
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_function f = static_cast<kxv_function>(i);
        kxv_info d;
        ASSERT_EQ(kxv_describe(f, &d), KXV_OK);
        if (!d.slopes) continue;
        SCOPED_TRACE(d.name);
        // The grid's states, and states in the ranges a few hundred at a time.
        std::vector<std::vector<double>> in = grid(d);
        for (int j = 0; j < 600; ++j)
            for (int k = 0; k < d.inputs; ++k) {
                const std::string unit = d.input[k].unit;
                const double u = (j * (2 * k + 3) % 97) / 96.0;
                in[k].push_back(unit == "C"     ? 10 + 150 * u
                                : unit == "-"   ? 0.65 * u
                                : unit == "kPa" ? 0.8 + 60 * u
                                                : 100 + 300 * u);
            }
        const std::size_t n = in[0].size();
        for (int threads : {1, 2}) {
            const Outcome all = call(f, d, in, true, threads);
            for (std::size_t j = 0; j < n; ++j) {
                std::vector<std::vector<double>> one(d.inputs);
                for (int k = 0; k < d.inputs; ++k) one[k].push_back(in[k][j]);
                const Outcome alone = call(f, d, one, true, 1);
                ASSERT_EQ(all.status[j], alone.status[0]) << j;
                for (int k = 0; k < d.outputs; ++k)
                    ASSERT_TRUE(same_value(all.out[k][j], alone.out[k][0])) << j;
                for (std::size_t k = 0; k < all.slopes.size(); ++k)
                    ASSERT_TRUE(same_bits(all.slopes[k][j], alone.slopes[k][0]) ||
                                (std::isnan(all.slopes[k][j]) && std::isnan(alone.slopes[k][0])))
                        << "state " << j << " slope " << k;
            }
        }
    }
}

// The slopes are the core's, to the bit: the closed forms, the solves and
// the flash's Jacobian (rows q, T, x, hl, hv; columns h, P, x_in).
TEST(CapiSlopes, SlopesAreTheCoresSlopes) {
    const double Tc = 60, X = 0.55, P = 4;
    double core[15], d[15], v;
    const double* in3[] = {&Tc, &X, &P};
    double* out[] = {&v};
    double* s3[] = {d, d + 1, d + 2};
    kxv::h_slopes_TXP(Tc, X, P, core);
    ASSERT_EQ(kxv_call_slopes(KXV_ENTHALPY, 1, 3, in3, 1, out, s3, nullptr, 1), KXV_OK);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(same_bits(d[k], core[k]));
    const double* in2[] = {&Tc, &X};
    double* s2[] = {d, d + 1};
    EXPECT_EQ(kxv::Psat_slopes_TX(Tc, X, core),
              (kxv_call_slopes(KXV_P_SAT, 1, 2, in2, 1, out, s2, nullptr, 1), v));
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(same_bits(d[k], core[k]));
    const double h = 300, x_in = 0.5;
    const double* fin[] = {&h, &P, &x_in};
    double o[5];
    double* fout[] = {o, o + 1, o + 2, o + 3, o + 4};
    double* fs[15];
    for (int k = 0; k < 15; ++k) fs[k] = d + k;
    ASSERT_EQ(kxv_call_slopes(KXV_FLASH, 1, 3, fin, 5, fout, fs, nullptr, 1), KXV_OK);
    const kxv::Flash fl = kxv::flash_slopes_hPX(h, P, x_in, core);
    EXPECT_TRUE(same_bits(o[0], fl.q));
    for (int k = 0; k < 15; ++k) EXPECT_TRUE(same_bits(d[k], core[k])) << k;
    EXPECT_GT(o[0], 0.0);
}

TEST(CapiSlopes, CallsNotCarriedOutWriteNothing) {
    double Tc[2] = {40, 50}, X[2] = {0.5, 0.6}, P[2] = {9, 9}, dT[2] = {7, 7}, dX[2] = {7, 7};
    kxv_status st[2] = {9, 9};
    const double* in[] = {Tc, X};
    double* out[] = {P};
    double* s[] = {dT, dX};
    double* s_null[] = {dT, nullptr};
    double* s_over[] = {dT, P};
    double* s_same[] = {dT, dT};
    double* s_in[] = {dT, X};
    EXPECT_EQ(kxv_call_slopes(KXV_PART_H, 2, 3, in, 4, out, s, st, 1), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_call_slopes(KXV_FUNCTION_COUNT, 2, 2, in, 1, out, s, st, 1), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 3, in, 1, out, s, st, 1), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 1, in, 1, out, s, st, 1), KXV_BAD_ARITY);
    // The number of outputs is checked as well as that of the inputs.
    double* two_out[] = {P, P};
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 2, two_out, s, st, 1), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 0, out, s, st, 1), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 0, 2, in, 2, two_out, s, st, 1), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 1, out, nullptr, st, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 1, out, s_null, st, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 1, out, s_over, st, 1), KXV_BAD_OVERLAP);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 1, out, s_same, st, 1), KXV_BAD_OVERLAP);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 1, out, s_in, st, 1), KXV_BAD_OVERLAP);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 1, out, s, st, 0), KXV_BAD_THREADS);
    for (double v : {P[0], P[1], dT[0], dT[1], dX[0], dX[1]}) EXPECT_EQ(v, v == 9 ? 9 : 7);
    EXPECT_EQ(st[0], 9u);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 0, 2, nullptr, 1, nullptr, nullptr, nullptr, 1), KXV_OK);
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, 2, 2, in, 1, out, s, st, 1), KXV_OK);
    EXPECT_LT(dT[0], 1.0);
    EXPECT_GT(dT[0], 0.0);
}

TEST(CapiSlopes, TheDescriptionSaysWhichFunctionsHaveSlopes) {
    for (kxv_function f : {KXV_PART_G, KXV_PART_H, KXV_PART_S, KXV_PART_V}) {
        kxv_info d;
        ASSERT_EQ(kxv_describe(f, &d), KXV_OK);
        EXPECT_EQ(d.slopes, 0) << d.name;
    }
    for (kxv_function f : {KXV_P_SAT, KXV_FLASH, KXV_ENTHALPY_SAT, KXV_T_CRYST}) {
        kxv_info d;
        ASSERT_EQ(kxv_describe(f, &d), KXV_OK);
        EXPECT_EQ(d.slopes, 1) << d.name;
    }
}
