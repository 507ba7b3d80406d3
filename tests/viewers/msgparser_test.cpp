/*
 * Runs short message-file texts through parseMsg and compares the complete list of rows with the
 * expected one. The table of ParseCase values holds input, code table and rows; gtest makes one
 * test of each, and the single TEST_P body checks them all. Because the cases share that body and
 * no other state, a new rule of the parser needs only a new entry in the table.
 */
#include "viewers/msgparser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace crateview {

// Stays outside the unnamed namespace: gtest finds it by argument lookup, which does not search an
// unnamed namespace nested in the type's own. Escaping keeps a row with a line end in it, such as
// "a\rb", on one line of output.
void PrintTo(const MsgRow &row, std::ostream *out)
{
    *out << '{' << escapeMsgColumn(row.value) << " | " << escapeMsgColumn(row.value2) << " | "
         << escapeMsgColumn(row.data) << '}';
}

namespace {

using namespace std::string_literals; // "\0" inside file contents

struct ParseCase {
    // Becomes part of the gtest test name, so it must be unique here and hold only letters, digits
    // and underscores.
    const char *name;
    // A std::string so that a zero byte can sit inside: "ab\0cd\nef\n"s keeps its 9 bytes, while
    // without the suffix the text would end after "ab".
    std::string file;
    CodeTableId table;
    std::vector<MsgRow> rows;
};

void PrintTo(const ParseCase &parseCase, std::ostream *out)
{
    *out << parseCase.name;
}

class ParseMsgTest : public testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseMsgTest, GivesTheExpectedRows)
{
    const ParseCase &parseCase = GetParam();
    EXPECT_EQ(parseMsg(parseCase.file, codeTableFor(parseCase.table)), parseCase.rows);
}

constexpr auto Levaja = CodeTableId::Levaja;
constexpr auto Fargus = CodeTableId::Fargus;

// A comment row shows "-----" but leaves the remembered values alone: after {5}{6}{x} and "# c",
// the line "cont" still gets 5 and 6. Levaja swaps the two upper halves, 0x80 with 0xC0 and 0xF0
// with 0xB0. The space after "\xB0" in "ab\xB0 cd" also ends the escape; without it, "cd" would be
// read as more hex digits.
INSTANTIATE_TEST_SUITE_P(Lines, ParseMsgTest,
    testing::Values(ParseCase{"EmptyFile", "", Levaja, {}}, ParseCase{"OnlyBlankLines", "\r\n\n\r\n\n", Levaja, {}},
        ParseCase{"EntryWithCrLf", "{100}{}{Hello.}\r\n", Levaja, {{"100", "", "Hello."}}},
        ParseCase{"Comment", "# list\r\n", Levaja, {{"-----", "", "# list"}}},
        ParseCase{"PlainLineBeforeAnyEntry", "Before\r\n", Levaja, {{"0", "0", "Before"}}},
        ParseCase{"LongEntryRunsOnToNextLine", "{200}{snd}{First part\r\nsecond part}\r\n", Levaja,
            {{"200", "snd", "First part"}, {"200", "snd", "second part}"}}},
        ParseCase{"FieldsSpreadOverTwoLines", "{102}{}\r\n{Text}\r\n", Levaja, {{"102", "", "Text"}}},
        ParseCase{"PendingFieldsSurviveOtherLines", "{102}{}\r\n# note\r\nplain\r\n{Text}\r\n", Levaja,
            {{"-----", "", "# note"}, {"0", "0", "plain"}, {"102", "", "Text"}}},
        ParseCase{
            "FourthFieldDropped", "{103}{}{a}{b}\r\n{104}{}{c}\r\n", Levaja, {{"103", "", "a"}, {"104", "", "c"}}},
        ParseCase{"IncompleteEntryAtEndDropped", "{105}{}\r\n", Levaja, {}},
        ParseCase{"LeadingBlankGivesContinuationRow", "{1}{v}{a}\r\n {2}{}{b}\r\n", Levaja,
            {{"1", "v", "a"}, {"1", "v", " {2}{}{b}"}}},
        ParseCase{"CommentKeepsLastValues", "{5}{6}{x}\n# c\ncont\n", Levaja,
            {{"5", "6", "x"}, {"-----", "", "# c"}, {"5", "6", "cont"}}},
        ParseCase{"LfEndingsAndLastLineWithoutEnding", "{1}{}{abc}\n{2}{}{def}", Levaja,
            {{"1", "", "abc"}, {"2", "", "def"}}},
        ParseCase{"CrBeforeEndOfFileIsALineEnd", "tail\r", Levaja, {{"0", "0", "tail"}}},
        ParseCase{"CrInsideLineIsKept", "a\rb\n", Levaja, {{"0", "0", "a\rb"}}},
        ParseCase{"ZeroByteEndsText", "ab\0cd\nef\n"s, Levaja, {{"0", "0", "ab"}, {"0", "0", "ef"}}},
        ParseCase{"UnclosedFieldTakesRestOfLine", "{7}{}{open", Levaja, {{"7", "", "open"}}},
        ParseCase{"FirstCharacterOfFieldIsSkippedWhateverItIs", "{1}x2}{3}\n", Levaja, {{"1", "2", "3"}}},
        ParseCase{"StrayClosingBraceGivesEmptyField", "{1}}{3}{4}\n", Levaja, {{"1", "", "3"}}},
        ParseCase{"LevajaConvertsUpperBytes", "{1}{}{\x80\xBF\xC0\xFF}\n", Levaja, {{"1", "", "\xC0\xFF\x80\xBF"}}},
        ParseCase{"FargusByteB0EndsText", "ab\xB0 cd\n", Fargus, {{"0", "0", "ab"}}},
        ParseCase{"FargusByteC0EndsText", "ab\xC0 cd\n", Fargus, {{"0", "0", "ab"}}},
        ParseCase{"FargusByteD0EndsText", "ab\xD0 cd\n", Fargus, {{"0", "0", "ab"}}},
        ParseCase{"FargusByteF0EndsText", "ab\xF0 cd\n", Fargus, {{"0", "0", "ab"}}},
        ParseCase{"FargusZeroByteAtStartGivesEmptyLine", "\xB0text\nnext\n", Fargus, {{"0", "0", "next"}}},
        ParseCase{"FargusZeroByteCutsEntryToOpenField", "{1}{}{ab\xF0}\n", Fargus, {{"1", "", "ab"}}},
        ParseCase{"LevajaKeepsByteF0", "ab\xF0 cd\n", Levaja, {{"0", "0", "ab\xB0 cd"}}}),
    [](const testing::TestParamInfo<ParseCase> &param) { return std::string(param.param.name); });

} // namespace
} // namespace crateview
