// The characteristic equation's fit through the C API: exact rows give back
// their coefficients; noisy rows give the least-squares solution (against
// normal equations solved apart in long double, and the residuals
// orthogonal to every column); rows with a NaN are left out without
// changing a bit; too few rows, columns without spread or dependent ones,
// on either side of the bound, are refused with their reason; bad pointers
// are refused; every field and reason describes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kxv.h"

namespace {

// A quiet NaN, planted in rows to check that the fit leaves out any row with a non-finite value,
// and compared against the numbers of refused fits, which the tests expect to be NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The six numbers of the characteristic as grid builds it: ddT = t_G - a t_AC + e t_E, then Q_E =
// s_E ddT + r_E and Q_G = s_G ddT + r_G.
struct Coefficients {
    double a, e, s_E, r_E, s_G, r_G;
};

// Rows of the characteristic's temperatures and duties.
struct Rows {
    // Five parallel columns with one entry per row. add grows all five together, so size can go by
    // t_G alone; tests that edit columns directly (resize, pop_back) do it to all five.
    std::vector<double> t_G, t_AC, t_E, Q_E, Q_G;
    std::size_t size() const { return t_G.size(); }
    void add(double g, double ac, double ev, double qe, double qg) {
        t_G.push_back(g);
        t_AC.push_back(ac);
        t_E.push_back(ev);
        Q_E.push_back(qe);
        Q_G.push_back(qg);
    }
    // Passes the columns' data pointers with size(); for empty vectors these pointers may be null,
    // which the library must accept when there are no rows to read.
    kxv_status fit(kxv_characteristic* f) const {
        return kxv_characteristic_fit(size(), t_G.data(), t_AC.data(), t_E.data(), Q_E.data(),
                                      Q_G.data(), f);
    }
};

// The map's temperatures (generator 70 to 130, absorber and condenser 20 to
// 35, evaporator 5 to 15 degC), the duties the characteristic gives, plus
// noise of the given spread.
Rows grid(const Coefficients& c, double noise = 0.0, unsigned seed = 1) {
    // A fixed seed makes the rows, noise included, the same on every run, so fits can be compared
    // bit for bit. The grid has 9 t_G values (70 to 130 by 7.5), 7 t_AC values and 6 t_E values,
    // 378 rows in all. Every step is exact in binary, so the loops reach their upper ends.
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    Rows r;
    for (double g = 70.0; g <= 130.0; g += 7.5)
        for (double ac = 20.0; ac <= 35.0; ac += 2.5)
            for (double ev = 5.0; ev <= 15.0; ev += 2.0) {
                // d is ddT. With a = 2.5, e = 1.6, s_E = 0.4, r_E = -2, s_G = 0.5, r_G = 1.5 and
                // the row (100, 30, 10): d = 100 - 75 + 16 = 41, so Q_E = 14.4 and Q_G = 22 before
                // noise. normal is drawn even when noise is 0, where it adds nothing.
                const double d = g - c.a * ac + c.e * ev;
                r.add(g, ac, ev, c.s_E * d + c.r_E + noise * normal(random),
                      c.s_G * d + c.r_G + noise * normal(random));
            }
    return r;
}

// Relative error |got / want - 1|: for want 2.5 and got 2.5000000000025 it is 1e-12. want must not
// be zero, and every coefficient the tests pass through it is nonzero.
double relative(double got, double want) { return std::fabs(got / want - 1.0); }

TEST(Characteristic, ExactRowsGiveTheirCoefficients) {
    // Noise-free grids of four shapes, including a negative e and a negative s_G, so the fit must
    // return each coefficient to about twelve digits whatever its sign or size.
    const Coefficients cases[] = {
        {2.5, 1.6, 0.4, -2.0, 0.5, 1.5},       // a chiller's shape
        {1.9, 0.7, 0.25, 3.0, 0.31, 0.2},      // small ones
        {3.2, 2.4, 1.7, -30.0, 2.1, -12.0},    // steep ones
        {2.0, -0.5, 0.05, 100.0, -0.2, 50.0},  // e and s_G below 0
    };
    for (const Coefficients& c : cases) {
        const Rows r = grid(c);
        kxv_characteristic f;
        ASSERT_EQ(r.fit(&f), KXV_OK);
        EXPECT_EQ(f.reason, KXV_FITTED);
        // Every grid row is finite, so all are fitted and none are skipped.
        EXPECT_EQ(f.rows, r.size());
        EXPECT_EQ(f.skipped, 0u);
        EXPECT_LT(relative(f.a, c.a), 1e-12) << c.a;
        EXPECT_LT(relative(f.e, c.e), 1e-12) << c.e;
        EXPECT_LT(relative(f.s_E, c.s_E), 1e-12);
        EXPECT_LT(relative(f.r_E, c.r_E), 1e-12);
        EXPECT_LT(relative(f.s_G, c.s_G), 1e-12);
        EXPECT_LT(relative(f.r_G, c.r_G), 1e-12);
        // The duties run over tens of kW: round-off.
        EXPECT_LT(f.max_E, 1e-12 * 100.0);
        EXPECT_LT(f.max_G, 1e-12 * 100.0);
        // A root mean square can never exceed the largest absolute residual, so these checks hold
        // for any fit that states both consistently.
        EXPECT_LE(f.rms_E, f.max_E);
        EXPECT_LE(f.rms_G, f.max_G);
    }
}

// The least-squares solution of y on (x, 1) from the normal equations of
// the centred columns, in long double, by Gaussian elimination.
template <int K>
void normal_equations(const std::vector<const std::vector<double>*>& x,
                      const std::vector<double>& y, long double (&b)[K], long double& c) {
    // x holds K columns of n rows each. The columns are centred so that the long double sums stay
    // small, and the intercept comes afterwards from the means.
    const std::size_t n = y.size();
    // mean[0..K-1] holds the columns' means and mean[K] holds y's.
    long double mean[K + 1] = {};
    for (std::size_t i = 0; i < n; ++i) {
        for (int j = 0; j < K; ++j) mean[j] += (*x[j])[i];
        mean[K] += y[i];
    }
    for (long double& m : mean) m /= n;
    // The augmented system: for q < K, A[p][q] sums the products of centred columns p and q, and
    // A[p][K] sums centred column p times centred y.
    long double A[K][K + 1] = {};
    for (std::size_t i = 0; i < n; ++i) {
        long double v[K + 1];
        for (int j = 0; j < K; ++j) v[j] = (*x[j])[i] - mean[j];
        v[K] = y[i] - mean[K];
        for (int p = 0; p < K; ++p)
            for (int q = 0; q <= K; ++q) A[p][q] += v[p] * v[q];
    }
    // Forward elimination without pivoting. For columns that vary and are independent the matrix
    // is symmetric positive definite, so each pivot A[p][p] stays positive; the tests call this
    // only with such columns.
    for (int p = 0; p < K; ++p)
        for (int q = p + 1; q < K; ++q) {
            const long double f = A[q][p] / A[p][p];
            for (int j = p; j <= K; ++j) A[q][j] -= f * A[p][j];
        }
    // Back substitution from the last unknown, using the b[j] already found for j > p.
    for (int p = K - 1; p >= 0; --p) {
        long double s = A[p][K];
        for (int j = p + 1; j < K; ++j) s -= A[p][j] * b[j];
        b[p] = s / A[p][p];
    }
    // The centred fit passes through the means, so the intercept is y's mean less each slope times
    // its column's mean.
    c = mean[K];
    for (int j = 0; j < K; ++j) c -= b[j] * mean[j];
}

TEST(Characteristic, NoisyRowsGiveTheLeastSquaresSolution) {
    const Coefficients c = {2.5, 1.6, 0.4, -2.0, 0.5, 1.5};
    // Two noise spreads, one small and one large, over the same seeded grid.
    for (const double noise : {0.01, 0.3}) {
        const Rows r = grid(c, noise, 7);
        kxv_characteristic f;
        ASSERT_EQ(r.fit(&f), KXV_OK);

        long double b[3], r_E;
        // Q_E regressed on t_G, t_AC and t_E has the slopes s_E, -s_E a and s_E e, hence a = -b[1]
        // / b[0] and e = b[2] / b[0]. For b = {0.4, -1.0, 0.64} that gives a = 2.5 and e = 1.6.
        normal_equations<3>({&r.t_G, &r.t_AC, &r.t_E}, r.Q_E, b, r_E);
        EXPECT_NEAR(f.s_E, static_cast<double>(b[0]), 1e-12 * std::fabs(f.s_E));
        EXPECT_NEAR(f.a, static_cast<double>(-b[1] / b[0]), 1e-12 * f.a);
        EXPECT_NEAR(f.e, static_cast<double>(b[2] / b[0]), 1e-12 * f.e);
        EXPECT_NEAR(f.r_E, static_cast<double>(r_E), 1e-11);
        // ddT is built from the library's own a and e, so Q_G is checked as a one-column
        // regression on this ddT, not on the temperatures.
        std::vector<double> ddT(r.size());
        for (std::size_t i = 0; i < r.size(); ++i)
            ddT[i] = r.t_G[i] - f.a * r.t_AC[i] + f.e * r.t_E[i];
        long double g[1], r_G;
        normal_equations<1>({&ddT}, r.Q_G, g, r_G);
        EXPECT_NEAR(f.s_G, static_cast<double>(g[0]), 1e-12 * f.s_G);
        EXPECT_NEAR(f.r_G, static_cast<double>(r_G), 1e-11);

        // The residuals: orthogonal to every column and to the constant,
        // their root mean square and largest as stated, near the noise.
        long double sum[4] = {}, sum_G[2] = {}, q = 0, q_G = 0, largest = 0;
        // sum[0..3] hold Q_E's residuals summed plainly and weighted by each temperature; sum_G
        // holds Q_G's residuals summed plainly and weighted by ddT. Least squares makes all of
        // them zero up to round-off.
        for (std::size_t i = 0; i < r.size(); ++i) {
            const long double d = r.Q_E[i] - (f.s_E * ddT[i] + f.r_E);
            const long double d_G = r.Q_G[i] - (f.s_G * ddT[i] + f.r_G);
            sum[0] += d;
            sum[1] += d * r.t_G[i];
            sum[2] += d * r.t_AC[i];
            sum[3] += d * r.t_E[i];
            sum_G[0] += d_G;
            sum_G[1] += d_G * ddT[i];
            q += d * d;
            q_G += d_G * d_G;
            largest = std::fmax(largest, std::fabs(d));
        }
        const double n = static_cast<double>(r.size());
        // The bound scales with the row count and with 130, the largest temperature, which bounds
        // each weight.
        for (long double s : sum) EXPECT_LT(std::fabs(static_cast<double>(s)), 1e-10 * n * 130.0);
        for (long double s : sum_G) EXPECT_LT(std::fabs(static_cast<double>(s)), 1e-10 * n * 130.0);
        EXPECT_NEAR(f.rms_E, std::sqrt(static_cast<double>(q) / n), 1e-14);
        EXPECT_NEAR(f.rms_G, std::sqrt(static_cast<double>(q_G) / n), 1e-14);
        EXPECT_NEAR(f.max_E, static_cast<double>(largest), 1e-14);
        // With 378 rows and 4 fitted numbers, the test expects the residuals' root mean square to
        // lie within 20 percent of the noise's standard deviation.
        EXPECT_GT(f.rms_E, 0.8 * noise);
        EXPECT_LT(f.rms_E, 1.2 * noise);
        EXPECT_GT(f.max_E, f.rms_E);
    }
}

TEST(Characteristic, RowsWithANaNAreLeftOutToTheBit) {
    // A seeded noisy grid whose plain fit is the reference the holed rows must reproduce.
    const Rows r = grid({2.5, 1.6, 0.4, -2.0, 0.5, 1.5}, 0.1, 3);
    kxv_characteristic plain;
    ASSERT_EQ(r.fit(&plain), KXV_OK);
    // A NaN, or an infinity, in each column in turn, between the rows and at both ends.
    Rows holed;
    const double bad[] = {kNaN, std::numeric_limits<double>::infinity()};
    // Bad row k puts NaN (k even) or infinity (k odd) in column k % 5. k and k + 5 therefore put
    // different kinds in the same column, so bad rows 0 to 9 give each column both kinds.
    auto add_bad = [&](int k) {
        double v[5] = {100.0, 30.0, 10.0, 5.0, 7.0};
        v[k % 5] = bad[k % 2];
        holed.add(v[0], v[1], v[2], v[3], v[4]);
    };
    // One bad row comes first, one after each row whose index is a multiple of 50 (0, 50, ...,
    // 350: eight of them), and one last, so k ends at 10.
    int k = 0;
    add_bad(k++);
    for (std::size_t i = 0; i < r.size(); ++i) {
        holed.add(r.t_G[i], r.t_AC[i], r.t_E[i], r.Q_E[i], r.Q_G[i]);
        if (i % 50 == 0) add_bad(k++);
    }
    add_bad(k++);
    kxv_characteristic f;
    ASSERT_EQ(holed.fit(&f), KXV_OK);
    EXPECT_EQ(f.rows, plain.rows);
    EXPECT_EQ(f.skipped, static_cast<std::size_t>(k));
    // reason, rows and skipped come before a. skipped differs by design, so the comparison starts
    // at a and covers every later field bit for bit.
    EXPECT_EQ(std::memcmp(&f.a, &plain.a, sizeof f - offsetof(kxv_characteristic, a)), 0);
}

TEST(Characteristic, RowsThatDoNotDetermineItAreRefused) {
    const Coefficients c = {2.5, 1.6, 0.4, -2.0, 0.5, 1.5};
    const Rows full = grid(c);
    // The first n rows of the noise-free grid, with each column cut to the same length.
    auto first = [&](std::size_t n) {
        Rows r = full;
        for (auto* v : {&r.t_G, &r.t_AC, &r.t_E, &r.Q_E, &r.Q_G}) v->resize(n);
        return r;
    };
    // The four rows a 2 x 2 design of the corners spans plus one: 3 rows
    // are too few, 4 that span the space fit exactly.
    Rows four;
    // A base corner and one step along each temperature give four affinely independent rows. That
    // is as many as the unknowns of Q_E's plane, so the fit is exact.
    four.add(70, 20, 5, 0, 0);
    four.add(130, 20, 5, 0, 0);
    four.add(70, 35, 5, 0, 0);
    four.add(70, 20, 15, 0, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        const double d = four.t_G[i] - c.a * four.t_AC[i] + c.e * four.t_E[i];
        four.Q_E[i] = c.s_E * d + c.r_E;
        four.Q_G[i] = c.s_G * d + c.r_G;
    }
    kxv_characteristic f;
    ASSERT_EQ(four.fit(&f), KXV_OK);
    EXPECT_LT(relative(f.a, c.a), 1e-12);
    EXPECT_LT(relative(f.e, c.e), 1e-12);

    struct Case {
        const char* what;
        Rows rows;
        int reason;
        std::size_t rows_fitted, skipped;
    };
    // Dropping the last row leaves three rows, which is too few. It also leaves t_E constant, but
    // the expected reason is too few.
    Rows three = four;
    for (auto* v : {&three.t_G, &three.t_AC, &three.t_E, &three.Q_E, &three.Q_G}) v->pop_back();
    Rows three_and_nan = three;
    // Four rows, but the one holding the NaN is skipped: three are fitted and one skipped, which
    // is still too few.
    three_and_nan.add(100, 30, kNaN, 1, 1);
    Rows flat_E = full, collinear = full, flat_Q = full, no_G = full, huge = full;
    for (std::size_t i = 0; i < full.size(); ++i) {
        // Each variant breaks one column of the full grid. Here t_E is made constant; the next
        // line makes t_AC exactly affine in t_G.
        flat_E.t_E[i] = 7.0;
        collinear.t_AC[i] = 0.25 * full.t_G[i] + 2.0;
        // A constant Q_E makes s_E zero, and a and e divide by it, as a = -b[1] / b[0] shows, so
        // this too is refused as singular.
        flat_Q.Q_E[i] = 9.0;
        // Q_E without t_G: no ddT has it.
        no_G.Q_E[i] = 10.0 - 0.4 * full.t_AC[i] + 0.2 * full.t_E[i];
        huge.Q_G[i] *= 1e300;  // finite, but not their squares
    }
    const Case cases[] = {
        {"no rows", first(0), KXV_FIT_TOO_FEW, 0, 0},
        {"three rows", three, KXV_FIT_TOO_FEW, 3, 0},
        {"three rows and one with a NaN", three_and_nan, KXV_FIT_TOO_FEW, 3, 1},
        {"an evaporator that does not vary", flat_E, KXV_FIT_SINGULAR, full.size(), 0},
        {"t_AC a line in t_G", collinear, KXV_FIT_SINGULAR, full.size(), 0},
        {"a capacity that does not vary", flat_Q, KXV_FIT_SINGULAR, full.size(), 0},
        {"a capacity without t_G", no_G, KXV_FIT_SINGULAR, full.size(), 0},
        {"driving heats whose squares overflow", huge, KXV_FIT_OVERFLOW, full.size(), 0},
    };
    // Every refusal must return KXV_INFEASIBLE, count the rows fitted and skipped, set all ten
    // numbers to NaN, and give a nonempty reason text whose returned length matches what was
    // written.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(k.rows.fit(&f), KXV_INFEASIBLE);
        EXPECT_EQ(f.reason, k.reason);
        EXPECT_EQ(f.rows, k.rows_fitted);
        EXPECT_EQ(f.skipped, k.skipped);
        for (double v : {f.a, f.e, f.s_E, f.r_E, f.s_G, f.r_G, f.rms_E, f.max_E, f.rms_G, f.max_G})
            EXPECT_TRUE(std::isnan(v));
        char text[300];
        const std::size_t length = kxv_fit_reason_text(&f, text, sizeof text);
        EXPECT_EQ(length, std::strlen(text));
        EXPECT_GT(length, 0u);
    }
    // A null buffer of size 0 must be accepted; only that the call returns is checked.
    kxv_fit_reason_text(&f, nullptr, 0);
    char text[300];
    // Two finite rows out of two: the reason text states the four rows needed and how many of the
    // given rows have every value finite.
    first(2).fit(&f);
    kxv_fit_reason_text(&f, text, sizeof text);
    EXPECT_STREQ(text,
                 "the characteristic needs at least 4 rows with every value finite: 2 of 2 have "
                 "them");
    // A successful fit has no reason text: the text is empty and the returned length is 0.
    ASSERT_EQ(full.fit(&f), KXV_OK);
    EXPECT_EQ(kxv_fit_reason_text(&f, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
}

// The bound on dependent columns: t_AC = u + eps v over a 2 x 2 x 2 design
// whose centred columns u, v, w are orthogonal and of unit spread, so that
// the part of t_AC's scaled column t_G's does not explain is eps / sqrt(1 +
// eps^2) of it; the fit is refused at 1e-8 and below.
TEST(Characteristic, DependentColumnsAtTheBound) {
    struct Case {
        double eps;
        bool fitted;
    };
    // Cases on either side of 1e-8: 1.5e-8 still fits and 0.7e-8 is refused. At these sizes eps /
    // sqrt(1 + eps^2) differs from eps only by about eps^3.
    for (const Case& k :
         {Case{1e-7, true}, Case{1.5e-8, true}, Case{0.7e-8, false}, Case{1e-9, false}}) {
        SCOPED_TRACE(k.eps);
        Rows r;
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i pick the signs of u, v and w, giving the 8 corners of a cube:
            // each column sums to zero and any two columns are orthogonal.
            const double u = i & 1 ? 1.0 : -1.0, v = i & 2 ? 1.0 : -1.0, w = i & 4 ? 1.0 : -1.0;
            const double g = 100.0 + 10.0 * u, ac = 30.0 + 5.0 * (u + k.eps * v),
                         ev = 10.0 + 3.0 * w;
            // Exact duties with a = 2.5, e = 1.6, s_E = 0.4, s_G = 0.5 and zero offsets, so only
            // the dependence between columns can make the fit fail.
            r.add(g, ac, ev, 0.4 * (g - 2.5 * ac + 1.6 * ev), 0.5 * (g - 2.5 * ac + 1.6 * ev));
        }
        kxv_characteristic f;
        EXPECT_EQ(r.fit(&f), k.fitted ? KXV_OK : KXV_INFEASIBLE);
        EXPECT_EQ(f.reason, k.fitted ? KXV_FITTED : KXV_FIT_SINGULAR);
    }
}

// Rows of any doubles (huge, tiny, subnormal, NaN, infinite, repeated) give
// either a characteristic of finite numbers or a reason, never both.
TEST(Characteristic, AnyRowsGiveAFitOrAReason) {
    std::mt19937_64 random(5);
    // Values at the edges of double: 1e300, whose square overflows; 1e-300, whose square
    // underflows; a subnormal; signed zeros; NaN; infinities; and 1e150, whose square stays
    // finite.
    const double odd[] = {1e300,    -1e300,    1e-310, -0.0, 0.0,   kNaN,
                          HUGE_VAL, -HUGE_VAL, 1e-300, 7.0,  1e150, -1e150};
    std::uniform_real_distribution<double> uniform(-200.0, 200.0);
    int fitted = 0, refused = 0, overflows = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Rows r;
        // Each trial has 0 to 11 rows, so many trials have fewer than the 4 rows needed.
        const int n = static_cast<int>(random() % 12);
        const int oddness = static_cast<int>(random() % 4);  // 0: plain rows
        for (int i = 0; i < n; ++i) {
            double v[5];
            // With oddness 1, 2 or 3, a value is odd with chance 1/4, 1/3 or 1/2. With oddness 0
            // the && stops before drawing, so every value is uniform.
            for (double& x : v)
                x = oddness && random() % (5 - oddness) == 0 ? odd[random() % std::size(odd)]
                                                             : uniform(random);
            r.add(v[0], v[1], v[2], v[3], v[4]);
        }
        kxv_characteristic f;
        const kxv_status s = r.fit(&f);
        // The status must follow the reason: KXV_OK exactly when the rows were fitted.
        ASSERT_EQ(s, f.reason == KXV_FITTED ? KXV_OK : KXV_INFEASIBLE);
        // Whatever the outcome, every row is either fitted or skipped.
        EXPECT_EQ(f.rows + f.skipped, static_cast<std::size_t>(n));
        const double numbers[] = {f.a, f.e, f.s_E, f.r_E, f.s_G, f.r_G};
        for (double v : numbers) {
            if (f.reason == KXV_FITTED)
                EXPECT_TRUE(std::isfinite(v)) << trial;
            else
                EXPECT_TRUE(std::isnan(v)) << trial;
        }
        ++(f.reason == KXV_FITTED ? fitted : refused);
        overflows += f.reason == KXV_FIT_OVERFLOW;
    }
    // These counts make sure each outcome, overflow included, occurred often enough for the checks
    // above to mean something.
    EXPECT_GT(fitted, 100);
    EXPECT_GT(overflows, 10);
    EXPECT_GT(refused, 100);
}

TEST(Characteristic, BadPointers) {
    const Rows r = grid({2.5, 1.6, 0.4, -2.0, 0.5, 1.5});
    const std::size_t n = r.size();
    kxv_characteristic f;
    // Filling f with 0x5a bytes and keeping a copy exposes any write to it.
    std::memset(&f, 0x5a, sizeof f);
    const kxv_characteristic untouched = f;
    EXPECT_EQ(kxv_characteristic_fit(n, r.t_G.data(), r.t_AC.data(), r.t_E.data(), r.Q_E.data(),
                                     r.Q_G.data(), nullptr),
              KXV_BAD_POINTER);
    const double* columns[5] = {r.t_G.data(), r.t_AC.data(), r.t_E.data(), r.Q_E.data(),
                                r.Q_G.data()};
    // Each column is made null in turn, and the call must refuse before writing anything to f.
    for (int k = 0; k < 5; ++k) {
        const double* c[5];
        std::memcpy(c, columns, sizeof c);
        c[k] = nullptr;
        EXPECT_EQ(kxv_characteristic_fit(n, c[0], c[1], c[2], c[3], c[4], &f), KXV_BAD_POINTER);
        EXPECT_EQ(std::memcmp(&f, &untouched, sizeof f), 0);
    }
    // The fit laid over an array.
    std::vector<double> room(n + sizeof f / sizeof(double) + 1, 1.0);
    auto* over = reinterpret_cast<kxv_characteristic*>(room.data() + n / 2);
    EXPECT_EQ(kxv_characteristic_fit(n, room.data(), columns[1], columns[2], columns[3], columns[4],
                                     over),
              KXV_BAD_OVERLAP);
    // No rows: nothing to read.
    EXPECT_EQ(kxv_characteristic_fit(0, nullptr, nullptr, nullptr, nullptr, nullptr, &f),
              KXV_INFEASIBLE);
    // With no rows the null columns are never read, so the refusal is too few rather than a bad
    // pointer.
    EXPECT_EQ(f.reason, KXV_FIT_TOO_FEW);
}

// Applied to its rows, a fit gives the residuals it states, to the bit.
TEST(Characteristic, AppliedToItsRowsItGivesItsResiduals) {
    const Rows r = grid({2.5, 1.6, 0.4, -2.0, 0.5, 1.5}, 0.2, 11);
    const std::size_t n = r.size();
    kxv_characteristic f;
    ASSERT_EQ(r.fit(&f), KXV_OK);
    std::vector<double> ddT(n), Q_E(n), Q_G(n), only_Q_G(n);
    ASSERT_EQ(kxv_characteristic_apply(&f, n, r.t_G.data(), r.t_AC.data(), r.t_E.data(), ddT.data(),
                                       Q_E.data(), Q_G.data()),
              KXV_OK);
    // Outputs may be null one by one, and Q_G alone must have the same bits as Q_G computed with
    // all three outputs.
    ASSERT_EQ(kxv_characteristic_apply(&f, n, r.t_G.data(), r.t_AC.data(), r.t_E.data(), nullptr,
                                       nullptr, only_Q_G.data()),
              KXV_OK);
    EXPECT_EQ(std::memcmp(Q_G.data(), only_Q_G.data(), n * sizeof(double)), 0);
    double q_E = 0.0, q_G = 0.0, max_E = 0.0, max_G = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Exact equality: apply's ddT must match this very expression.
        EXPECT_EQ(ddT[i], r.t_G[i] - f.a * r.t_AC[i] + f.e * r.t_E[i]);
        const double d_E = r.Q_E[i] - Q_E[i], d_G = r.Q_G[i] - Q_G[i];
        q_E += d_E * d_E;
        q_G += d_G * d_G;
        max_E = std::fmax(max_E, std::fabs(d_E));
        max_G = std::fmax(max_G, std::fabs(d_G));
    }
    // The fit's stated residuals must equal, to the bit, those computed here from apply's duties
    // and summed in row order.
    EXPECT_EQ(max_E, f.max_E);
    EXPECT_EQ(max_G, f.max_G);
    EXPECT_EQ(std::sqrt(q_E / static_cast<double>(n)), f.rms_E);
    EXPECT_EQ(std::sqrt(q_G / static_cast<double>(n)), f.rms_G);

    // A fit without a result gives NaN; bad pointers and overlaps write nothing.
    kxv_characteristic none;
    // Fitting a copy gives finite numbers. Forcing the reason to singular then shows that apply
    // goes by the reason: it refuses and writes NaN even though the numbers are present.
    Rows(r).fit(&none);
    none.reason = KXV_FIT_SINGULAR;
    EXPECT_EQ(kxv_characteristic_apply(&none, n, r.t_G.data(), r.t_AC.data(), r.t_E.data(),
                                       ddT.data(), nullptr, nullptr),
              KXV_INFEASIBLE);
    for (double d : ddT) EXPECT_TRUE(std::isnan(d));
    // Filled with 1.0 so the refused calls below can be shown to write nothing.
    std::fill(ddT.begin(), ddT.end(), 1.0);
    EXPECT_EQ(kxv_characteristic_apply(nullptr, n, r.t_G.data(), r.t_AC.data(), r.t_E.data(),
                                       ddT.data(), nullptr, nullptr),
              KXV_BAD_POINTER);
    EXPECT_EQ(kxv_characteristic_apply(&f, n, r.t_G.data(), nullptr, r.t_E.data(), ddT.data(),
                                       nullptr, nullptr),
              KXV_BAD_POINTER);
    // A copy of t_G given as both the t_G input and the Q_E output is an overlap.
    std::vector<double> t_G = r.t_G;
    EXPECT_EQ(kxv_characteristic_apply(&f, n, t_G.data(), r.t_AC.data(), r.t_E.data(), nullptr,
                                       t_G.data(), nullptr),
              KXV_BAD_OVERLAP);
    // ddT and ddT + 1 share n - 1 elements.
    EXPECT_EQ(kxv_characteristic_apply(&f, n, r.t_G.data(), r.t_AC.data(), r.t_E.data(), ddT.data(),
                                       ddT.data() + 1, nullptr),
              KXV_BAD_OVERLAP);
    for (double d : ddT) EXPECT_EQ(d, 1.0);
    EXPECT_EQ(t_G, r.t_G);
    // With no rows, every pointer may be null.
    EXPECT_EQ(kxv_characteristic_apply(&f, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              KXV_OK);
}

// Column `name` of machine m's rating rows.
int column(kxv_machine m, const char* name) {
    // Scans the rating columns until describe stops returning KXV_OK, and returns the first index
    // whose name matches.
    kxv_machine_input in;
    for (int k = 0; kxv_rating_input_describe(m, KXV_RATING, k, &in) == KXV_OK; ++k)
        if (std::strcmp(in.name, name) == 0) return k;
    // On no match it records a failure but returns 0, so the caller can go on.
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// The default of the named rating column; the maps leave such columns unset.
double default_of(kxv_machine m, const char* name) {
    kxv_machine_input in;
    kxv_rating_input_describe(m, KXV_RATING, column(m, name), &in);
    return in.default_value;
}

// A map of a chiller's ratings over its heat source's, its cooling water's
// and its chilled water's inlets (every other column at its default: the
// worked machine).
struct Map {
    kxv_machine machine;
    std::vector<double> hot, cooling, chilled;
    std::vector<kxv_rating_result> rated;
    // Columns left null take their defaults. The three that are set point into this Map's own
    // vectors, so a copy of a Map would still point at the original's data.
    const double* inputs[KXV_RATING_COLUMNS] = {};
    // Hot inlets run from hot_from to hot_to by hot_step, cooling inlets are 20, 27.5 and 35,
    // chilled inlets 5, 10 and 15. The single effect's 70 to 130 by 10 gives 7 x 3 x 3 = 63 rows;
    // the double effect's 140 to 180 gives 45.
    Map(kxv_machine m, double hot_from, double hot_to, double hot_step) : machine(m) {
        for (double h = hot_from; h <= hot_to; h += hot_step)
            for (double c = 20.0; c <= 35.0; c += 7.5)
                for (double e = 5.0; e <= 15.0; e += 5.0) {
                    hot.push_back(h);
                    cooling.push_back(c);
                    chilled.push_back(e);
                }
        rated.resize(hot.size());
        inputs[column(m, "T_hot")] = hot.data();
        inputs[column(m, "T_cooling")] = cooling.data();
        inputs[column(m, "T_chilled")] = chilled.data();
        // Rated on two threads. The call's status is not checked here; the tests check each row's
        // reason instead.
        kxv_rating_array(m, KXV_RATING, hot.size(), inputs, rated.data(), 2);
    }
};

// The worked single effect on hot water 70 to 130 degC, and the worked
// double effect on hot water 140 to 180 degC.
const Map& worked_map(kxv_machine m = KXV_SINGLE_EFFECT) {
    // Function-local statics: each map is rated once, on first use, and shared by every test that
    // asks for it.
    static const Map single(KXV_SINGLE_EFFECT, 70.0, 130.0, 10.0);
    static const Map double_effect(KXV_DOUBLE_EFFECT, 140.0, 180.0, 10.0);
    return m == KXV_SINGLE_EFFECT ? single : double_effect;
}

// The rows of real ratings: each circuit's mean temperature is its inlet
// less half its duty over its capacity rate (the circuits' balances), the
// duties the machine's; a row without a result is NaN throughout and the
// fit leaves it out.
TEST(Characteristic, RowsOfTheWorkedChillersRatings) {
    for (const kxv_machine machine : {KXV_SINGLE_EFFECT, KXV_DOUBLE_EFFECT}) {
        SCOPED_TRACE(machine);
        const Map& m = worked_map(machine);
        const std::size_t n = m.hot.size();
        std::vector<double> t_G(n), t_AC(n), t_E(n), Q_E(n), Q_G(n);
        // All five columns are written at once for every row, and rows with a refused rating must
        // come back as NaN rows.
        ASSERT_EQ(kxv_rating_characteristic_rows(machine, KXV_RATING, n, m.inputs, m.rated.data(),
                                                 t_G.data(), t_AC.data(), t_E.data(), Q_E.data(),
                                                 Q_G.data()),
                  KXV_OK);
        // The circuits' capacity rates: their defaults.
        const double C[3] = {default_of(machine, "m_hot") * default_of(machine, "cp_hot"),
                             default_of(machine, "m_cooling") * default_of(machine, "cp_cooling"),
                             default_of(machine, "m_chilled") * default_of(machine, "cp_chilled")};
        std::size_t refused = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const kxv_rating_result& r = m.rated[i];
            if (r.reason != KXV_RATED) {
                ++refused;
                for (double v : {t_G[i], t_AC[i], t_E[i], Q_E[i], Q_G[i]})
                    EXPECT_TRUE(std::isnan(v));
                continue;
            }
            const kxv_machine_result& x = r.machine;
            EXPECT_EQ(Q_E[i], x.Q_evap);
            EXPECT_EQ(Q_G[i], x.Q_gen);
            // A circuit's mean temperature is the mean of its inlet and outlet. The hot water's
            // outlet is its inlet less Q_gen / C, so the mean is the inlet less Q_gen / (2 C):
            // inlet 100, Q_gen 20 and C 4 give 97.5. The cooling water takes up both Q_abs and
            // Q_cond and warms, hence the plus sign.
            EXPECT_NEAR(t_G[i], m.hot[i] - x.Q_gen / (2.0 * C[0]), 1e-11);
            EXPECT_NEAR(t_AC[i], m.cooling[i] + (x.Q_abs + x.Q_cond) / (2.0 * C[1]), 1e-11);
            EXPECT_NEAR(t_E[i], m.chilled[i] - x.Q_evap / (2.0 * C[2]), 1e-11);
        }
        EXPECT_GT(refused, 0u);  // the hottest water crystallises or freezes the evaporator
        EXPECT_LT(refused, n / 2);

        kxv_characteristic f;
        ASSERT_EQ(kxv_characteristic_fit(n, t_G.data(), t_AC.data(), t_E.data(), Q_E.data(),
                                         Q_G.data(), &f),
                  KXV_OK);
        // The fit skips the NaN rows of the refused ratings, and only those.
        EXPECT_EQ(f.skipped, refused);
        EXPECT_EQ(f.rows, n - refused);
        // A chiller's shape: capacity and driving heat rise with ddT, the
        // cooling water weighs more than the chilled water, and the line holds
        // the capacity within a few percent of its span.
        EXPECT_GT(f.s_E, 0.0);
        EXPECT_GT(f.s_G, 0.0);
        EXPECT_GT(f.a, 1.0);
        EXPECT_GT(f.e, 0.0);
        EXPECT_LT(f.e, f.a);
        // The span of the finite capacities, against which the fit's root mean square must stay
        // small.
        double low = INFINITY, high = -INFINITY;
        for (double q : Q_E)
            if (!std::isnan(q)) low = std::fmin(low, q), high = std::fmax(high, q);
        EXPECT_LT(f.rms_E, 0.05 * (high - low));
        // Printed so the fitted shape of each worked machine can be read; nothing checks it.
        std::printf(
            "a %.6f e %.6f s_E %.6f r_E %.6f s_G %.6f r_G %.6f; rms/max Q_E %.4f/%.4f "
            "Q_G %.4f/%.4f kW; %zu rows, %zu skipped\n",
            f.a, f.e, f.s_E, f.r_E, f.s_G, f.r_G, f.rms_E, f.max_E, f.rms_G, f.max_G, f.rows,
            f.skipped);

        // The outputs one at a time give the same bits; sizings have rows too.
        std::vector<double> alone(n);
        // Only t_AC is requested; the other outputs are null.
        ASSERT_EQ(kxv_rating_characteristic_rows(machine, KXV_RATING, n, m.inputs, m.rated.data(),
                                                 nullptr, alone.data(), nullptr, nullptr, nullptr),
                  KXV_OK);
        EXPECT_EQ(std::memcmp(alone.data(), t_AC.data(), n * sizeof(double)), 0);
        kxv_rating_result sized;
        // A sizing takes no input columns, so this is one row at the defaults.
        ASSERT_EQ(kxv_rating_array(machine, KXV_SIZING, 1, nullptr, &sized, 1), KXV_OK);
        double g, ac, e, qe, qg;
        ASSERT_EQ(kxv_rating_characteristic_rows(machine, KXV_SIZING, 1, nullptr, &sized, &g, &ac,
                                                 &e, &qe, &qg),
                  KXV_OK);
        // The worked circuits at their defaults.
        EXPECT_NEAR(g, default_of(machine, "T_hot") - sized.machine.Q_gen / (2.0 * C[0]), 1e-11);
        EXPECT_NEAR(e, default_of(machine, "T_chilled") - sized.machine.Q_evap / (2.0 * C[2]),
                    1e-11);
        EXPECT_NEAR(ac,
                    default_of(machine, "T_cooling") +
                        (sized.machine.Q_abs + sized.machine.Q_cond) / (2.0 * C[1]),
                    1e-11);
        // In a sizing, the capacity row is the result's capacity field.
        EXPECT_EQ(qe, sized.machine.capacity);
    }
}

TEST(Characteristic, RowsRefuseBadCalls) {
    const Map& m = worked_map();
    const std::size_t n = m.hot.size();
    std::vector<double> out(n, 1.0), other(n, 1.0);
    const kxv_rating_result* r = m.rated.data();
    // The heat transformer has no characteristic rows, so the call is refused as a bad function,
    // as is kind 3 on the next call.
    EXPECT_EQ(kxv_rating_characteristic_rows(KXV_HEAT_TRANSFORMER, KXV_RATING, n, m.inputs, r,
                                             out.data(), nullptr, nullptr, nullptr, nullptr),
              KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_rating_characteristic_rows(KXV_SINGLE_EFFECT, 3, n, m.inputs, r, out.data(),
                                             nullptr, nullptr, nullptr, nullptr),
              KXV_BAD_FUNCTION);
    // Null results with rows to read count as a bad pointer.
    EXPECT_EQ(kxv_rating_characteristic_rows(KXV_SINGLE_EFFECT, KXV_RATING, n, m.inputs, nullptr,
                                             out.data(), nullptr, nullptr, nullptr, nullptr),
              KXV_BAD_POINTER);
    // An output over an input, over another output.
    std::vector<double> hot = m.hot;
    const double* inputs[KXV_RATING_COLUMNS] = {};
    // The copy of the hot inlets serves as input column 6 and as the t_G output: an output over an
    // input.
    inputs[6] = hot.data();
    EXPECT_EQ(kxv_rating_characteristic_rows(KXV_SINGLE_EFFECT, KXV_RATING, n, inputs, r,
                                             hot.data(), nullptr, nullptr, nullptr, nullptr),
              KXV_BAD_OVERLAP);
    EXPECT_EQ(kxv_rating_characteristic_rows(KXV_SINGLE_EFFECT, KXV_RATING, n, m.inputs, r,
                                             out.data(), nullptr, nullptr, out.data() + 1, nullptr),
              KXV_BAD_OVERLAP);
    // Neither refused call may have written anything.
    EXPECT_EQ(hot, m.hot);
    EXPECT_EQ(out, other);
    // With no rows, null pointers throughout are accepted.
    EXPECT_EQ(kxv_rating_characteristic_rows(KXV_SINGLE_EFFECT, KXV_RATING, 0, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr),
              KXV_OK);

    kxv_machine_input q;
    // Every characteristic quantity has descriptive words. Index 5, after the five row columns, is
    // ddT in K.
    for (int k = 0; k < KXV_CHARACTERISTIC_QUANTITIES; ++k) {
        ASSERT_EQ(kxv_rating_characteristic_describe(KXV_SINGLE_EFFECT, k, &q), KXV_OK);
        EXPECT_GT(std::strlen(q.words), 0u);
    }
    kxv_rating_characteristic_describe(KXV_SINGLE_EFFECT, 5, &q);
    EXPECT_STREQ(q.name, "ddT");
    EXPECT_STREQ(q.unit, "K");
    EXPECT_EQ(
        kxv_rating_characteristic_describe(KXV_SINGLE_EFFECT, KXV_CHARACTERISTIC_QUANTITIES, &q),
        KXV_BAD_FUNCTION);
    // describe refuses the heat transformer and a null output, as the rows call does.
    EXPECT_EQ(kxv_rating_characteristic_describe(KXV_HEAT_TRANSFORMER, 0, &q), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_rating_characteristic_describe(KXV_SINGLE_EFFECT, 0, nullptr), KXV_BAD_POINTER);
}

TEST(Characteristic, FieldsAndReasonsDescribeThemselves) {
    const int n = kxv_characteristic_field_count();
    kxv_machine_field field;
    std::size_t end = 0;
    std::vector<std::string> names;
    // The fields are walked in order. Each must start at or after the end of the one before, with
    // its size taken from its type.
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(kxv_characteristic_field_describe(k, &field), KXV_OK);
        EXPECT_GE(field.offset, end) << field.name;
        end = field.offset + (field.type == KXV_FIELD_INT    ? sizeof(int)
                              : field.type == KXV_FIELD_SIZE ? sizeof(std::size_t)
                                                             : sizeof(double));
        EXPECT_EQ(field.rows, 1);
        EXPECT_EQ(field.columns, 1);
        EXPECT_GT(std::strlen(field.meaning), 0u);
        names.emplace_back(field.name);
    }
    // The last field ends where the struct ends, so in order the fields reach the struct's end.
    EXPECT_EQ(end, sizeof(kxv_characteristic));
    EXPECT_EQ(names.front(), "reason");
    EXPECT_EQ(kxv_characteristic_field_describe(n, &field), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_characteristic_field_describe(-1, &field), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_characteristic_field_describe(0, nullptr), KXV_BAD_POINTER);
    // The offsets are the members'.
    kxv_characteristic_field_describe(3, &field);
    EXPECT_EQ(field.offset, offsetof(kxv_characteristic, a));
    EXPECT_STREQ(field.name, "a");

    kxv_reason_info info;
    // Reasons are numbered 0 to KXV_FIT_REASON_COUNT - 1 and each describes itself with its own
    // id; the count itself is refused.
    for (int r = 0; r < KXV_FIT_REASON_COUNT; ++r) {
        ASSERT_EQ(kxv_fit_reason_describe(static_cast<kxv_fit_reason>(r), &info), KXV_OK);
        EXPECT_EQ(info.id, r);
    }
    EXPECT_EQ(kxv_fit_reason_describe(KXV_FIT_REASON_COUNT, &info), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_fit_reason_describe(KXV_FITTED, nullptr), KXV_BAD_POINTER);
}

}  // namespace
