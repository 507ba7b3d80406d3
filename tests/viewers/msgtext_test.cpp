/*
 * Checks the two steps between message bytes and readable output: toUtf8 decodes Windows-1251, and
 * escapeMsgColumn makes a value fit one column of one line.
 */
#include "viewers/msgparser.h"
#include "viewers/textencoding.h"

#include <gtest/gtest.h>

namespace crateview {
namespace {

TEST(ToUtf8, ConvertsEachRangeOfWindows1251)
{
    struct Case {
        const char *windows1251;
        const char *utf8;
    };
    const Case cases[] = {
        {"Plain ASCII {}#", "Plain ASCII {}#"},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"\xC0\xDF\xE0\xFF", "АЯая"},
        {"\xA8\xB8\xB9", "Ёё№"},
        {"\x80\x88\x96\xA0", "Ђ€–\u00A0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toUtf8(c.windows1251, TextEncoding::Windows1251), c.utf8) << c.utf8;
}

TEST(EscapeMsgColumn, EscapesSeparatorsLineEndsBackslashAndControlBytes)
{
    EXPECT_EQ(escapeMsgColumn("a\tb\\c\rd\ne"), "a\\tb\\\\c\\rd\\ne");
    // Control bytes turn into \x and two uppercase digits, so 0x1B, which starts a terminal
    // sequence, is printed as four harmless characters; 0x7F counts as one too.
    EXPECT_EQ(escapeMsgColumn("\x1B]0;title\x07 \x08\x7F\x01"), "\\x1B]0;title\\x07 \\x08\\x7F\\x01");
    // UTF-8 letters and every other printable byte stay as they are.
    EXPECT_EQ(escapeMsgColumn("Привет plain {}~"), "Привет plain {}~");
}

} // namespace
} // namespace crateview
