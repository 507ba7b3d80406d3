#pragma once

#include "viewers/codetables.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace crateview {

// One row of the MSG viewer. The texts are converted bytes in Windows-1251.
struct MsgRow {
    std::string value;
    std::string value2;
    std::string data;

    bool operator==(const MsgRow &) const = default;
};

// Turns a whole .msg file into the viewer's rows, in file order.
// Every line is converted through `table` before it is looked at.
std::vector<MsgRow> ParseMsg(std::span<const std::uint8_t> fileData, const CodeTable &table);
std::vector<MsgRow> ParseMsg(std::string_view fileData, const CodeTable &table);

// Windows-1251 bytes to UTF-8, for display outside a Windows-1251 locale.
std::string Cp1251ToUtf8(std::string_view text);

// Makes a column safe for one tab-separated output line:
// tab -> \t, backslash -> \\, CR -> \r, LF -> \n.
std::string EscapeMsgColumn(std::string_view text);

} // namespace crateview
