// The frame's helpers and the catalogue, on the core library directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "catalogue.hpp"
#include "frame.hpp"

namespace cat = kxv::catalogue;

// A null head counts as zero nodes. The five zero-initialised nodes are chained 0 to 4, and
// n[4].next stays null to end the list, so counting from n[0] gives 5 and from n[4] gives 1.
TEST(CountNodes, FollowsTheLinksToTheEnd) {
    EXPECT_EQ(kxv::count_nodes(nullptr), 0);
    ValueNode n[5] = {};
    for (int i = 0; i < 4; ++i) n[i].next = &n[i + 1];
    EXPECT_EQ(kxv::count_nodes(&n[0]), 5);
    EXPECT_EQ(kxv::count_nodes(&n[4]), 1);
}

// A cycle, or a list longer than any export takes, stops at the bound.
TEST(CountNodes, StopsOneNodePastTheBound) {
    // Ten nodes more than the bound, chained in a line, with the last node's next left null by the
    // zero initialisation.
    static ValueNode n[kxv::kMaxListNodes + 10] = {};
    const int total = kxv::kMaxListNodes + 10;
    for (int i = 0; i + 1 < total; ++i) n[i].next = &n[i + 1];
    // From the head the count stops at kMaxListNodes + 1 rather than the true length. The one
    // extra node lets a caller tell a list that is too long from one exactly at the bound.
    EXPECT_EQ(kxv::count_nodes(&n[0]), kxv::kMaxListNodes + 1);
    // With total = kMaxListNodes + 10, starting at index 10 leaves exactly kMaxListNodes nodes.
    // That count is returned as it is, not capped.
    EXPECT_EQ(kxv::count_nodes(&n[total - kxv::kMaxListNodes]), kxv::kMaxListNodes);
    ValueNode ring[3] = {};
    ring[0].next = &ring[1];
    ring[1].next = &ring[2];
    ring[2].next = &ring[1];  // back into the list, not to its head
    // The ring 0→1→2→1 never reaches null, so only the bound ends the walk.
    EXPECT_EQ(kxv::count_nodes(&ring[0]), kxv::kMaxListNodes + 1);
    ValueNode self{};
    self.next = &self;
    // A node linked to itself is the smallest cycle and is bounded the same way.
    EXPECT_EQ(kxv::count_nodes(&self), kxv::kMaxListNodes + 1);
}

// copy_range_message writes the record's name between the severity word and "Input out of bounds".
// Only XLow is an Error; the others are Warnings. The Tc literal is split after \xB0 because
// "\xB0C" would read C as a third hex digit.
TEST(RangeMessages, FollowTheirPatterns) {
    char text[128];
    const struct {
        kxv::Check check;
        const char* expected;
    } rows[] = {
        {kxv::Check::XLow, "Error: LiBrKXVuw: Input out of bounds: 0 <= X"},
        {kxv::Check::XHigh, "Warning: LiBrKXVuw: Input out of bounds: X <= 80 % LiBr"},
        {kxv::Check::Tc,
         "Warning: LiBrKXVuw: Input out of bounds: 0 < Tc < 300\xB0"
         "C"},
        {kxv::Check::P, "Warning: LiBrKXVuw: Input out of bounds: 0 < P < 500 kPa"},
    };
    for (const auto& r : rows) {
        kxv::copy_range_message(text, cat::uw, r.check);
        EXPECT_STREQ(text, r.expected);
    }
}

// The bounds are inclusive. -0.0 equals 0.0, and 0.8000000000000002 and 300.00000000000006 are the
// next doubles above their bounds, so they fail. NaN fails no check, because every ordered
// comparison with NaN is false.
TEST(RangeChecks, AreOrderedComparisons) {
    using kxv::Check;
    EXPECT_TRUE(kxv::check_fails(Check::XLow, -1e-300));
    EXPECT_FALSE(kxv::check_fails(Check::XLow, 0.0));
    EXPECT_FALSE(kxv::check_fails(Check::XLow, -0.0));
    EXPECT_FALSE(kxv::check_fails(Check::XHigh, 0.8));
    EXPECT_TRUE(kxv::check_fails(Check::XHigh, 0.8000000000000002));
    EXPECT_FALSE(kxv::check_fails(Check::Tc, 300.0));
    EXPECT_TRUE(kxv::check_fails(Check::Tc, 300.00000000000006));
    EXPECT_FALSE(kxv::check_fails(Check::P, 500.0));
    EXPECT_TRUE(kxv::check_fails(Check::P, -1e-300));
    for (Check c : {Check::XLow, Check::XHigh, Check::Tc, Check::P})
        EXPECT_FALSE(kxv::check_fails(c, std::nan("")));
}

// The longest text each record states is the longest any of its paths writes.
TEST(Catalogue, LongestTextsMatchEveryPath) {
    // Entries without a record are skipped. The longest text is taken over each fixed text and
    // over the range message of each check the record lists.
    for (const cat::Entry& e : cat::all) {
        if (!e.record) continue;
        const kxv::Export& r = *e.record;
        SCOPED_TRACE(r.name);
        std::size_t longest = 0;
        for (const char* t :
             {r.call_text, r.in_units, r.out_units, r.count_message, r.output_count_message})
            if (t) longest = std::max(longest, std::strlen(t));
        for (int i = 0; i < r.check_count; ++i) {
            char text[256];
            kxv::copy_range_message(text, r, r.checks[i].check);
            longest = std::max(longest, std::strlen(text));
        }
        // The stated length counts one byte more, for the terminating NUL.
        EXPECT_EQ(static_cast<int>(longest + 1), r.longest_text);
        EXPECT_LE(r.longest_text, 76);
    }
}

// strcmp orders by bytes, so 'B' (0x42) sorts before 'b' (0x62), and every LiBrKXV name comes
// before the LibrKXV ones. Ordinals must rise in that same order.
TEST(Catalogue, OrdinalsFollowTheByteOrderOfTheNames) {
    const cat::Entry* prev = nullptr;
    for (const cat::Entry& e : cat::all) {
        if (prev) {
            EXPECT_LT(std::strcmp(prev->name, e.name), 0) << e.name;
            EXPECT_LT(prev->ordinal, e.ordinal) << e.name;
        }
        EXPECT_EQ(cat::find(e.name), &e);
        if (e.record) {
            EXPECT_STREQ(e.record->name, e.name);
        }
        prev = &e;
    }
    EXPECT_EQ(cat::find("LiBrKXVnone"), nullptr);
    // 137 is the same length that DLFNames is expected to copy to the host.
    EXPECT_EQ(std::strlen(cat::function_names), 137u);
}

// The catalogue names exactly the exports that the module's symbol check expects.
TEST(Catalogue, ListsEveryExportOfTheModule) {
    // The file of exported names is read byte for byte. The catalogue's names, each followed by a
    // newline, must equal it exactly, including the final newline.
    std::FILE* f = std::fopen(KXVLIBR_EXPORTED_NAMES, "r");
    ASSERT_NE(f, nullptr) << KXVLIBR_EXPORTED_NAMES;
    std::string expected, line;
    for (int c; (c = std::fgetc(f)) != EOF;) expected += static_cast<char>(c);
    std::fclose(f);
    std::string listed;
    for (const cat::Entry& e : cat::all) listed += std::string(e.name) + "\n";
    EXPECT_EQ(listed, expected);
}

// The catalogue is the one source of the exports' names: the module
// definition file, the interface header and the name lists say the same.
std::string read_file(const char* path) {
    // EXPECT rather than ASSERT: a missing file records a failure and returns an empty string.
    std::ifstream f(path);
    EXPECT_TRUE(f.good()) << path;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// An empty list gives an empty set, and a name that appears twice collapses into one entry.
std::set<std::string> split_names(const char* list) {
    std::set<std::string> names;
    std::stringstream ss(list);
    for (std::string name; std::getline(ss, name, ',');) names.insert(name);
    return names;
}

TEST(Catalogue, IsTheOneSourceOfTheExportsNames) {
    // "    Name @N" lines of the definition file.
    std::map<std::string, int> def, catalogue;
    std::istringstream def_lines(read_file(KXVLIBR_DEF_FILE));
    for (std::string line; std::getline(def_lines, line);) {
        std::istringstream words(line);
        std::string name, ordinal;
        // A line counts only if it starts with four spaces and its second word starts with '@'.
        // The ordinal is the number after the '@'.
        if (line.rfind("    ", 0) == 0 && words >> name >> ordinal && ordinal[0] == '@')
            def[name] = std::stoi(ordinal.substr(1));
    }
    for (const cat::Entry& e : cat::all) catalogue[e.name] = e.ordinal;
    EXPECT_EQ(def, catalogue);

    // "KXV_API <type> Name(<parameters>);" lines of the header, the kind
    // told by the result type and the parameters.
    std::map<std::string, cat::Kind> header, kinds;
    std::istringstream header_lines(read_file(KXVLIBR_HEADER));
    for (std::string line; std::getline(header_lines, line);) {
        if (line.rfind("KXV_API ", 0) != 0) continue;
        // The name is the word that ends at the first '('. rfind finds the last space before the
        // parenthesis, and the name starts one byte after it.
        const std::size_t open = line.find('('), name_at = line.rfind(' ', open) + 1;
        const std::string name = line.substr(name_at, open - name_at);
        // A double result marks a Function, a parameter written "ValueNode* outputs" marks a
        // Procedure, and anything else is a NameList.
        header[name] = line.find("KXV_API double ") == 0                      ? cat::Kind::Function
                       : line.find("ValueNode* outputs") != std::string::npos ? cat::Kind::Procedure
                                                                              : cat::Kind::NameList;
    }
    for (const cat::Entry& e : cat::all) kinds[e.name] = e.kind;
    EXPECT_EQ(header, kinds);

    std::set<std::string> functions, procedures;
    for (const cat::Entry& e : cat::all) {
        // ActCoef is left out because the function-name list omits LiBrKXVActCoef even though the
        // module exports it.
        if (e.kind == cat::Kind::Function && e.record != &cat::ActCoef) functions.insert(e.name);
        if (e.kind == cat::Kind::Procedure) procedures.insert(e.name);
    }
    EXPECT_EQ(split_names(cat::function_names), functions);
    EXPECT_EQ(split_names(cat::procedure_names), procedures);
    // The FDL name list exists but is empty.
    EXPECT_STREQ(cat::fdl_names, "");
}
