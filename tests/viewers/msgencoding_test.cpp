#include "viewers/msgfile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace crateview {
namespace {

// A few lines of real text in each encoding a translation uses; row 100
// holds the text of the first line.
struct Fixture {
    const char *name;
    std::string bytes;
    TextEncoding encoding;
    std::string firstText; // in UTF-8
    TextEncoding guess;
};

const std::vector<Fixture> &Fixtures()
{
    static const std::vector<Fixture> fixtures = {
        {"Polish",
            "{100}{}{Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1. Dzie\xF1 dobry, w\xEA"
            "drowcze!}\x0D\x0A",
            TextEncoding::Windows1250, "Zażółć gęślą jaźń. Dzień dobry, wędrowcze!", TextEncoding::Windows1252},
        {"Russian",
            "{100}{}{\xCF\xF0\xE8\xE2\xE5\xF2, \xF1\xF2\xF0\xE0\xED\xED\xE8\xEA. \xD7\xF2\xEE \xF2\xE5\xE1\xE5 "
            "\xED\xF3\xE6\xED\xEE \xE2 \xFD\xF2\xEE\xEC \xE3\xEE\xF0\xEE\xE4\xE5?}\x0D\x0A{101}{}{\xC7\xE4\xE5\xF1\xFC "
            "\xEE\xEF\xE0\xF1\xED\xEE \xED\xEE\xF7\xFC\xFE, \xE8\xE4\xE8 \xE4\xEE\xEC\xEE\xE9.}\x0D\x0A",
            TextEncoding::Windows1251, "Привет, странник. Что тебе нужно в этом городе?", TextEncoding::Windows1251},
        {"RussianLevaja",
            "{100}{}{\x8F\xB0\xA8\xA2\xA5\xB2, \xB1\xB2\xB0\xA0\xAD\xAD\xA8\xAA. \x97\xB2\xAE \xB2\xA5\xA1\xA5 "
            "\xAD\xB3\xA6\xAD\xAE \xA2 \xBD\xB2\xAE\xAC \xA3\xAE\xB0\xAE\xA4\xA5?}\x0D\x0A{101}{}{\x87\xA4\xA5\xB1\xBC "
            "\xAE\xAF\xA0\xB1\xAD\xAE \xAD\xAE\xB7\xBC\xBE, \xA8\xA4\xA8 \xA4\xAE\xAC\xAE\xA9.}\x0D\x0A",
            TextEncoding::Levaja, "Привет, странник. Что тебе нужно в этом городе?", TextEncoding::Levaja},
        {"RussianFargus",
            "{100}{}{\x8F\xE0\xA8\xA2\xA5\xE2, \xE1\xE2\xE0\xA0\xAD\xAD\xA8\xAA. \x97\xE2\xAE \xE2\xA5\xA1\xA5 "
            "\xAD\xE3\xA6\xAD\xAE \xA2 \xED\xE2\xAE\xAC \xA3\xAE\xE0\xAE\xA4\xA5?}\x0D\x0A{101}{}{\x87\xA4\xA5\xE1\xEC "
            "\xAE\xAF\xA0\xE1\xAD\xAE \xAD\xAE\xE7\xEC\xEE, \xA8\xA4\xA8 \xA4\xAE\xAC\xAE\xA9.}\x0D\x0A",
            TextEncoding::Fargus, "Привет, странник. Что тебе нужно в этом городе?", TextEncoding::Fargus},
        {"RussianCp866",
            "{100}{}{\x8F\xE0\xA8\xA2\xA5\xE2, \xE1\xE2\xE0\xA0\xAD\xAD\xA8\xAA. \x97\xE2\xAE \xE2\xA5\xA1\xA5 "
            "\xAD\xE3\xA6\xAD\xAE \xA2 \xED\xE2\xAE\xAC \xA3\xAE\xE0\xAE\xA4\xA5?}\x0D\x0A{101}{}{\x87\xA4\xA5\xE1\xEC "
            "\xAE\xAF\xA0\xE1\xAD\xAE \xAD\xAE\xE7\xEC\xEE, \xA8\xA4\xA8 \xA4\xAE\xAC\xAE\xA9.}\x0D\x0A",
            TextEncoding::Cp866, "Привет, странник. Что тебе нужно в этом городе?", TextEncoding::Fargus},
        {"French",
            "{100}{}{D\xE9j\xE0 vu: the caf\xE9's na\xEFve fa\xE7"
            "ade.}\x0D\x0A",
            TextEncoding::Windows1252, "Déjà vu: the café's naïve façade.", TextEncoding::Windows1252},
        {"TraditionalChinese",
            "{100}{}{\xAC}\xA5\xDE\xB8\xCC\xA6\xB3\xA8}\xA6n\xAA\xBA\xAAZ\xBE\xB9\xA1"
            "A\xAE{\xA4\xE2\xB6i\xA4J\xAB\xDC\xA6M\xC0I\xA1"
            "C}\x0D\x0A{101}{}{\xA7"
            "A\xA6n\xA1"
            "A\xAD\xAF\xA5\xCD\xA4H\xA1"
            "C}\x0D\x0A",
            TextEncoding::Big5, "洞穴裡有良好的武器，徒手進入很危險。", TextEncoding::Big5},
        {"SimplifiedChinese",
            "{100}{}{\xC4\xE3\xBA\xC3\xA3\xAC\xC5\xF3\xD3\xD1\xA1\xA3\xD1\xCE\xBA\xFE\xB3\xC7\xB5\xC4\xCB{"
            "\xC9\xAB\xB4\xF3\xC3\xC5\xA1\xA3}\x0D\x0A{101}{}{\xD5\xE2\xB8\xF6\x86\x96\xEE}"
            "\xBA\xDC\xC4\xD1\xA3\xAC\xC7\xEB\xC8\xFD\xCB\xBC\xA1\xA3}\x0D\x0A",
            TextEncoding::Gbk, "你好，朋友。盐湖城的藍色大门。", TextEncoding::Gbk},
        {"Utf8",
            "{100}{}{Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 \xE2\x80\x94 "
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xE4\xBD\xA0\xE5\xA5\xBD}\x0A",
            TextEncoding::Utf8, "Zażółć gęślą jaźń — Привет, 你好", TextEncoding::Utf8},
    };
    return fixtures;
}

TEST(MsgEncoding, EachEncodingShowsItsTextAsUtf8)
{
    for (const Fixture &fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::vector<MsgRow> rows = ShownMsgRows(fixture.bytes, fixture.encoding);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), (MsgRow{"100", "", fixture.firstText}));
    }
}

TEST(MsgEncoding, GuessPicksTheEncodingFromTheBytes)
{
    // Polish is not told apart from western text: the guess falls back to Windows-1252.
    for (const Fixture &fixture : Fixtures())
        EXPECT_EQ(EncodingName(GuessEncoding(fixture.bytes)), EncodingName(fixture.guess)) << fixture.name;
    EXPECT_EQ(GuessEncoding("{100}{}{Plain ASCII}\r\n"), TextEncoding::Utf8);
    EXPECT_EQ(GuessEncoding(""), TextEncoding::Utf8);
    // One Russian word of even length pairs up like two-byte characters; it is still Russian.
    EXPECT_EQ(GuessEncoding("first line\n\xCF\xF0\xE8\xE2\xE5\xF2\n"), TextEncoding::Windows1251);
    // Guess in the viewer gives the rows of the encoding it picks.
    for (const Fixture &fixture : Fixtures())
        EXPECT_EQ(ShownMsgRows(fixture.bytes, TextEncoding::Guess), ShownMsgRows(fixture.bytes, fixture.guess));
}

TEST(MsgEncoding, BraceThatIsTheSecondByteOfAChineseCharacterIsText)
{
    for (const char *name : {"TraditionalChinese", "SimplifiedChinese"}) {
        SCOPED_TRACE(name);
        const auto fixture = std::find_if(
            Fixtures().begin(), Fixtures().end(), [name](const Fixture &f) { return std::string(f.name) == name; });
        ASSERT_NE(fixture, Fixtures().end());
        const std::vector<MsgRow> rows = ShownMsgRows(fixture->bytes, fixture->encoding);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].value, "101");
        // Each line's text is the bytes between "{10x}{}{" and the line's last brace, whole.
        const std::vector<MsgRow> raw = ParseMsg(fixture->bytes, fixture->encoding);
        std::size_t lineStart = 0;
        for (const MsgRow &row : raw) {
            const std::size_t lineEnd = fixture->bytes.find("}\r\n", lineStart);
            EXPECT_EQ(row.data, fixture->bytes.substr(lineStart + 8, lineEnd - lineStart - 8));
            lineStart = lineEnd + 3;
        }
        // Read byte by byte, a line ends at a brace inside a character.
        EXPECT_NE(ParseMsg(fixture->bytes, TextEncoding::Windows1252), raw);
    }
}

TEST(MsgEncoding, CodeTablesConvertBeforeParsing)
{
    // Fargus turns 0xB0 into 0x00, which ends the text of its line.
    EXPECT_EQ(ShownMsgRows("{1}{}{\x8F\xE0\xB0rest}\n", TextEncoding::Fargus), (std::vector<MsgRow>{{"1", "", "Пр"}}));
    EXPECT_EQ(ShownMsgRows("{1}{}{\x8F\xB0}\n", TextEncoding::Levaja), (std::vector<MsgRow>{{"1", "", "Пр"}}));
}

TEST(MsgEncoding, NamesForTheCommandLine)
{
    EXPECT_EQ(EncodingByName("big5"), TextEncoding::Big5);
    EXPECT_EQ(EncodingByName("WINDOWS-1250"), TextEncoding::Windows1250);
    EXPECT_EQ(EncodingByName("utf-8"), TextEncoding::Utf8);
    EXPECT_EQ(EncodingByName("guess"), TextEncoding::Guess);
    EXPECT_EQ(EncodingByName("cp866"), TextEncoding::Cp866);
    EXPECT_EQ(EncodingByName("latin1"), std::nullopt);
    for (int i = 0; i < TextEncodingCount; ++i)
        EXPECT_EQ(EncodingByName(EncodingName(static_cast<TextEncoding>(i))), static_cast<TextEncoding>(i));
}

} // namespace
} // namespace crateview
