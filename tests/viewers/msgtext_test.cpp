#include "viewers/msgparser.h"

#include <gtest/gtest.h>

namespace crateview {
namespace {

TEST(Cp1251ToUtf8, ConvertsEachRangeOfTheCodePage)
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
        EXPECT_EQ(Cp1251ToUtf8(c.windows1251), c.utf8) << c.utf8;
}

TEST(EscapeMsgColumn, EscapesSeparatorsLineEndsAndBackslash)
{
    EXPECT_EQ(EscapeMsgColumn("a\tb\\c\rd\ne"), "a\\tb\\\\c\\rd\\ne");
    EXPECT_EQ(EscapeMsgColumn("\xC0 plain {}"), "\xC0 plain {}");
}

} // namespace
} // namespace crateview
