// The C API against the module's exports, state by state: the same bits for
// every result (NaN where the export refuses a state and returns 0.0), the
// export's message as the last of the state's range texts, the flag bits
// where the export returns its flag; the array calls give the scalar calls'
// bits on any number of threads; and each way a call can be refused.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "capi_faces.hpp"
#include "equilibrium_slopes.hpp"
#include "kxv.h"
#include "test_support.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

#if defined(KXVLIBR_SANITIZED)
constexpr int kScale = 2;  // sanitized builds run a coarser grid
#else
constexpr int kScale = 1;
#endif

// The export's result and what the host's buffer and mode word show.
struct ModuleCall {
    double out[5];
    int mode;
    std::string text;
};

// One call of an export through real value lists, as a host makes it.
ModuleCall call_module(void* fn, int outputs, const double* in, int n_in) {
    ValueNode inputs[3], outs[5];
    for (int i = 0; i < n_in; ++i) inputs[i] = {in[i], i + 1 < n_in ? &inputs[i + 1] : nullptr};
    for (int i = 0; i < outputs; ++i) outs[i] = {0.0, i + 1 < outputs ? &outs[i + 1] : nullptr};
    ModuleCall c{};
    char text[256] = "";
    c.mode = 0;
    if (outputs == 0) {
        c.out[0] = reinterpret_cast<kxvcaller::FunctionFn>(fn)(text, &c.mode, inputs);
    } else {
        reinterpret_cast<kxvcaller::ProcedureFn>(fn)(text, &c.mode, inputs, outs);
        for (int i = 0; i < outputs; ++i) c.out[i] = outs[i].value;
    }
    c.text = text;
    return c;
}

using kxvtest::Face;
using kxvtest::kFaces;

const Face& face(const char* name) {
    for (const Face& f : kFaces)
        if (f.name == name) return f;
    std::abort();
}

// n values from lo to hi, then the values no range holds.
std::vector<double> axis(double lo, double hi, int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(lo + (hi - lo) * i / (n - 1));
    for (double odd : {kNaN, kInf, -kInf, -0.0}) v.push_back(odd);
    return v;
}

// The states of a face: about 10^5 (fewer in sanitized builds), inside and
// outside every range, as columns of inputs.
std::vector<std::vector<double>> states(const Face& f) {
    // The input kinds in order, by the export's calling sequence.
    const std::string seq = f.f == KXV_T_SAT     ? "PX"
                            : f.f == KXV_X_SAT   ? "TP"
                            : f.f == KXV_FLASH   ? "HPX"
                            : f.f == KXV_T_CRYST ? "X"
                                                 : std::string("TXP");
    const int per_axis = f.inputs == 1   ? 100000 / kScale
                         : f.inputs == 2 ? 312 / kScale
                                         : 44 / kScale;
    std::vector<std::vector<double>> axes;
    for (int k = 0; k < f.inputs; ++k) {
        switch (seq[k]) {
            case 'T':
                axes.push_back(axis(-60, 360, per_axis));
                break;
            case 'X':
                axes.push_back(axis(-0.1, 1.05, per_axis));
                break;
            case 'P':
                axes.push_back(axis(-5, 700, per_axis));
                break;
            case 'H':
                axes.push_back(axis(-300, 2800, per_axis));
                break;
        }
    }
    std::vector<std::vector<double>> cols(f.inputs);
    std::vector<std::size_t> idx(f.inputs, 0);
    for (;;) {
        for (int k = 0; k < f.inputs; ++k) cols[k].push_back(axes[k][idx[k]]);
        int k = f.inputs - 1;
        while (k >= 0 && ++idx[k] == axes[k].size()) idx[k--] = 0;
        if (k < 0) break;
    }
    return cols;
}

bool same(double a, double b) { return kxvtest::same_bits(a, b); }

// The same bits, except that a NaN is a NaN: which operand's NaN an
// operation passes on when two meet depends on the registers the compiler
// picks (a sanitized build picks others), not on the source.
bool same_result(double a, double b) { return (std::isnan(a) && std::isnan(b)) || same(a, b); }

// The last line of the state's range texts: what the export's buffer holds.
std::string last_message(kxv_function f, kxv_status s) {
    char text[512];
    const std::size_t n = kxv_message(f, s, text, sizeof text);
    EXPECT_LT(n, sizeof text);
    const char* nl = std::strrchr(text, '\n');
    return nl ? nl + 1 : text;
}

TEST(CApi, EveryFunctionAgreesWithItsExportStateByState) {
    for (const Face& f : kFaces) {
        SCOPED_TRACE(f.name);
        if (f.export_name.empty()) continue;  // the C API's own: HeatOfAbsorption below
        void* fn = kxvcaller::find_export(kxvtest::module(), f.export_name.c_str());
        ASSERT_NE(fn, nullptr);
        const auto cols = states(f);
        const std::size_t n = cols[0].size();
        if (kScale == 1) {
            EXPECT_GE(n, f.inputs == 3 ? 80000u : 95000u);
        }
        const int outs = f.outputs == 0 ? 1 : f.outputs;
        int refused = 0, flagged = 0, warned = 0, failures = 0;
        for (std::size_t i = 0; i < n && failures < 10; ++i) {
            double in[3];
            for (int k = 0; k < f.inputs; ++k) in[k] = cols[k][i];
            const ModuleCall m = call_module(fn, f.outputs, in, f.inputs);
            double out[5];
            const kxv_status s = f.scalar(in, out);
            const bool refuses = (s & KXV_REFUSED) != 0;
            bool ok = (s & KXV_CALL_BITS) == 0;
            for (int k = 0; k < outs; ++k)
                ok &=
                    refuses ? std::isnan(out[k]) && m.out[k] == 0.0 : same_result(out[k], m.out[k]);
            ok &= m.text == ((s & KXV_RANGE_BITS) ? last_message(f.f, s) : std::string());
            if (f.outputs == 0) ok &= m.mode == ((s & KXV_RANGE_BITS) ? -5 : 0);
            // A flag bit exactly where an output of the export holds its flag:
            // the result's (or q's) flag, and the flash's T and hv.
            const double flag = f.f == KXV_T_CRYST                ? -9999.0
                                : f.f == KXV_ACTIVITY_COEFFICIENT ? 999.0
                                                                  : 9999.0;
            kxv_status flags = 0;
            if (!refuses && m.out[0] == flag)
                flags |= f.f == KXV_T_CRYST ? KXV_NO_LINE : KXV_NOT_SETTLED;
            if (f.f == KXV_FLASH && m.out[1] == flag) flags |= KXV_NOT_SETTLED;
            if (f.f == KXV_FLASH && m.out[4] == flag) flags |= KXV_NO_VAPOUR;
            ok &= (s & KXV_FLAG_BITS) == flags;
            if (!ok) {
                ++failures;
                ADD_FAILURE() << f.name << " state " << i << " (" << in[0] << ", "
                              << (f.inputs > 1 ? in[1] : 0) << ", " << (f.inputs > 2 ? in[2] : 0)
                              << "): status " << s << ", out " << out[0] << ", module " << m.out[0]
                              << " mode " << m.mode << " text " << m.text;
            }
            refused += refuses;
            flagged += (s & KXV_FLAG_BITS) != 0;
            warned += (s & KXV_RANGE_BITS) != 0;
        }
        // The grid reaches every path it can for this face.
        if (f.f != KXV_ACTIVITY_COEFFICIENT) {
            EXPECT_GT(warned, 0);
        }
        if (f.outputs == 0 && f.f != KXV_CONDUCTIVITY && f.f != KXV_VISCOSITY &&
            f.f != KXV_T_CRYST && f.f != KXV_ACTIVITY_COEFFICIENT && f.f != KXV_X_SAT) {
            EXPECT_GT(refused, 0);
        }
        if (f.f == KXV_P_SAT || f.f == KXV_T_SAT || f.f == KXV_X_SAT || f.f == KXV_FLASH ||
            f.f == KXV_T_CRYST) {
            EXPECT_GT(flagged, 0);
        }
    }
}

TEST(CApi, ArraysGiveTheScalarBitsOnAnyNumberOfThreads) {
    for (const Face& f : kFaces) {
        SCOPED_TRACE(f.name);
        const auto cols = states(f);
        const std::size_t n = cols[0].size();
        const int outs = f.outputs == 0 ? 1 : f.outputs;
        std::vector<std::vector<double>> want(outs, std::vector<double>(n));
        std::vector<kxv_status> want_status(n);
        kxv_status all = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double in[3], out[5];
            for (int k = 0; k < f.inputs; ++k) in[k] = cols[k][i];
            want_status[i] = f.scalar(in, out);
            all |= want_status[i];
            for (int k = 0; k < outs; ++k) want[k][i] = out[k];
        }
        const double* in[3] = {cols[0].data(), f.inputs > 1 ? cols[1].data() : nullptr,
                               f.inputs > 2 ? cols[2].data() : nullptr};
        for (int threads : {1, 2, 8}) {
            std::vector<std::vector<double>> got(outs, std::vector<double>(n, -1.0));
            std::vector<kxv_status> status(n, 0xFFFFFFFFu);
            double* out[5];
            for (int k = 0; k < outs; ++k) out[k] = got[k].data();
            EXPECT_EQ(f.array(n, in, out, status.data(), threads), all) << threads;
            EXPECT_EQ(status, want_status) << threads;
            for (int k = 0; k < outs; ++k) {
                std::size_t differ = 0, first = n;
                for (std::size_t i = 0; i < n; ++i)
                    if (!same_result(got[k][i], want[k][i]) && differ++ == 0) first = i;
                EXPECT_EQ(differ, 0u)
                    << "output " << k << ", " << threads << " threads, first at " << first << ": "
                    << (first < n ? got[k][first] - want[k][first] : 0.0);
            }
        }
    }
}

// The C API's own functions, which no export computes: each state checks
// and flags as p_sat's (the pressure they stand on), and a state not
// refused has the bits of the core's function.
TEST(CApi, TheHeatOfAbsorptionChecksAsPSatAndComputesAsTheCore) {
    const struct {
        kxv_function f;
        double (*core)(double, double);
    } functions[] = {{KXV_HEAT_OF_ABSORPTION, kxv::heat_of_absorption_TX},
                     {KXV_HEAT_OF_ABSORPTION_CLAPEYRON, kxv::clapeyron_heat_TX}};
    for (const auto& fn : functions) {
        const Face* f = nullptr;
        for (const Face& g : kFaces)
            if (g.f == fn.f) f = &g;
        ASSERT_NE(f, nullptr);
        SCOPED_TRACE(f->name);
        EXPECT_TRUE(f->export_name.empty());
        const auto cols = states(*f);
        int failures = 0, refused = 0, flagged = 0, values = 0;
        for (std::size_t i = 0; i < cols[0].size() && failures < 10; ++i) {
            const double in[2] = {cols[0][i], cols[1][i]};
            double out[1], P;
            const kxv_status s = f->scalar(in, out);
            const kxv_status p = kxv_p_sat(in[0], in[1], &P);
            const bool ok =
                s == p && ((s & KXV_REFUSED) ? std::isnan(out[0])
                                             : same_result(out[0], fn.core(in[0], in[1])));
            if (!ok && ++failures)
                ADD_FAILURE() << "(" << in[0] << ", " << in[1] << "): status " << s << " against "
                              << p << ", " << out[0];
            refused += (s & KXV_REFUSED) != 0;
            flagged += (s & KXV_NOT_SETTLED) != 0;
            values += s == KXV_OK && std::isfinite(out[0]);
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(flagged, 0);
        EXPECT_GT(values, 10000);
    }
}

// Every check that fired is in the status, where the host's buffer keeps
// only the last message.
TEST(CApi, StatusesOfOneStateEach) {
    const struct {
        const char* face;
        std::vector<double> in;
        kxv_status status;
    } rows[] = {
        {"enthalpy", {50, 0.5, 10}, KXV_OK},
        {"enthalpy", {50, -0.1, 10}, KXV_X_LOW | KXV_REFUSED},
        {"enthalpy", {-5, 0.9, 600}, KXV_X_HIGH | KXV_REFUSED},
        {"enthalpy", {-5, 0.5, 600}, KXV_TC_RANGE | KXV_P_RANGE},
        {"enthalpy_sat", {-5, 0.5}, KXV_TC_RANGE},
        {"part_h", {-5, 0.9, 600}, KXV_X_HIGH | KXV_TC_RANGE | KXV_P_RANGE},
        {"part_h", {50, -0.1, 10}, KXV_X_LOW},
        {"volume", {kNaN, kNaN}, KXV_OK},
        {"p_sat", {400, 0.5}, KXV_TC_RANGE},
        {"t_sat", {5, 1.2}, KXV_X_HIGH | KXV_REFUSED},
        {"x_sat", {20, 50}, KXV_NOT_SETTLED},
        {"conductivity", {350, 0.9}, KXV_X_SPAN | KXV_TC_RANGE},
        {"t_cryst", {0.3}, KXV_X_CRYST | KXV_NO_LINE},
        {"t_cryst", {kNaN}, KXV_NO_LINE},
        {"t_cryst", {0.6}, KXV_OK},
        {"activity_coefficient", {50, -0.5, 1000}, KXV_OK},
        {"flash", {200, 5, 0.5}, KXV_OK},
        {"flash", {100, 5, 0.5}, KXV_NO_VAPOUR},
        {"flash", {200, 600, 0.9}, KXV_X_HIGH | KXV_P_RANGE | KXV_NO_VAPOUR},
        // A negative feed fraction: no equilibrium temperature (T is the flag).
        {"flash", {200, 5, -0.1}, KXV_X_LOW | KXV_NOT_SETTLED | KXV_NO_VAPOUR},
        // The quality search diverges: T is the flag, q is NaN.
        {"flash", {2000, 5, 0.5}, KXV_NOT_SETTLED},
        {"flash", {1500, 5, 0.5}, KXV_NOT_SETTLED},
        // The C API's own functions check as p_sat does.
        {"heat_of_absorption", {50, 0.5}, KXV_OK},
        {"heat_of_absorption", {320, 0.5}, KXV_TC_RANGE},
        {"heat_of_absorption", {50, -0.1}, KXV_X_LOW | KXV_REFUSED},
        {"heat_of_absorption_clapeyron", {-5, 0.9}, KXV_X_HIGH | KXV_REFUSED},
        {"heat_of_absorption_clapeyron", {kNaN, 0.5}, KXV_OK},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.face << " " << ::testing::PrintToString(r.in));
        double out[5];
        EXPECT_EQ(face(r.face).scalar(r.in.data(), out), r.status);
        if (r.status & KXV_REFUSED) {
            EXPECT_TRUE(std::isnan(out[0]));
        }
    }
}

TEST(CApi, MessagesAreTheModulesTexts) {
    char text[256];
    EXPECT_EQ(kxv_message(KXV_ENTHALPY, KXV_TC_RANGE, text, sizeof text), 54u);
    EXPECT_STREQ(text, kxvtest::tc_message("LiBrKXVh").c_str());
    const std::size_t n = kxv_message(
        KXV_PART_H, KXV_X_HIGH | KXV_TC_RANGE | KXV_P_RANGE | KXV_NOT_SETTLED, text, sizeof text);
    EXPECT_EQ(n, std::strlen(text));
    EXPECT_EQ(std::string(text),
              "Warning: LiBrKXVpart_h: Input out of bounds: X <= 80 % LiBr\n" +
                  kxvtest::tc_message("LiBrKXVpart_h") +
                  "\nWarning: LiBrKXVpart_h: Input out of bounds: 0 < P < 500 kPa");
    EXPECT_EQ(kxv_message(KXV_P_SAT, KXV_X_LOW, text, sizeof text), 44u);
    EXPECT_STREQ(text, "Error: LiBrKXVp: Input out of bounds: 0 <= X");
    EXPECT_EQ(kxv_message(KXV_T_CRYST, KXV_X_CRYST, text, sizeof text), 75u);
    EXPECT_STREQ(text,
                 "Warning: LiBrKXVTCryst: Input out of bounds: 48.46908 < X < 71.90951 % LiBr");
    // A short buffer gets the start of the text, terminated; the length is the whole.
    char shorter[10];
    EXPECT_EQ(kxv_message(KXV_P_SAT, KXV_X_LOW, shorter, sizeof shorter), 44u);
    EXPECT_STREQ(shorter, "Error: Li");
    EXPECT_EQ(kxv_message(KXV_P_SAT, KXV_X_LOW, nullptr, 0), 44u);
    // No range bit, a check the function does not make, no such function.
    EXPECT_EQ(kxv_message(KXV_P_SAT, KXV_NOT_SETTLED, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(kxv_message(KXV_P_SAT, KXV_P_RANGE, text, sizeof text), 0u);
    EXPECT_EQ(kxv_message(KXV_FUNCTION_COUNT, KXV_X_LOW, text, sizeof text), 0u);
    EXPECT_EQ(kxv_message(static_cast<kxv_function>(-1), KXV_X_LOW, text, sizeof text), 0u);
    EXPECT_STREQ(kxv_export_name(KXV_PART_G), "LibrKXVpart_g");
    EXPECT_STREQ(kxv_export_name(KXV_ACTIVITY_COEFFICIENT), "LiBrKXVActCoef");
    EXPECT_EQ(kxv_export_name(KXV_FUNCTION_COUNT), nullptr);
    EXPECT_EQ(kxv_export_name(KXV_HEAT_OF_ABSORPTION), nullptr);
    // A function of the C API alone speaks under its own name.
    const std::size_t length =
        kxv_message(KXV_HEAT_OF_ABSORPTION, KXV_X_HIGH | KXV_TC_RANGE, text, sizeof text);
    EXPECT_EQ(length, std::strlen(text));
    EXPECT_EQ(std::string(text),
              "Warning: heat_of_absorption: Input out of bounds: X <= 80 % LiBr\n" +
                  kxvtest::tc_message("heat_of_absorption"));
}

// A call that cannot be carried out writes nothing and says why.
TEST(CApi, RefusedCallsWriteNothing) {
    double T[4] = {50, 60, 70, 80}, X[4] = {0.5, 0.5, 0.5, 0.5}, P[4] = {10, 10, 10, 10};
    double h[6] = {-1, -1, -1, -1, -1, -1};
    kxv_status st[4] = {7, 7, 7, 7};
    const auto untouched = [&] {
        for (double v : h)
            if (v != -1) return false;
        for (kxv_status s : st)
            if (s != 7) return false;
        return true;
    };
    EXPECT_EQ(kxv_enthalpy(50, 0.5, 10, nullptr), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_part_h(50, 0.5, 10, h, h + 1, nullptr, h + 2), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_enthalpy_array(4, nullptr, X, P, h, st, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_enthalpy_array(4, T, X, P, nullptr, st, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_enthalpy_array(4, T, X, P, h, st, 0), KXV_BAD_THREADS);
    EXPECT_EQ(kxv_enthalpy_array(4, T, X, P, h, st, -3), KXV_BAD_THREADS);
    EXPECT_EQ(kxv_enthalpy_array(4, T, X, P, T + 1, st, 1), KXV_BAD_OVERLAP);  // into an input
    EXPECT_EQ(kxv_part_h_array(3, T, X, P, h, h + 2, h + 4, h + 5, st, 1),
              KXV_BAD_OVERLAP);  // two outputs share h[2]
    EXPECT_EQ(kxv_enthalpy_array(2, T, X, P, h, reinterpret_cast<kxv_status*>(h + 1), 1),
              KXV_BAD_OVERLAP);  // the statuses over an output
    EXPECT_TRUE(untouched());
    EXPECT_EQ(kxv_enthalpy_array(0, T, X, P, h, st, 1), KXV_OK);  // no states
    EXPECT_TRUE(untouched());
    // Adjacent arrays do not overlap; the statuses may be left out.
    EXPECT_EQ(kxv_enthalpy_array(2, T, X, P, h, nullptr, 4), KXV_OK);
    EXPECT_EQ(kxv_enthalpy_array(2, T, X, P, h + 2, st, 4), KXV_OK);
    EXPECT_TRUE(same(h[0], h[2]) && same(h[1], h[3]));
    EXPECT_EQ(st[0], KXV_OK);
    // The OR of the states' statuses.
    X[1] = -0.1;
    T[0] = 400;
    EXPECT_EQ(kxv_enthalpy_array(2, T, X, P, h, st, 1), KXV_TC_RANGE | KXV_X_LOW | KXV_REFUSED);
    EXPECT_EQ(st[0], KXV_TC_RANGE);
    EXPECT_EQ(st[1], KXV_X_LOW | KXV_REFUSED);
    EXPECT_TRUE(std::isnan(h[1]));
}

}  // namespace

// The vapour curve's joint, as a caller of the C API meets it: inside the
// band the equilibrium pressure is 0.6108 kPa with a clean status, the
// saturated forms and the heat of absorption are values, the slopes of the
// pressure are 0, and arrays on threads give the scalar's bits.
TEST(CApi, TheEquilibriumAtTheVapourCurvesJoint) {
    const struct {
        double Tc, X;
    } states[] = {{20.75, 0.5}, {0.23, 0.0}, {30.0, 0.55846}, {4.088, 0.3}, {49.125, 0.65}};
    std::vector<double> Tc, X;
    for (const auto& s : states) {
        SCOPED_TRACE(::testing::Message() << s.Tc << ", " << s.X);
        double P = 0, h = 0, dh = 0;
        EXPECT_EQ(kxv_p_sat(s.Tc, s.X, &P), KXV_OK);
        EXPECT_EQ(P, 0.6108);
        EXPECT_EQ(kxv_enthalpy_sat(s.Tc, s.X, &h), KXV_OK);
        double h_at = 0;
        EXPECT_EQ(kxv_enthalpy(s.Tc, s.X, 0.6108, &h_at), KXV_OK);
        EXPECT_TRUE(same_result(h, h_at));
        EXPECT_EQ(kxv_heat_of_absorption(s.Tc, s.X, &dh), KXV_OK);
        EXPECT_GT(dh, 2400);  // about water's heat of vaporisation and more
        EXPECT_LT(dh, 3000);
        // Back from the joint's pressure: the temperature of the band's
        // lower end, within its width.
        double T = 0;
        EXPECT_EQ(kxv_t_sat(0.6108, s.X, &T), KXV_OK);
        EXPECT_LE(T, s.Tc);
        EXPECT_GT(T, s.Tc - 0.012);
        // The sweep across the band, both ends outside it.
        for (int k = -20; k <= 20; ++k) {
            Tc.push_back(s.Tc + 5e-4 * k);
            X.push_back(s.X);
        }
    }
    const std::size_t n = Tc.size();
    std::vector<double> P(n), dT(n), dX(n);
    std::vector<kxv_status> status(n);
    const double* in[2] = {Tc.data(), X.data()};
    double* out[1] = {P.data()};
    double* slopes[2] = {dT.data(), dX.data()};
    EXPECT_EQ(kxv_call_slopes(KXV_P_SAT, n, 2, in, 1, out, slopes, status.data(), 2), KXV_OK);
    std::vector<double> P_array(n);
    EXPECT_EQ(kxv_p_sat_array(n, Tc.data(), X.data(), P_array.data(), nullptr, 3), KXV_OK);
    int on_joint = 0;
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(::testing::Message() << Tc[i] << ", " << X[i]);
        double one = 0;
        EXPECT_EQ(kxv_p_sat(Tc[i], X[i], &one), KXV_OK);
        EXPECT_TRUE(same_result(P[i], one));
        EXPECT_TRUE(same_result(P_array[i], one));
        EXPECT_EQ(status[i], KXV_OK);
        EXPECT_NEAR(P[i], 0.6108, 0.001);
        if (P[i] == 0.6108) {
            ++on_joint;
            EXPECT_EQ(dT[i], 0.0);
            EXPECT_EQ(dX[i], 0.0);
        } else {
            EXPECT_GT(dT[i], 0.03);  // the curve's own slope, about 0.04 kPa/K
        }
    }
    EXPECT_GT(on_joint, 5 * 10);  // the band is about 20 steps of the sweep wide
    EXPECT_LT(on_joint, 5 * 30);
}
