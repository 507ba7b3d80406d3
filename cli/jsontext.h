#pragma once
// Entry names as JSON strings. Names are bytes, not text: valid UTF-8 goes
// through as it is, `"` and `\` and control characters are escaped as JSON
// requires, and a byte that is no part of valid UTF-8 comes out as the lone
// surrogate \udcXX (XX the byte), the form Python's "surrogateescape" gives
// such a byte, so a script gets every name back byte for byte.

#include <string>
#include <string_view>

namespace cli {

// Appends `bytes` to `out` as a quoted JSON string.
void appendJsonString(std::string &out, std::string_view bytes);

} // namespace cli
