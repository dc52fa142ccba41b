// The closed-form exports written out by hand, each on its own, as one would
// without the shared frame: the yardstick the frame's cost is measured
// against. Built as a module of the benchmarks only; the hosts call it
// exactly as they call KXVLiBr. Its clean paths compute the same results;
// its other paths are here only to cost what they cost.
#include <cstring>

#include "KXVLiBr.h"
#include "correlations.hpp"
#include "model.hpp"

namespace {

// Copies s into text with no length limit, so each caller's buffer must hold the longest message
// passed here.
void put(char* text, const char* s) { std::strcpy(text, s); }

// Answers the host's queries: mode -1 writes the call form, -2 the input units and -3 the output
// units, then returns true so the export returns at once. Any other mode returns false and the
// call goes on to compute.
bool query(char* text, int mode, const char* call, const char* in, const char* out) {
    if (mode == -1) return put(text, call), true;
    if (mode == -2) return put(text, in), true;
    if (mode == -3) return put(text, out), true;
    return false;
}

// Exactly n nodes, at most 1024 walked.
bool has(const ValueNode* p, int n) {
    // k counts the nodes walked, so a list longer than n fails just as a shorter one does; for
    // example, four nodes give k = 4, which does not equal 3.
    int k = 0;
    for (; p && k <= 1024; p = p->next) ++k;
    return k == n;
}

}  // namespace

extern "C" {

// Takes Tc, X and P from a three-node list. A bad X returns 0 with mode -5. Tc or P out of range
// only warns, and the value is still computed and returned.
KXV_API double LiBrKXVuw(char* text, int* mode, ValueNode* in) {
    if (query(text, *mode, "mu_w = LiBrKXVuw(Tc,X, P)", "C,-,kPa", "J/g")) return 0.0;
    if (!has(in, 3)) return put(text, "LiBrKXVuw expects three inputs"), 0.0;
    // Reading three nodes deep is possible only because has() has just confirmed exactly three
    // nodes.
    const double Tc = in->value, X = in->next->value, P = in->next->next->value;
    // A negative X and an X above 0.8 both stop the call and return 0. An out-of-range Tc or P
    // does not.
    if (X < 0) return *mode = -5, put(text, "Error: LiBrKXVuw: Input out of bounds: 0 <= X"), 0.0;
    if (X > 0.8) {
        *mode = -5;
        put(text, "Warning: LiBrKXVuw: Input out of bounds: X <= 80 % LiBr");
        return 0.0;
    }
    if (Tc < 0 || Tc > 300) {
        *mode = -5;
        put(text,
            "Warning: LiBrKXVuw: Input out of bounds: 0 < Tc < 300\xB0"
            "C");
    }
    // Each put() overwrites text from its start, so the last failed check is the message that
    // remains. With Tc = 310 and P = 600, text holds the pressure warning, and mode is still -5.
    if (P < 0 || P > 500) {
        *mode = -5;
        put(text, "Warning: LiBrKXVuw: Input out of bounds: 0 < P < 500 kPa");
    }
    return kxv::muw_TXP(Tc, X, P);
}

KXV_API double LiBrKXVh(char* text, int* mode, ValueNode* in) {
    if (query(text, *mode, "h = LiBrKXVh(Tc,X,P) or h_sat = LiBrKXVh(Tc,X) ", "C,-,kPa", "J/g"))
        return 0.0;
    // The list must hold exactly three nodes, whatever the message says.
    if (!has(in, 3)) return put(text, "LiBrKXVh expects two or three inputs"), 0.0;
    const double Tc = in->value, X = in->next->value, P = in->next->next->value;
    if (X < 0) return *mode = -5, put(text, "Error: LiBrKXVh: Input out of bounds: 0 <= X"), 0.0;
    if (X > 0.8) {
        *mode = -5;
        put(text, "Warning: LiBrKXVh: Input out of bounds: X <= 80 % LiBr");
        return 0.0;
    }
    if (Tc < 0 || Tc > 300) {
        *mode = -5;
        put(text,
            "Warning: LiBrKXVh: Input out of bounds: 0 < Tc < 300\xB0"
            "C");
    }
    if (P < 0 || P > 500) {
        *mode = -5;
        put(text, "Warning: LiBrKXVh: Input out of bounds: 0 < P < 500 kPa");
    }
    return kxv::h_TXP(Tc, X, P);
}

KXV_API double LiBrKXVv(char* text, int* mode, ValueNode* in) {
    if (query(text, *mode, "v = LiBrKXVv(Tc,X)", "C,-", "m^3/kg")) return 0.0;
    if (!has(in, 2)) return put(text, "LiBrKXVv expects two inputs"), 0.0;
    const double Tc = in->value, X = in->next->value;
    if (X < 0) return *mode = -5, put(text, "Error: LiBrKXVv: Input out of bounds: 0 <= X"), 0.0;
    if (X > 0.8) {
        *mode = -5;
        put(text, "Warning: LiBrKXVv: Input out of bounds: X <= 80 % LiBr");
        return 0.0;
    }
    if (Tc < 0 || Tc > 300) {
        *mode = -5;
        put(text,
            "Warning: LiBrKXVv: Input out of bounds: 0 < Tc < 300\xB0"
            "C");
    }
    // v_TX receives the mass fraction times 100, so X = 0.55 enters as 55. The other correlations
    // in this file take X unscaled.
    return kxv::v_TX(Tc, 100 * X);
}

KXV_API double LiBrKXVRefIndex(char* text, int* mode, ValueNode* in) {
    if (query(text, *mode, "N = LiBrKXVRefIndex(Tc,X)", "C,-", "-")) return 0.0;
    if (!has(in, 2)) return put(text, "LiBrKXVRefIndex expects two inputs"), 0.0;
    const double Tc = in->value, X = in->next->value;
    if (X < 0)
        return *mode = -5, put(text, "Error: LiBrKXVRefIndex: Input out of bounds: 0 <= X"), 0.0;
    if (X > 0.8) {
        *mode = -5;
        put(text, "Warning: LiBrKXVRefIndex: Input out of bounds: X <= 80 % LiBr");
        return 0.0;
    }
    if (Tc < 0 || Tc > 300) {
        *mode = -5;
        put(text,
            "Warning: LiBrKXVRefIndex: Input out of bounds: 0 < Tc < 300\xB0"
            "C");
    }
    return kxv::refindex_TX(Tc, X);
}

KXV_API double LiBrKXVCond(char* text, int* mode, ValueNode* in) {
    if (query(text, *mode, "k = LiBrKXVCond(Tc,X)", "C,-", "W/m-K")) return 0.0;
    if (!has(in, 2)) return put(text, "LiBrKXVCond expects two inputs"), 0.0;
    const double Tc = in->value, X = in->next->value;
    // For conductivity, a bad X only warns and sets mode -5. The value is still computed from that
    // X.
    if (X < 0 || X > 0.8) {
        *mode = -5;
        put(text, "Warning: LiBrKXVCond: Input out of bounds: 0 < X < 80 % LiBr");
    }
    if (Tc < 0 || Tc > 300) {
        *mode = -5;
        put(text,
            "Warning: LiBrKXVCond: Input out of bounds: 0 < Tc < 300\xB0"
            "C");
    }
    return kxv::k_TX(Tc, X);
}

KXV_API void LibrKXVpart_h(char* text, int* mode, ValueNode* in, ValueNode* out) {
    if (query(text, *mode, "CALL LiBrKXVpart_h(Tc, X, P : h, dhdx, h_w, h_s)", "C,-,kPa",
              "J/g,J/g,J/g,J/g"))
        return;
    // Returns from a void function through the comma operator. Mode 1 marks a wrong input count
    // and mode 2 a wrong output count.
    if (!has(in, 3)) return *mode = 1, put(text, "LiBrKXVpart_h expects three inputs");
    if (!has(out, 4)) return *mode = 2, put(text, "LiBrKXVpart_h requires 4 outputs");
    // Clears text so that a call with every input in range leaves an empty message.
    text[0] = '\0';
    const double Tc = in->value, X = in->next->value, P = in->next->next->value;
    // Unlike the scalar exports, no check here returns early or sets mode. The partials are always
    // written and mode ends at 0, so only text carries a range problem.
    if (X < 0) put(text, "Error: LiBrKXVpart_h: Input out of bounds: 0 <= X");
    if (X > 0.8) put(text, "Warning: LiBrKXVpart_h: Input out of bounds: X <= 80 % LiBr");
    if (Tc < 0 || Tc > 300)
        put(text,
            "Warning: LiBrKXVpart_h: Input out of bounds: 0 < Tc < 300\xB0"
            "C");
    if (P < 0 || P > 500) put(text, "Warning: LiBrKXVpart_h: Input out of bounds: 0 < P < 500 kPa");
    double r[4];
    // write_partials takes h, dh/dX and X in percent, and fills r with the four results.
    kxv::write_partials(kxv::h_TXP(Tc, X, P), kxv::dhdx_TXP(Tc, X, P), 100 * X, r);
    // Fills the four output nodes in list order: h, dhdx, h_w, h_s, as the query text names them.
    // has(out, 4) guarantees the nodes exist.
    for (int i = 0; i < 4; ++i, out = out->next) out->value = r[i];
    *mode = 0;
}
}
