// The single effect from its water circuits, side by side in one run, best
// of three each:
//   - the design evaluation of the operating points a map of ratings gives
//     (kxv_single_effect_array), per design;
//   - the sizing of those same designs with their circuits, and its ratio
//     to the design evaluation;
//   - the rating of the map from a cold start, on one thread and on two,
//     and its ratio to the design evaluation;
//   - the capacity target (KXV_CAPACITY) of the capacities the first 20
//     ratings with a result found, and its ratio to their ratings.
// The map: hot water 70 to 130 degC, cooling water 20 to 35 degC, chilled
// water 5 to 15 degC, at the worked design's conductances. Then the double
// effect's design evaluation, sizing and rating on its own map (an eighth
// as many ratings), one thread; and the heat transformer's on its map, as
// many ratings as the single effect's, on one and two threads (see
// heat_transformer). Prints tables; the first argument, if any, is the
// number of ratings (about).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kxv.h"

namespace {

template <class F>
double best_of_three(F&& f) {
    double best = 1e300;
    for (int k = 0; k < 3; ++k) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// The double effect: the same side by side on its map (hot water 140 to 180
// degC, cooling water 20 to 35 degC, chilled water 5 to 15 degC, at the
// worked double effect's conductances), one thread.
void double_effect(int side) {
    std::vector<double> hot, cooling, chilled;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k) {
                hot.push_back(140.0 + 40.0 * i / (side - 1));
                cooling.push_back(20.0 + 15.0 * j / (side - 1));
                chilled.push_back(5.0 + 10.0 * k / (side - 1));
            }
    const std::size_t n = hot.size();
    constexpr int kHot = 8, kCooling = 11, kChilled = 14;  // the circuits' columns
    const double* rate_in[KXV_RATING_COLUMNS] = {nullptr};
    rate_in[kHot] = hot.data();
    rate_in[kCooling] = cooling.data();
    rate_in[kChilled] = chilled.data();
    std::vector<kxv_rating_result> rated(n);
    kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_RATING, n, rate_in, rated.data(), 1);

    // The operating points that have one, as designs with their circuits,
    // and the ratings of those alone.
    std::vector<std::vector<double>> cols(KXV_RATING_COLUMNS);
    double passes = 0.0, evaluations = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const kxv_rating_result& r = rated[i];
        if (r.reason != KXV_RATED) continue;
        passes += r.passes;
        evaluations += r.evaluations;
        for (int k = 0; k < 8; ++k) cols[k].push_back(r.machine.design[k]);
        cols[kHot].push_back(hot[i]);
        cols[kCooling].push_back(cooling[i]);
        cols[kChilled].push_back(chilled[i]);
    }
    const std::size_t m = cols[0].size();
    if (m == 0) return;
    const double* size_in[KXV_RATING_COLUMNS] = {nullptr};
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, kHot, kCooling, kChilled}) size_in[k] = cols[k].data();
    const double* only[KXV_RATING_COLUMNS] = {nullptr};
    for (int k : {kHot, kCooling, kChilled}) only[k] = cols[k].data();
    std::vector<kxv_rating_result> sized(m), rated_only(m);
    std::vector<kxv_machine_result> designs(m);
    const double t_design =
        best_of_three([&] { kxv_machine_array(KXV_DOUBLE_EFFECT, m, size_in, designs.data(), 1); });
    const double t_size = best_of_three(
        [&] { kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_SIZING, m, size_in, sized.data(), 1); });
    const double t_rate = best_of_three(
        [&] { kxv_rating_array(KXV_DOUBLE_EFFECT, KXV_RATING, m, only, rated_only.data(), 1); });

    const double us = 1e6;
    std::printf(
        "double effect: %zu ratings, %zu with an operating point (%.2f Newton passes, %.2f "
        "machines computed each)\n",
        n, m, passes / m, evaluations / m);
    std::printf("| design µs | sizing µs | sizing / design | rating µs | rating / design |\n");
    std::printf("|---|---|---|---|---|\n");
    std::printf("| %.1f | %.1f | %.2f | %.1f | %.1f |\n", t_design / m * us, t_size / m * us,
                t_size / t_design, t_rate / m * us, t_rate / t_design);
}

// The heat transformer from its circuits, the same way: a map of waste heat
// 70 to 100 degC (both circuits), cooling water 15 to 35 degC and the
// process stream entering at 90 to 140 degC, at the worked design's
// conductances (every other column at its default); the design evaluation
// of its operating points, their sizing and their ratings alone.
void heat_transformer(long wanted) {
    const int side = std::max(2, static_cast<int>(std::cbrt(static_cast<double>(wanted))));
    std::vector<double> waste, cooling, process;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k) {
                waste.push_back(70.0 + 30.0 * i / (side - 1));
                cooling.push_back(15.0 + 20.0 * j / (side - 1));
                process.push_back(90.0 + 50.0 * k / (side - 1));
            }
    const std::size_t n = waste.size();
    const double* rate_in[KXV_RATING_COLUMNS] = {nullptr};
    rate_in[6] = rate_in[9] = waste.data();
    rate_in[12] = cooling.data();
    rate_in[15] = process.data();
    std::vector<kxv_rating_result> rated(n), rated_two(n);
    const double t_rate = best_of_three(
        [&] { kxv_rating_array(KXV_HEAT_TRANSFORMER, KXV_RATING, n, rate_in, rated.data(), 1); });
    const double t_rate_two = best_of_three([&] {
        kxv_rating_array(KXV_HEAT_TRANSFORMER, KXV_RATING, n, rate_in, rated_two.data(), 2);
    });

    std::vector<std::vector<double>> cols(KXV_RATING_COLUMNS);
    double passes = 0.0, evaluations = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const kxv_rating_result& r = rated[i];
        if (r.reason != KXV_RATED) continue;
        passes += r.passes;
        evaluations += r.evaluations;
        for (int k = 0; k < 6; ++k) cols[k].push_back(r.machine.design[k]);
        cols[6].push_back(waste[i]);
        cols[12].push_back(cooling[i]);
        cols[15].push_back(process[i]);
    }
    const std::size_t m = cols[0].size();
    if (m == 0) return;
    const double* size_in[KXV_RATING_COLUMNS] = {nullptr};
    for (int k : {0, 1, 2, 3, 4, 5, 6, 12, 15}) size_in[k] = cols[k].data();
    size_in[9] = cols[6].data();
    std::vector<kxv_rating_result> sized(m);
    std::vector<kxv_machine_result> designs(m);
    const double t_size = best_of_three(
        [&] { kxv_rating_array(KXV_HEAT_TRANSFORMER, KXV_SIZING, m, size_in, sized.data(), 1); });
    const double t_design = best_of_three(
        [&] { kxv_machine_array(KXV_HEAT_TRANSFORMER, m, size_in, designs.data(), 1); });
    const double* only[KXV_RATING_COLUMNS] = {nullptr};
    only[6] = only[9] = cols[6].data();
    only[12] = cols[12].data();
    only[15] = cols[15].data();
    std::vector<kxv_rating_result> rated_only(m);
    const double t_rate_only = best_of_three(
        [&] { kxv_rating_array(KXV_HEAT_TRANSFORMER, KXV_RATING, m, only, rated_only.data(), 1); });

    const double us = 1e6;
    std::printf(
        "\nheat transformer: %zu ratings, %zu with an operating point (%.2f Newton passes, %.2f "
        "machines computed each)\n",
        n, m, passes / m, evaluations / m);
    std::printf(
        "| design µs | sizing µs | sizing / design | rating µs | rating / design | "
        "map µs per rating (1 thread) | 2 threads | 1 / 2 threads |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.1f | %.2f |\n", t_design / m * us,
                t_size / m * us, t_size / t_design, t_rate_only / m * us, t_rate_only / t_design,
                t_rate / n * us, t_rate_two / n * us, t_rate / t_rate_two);
}
}  // namespace

int main(int argc, char** argv) {
    const long wanted = argc > 1 ? std::atol(argv[1]) : 1000;
    const int side = std::max(2, static_cast<int>(std::cbrt(static_cast<double>(wanted))));
    std::vector<double> hot, cooling, chilled;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k) {
                hot.push_back(70.0 + 60.0 * i / (side - 1));
                cooling.push_back(20.0 + 15.0 * j / (side - 1));
                chilled.push_back(5.0 + 10.0 * k / (side - 1));
            }
    const std::size_t n = hot.size();
    const double* rate_in[KXV_RATING_COLUMNS] = {nullptr};
    rate_in[6] = hot.data();
    rate_in[9] = cooling.data();
    rate_in[12] = chilled.data();
    std::vector<kxv_rating_result> rated(n), rated_two(n);
    const double t_rate = best_of_three(
        [&] { kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, n, rate_in, rated.data(), 1); });
    const double t_rate_two = best_of_three(
        [&] { kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, n, rate_in, rated_two.data(), 2); });

    // The operating points that have one, as designs with their circuits.
    std::vector<std::vector<double>> size_cols(KXV_RATING_COLUMNS);
    double passes = 0.0, evaluations = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const kxv_rating_result& r = rated[i];
        if (r.reason != KXV_RATED) continue;
        passes += r.passes;
        evaluations += r.evaluations;
        for (int k = 0; k < 6; ++k) size_cols[k].push_back(r.machine.design[k]);
        size_cols[6].push_back(hot[i]);
        size_cols[9].push_back(cooling[i]);
        size_cols[12].push_back(chilled[i]);
    }
    const std::size_t m = size_cols[0].size();
    const double* size_in[KXV_RATING_COLUMNS] = {nullptr};
    for (int k : {0, 1, 2, 3, 4, 5, 6, 9, 12}) size_in[k] = size_cols[k].data();
    std::vector<kxv_rating_result> sized(m);
    std::vector<kxv_machine_result> designs(m);
    const double t_size = best_of_three(
        [&] { kxv_rating_array(KXV_SINGLE_EFFECT, KXV_SIZING, m, size_in, sized.data(), 1); });
    const double t_design =
        best_of_three([&] { kxv_machine_array(KXV_SINGLE_EFFECT, m, size_in, designs.data(), 1); });
    // The ratings that have a result, alone: their share of the map's time.
    std::vector<const double*> only(KXV_RATING_COLUMNS, nullptr);
    std::vector<double> only_hot, only_cool, only_chill;
    for (std::size_t i = 0; i < n; ++i)
        if (rated[i].reason == KXV_RATED) {
            only_hot.push_back(hot[i]);
            only_cool.push_back(cooling[i]);
            only_chill.push_back(chilled[i]);
        }
    only[6] = only_hot.data();
    only[9] = only_cool.data();
    only[12] = only_chill.data();
    std::vector<kxv_rating_result> rated_only(m);
    const double t_rate_only = best_of_three([&] {
        kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, m, only.data(), rated_only.data(), 1);
    });

    // Capacity targets: the capacities of the first ratings with a result.
    const std::size_t t = std::min<std::size_t>(m, 20);
    std::vector<double> target(t);
    for (std::size_t i = 0; i < t; ++i) target[i] = rated_only[i].machine.Q_evap;
    std::vector<const double*> cap(only);
    cap[5] = target.data();
    std::vector<kxv_rating_result> targeted(t), rated_t(t);
    const double t_capacity = best_of_three([&] {
        kxv_rating_array(KXV_SINGLE_EFFECT, KXV_CAPACITY, t, cap.data(), targeted.data(), 1);
    });
    const double t_rate_t = best_of_three([&] {
        kxv_rating_array(KXV_SINGLE_EFFECT, KXV_RATING, t, only.data(), rated_t.data(), 1);
    });
    std::size_t reached = 0;
    for (const kxv_rating_result& r : targeted) reached += r.reason == KXV_RATED;

    const double us = 1e6;
    std::printf(
        "%zu ratings, %zu with an operating point (%.2f Newton passes, %.2f machines "
        "computed each)\n",
        n, m, passes / m, evaluations / m);
    std::printf(
        "| design µs | sizing µs | sizing / design | rating µs | rating / design | "
        "map µs per rating (1 thread) | 2 threads | 1 / 2 threads |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| %.1f | %.1f | %.2f | %.1f | %.1f | %.1f | %.1f | %.2f |\n", t_design / m * us,
                t_size / m * us, t_size / t_design, t_rate_only / m * us, t_rate_only / t_design,
                t_rate / n * us, t_rate_two / n * us, t_rate / t_rate_two);
    std::printf("capacity targets: %zu of %zu reached, %.1f µs each, %.1f ratings' time\n", reached,
                t, t_capacity / t * us, t_capacity / t_rate_t);
    // The double effect, on a map an eighth as large.
    double_effect(std::max(2, static_cast<int>(std::cbrt(wanted / 8.0))));
    // The heat transformer, on a map as large as the single effect's.
    heat_transformer(wanted);
    return 0;
}
