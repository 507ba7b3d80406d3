#include "viewers/codetables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crateview {
namespace {

// One line of a table's rule: source bytes first..last are shown as shown(source).
struct RuleRange {
    int first;
    int last;
    int (*shown)(int source);
};

void ExpectTableFollowsRules(const CodeTable &table, const std::vector<RuleRange> &rules)
{
    int nextSource = 0;
    for (const RuleRange &rule : rules) {
        ASSERT_EQ(rule.first, nextSource) << "rules must cover every byte in order";
        for (int source = rule.first; source <= rule.last; ++source)
            EXPECT_EQ(table[source], rule.shown(source)) << "source byte " << source;
        nextSource = rule.last + 1;
    }
    EXPECT_EQ(nextSource, 256);
}

int Unchanged(int source)
{
    return source;
}

int Plus40(int source)
{
    return source + 0x40;
}

int Minus40(int source)
{
    return source - 0x40;
}

int Plus10(int source)
{
    return source + 0x10;
}

int LowFourBits(int source)
{
    return source & 0x0F;
}

TEST(CodeTables, LevajaSwapsTheTwoUpperQuarters)
{
    ExpectTableFollowsRules(LevajaTable, {{0x00, 0x7F, Unchanged}, {0x80, 0xBF, Plus40}, {0xC0, 0xFF, Minus40}});
}

TEST(CodeTables, FargusMapsCp866LettersAndMasksOtherUpperBytes)
{
    ExpectTableFollowsRules(FargusTable,
        {{0x00, 0x7F, Unchanged}, {0x80, 0xAF, Plus40}, {0xB0, 0xDF, LowFourBits}, {0xE0, 0xEF, Plus10},
            {0xF0, 0xFF, LowFourBits}});
}

TEST(CodeTables, FargusTurnsCp866WordIntoWindows1251)
{
    // "Привет" in CP866 and in Windows-1251.
    const std::string cp866 = "\x8F\xE0\xA8\xA2\xA5\xE2";
    const std::string windows1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
    std::string shown;
    for (char c : cp866)
        shown.push_back(static_cast<char>(FargusTable[static_cast<unsigned char>(c)]));
    EXPECT_EQ(shown, windows1251);
}

TEST(CodeTables, IndexZeroSelectsLevajaAndAnyOtherFargus)
{
    EXPECT_EQ(&codeTableByIndex(0), &LevajaTable);
    for (int index : {1, 2, -1})
        EXPECT_EQ(&codeTableByIndex(index), &FargusTable) << "index " << index;
    EXPECT_EQ(&codeTableFor(CodeTableId::Levaja), &LevajaTable);
    EXPECT_EQ(&codeTableFor(CodeTableId::Fargus), &FargusTable);
}

} // namespace
} // namespace crateview
