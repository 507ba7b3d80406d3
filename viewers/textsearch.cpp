/*
 * Searches content that arrives in pieces, line by line. While the encoding is still a guess, feed
 * only gathers bytes; once it is settled, searchLines cuts the bytes into lines, carrying an
 * unfinished one over in m_line, and searchLine decodes and compares each. The line count and
 * settled encoding are not reset, so each content needs its own object, ended by finish.
 */
#include "viewers/textsearch.h"

#include <algorithm>
#include <array>

namespace crateview {

namespace {

constexpr std::array<std::string_view, 9> TextEndings
    = {".msg", ".txt", ".lst", ".ssl", ".cfg", ".ini", ".gam", ".sve", ".h"};

icu::UnicodeString folded(std::string_view utf8)
{
    icu::UnicodeString text
        = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    text.foldCase();
    return text;
}

} // namespace

bool isTextName(std::string_view name)
{
    std::string low(name);
    std::transform(low.begin(), low.end(), low.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return std::any_of(
        TextEndings.begin(), TextEndings.end(), [&low](std::string_view ending) { return low.ends_with(ending); });
}

LineSearch::LineSearch(std::string_view words, TextEncoding encoding, Found found)
    : m_words(folded(words)), m_encoding(encoding), m_found(std::move(found))
{ }

void LineSearch::feed(std::string_view bytes)
{
    if (m_encoding == TextEncoding::Guess) {
        m_start.append(bytes);
        if (m_start.size() < GuessBytes)
            return;
        // Settled before any line is searched, because toUtf8 does not accept Guess.
        m_encoding = guessEncoding(m_start);
        searchLines(m_start);
        m_start = std::string();
        return;
    }
    searchLines(bytes);
}

void LineSearch::finish()
{
    if (m_encoding == TextEncoding::Guess) {
        m_encoding = guessEncoding(m_start);
        searchLines(m_start);
        m_start = std::string();
    }
    // Content that ends in a line break leaves this empty, so no extra line is counted.
    if (!m_line.empty())
        searchLine(m_line);
    m_line.clear();
}

void LineSearch::searchLines(std::string_view bytes)
{
    // A line break byte is never part of a two-byte character in any encoding offered.
    for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
        if (m_line.empty()) {
            searchLine(bytes.substr(0, end));
        } else {
            // Pieces "ab" and "c\nd" search "abc" here and leave "d" waiting.
            m_line.append(bytes.substr(0, end));
            searchLine(m_line);
            m_line.clear();
        }
    }
    m_line.append(bytes);
}

void LineSearch::searchLine(std::string_view line)
{
    ++m_lineNumber;
    // Done on the joined line, so a CR and LF split between two pieces still count as one break.
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    std::string utf8 = toUtf8(line, m_encoding);
    if (folded(utf8).indexOf(m_words) >= 0)
        m_found({m_lineNumber, std::move(utf8)});
}

} // namespace crateview
