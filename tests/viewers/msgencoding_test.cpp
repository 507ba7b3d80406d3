#include "viewers/msgfile.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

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
            TextEncoding::Windows1250, "Zażółć gęślą jaźń. Dzień dobry, wędrowcze!", TextEncoding::Windows1250},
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
        const std::vector<MsgRow> rows = shownMsgRows(fixture.bytes, fixture.encoding);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), (MsgRow{"100", "", fixture.firstText}));
    }
}

TEST(MsgEncoding, GuessPicksTheEncodingFromTheBytes)
{
    for (const Fixture &fixture : Fixtures())
        EXPECT_EQ(encodingName(guessEncoding(fixture.bytes)), encodingName(fixture.guess)) << fixture.name;
    EXPECT_EQ(guessEncoding("{100}{}{Plain ASCII}\r\n"), TextEncoding::Utf8);
    EXPECT_EQ(guessEncoding(""), TextEncoding::Utf8);
    // One Russian word of even length pairs up like two-byte characters; it is still Russian.
    EXPECT_EQ(guessEncoding("first line\n\xCF\xF0\xE8\xE2\xE5\xF2\n"), TextEncoding::Windows1251);
    // Guess in the viewer gives the rows of the encoding it picks.
    for (const Fixture &fixture : Fixtures())
        EXPECT_EQ(shownMsgRows(fixture.bytes, TextEncoding::Guess), shownMsgRows(fixture.bytes, fixture.guess));
}

// Text written in UTF-8, stored in a code page as a translation's file holds it.
std::string InCodePage(std::string_view utf8, const char *icuName)
{
    std::string bytes(utf8.size() + 1, '\0'); // each character takes one byte
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_convert(icuName, "UTF-8", bytes.data(), static_cast<int32_t>(bytes.size()), utf8.data(),
        static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << icuName;
    bytes.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return bytes;
}

struct GuessCase {
    const char *name;
    const char *codePage; // ICU's name
    std::string_view text; // the file, in UTF-8
    TextEncoding guess;
};

// Lines of each language in the code page its translations use. The short
// ones carry two or three accented letters among ASCII: there the letters
// decide, as ICU's letter statistics do not on a line or two.
const std::vector<GuessCase> &GuessCases()
{
    static const std::vector<GuessCase> cases = {
        {"EnglishFramedByPlusMinus", "windows-1252",
            "# ±±±±±±±±±±±±±±±±±±±±±±±±±±±±±±\r\n# Den: the bartender\r\n# ±±±±±±±±±±±±±±±±±±±±±±±±±±±±±±\r\n"
            "{100}{}{Welcome to the Den, stranger. Don't start any trouble.}\r\n{101}{}{What'll it be?}\r\n",
            TextEncoding::Windows1252},
        // 0xB9 is Polish "ą" in Windows-1250.
        {"EnglishUnderSuperscriptOnes", "windows-1252",
            "{100}{}{¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹¹}\r\n{101}{}{The café is closed. “Come back tomorrow,” says the sign.}\r\n",
            TextEncoding::Windows1252},
        {"German", "windows-1252",
            "{100}{}{Du siehst eine alte, rostige Tür.}\r\n"
            "{101}{}{Die Tür ist verschlossen. Vielleicht öffnet sie ein Schlüssel.}\r\n",
            TextEncoding::Windows1252},
        {"French", "windows-1252",
            "{100}{}{Vous êtes mort. Votre voyage s'arrête ici.}\r\n"
            "{101}{}{Où est le shérif ? Il dit que la ville est à nouveau calme.}\r\n",
            TextEncoding::Windows1252},
        // "¿" before a capital is no Polish "ż".
        {"SpanishQuestions", "windows-1252", "{100}{}{¿Quieres comprar algo?}\r\n{101}{}{¿Y tu nombre?}\r\n",
            TextEncoding::Windows1252},
        {"Italian", "windows-1252", "{100}{}{La città è distrutta. Però c'è ancora speranza.}\r\n",
            TextEncoding::Windows1252},
        {"Czech", "windows-1250",
            "{100}{}{Vítej v Denu, cizinče. Nedělej tady žádné potíže.}\r\n"
            "{101}{}{Šerif říká, že ve městě je zase klid.}\r\n{102}{}{Na poušti řádí banda nájezdníků.}\r\n",
            TextEncoding::Windows1250},
        // French or Italian "è" would leave "š" out.
        {"CzechCaronsOnCAndS", "windows-1250", "{100}{}{Tohle je Den, cizinče. Co tady chceš?}\r\n",
            TextEncoding::Windows1250},
        // Italian writes "ò" only at a word's end, "ø" no language here.
        {"CzechCaronsOnRAndN", "windows-1250", "{100}{}{Přines mi tu zbraň.}\r\n", TextEncoding::Windows1250},
        // Italian "ì" ends words; Czech "ě" stands inside them.
        {"CzechCaronInsideAWord", "windows-1250", "{100}{}{Ten chlap u baru ti něco chce.}\r\n",
            TextEncoding::Windows1250},
        {"Slovak", "windows-1250", "{100}{}{Koľko chceš za tú pušku?}\r\n", TextEncoding::Windows1250},
        {"Polish", "windows-1250",
            "{100}{}{Widzisz stare, zardzewiałe drzwi.}\r\n"
            "{101}{}{Drzwi są zamknięte. Może otworzy je jakiś klucz.}\r\n"
            "{102}{}{Witaj w Den, nieznajomy. Nie rób tu kłopotów, bo pożałujesz.}\r\n",
            TextEncoding::Windows1250},
        {"PolishOgonekAndE", "windows-1250", "{100}{}{Nic, tylko się rozglądam.}\r\n", TextEncoding::Windows1250},
        {"PolishBarredL", "windows-1250", "{100}{}{Byłeś tu wczoraj?}\r\n", TextEncoding::Windows1250},
        // French reads "ę ś ć" as "ê œ æ" and has no "æ".
        {"PolishLikeFrench", "windows-1250", "{100}{}{Muszę iść.}\r\n", TextEncoding::Windows1250},
        // Windows-1252 reads "ź" as a capital "Ÿ" after small letters.
        {"PolishZWithAcute", "windows-1250", "{100}{}{Weź to.}\r\n", TextEncoding::Windows1250},
        {"Hungarian", "windows-1250", "{100}{}{Üdvözöllek Denben, idegen. Ő a seriff, ne keress itt bajt.}\r\n",
            TextEncoding::Windows1250},
        {"Russian", "windows-1251",
            "{100}{}{Добро пожаловать в Ден, чужак. Не создавай тут проблем.}\r\n{101}{}{Дверь заперта.}\r\n",
            TextEncoding::Windows1251},
        // Fargus has the letters of CP866.
        {"RussianInCp866", "ibm-866", "{100}{}{Дверь заперта. Может быть, ее откроет ключ.}\r\n", TextEncoding::Fargus},
        // Too short for ICU to be sure; read as single bytes its letters fit no alphabet.
        {"ShortChinese", "GBK", "{100}{}{这个洞穴很危险。}\r\n", TextEncoding::Gbk},
    };
    return cases;
}

TEST(MsgEncoding, GuessReadsEachLanguageInItsCodePage)
{
    for (const GuessCase &guessCase : GuessCases()) {
        SCOPED_TRACE(guessCase.name);
        const std::string bytes = InCodePage(guessCase.text, guessCase.codePage);
        const TextEncoding guess = guessEncoding(bytes);
        EXPECT_EQ(encodingName(guess), encodingName(guessCase.guess));
        EXPECT_EQ(toUtf8(bytes, guess), guessCase.text);
    }
}

TEST(MsgEncoding, BraceThatIsTheSecondByteOfAChineseCharacterIsText)
{
    for (const char *name : {"TraditionalChinese", "SimplifiedChinese"}) {
        SCOPED_TRACE(name);
        const auto fixture = std::find_if(
            Fixtures().begin(), Fixtures().end(), [name](const Fixture &f) { return std::string(f.name) == name; });
        ASSERT_NE(fixture, Fixtures().end());
        const std::vector<MsgRow> rows = shownMsgRows(fixture->bytes, fixture->encoding);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].value, "101");
        // Each line's text is the bytes between "{10x}{}{" and the line's last brace, whole.
        const std::vector<MsgRow> raw = parseMsg(fixture->bytes, fixture->encoding);
        std::size_t lineStart = 0;
        for (const MsgRow &row : raw) {
            const std::size_t lineEnd = fixture->bytes.find("}\r\n", lineStart);
            EXPECT_EQ(row.data, fixture->bytes.substr(lineStart + 8, lineEnd - lineStart - 8));
            lineStart = lineEnd + 3;
        }
        // Read byte by byte, a line ends at a brace inside a character.
        EXPECT_NE(parseMsg(fixture->bytes, TextEncoding::Windows1252), raw);
    }
}

TEST(MsgEncoding, CodeTablesConvertBeforeParsing)
{
    // Fargus turns 0xB0 into 0x00, which ends the text of its line.
    EXPECT_EQ(shownMsgRows("{1}{}{\x8F\xE0\xB0rest}\n", TextEncoding::Fargus), (std::vector<MsgRow>{{"1", "", "Пр"}}));
    EXPECT_EQ(shownMsgRows("{1}{}{\x8F\xB0}\n", TextEncoding::Levaja), (std::vector<MsgRow>{{"1", "", "Пр"}}));
}

TEST(MsgEncoding, NamesForTheCommandLine)
{
    EXPECT_EQ(encodingByName("big5"), TextEncoding::Big5);
    EXPECT_EQ(encodingByName("WINDOWS-1250"), TextEncoding::Windows1250);
    EXPECT_EQ(encodingByName("utf-8"), TextEncoding::Utf8);
    EXPECT_EQ(encodingByName("guess"), TextEncoding::Guess);
    EXPECT_EQ(encodingByName("cp866"), TextEncoding::Cp866);
    EXPECT_EQ(encodingByName("latin1"), std::nullopt);
    for (int i = 0; i < TextEncodingCount; ++i)
        EXPECT_EQ(encodingByName(encodingName(static_cast<TextEncoding>(i))), static_cast<TextEncoding>(i));
}

} // namespace
} // namespace crateview
