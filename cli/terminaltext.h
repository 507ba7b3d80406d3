#pragma once
// Text from archives on a terminal. Entry names are bytes that anybody wrote:
// printed raw, ESC, BEL or CR in them would set the terminal's title, write
// the clipboard, clear the screen or overprint a line, and a tab and a newline
// would forge a whole row of `list`. So control bytes always come out as
// \xNN; on a terminal, bytes that are no valid UTF-8, and C1 controls, do too.

#include <cstdio>
#include <string>
#include <string_view>

namespace cli {

// The length of the valid UTF-8 sequence at `text[at]`, and its code point;
// 0 when none begins there (overlong forms and surrogates are none).
std::size_t utf8Length(std::string_view text, std::size_t at, char32_t *codePoint = nullptr);
// Control bytes (below 0x20, and 0x7F) as \xNN; every other byte as it is.
std::string escapeControls(std::string_view text);
// The same, and bytes that do not form valid UTF-8 as \xNN as well.
std::string escapeForTerminal(std::string_view text);
// Whichever of the two suits `stream`: the terminal's when it is one.
std::string escapeFor(std::FILE *stream, std::string_view text);
// Appends `text` to `out`, escaped for a terminal or for anything else.
void appendEscaped(std::string &out, std::string_view text, bool forTerminal);

} // namespace cli
