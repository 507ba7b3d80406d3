// The line search behind Find's "containing text" and `grep`: the same lines
// are found however the content is cut into pieces, and the guess sees
// enough of the content to decode it.

#include "viewers/textsearch.h"

#include <gtest/gtest.h>

using crateview::LineSearch;
using crateview::TextEncoding;
using crateview::TextMatch;

namespace {

std::vector<std::pair<std::uint32_t, std::string>> search(
    const std::string &content, std::string_view words, TextEncoding encoding, std::size_t pieceSize)
{
    std::vector<std::pair<std::uint32_t, std::string>> found;
    LineSearch lines(
        words, encoding, [&found](const TextMatch &match) { found.emplace_back(match.lineNumber, match.line); });
    for (std::size_t at = 0; at < content.size(); at += pieceSize)
        lines.feed(std::string_view(content).substr(at, pieceSize));
    lines.finish();
    return found;
}

TEST(LineSearch, FindsTheSameLinesWhereverThePiecesEnd)
{
    const std::string content = "alpha\r\nBeta gamma\n\nno\ngAMMA ray";
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {{2, "Beta gamma"}, {5, "gAMMA ray"}};
    for (const std::size_t pieceSize : {std::size_t(1), std::size_t(3), std::size_t(7), content.size()})
        EXPECT_EQ(search(content, "Gamma", TextEncoding::Utf8, pieceSize), expected) << pieceSize;
}

TEST(LineSearch, TheGuessDecodesContentLongerThanItsFirstPiece)
{
    // Windows-1251 Russian, past the bytes the guess looks at; the match is at the end.
    std::string content;
    while (content.size() < LineSearch::GuessBytes + 100)
        content += "{1}{}{\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0 \xE4\xF0\xF3\xE3}\n";
    content += "{2}{}{\xCA\xCE\xCD\xC5\xD6}";
    const auto found = search(content, "конец", TextEncoding::Guess, 4096);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].second, "{2}{}{КОНЕЦ}");
}

TEST(LineSearch, TextNamesAreKnownByTheirEndingInAnyCase)
{
    for (const char *name : {"TEXT\\A.MSG", "b.txt", "SCRIPTS\\X.SSL", "VAULT13.GAM", "f2_res.ini", "DATA\\X.LST"})
        EXPECT_TRUE(crateview::isTextName(name)) << name;
    for (const char *name : {"ART\\A.FRM", "MSG", "A.MSG.BAK", "SOUND\\X.ACM"})
        EXPECT_FALSE(crateview::isTextName(name)) << name;
}

} // namespace
