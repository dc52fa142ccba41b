// What a machine's sizing and rating take and give, column by column and
// field by field, their reasons, and why one has no result.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "machines.hpp"
#include "rating.hpp"
#include "rating_double_effect.hpp"
#include "rating_heat_transformer.hpp"

namespace kxv::machines {
namespace {

// v in six significant digits, or in as many more as give it back.
std::string number(double v) {
    // Forty characters hold any "%.17g" text of a double: a sign, seventeen digits, a point and an
    // exponent such as e-308 come to well under that.
    char text[40];
    // Seventeen significant digits give back every finite double, so the loop ends by then. 0.1
    // ends at once with "0.1", while 0.1 + 0.2 needs all seventeen, "0.30000000000000004", since
    // "0.3" reads back as a different double.
    for (int digits = 6; digits <= 17; ++digits) {
        // The precision of %g counts significant digits and drops trailing zeros, so 0.5 prints as
        // "0.5" at every count.
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        // The test is exact. A NaN never equals itself, so it runs through every count and the
        // seventeen-digit text is returned.
        if (std::strtod(text, nullptr) == v) break;
    }
    // The char array converts to a std::string here, so the caller gets its own copy of the text.
    return text;
}

// v in six digits, or in as many as make it differ from `other`'s text.
std::string unlike(double v, double other) {
    char text[40];
    // The other value is written the way number() writes it, its shortest text that reads back,
    // which is how a message shows it beside v.
    const std::string o = number(other);
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        // Stops once v's text no longer matches, or at once when v equals other, where no count
        // could tell them apart. Example: v = 95.0000004 and other = 95 both print as "95" at six
        // and at eight digits; at nine v gives "95.0000004" and the loop stops.
        if (v == other || o != text) break;
    }
    return text;
}

// The open upper bound of every column with no upper limit, and, negated, the lower bound of the
// switch columns that take any value.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The columns after the machine's: the conductances (a rating's first five)
// and the circuits (both kinds' last eleven). name, option, words, unit,
// meaning, default, low, high, low included, high included, the reason of
// a value outside.
constexpr kxv_machine_input ua_column(const char* name, const char* option, const char* words,
                                      double value) {
    // A conductance column accepts only values strictly above 0, both bounds excluded and the
    // upper one infinite; a value outside is refused with KXV_RATING_UA.
    return {name,
            option,
            words,
            "kW/K",
            "the exchanger's conductance: its heat-transfer coefficient times its area",
            value,
            0.0,
            kInf,
            0,
            0,
            KXV_RATING_UA,
            {-1, -1}};
}
// A flow column must lie above 0 with no upper limit, both bounds excluded. It is refused as
// KXV_RATING_CIRCUIT, the same reason as the circuits' inlet temperatures and heat capacities.
constexpr kxv_machine_input flow(const char* name, const char* option, const char* words,
                                 double value) {
    return {name, option, words, "kg/s", "the circuit's mass flow", value,
            0.0,  kInf,   0,     0,      KXV_RATING_CIRCUIT,        {-1, -1}};
}
// The default of 4.19 lies within the water range that the meaning quotes; like a flow, the value
// must lie strictly above 0.
constexpr kxv_machine_input heat_capacity(const char* name, const char* option, const char* words) {
    return {name,
            option,
            words,
            "J/g-K",
            "the circuit fluid's heat capacity, constant along it (water: 4.18 to 4.21 from 5 to "
            "95 C)",
            4.19,
            0.0,
            kInf,
            0,
            0,
            KXV_RATING_CIRCUIT,
            {-1, -1}};
}

// The worked design's conductances, rounded: with the circuits' defaults
// they rate close to the worked design.
const kxv_machine_input kConductances[KXV_HX_COUNT] = {
    ua_column("UA_gen", "generator-ua", "generator conductance", 0.942122),
    ua_column("UA_abs", "absorber-ua", "absorber conductance", 1.126259),
    ua_column("UA_cond", "condenser-ua", "condenser conductance", 1.229301),
    ua_column("UA_evap", "evaporator-ua", "evaporator conductance", 1.736414),
    ua_column("UA_shx", "solution-hx-ua", "solution heat-exchanger conductance", 0.182017),
};

// The eleven columns' order is fixed: inlet temperature, flow and heat capacity for the hot, the
// cooling and the chilled water, then the split switch and the absorber's share. circuits_from_row
// reads a row in this same order, and the double effect overrides these entries by index. The hot
// and cooling inlets accept 0 to kTcMax with both ends included. The chilled inlet needs only to
// lie above 0 and is refused under its own reason, KXV_RATING_CHILLED_COLD.
const kxv_machine_input kCircuitInputs[kRatingCircuitColumns] = {
    {"T_hot",
     "hot-water",
     "hot-water inlet temperature",
     "C",
     "the hot water's temperature entering the generator (within the properties' range)",
     95.0,
     0.0,
     kTcMax,
     1,
     1,
     KXV_RATING_CIRCUIT,
     {-1, -1}},
    flow("m_hot", "hot-water-flow", "hot-water flow", 0.6),
    heat_capacity("cp_hot", "hot-water-cp", "hot-water heat capacity"),
    {"T_cooling",
     "cooling-water",
     "cooling-water inlet temperature",
     "C",
     "the cooling water's temperature entering the absorber (and, split, the condenser; within "
     "the properties' range)",
     27.0,
     0.0,
     kTcMax,
     1,
     1,
     KXV_RATING_CIRCUIT,
     {-1, -1}},
    flow("m_cooling", "cooling-water-flow", "cooling-water flow", 0.8),
    heat_capacity("cp_cooling", "cooling-water-cp", "cooling-water heat capacity"),
    {"T_chilled",
     "chilled-water",
     "chilled-water inlet temperature",
     "C",
     "the chilled water's temperature entering the evaporator",
     12.0,
     0.0,
     kInf,
     0,
     0,
     KXV_RATING_CHILLED_COLD,
     {-1, -1}},
    flow("m_chilled", "chilled-water-flow", "chilled-water flow", 0.7),
    heat_capacity("cp_chilled", "chilled-water-cp", "chilled-water heat capacity"),
    {"parallel",
     "parallel",
     "cooling water split",
     "-",
     "0: the cooling water runs through the absorber and then the condenser; any other value: "
     "it is split between them",
     0.0,
     -kInf,
     kInf,
     0,
     0,
     KXV_RATED,
     {-1, -1}},
    {"absorber_share",
     "absorber-share",
     "absorber's share of the cooling water",
     "-",
     "the share of a split cooling water that runs through the absorber (unused in series)",
     0.5,
     0.0,
     1.0,
     0,
     0,
     KXV_RATING_CIRCUIT,
     {-1, -1}},
};

using R = kxv_rating_result;
// One member of kxv_rating_result as the description sees it: its name and unit, its byte offset
// in the struct, its element type and how many elements it holds.
struct Field {
    const char* name;
    const char* unit;
    std::size_t offset;
    int type, rows;
    const char* meaning;
};

// The member name is both stringised and handed to offsetof, so a row can only name a member the
// struct really has, and the text shown is that member's own name.
#define KXV_FIELD(name, unit, type, rows, meaning) \
    { #name, unit, offsetof(R, name), type, rows, meaning }
// rating_field indexes this table directly. The value row holds three doubles because the reason
// messages read v[0] to v[2].
constexpr Field kFields[] = {
    KXV_FIELD(reason, "", KXV_FIELD_INT, 1,
              "why there is no result (a kxv_rating_reason; 0: rated)"),
    KXV_FIELD(where, "", KXV_FIELD_INT, 1, "the circuit or the exchanger the reason names"),
    KXV_FIELD(passes, "", KXV_FIELD_INT, 1, "the rating's Newton passes (0 for a sizing)"),
    KXV_FIELD(evaluations, "", KXV_FIELD_INT, 1, "the machines computed for it"),
    KXV_FIELD(value, "", KXV_FIELD_DOUBLE, 3, "the values the reason's message names"),
    KXV_FIELD(UA, "kW/K", KXV_FIELD_DOUBLE, KXV_RATING_EXCHANGERS,
              "each exchanger's conductance: a sizing's result, a rating's input"),
    KXV_FIELD(pinch, "K", KXV_FIELD_DOUBLE, KXV_RATING_EXCHANGERS,
              "the closest each exchanger's two streams come"),
    KXV_FIELD(T_out, "C", KXV_FIELD_DOUBLE, KXV_RATING_OUTLETS,
              "the circuits' temperatures where they leave an exchanger or the machine"),
    KXV_FIELD(machine, "", KXV_FIELD_MACHINE, 1,
              "the machine at its operating point (a kxv_machine_result; its design holds the "
              "internal temperatures, the effectiveness and the pump flow)"),
};
#undef KXV_FIELD

// Adds up each row's element count times its element size: an int, a double, or a whole
// kxv_machine_result for the machine row.
constexpr std::size_t described_bytes() {
    std::size_t bytes = 0;
    for (const Field& f : kFields)
        bytes += static_cast<std::size_t>(f.rows) * (f.type == KXV_FIELD_INT ? sizeof(int)
                                                     : f.type == KXV_FIELD_DOUBLE
                                                         ? sizeof(double)
                                                         : sizeof(kxv_machine_result));
    return bytes;
}
// Fails the build when the rows' bytes differ from the struct's size, as when a member is added
// without a row here or when padding opens between members.
static_assert(described_bytes() == sizeof(kxv_rating_result), "every field is described");

// id, name, meaning, where (0 nothing, 1 a column of the row, 4 an
// exchanger), values, refused on its inputs, crystallisation.
constexpr kxv_reason_info kReasons[KXV_RATING_REASON_COUNT] = {
    {KXV_RATED, "rated", "the sizing or the rating has its result", 0, 0, 0, 0},
    {KXV_RATING_NOT_FINITE, "not_finite", "an input is NaN or infinite", 1, 1, 1, 0},
    {KXV_RATING_UA, "ua", "a conductance is not above 0", 4, 1, 1, 0},
    {KXV_RATING_CIRCUIT, "circuit",
     "a circuit's flow or heat capacity is not above 0, the hot or the cooling water's inlet lies "
     "outside the properties' range (0 to 300 C), or a split cooling water's share outside 0 to 1",
     1, 1, 1, 0},
    {KXV_RATING_CHILLED_COLD, "chilled_cold",
     "the chilled water at or below 0 C, or colder than the cooling water lets the evaporator "
     "reach without the absorber's solution crystallising",
     1, 2, 1, 1},
    {KXV_RATING_HOT_COLD, "hot_cold",
     "the hot water does not boil the weak solution even through exchangers without limit", 1, 2, 1,
     0},
    {KXV_RATING_CROSSES, "crosses", "an exchanger's streams' temperatures meet or cross", 4, 1, 0,
     0},
    {KXV_RATING_FREEZES, "freezes", "the operating point's evaporator lies at or below 0 C", 4, 1,
     0, 0},
    {KXV_RATING_MACHINE, "machine", "the machine cannot run (its own reason says why)", 0, 0, 0, 0},
    {KXV_RATING_NO_SOLUTION, "no_solution",
     "the circuits do not drive this machine: no operating point keeps every exchanger's "
     "streams apart",
     0, 0, 0, 0},
    {KXV_RATING_CAPACITY, "capacity",
     "the capacity asked for is not above 0, or more than the machine gives at any pump flow", 1, 3,
     0, 0},
    {KXV_RATING_NO_LIFT, "no_lift",
     "the waste heat does not lie above the cooling water, or cannot lift the absorber's solution "
     "above the process stream even through exchangers without limit",
     1, 2, 1, 0},
};

// Five short exchanger names in the exchangers' index order; the heat transformer reuses this
// array and the words below as its own.
const char* const kSingleEffectExchangers[] = {"generator", "absorber", "condenser", "evaporator",
                                               "solution"};
// The words rating_reason_text puts into its messages, indexed by the same exchanger number as the
// short names.
const char* const kSingleEffectExchangerWords[] = {"generator", "absorber", "condenser",
                                                   "evaporator", "solution heat exchanger"};
// The double effect reuses these five outlet names with its own words.
const char* const kSingleEffectOutletNames[] = {"T_hot_out", "T_cooling_abs", "T_cooling_cond",
                                                "T_cooling_out", "T_chilled_out"};
const char* const kSingleEffectOutletWords[] = {
    "the hot water leaving the generator", "the cooling water leaving the absorber",
    "the cooling water leaving the condenser",
    "the cooling water leaving the machine (split: both streams mixed)",
    "the chilled water leaving the evaporator"};
// Ties the name arrays' lengths to the counts the info blocks give, so an exchanger or outlet
// added without its name fails to compile; the word arrays are not checked.
static_assert(sizeof kSingleEffectExchangers / sizeof *kSingleEffectExchangers == KXV_HX_COUNT);
static_assert(sizeof kSingleEffectOutletNames / sizeof *kSingleEffectOutletNames ==
              kSingleEffectOutlets);

// The single effect's row has six machine columns with the eleven circuit columns after them. A
// rating fills the first five with the conductances and the last with a machine input (see
// rating_input). A capacity target puts the asked capacity, 9 kW by default, in that last column.
const RatingMachine kSingleEffect = {
    {KXV_SINGLE_EFFECT, KXV_HX_COUNT, kSingleEffectExchangers, kSingleEffectExchangerWords,
     kSingleEffectOutlets, kSingleEffectOutletNames, kSingleEffectOutletWords,
     6 + kRatingCircuitColumns, 6},
    kConductances,
    {"Q_evap",
     "capacity",
     "cooling capacity",
     "kW",
     "the cooling capacity asked for: the least pump flow that gives it is found",
     9.0,
     0.0,
     kInf,
     0,
     0,
     KXV_RATING_CAPACITY,
     {-1, -1}},
    kRatingCircuitColumns,
    kCircuitInputs,
    "hot water",
    "cooling capacity"};

// ---- The double effect ------------------------------------------------------

// The worked double effect's conductances (5, 35, 40 and 150 degC, both
// effectivenesses 0.7, 0.05 kg/s, approach 5 K on the circuits below),
// rounded.
const kxv_machine_input kDoubleConductances[kDoubleExchangers] = {
    ua_column("UA_high_gen", "high-generator-ua", "high-pressure generator conductance", 0.851763),
    ua_column("UA_abs", "absorber-ua", "absorber conductance", 1.446542),
    ua_column("UA_cond", "condenser-ua", "condenser conductance", 0.936992),
    ua_column("UA_evap", "evaporator-ua", "evaporator conductance", 2.871790),
    ua_column("UA_low_hx", "low-hx-ua", "low-temperature heat-exchanger conductance", 0.154687),
    ua_column("UA_high_hx", "high-hx-ua", "high-temperature heat-exchanger conductance", 0.192356),
    ua_column("UA_low_gen", "low-generator-ua", "low-pressure generator conductance", 0.911890),
};

// The single effect's circuits with the double effect's defaults, the heat
// source's words, and the source's kind.
struct DoubleCircuitInputs {
    // Twelve columns: the eleven single-effect circuit columns, then the heat source's kind.
    kxv_machine_input v[kDeCircuitColumns];
};
// Built by copying, so the double effect shares every bound, unit and reason with the single
// effect. It differs only where entries are overwritten below: the heat source's wording and its
// 160 C default, and the hot, cooling and chilled flows' defaults of 0.5, 1.2 and 1.0 kg/s.
DoubleCircuitInputs double_circuit_inputs() {
    DoubleCircuitInputs d{};
    // Only the first kRatingCircuitColumns entries are copied; the last one is set further down,
    // and the value-initialised d keeps it defined until then.
    for (int k = 0; k < kRatingCircuitColumns; ++k) d.v[k] = kCircuitInputs[k];
    d.v[0].words = "heat-source inlet temperature";
    d.v[0].meaning =
        "the hot water's (or the steam's) temperature entering the high-pressure generator "
        "(within the properties' range)";
    d.v[0].default_value = 160.0;
    // Indices follow kCircuitInputs: 1 and 2 are the hot water's flow and heat capacity, 4 the
    // cooling flow, 7 the chilled flow.
    d.v[1].meaning = "the hot water's mass flow (unused for steam)";
    d.v[1].default_value = 0.5;
    d.v[2].meaning = "the hot water's heat capacity, constant along it (unused for steam)";
    d.v[4].default_value = 1.2;
    d.v[7].default_value = 1.0;
    // The kind column accepts any value: its bounds are infinite and its reason is KXV_RATED. Only
    // a non-finite value is refused, by double_circuits_hold. 0 selects hot water and anything
    // else steam.
    d.v[kRatingCircuitColumns] = {
        "steam",
        "steam",
        "heat source's kind",
        "-",
        "0: hot water heats the high-pressure generator; any other value: steam condensing at "
        "T_hot, its condensate leaving saturated",
        0.0,
        -kInf,
        kInf,
        0,
        0,
        KXV_RATED,
        {-1, -1}};
    return d;
}
// Filled by running double_circuit_inputs during static initialisation; kDoubleEffect stores only
// the address of its v array.
const DoubleCircuitInputs kDoubleCircuitInputs = double_circuit_inputs();

// Seven names in the order of the double effect's UA, pinch and conductance arrays, so index 0 is
// the high generator and 6 the low generator.
const char* const kDoubleEffectExchangers[] = {
    "high_generator", "absorber", "condenser", "evaporator", "low_hx", "high_hx", "low_generator"};
const char* const kDoubleEffectExchangerWords[] = {"high-pressure generator",
                                                   "absorber",
                                                   "condenser",
                                                   "evaporator",
                                                   "low-temperature heat exchanger",
                                                   "high-temperature heat exchanger",
                                                   "low-pressure generator"};
// Only the first outlet's wording differs from the single effect's, so that it also covers steam's
// condensate.
const char* const kDoubleEffectOutletWords[] = {
    "the heat source leaving the high-pressure generator (steam: its condensate)",
    "the cooling water leaving the absorber", "the cooling water leaving the condenser",
    "the cooling water leaving the machine (split: both streams mixed)",
    "the chilled water leaving the evaporator"};
static_assert(sizeof kDoubleEffectExchangers / sizeof *kDoubleEffectExchangers ==
              kDoubleExchangers);
// The outlet names are borrowed from the single effect, so the two outlet counts must match.
static_assert(kDoubleOutlets == kSingleEffectOutlets);

// Eight machine columns and twelve circuit columns. The trailing 6 is the design's pump-flow
// column, so rating_input reads a rating's last machine column, 7, as the machine's input 6, and
// columns 0 to 6 as the seven conductances. The capacity target's default is 14 kW.
const RatingMachine kDoubleEffect = {
    {KXV_DOUBLE_EFFECT, kDoubleExchangers, kDoubleEffectExchangers, kDoubleEffectExchangerWords,
     kDoubleOutlets, kSingleEffectOutletNames, kDoubleEffectOutletWords, kDeColumns,
     kDeMachineColumns},
    kDoubleConductances,
    {"Q_evap",
     "capacity",
     "cooling capacity",
     "kW",
     "the cooling capacity asked for: the least pump flow that gives it is found",
     14.0,
     0.0,
     kInf,
     0,
     0,
     KXV_RATING_CAPACITY,
     {-1, -1}},
    kDeCircuitColumns,
    kDoubleCircuitInputs.v,
    "heat source",
    "cooling capacity",
    6};

// ---- The heat transformer ---------------------------------------------------

// The worked design's conductances on the circuits' defaults, rounded.
const kxv_machine_input kTransformerConductances[KXV_HX_COUNT] = {
    ua_column("UA_gen", "generator-ua", "generator conductance", 1.139014),
    ua_column("UA_abs", "absorber-ua", "absorber conductance", 1.210132),
    ua_column("UA_cond", "condenser-ua", "condenser conductance", 2.345054),
    ua_column("UA_evap", "evaporator-ua", "evaporator conductance", 2.335566),
    ua_column("UA_shx", "solution-hx-ua", "solution heat-exchanger conductance", 0.176455),
};

// A circuit's inlet temperature, within the properties' range.
constexpr kxv_machine_input inlet(const char* name, const char* option, const char* words,
                                  const char* meaning, double value) {
    // A temperature column bounded by 0 and kTcMax, both ends included, and refused as
    // KXV_RATING_CIRCUIT.
    return {name,    option, words, "C", meaning, value, 0.0, kTcMax, 1, 1, KXV_RATING_CIRCUIT,
            {-1, -1}};
}

// Thirteen columns: an inlet, flow and heat-capacity triple for the generator's waste heat, the
// evaporator's waste heat, the cooling water and the process stream, then the series switch, which
// takes any value.
const kxv_machine_input kTransformerCircuits[kTransformerCircuitColumns] = {
    inlet("T_waste_gen", "generator-waste-heat", "generator waste-heat inlet temperature",
          "the waste heat's temperature entering the generator (within the properties' range)",
          90.0),
    flow("m_waste_gen", "generator-waste-heat-flow", "generator waste-heat flow", 1.0),
    heat_capacity("cp_waste_gen", "generator-waste-heat-cp", "generator waste-heat heat capacity"),
    inlet("T_waste_evap", "evaporator-waste-heat", "evaporator waste-heat inlet temperature",
          "the waste heat's temperature entering the evaporator (within the properties' range)",
          90.0),
    flow("m_waste_evap", "evaporator-waste-heat-flow", "evaporator waste-heat flow", 1.0),
    heat_capacity("cp_waste_evap", "evaporator-waste-heat-cp",
                  "evaporator waste-heat heat capacity"),
    inlet("T_cooling", "cooling-water", "cooling-water inlet temperature",
          "the cooling water's temperature entering the condenser (within the properties' "
          "range)",
          20.0),
    flow("m_cooling", "cooling-water-flow", "cooling-water flow", 1.0),
    heat_capacity("cp_cooling", "cooling-water-cp", "cooling-water heat capacity"),
    inlet("T_process", "process-stream", "process-stream inlet temperature",
          "the process stream's temperature entering the absorber, which heats it (within the "
          "properties' range)",
          110.0),
    flow("m_process", "process-stream-flow", "process-stream flow", 0.8),
    heat_capacity("cp_process", "process-stream-cp", "process-stream heat capacity"),
    {"waste_series",
     "waste-heat-series",
     "waste heat in series",
     "-",
     "0: the waste heat runs in two circuits, one into the generator and one into the "
     "evaporator; any other value: one stream through the evaporator and then the generator "
     "(the evaporator's columns; the generator's unused)",
     0.0,
     -kInf,
     kInf,
     0,
     0,
     KXV_RATED,
     {-1, -1}},
};

// Four outlets, one for each circuit, in the circuits' order; the assertion below ties the count
// to kTransformerOutlets.
const char* const kTransformerOutletNames[] = {"T_waste_gen_out", "T_waste_evap_out",
                                               "T_cooling_out", "T_process_out"};
const char* const kTransformerOutletWords[] = {
    "the waste heat leaving the generator", "the waste heat leaving the evaporator",
    "the cooling water leaving the condenser", "the process stream leaving the absorber"};
static_assert(sizeof kTransformerOutletNames / sizeof *kTransformerOutletNames ==
              kTransformerOutlets);

// The same five exchangers and short names as the single effect, with its own outlets, columns and
// circuits. Its six machine columns end in the target, the heat delivered to the process stream
// (15 kW by default) rather than a cooling capacity.
const RatingMachine kHeatTransformer = {
    {KXV_HEAT_TRANSFORMER, KXV_HX_COUNT, kSingleEffectExchangers, kSingleEffectExchangerWords,
     kTransformerOutlets, kTransformerOutletNames, kTransformerOutletWords, kTransformerColumns, 6},
    kTransformerConductances,
    {"Q_abs",
     "delivered-heat",
     "delivered heat",
     "kW",
     "the heat delivered to the process stream asked for: the least pump flow that gives it is "
     "found",
     15.0,
     0.0,
     kInf,
     0,
     0,
     KXV_RATING_CAPACITY,
     {-1, -1}},
    kTransformerCircuitColumns,
    kTransformerCircuits,
    "waste heat",
    "delivered heat"};

}  // namespace

// Any other machine id gives nullptr; rating_reason_text falls back to the single effect on it.
const RatingMachine* rating_machine(int m) {
    return m == KXV_SINGLE_EFFECT      ? &kSingleEffect
           : m == KXV_DOUBLE_EFFECT    ? &kDoubleEffect
           : m == KXV_HEAT_TRANSFORMER ? &kHeatTransformer
                                       : nullptr;
}

// Maps a row's column k to the input that describes it for a sizing, a rating or a capacity
// target. Columns from own onward are circuits. Below own, a sizing sees the machine's design
// inputs; a rating sees the conductances in columns 0 to own - 2 and a machine input in the last
// column; a capacity target sees the asked capacity in that last column instead. k is not
// range-checked.
kxv_machine_input rating_input(const RatingMachine& m, int kind, int k) {
    const int own = m.info.machine_inputs;
    // Tested first, so every kind gets the same circuit descriptions.
    if (k >= own) return m.circuits[k - own];
    if (kind == KXV_CAPACITY && k == own - 1) return m.capacity;
    const kxv_machine machine = static_cast<kxv_machine>(m.info.machine);
    if (kind == KXV_SIZING) return input(machine, k);
    // A negative m.pump keeps the machine's input of the same index k. The double effect sets 6,
    // so its rating's column 7 reads as its design's input 6.
    if (k == own - 1) return input(machine, m.pump < 0 ? k : m.pump);
    // In all three machines here, own - 1 equals the conductance count (5 of 6, 7 of 8, 5 of 6),
    // so k stays within the conductances array.
    return m.conductances[k];
}

// The number of rows in kFields, nine.
int rating_field_count() { return static_cast<int>(sizeof kFields / sizeof *kFields); }

// k must lie below rating_field_count(); it is not checked.
kxv_machine_field rating_field(const RatingMachine& m, int k) {
    const Field& f = kFields[k];
    // The arrays hold a fixed number of entries whatever the machine, so used tells how many this
    // machine fills: its outlet count for T_out, its exchanger count for UA and pinch, and every
    // row otherwise. Example: the single effect fills five UA entries, the double effect seven.
    const int used = f.offset == offsetof(R, T_out) ? m.info.outlets
                     : f.offset == offsetof(R, UA) || f.offset == offsetof(R, pinch)
                         ? m.info.exchangers
                         : f.rows;
    return {f.name, f.unit, f.meaning, f.offset, f.type, f.rows, 1, used, nullptr};
}

// Indexes the table by position, so r must lie within 0 to KXV_RATING_REASON_COUNT - 1. Nothing
// checks this here, unlike rating_reason_text's default case.
const kxv_reason_info& rating_reason(kxv_rating_reason r) { return kReasons[r]; }

// row points at the first of the eleven circuit columns. Any split value other than 0 counts as
// split, and the share is passed as given even in series.
void circuits_from_row(const double* row, kxv_chiller_circuits* c) {
    *c = {{row[0], row[1], row[2]},
          {row[3], row[4], row[5]},
          {row[6], row[7], row[8]},
          row[9] != 0.0,
          row[10]};
}

// Builds the message for r's reason from r.where and r.value, naming columns and exchangers by r's
// machine.
std::string rating_reason_text(const kxv_rating_result& r) {
    const RatingMachine* found = rating_machine(r.machine.machine);
    // A machine id that rating_machine does not know still gets a message, using the single
    // effect's names and words.
    const RatingMachine& m = found ? *found : kSingleEffect;
    const double* v = r.value;
    const int w = r.where, own = m.info.machine_inputs;
    // where names an exchanger for some reasons and a row column for others; an index outside the
    // exchangers' range falls back to the bare word "exchanger".
    const char* exchanger =
        w >= 0 && w < m.info.exchangers ? m.info.exchanger_words[w] : "exchanger";
    // The circuits' column the reason names, in words, and its unit.
    const bool circuit = w >= own && w < own + m.circuit_columns;
    // in is read only when circuit holds; otherwise it stays zero-initialised and the ternaries
    // keep its null pointers out of std::string.
    const kxv_machine_input in = circuit ? m.circuits[w - own] : kxv_machine_input{};
    const std::string column = circuit ? in.words : "input";
    const std::string unit = !circuit ? "" : std::string(in.unit) == "J/g-K" ? "J/(g K)" : in.unit;
    const std::string source = m.source, capacity = m.capacity_words;
    switch (r.reason) {
        case KXV_RATED:
            return "";
        case KXV_RATING_NOT_FINITE:
            // An index below the exchanger count is read as a conductance column, since a rating's
            // first columns hold the conductances.
            if (w >= 0 && w < m.info.exchangers)
                return std::string("the ") + exchanger + "'s conductance UA is " + number(v[0]) +
                       ": it must be a finite number";
            // own - 1 is the machine's last column, where a capacity target puts the capacity
            // asked for.
            if (w == own - 1)
                return "the " + capacity + " asked for is " + number(v[0]) +
                       ": it must be a finite number";
            return "the " + column + " is " + number(v[0]) + ": it must be a finite number";
        case KXV_RATING_UA:
            return std::string("the ") + exchanger + "'s conductance UA is " + number(v[0]) +
                   " kW/K: it must lie above 0";
        case KXV_RATING_CIRCUIT:
            // Among these tables only absorber_share is bounded by 0 and 1, so this branch words a
            // share's refusal.
            if (circuit && in.low == 0.0 && in.high == 1.0)
                return "the " + column + " is " + number(v[0]) +
                       ": it must lie between 0 and 1, both excluded";
            // Inlet temperatures carry the unit "C". Their bounds print through number(), so 0 and
            // kTcMax appear in their shortest exact text.
            if (circuit && unit == "C")
                return "the " + column + " is " + number(v[0]) +
                       " \u00b0C: it must lie within the properties' range, " + number(in.low) +
                       " to " + number(in.high) + " \u00b0C";
            // What is left, flows and heat capacities, only needs to be positive. A column outside
            // the circuits is named "input" and gets no unit.
            return "the " + column + " is " + number(v[0]) + " " + unit + ": it must lie above 0";
        case KXV_RATING_CHILLED_COLD:
            // v[0] is the chilled inlet and v[1] the cooling inlet, as double_inputs_hold passes
            // them. An inlet not above 0 gets the freezing text and any other the crystallisation
            // text.
            if (!(v[0] > 0.0))
                return "the chilled water at " + number(v[0]) +
                       " \u00b0C would freeze in the evaporator: it must enter above 0 \u00b0C";
            return "the chilled water at " + number(v[0]) +
                   " \u00b0C is colder than the cooling water at " + number(v[1]) +
                   " \u00b0C lets the evaporator reach: the absorber's solution would "
                   "crystallise even through exchangers without limit";
        case KXV_RATING_HOT_COLD:
            // unlike() keeps the boiling point's text apart from the source's. With 160 and
            // 160.00001, six digits print both as "160", so the boiling point gets eight digits,
            // "160.00001".
            return "the " + source + " at " + number(v[0]) +
                   " \u00b0C does not boil the weak solution: even through exchangers without "
                   "limit it boils at " +
                   unlike(v[1], v[0]) + " \u00b0C";
        case KXV_RATING_CROSSES:
            // v[0] is the pinch. %g writes any nonzero value with its own digits or an exponent
            // rather than as 0, so against 0 six digits already differ unless the pinch is exactly
            // 0.
            return std::string("the ") + exchanger +
                   "'s streams' temperatures meet or cross (the closest they come: " +
                   unlike(v[0], 0.0) + " K): its circuit cannot carry that duty";
        case KXV_RATING_FREEZES:
            return "the evaporator's operating point lies at " + unlike(v[0], 0.0) +
                   " \u00b0C: its water would freeze";
        case KXV_RATING_MACHINE:
            // The machine's own reason text, from reason_text on r.machine, follows the colon.
            return "the machine cannot run at its operating point: " + reason_text(r.machine);
        case KXV_RATING_NO_SOLUTION:
            return "the circuits do not drive this machine: no operating point keeps every "
                   "exchanger's streams apart (the " +
                   source +
                   " too cold, or the cooling water too warm, for these exchangers and this pump "
                   "flow)";
        case KXV_RATING_NO_LIFT:
            // For any other column, where names a waste-heat inlet that is not above the cooling
            // water's inlet, v[1]. Only the process column gets the lift text, with v[1] the
            // highest the solution reaches.
            if (w != kColumnProcess)
                return "the " + column + " is " + number(v[0]) +
                       " \u00b0C: it must lie above the cooling water's, " + unlike(v[1], v[0]) +
                       " \u00b0C, to drive the machine";
            return "the process stream at " + number(v[0]) +
                   " \u00b0C lies above what the waste heat lifts the absorber's solution to over "
                   "this cooling water, even through exchangers without limit: " +
                   unlike(v[1], v[0]) + " \u00b0C";
        // v[0] is the capacity asked for, v[1] the nearest the machine comes, and v[2] the pump
        // flow there; a pump flow not above 0 gets the no-rating text. Example: asking 20 kW of a
        // machine that gives at most 14.2 kW at 0.09 kg/s has v[1] < v[0] and picks "most". Asking
        // 1 kW of one that gives at least 3 picks "least".
        case KXV_RATING_CAPACITY:
            if (!(v[0] > 0.0))
                return "the " + capacity + " asked for is " + number(v[0]) +
                       " kW: it must lie above 0";
            if (!(v[2] > 0.0))
                return "the " + capacity + " asked for, " + number(v[0]) +
                       " kW, is out of reach: the machine cannot be rated at any pump flow";
            return "the " + capacity + " asked for, " + number(v[0]) +
                   " kW, is out of reach: the " + (v[1] > v[0] ? "least" : "most") +
                   " this machine gives on these circuits is " + unlike(v[1], v[0]) +
                   " kW, at a pump flow of " + number(v[2]) + " kg/s";
        default:
            // Any reason value outside these cases lands here instead of reading past the table.
            return "no such reason";
    }
}

}  // namespace kxv::machines
