// log(1 + x) and exp(x) - 1 from log and exp alone: within a few ulps of
// the C library's log1p and expm1 across the arguments the rating meets and
// beyond, exact where the answer is x itself, and right at the ends.
#include "log_exp.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

namespace mc = kxv::machines;

// The distance in ulps between two finite doubles of the same sign.
std::int64_t ulps(double a, double b) {
    std::int64_t ia, ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return ia > ib ? ia - ib : ib - ia;
}

TEST(LogExp, WithinAFewUlpsOfTheCLibrarys) {
    std::mt19937_64 rng(17);
    std::int64_t worst_log = 0, worst_exp = 0;
    for (int i = 0; i < 200000; ++i) {
        // Magnitudes from 1e-12 to 1e3, both signs for exp, above -1 for log.
        const double m = std::pow(10.0, std::uniform_real_distribution<double>(-12.0, 3.0)(rng));
        const double x = std::uniform_int_distribution<int>(0, 1)(rng) ? m : -m;
        const double lx = x > -1.0 ? x : -m / (1.0 + m);
        worst_log = std::max(worst_log, ulps(mc::log_one_plus(lx), std::log1p(lx)));
        if (std::fabs(x) < 700.0)
            worst_exp = std::max(worst_exp, ulps(mc::exp_minus_one(x), std::expm1(x)));
    }
    std::printf("worst: log_one_plus %lld ulps, exp_minus_one %lld ulps\n",
                static_cast<long long>(worst_log), static_cast<long long>(worst_exp));
    EXPECT_LE(worst_log, 4);  // 2 against glibc's; other C libraries round their own differently
    EXPECT_LE(worst_exp, 4);
}

TEST(LogExp, AtTheEnds) {
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (double x : {0.0, -0.0, 1e-300, -1e-300, tiny, 1e-17}) {
        EXPECT_EQ(mc::log_one_plus(x), x);
        EXPECT_EQ(mc::exp_minus_one(x), x);
        EXPECT_EQ(std::signbit(mc::log_one_plus(x)), std::signbit(x));
    }
    EXPECT_EQ(mc::log_one_plus(-1.0), -inf);
    EXPECT_TRUE(std::isnan(mc::log_one_plus(-2.0)));
    EXPECT_EQ(mc::log_one_plus(inf), inf);
    EXPECT_EQ(mc::log_one_plus(1e308), std::log1p(1e308));
    EXPECT_EQ(mc::exp_minus_one(-inf), -1.0);
    EXPECT_EQ(mc::exp_minus_one(-800.0), -1.0);
    EXPECT_EQ(mc::exp_minus_one(inf), inf);
    EXPECT_EQ(mc::exp_minus_one(800.0), inf);
    EXPECT_TRUE(std::isnan(mc::log_one_plus(std::nan(""))));
    EXPECT_TRUE(std::isnan(mc::exp_minus_one(std::nan(""))));
}

}  // namespace
