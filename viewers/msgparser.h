#pragma once
// The lines of a .msg file as the MSG viewer's rows: comments, entries of
// three braced fields, and the lines an entry's text runs on to. Works on
// bytes; showing the rows is left to the caller.

#include "viewers/codetables.h"
#include "viewers/keepgoing.h"
#include "viewers/textencoding.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crateview {

// One row of the MSG viewer: bytes in the encoding the row was parsed with
// (Windows-1251 after a code table), or UTF-8 once converted for showing.
struct MsgRow {
    std::string value;
    std::string value2;
    std::string data;

    bool operator==(const MsgRow &) const = default;
};

// Turns a whole .msg file into the viewer's rows, in file order.
// Every line is converted through `table` before it is looked at.
std::vector<MsgRow> parseMsg(std::span<const std::uint8_t> fileData, const CodeTable &table);
std::vector<MsgRow> parseMsg(std::string_view fileData, const CodeTable &table);

// The same rules for a file in `encoding` (not Guess): a code table converts
// as above; any other encoding leaves the bytes as they are, and in Big5 and
// GBK a brace that is the second byte of a character is text.
std::vector<MsgRow> parseMsg(std::string_view fileData, TextEncoding encoding);
// The same, counting the bytes read on `stop`; stopped, it gives the rows read so far.
std::vector<MsgRow> parseMsg(std::string_view fileData, TextEncoding encoding, StopCheck &stop);

// For each row that parseMsg gives for the same bytes and encoding, the line
// (counted from 1) it ends on: an entry whose braces spread over several
// lines ends on the line that closes it.
std::vector<std::uint32_t> msgRowLines(std::string_view fileData, TextEncoding encoding);

// Makes a column of UTF-8 safe for one tab-separated output line: tab -> \t,
// backslash -> \\, CR -> \r, LF -> \n, and every other control byte (below
// 0x20, and 0x7F) -> \xNN.
std::string escapeMsgColumn(std::string_view text);

} // namespace crateview
