#pragma once
// Searching inside the game's text files (Find's "containing text" and
// `crateview-cli grep`): which entries are text, and the lines of a content
// that arrives in pieces that contain some words, ignoring case. The content
// is decoded with a chosen encoding or the guess, which looks at the first
// piece of the content only, so that no body is ever held whole.

#include "viewers/textencoding.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unicode/unistr.h>

namespace crateview {

// Whether an entry or file of this name holds text: .msg and the endings the
// text viewer opens (.txt, .lst, .ssl, .cfg, .ini, .gam, .sve, .h), in any case.
bool isTextName(std::string_view name);

struct TextMatch {
    // Counted from 1.
    std::uint32_t lineNumber = 0;
    // The line as UTF-8, without its line break.
    std::string line;
};

class LineSearch
{
public:
    // How much of the content the guess looks at.
    static constexpr std::size_t GuessBytes = 64 * 1024;
    using Found = std::function<void(const TextMatch &)>;

    // `words` is UTF-8 and not empty; `found` hears each line that holds it.
    LineSearch(std::string_view words, TextEncoding encoding, Found found);

    // The next piece of the content.
    void feed(std::string_view bytes);
    // The content has ended: the last line, with no line break, is searched too.
    void finish();

private:
    void searchLines(std::string_view bytes);
    void searchLine(std::string_view line);

    icu::UnicodeString m_words;
    TextEncoding m_encoding;
    Found m_found;
    // The first bytes, held until the guess can be made.
    std::string m_start;
    // The current line's bytes so far.
    std::string m_line;
    std::uint32_t m_lineNumber = 0;
};

} // namespace crateview
