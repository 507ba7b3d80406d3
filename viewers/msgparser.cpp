#include "viewers/msgparser.h"

#include <algorithm>
#include <array>

namespace crateview {
namespace {

constexpr std::uint8_t LineFeed = 0x0A;
constexpr std::uint8_t CarriageReturn = 0x0D;
constexpr std::size_t FieldsPerEntry = 3;

// Converts a line through the table; the text ends at the first byte that becomes 0x00.
std::string ConvertLine(std::span<const std::uint8_t> line, const CodeTable &table)
{
    std::string text;
    text.reserve(line.size());
    for (std::uint8_t source : line) {
        const std::uint8_t shown = table[source];
        if (shown == 0)
            break;
        text.push_back(static_cast<char>(shown));
    }
    return text;
}

// Appends the braced fields of `text` to `fields`. The first character of each
// field is skipped whatever it is; a field that is still open at the end of the
// line takes the rest of the line (an entry whose text runs on) and ends the split.
void AppendFields(std::string_view text, std::vector<std::string> &fields)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t close = rest.find('}');
        if (close == std::string_view::npos) {
            fields.emplace_back(rest.substr(1));
            return;
        }
        fields.emplace_back(close > 0 ? rest.substr(1, close - 1) : std::string_view{});
        rest.remove_prefix(close + 1);
    }
}

} // namespace

std::vector<MsgRow> ParseMsg(std::span<const std::uint8_t> fileData, const CodeTable &table)
{
    std::vector<MsgRow> rows;
    std::string lastValue = "0";
    std::string lastValue2 = "0";
    // Fields of an entry whose braces are spread over several lines wait here.
    std::vector<std::string> fieldList;

    const auto fileEnd = fileData.end();
    auto cursor = fileData.begin();
    while (cursor != fileEnd) {
        const auto lineFeed = std::find(cursor, fileEnd, LineFeed);
        auto lineEnd = lineFeed;
        if (lineEnd != cursor && *(lineEnd - 1) == CarriageReturn)
            --lineEnd;
        const std::string text = ConvertLine({cursor, lineEnd}, table);
        cursor = lineFeed == fileEnd ? fileEnd : lineFeed + 1;

        if (text.empty())
            continue;
        if (text.front() == '#') {
            rows.push_back({"-----", "", text});
        } else if (text.front() == '{') {
            AppendFields(text, fieldList);
            if (fieldList.size() >= FieldsPerEntry) {
                lastValue = fieldList[0];
                lastValue2 = fieldList[1];
                rows.push_back({fieldList[0], fieldList[1], fieldList[2]});
                fieldList.clear();
            }
        } else {
            // A continuation line of a long entry, shown under that entry's values.
            rows.push_back({lastValue, lastValue2, text});
        }
    }
    return rows;
}

std::vector<MsgRow> ParseMsg(std::string_view fileData, const CodeTable &table)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(fileData.data());
    return ParseMsg(std::span<const std::uint8_t>(bytes, fileData.size()), table);
}

std::string Cp1251ToUtf8(std::string_view text)
{
    // Code points of 0x80..0xBF; 0x98 is unassigned and kept as U+0098.
    // clang-format off
    static constexpr std::array<char16_t, 64> UpperPunctuation = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
        0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
        0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    };
    // clang-format on

    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        char32_t codePoint = byte;
        if (byte >= 0xC0)
            codePoint = 0x0410 + (byte - 0xC0u); // А..я in alphabet order
        else if (byte >= 0x80)
            codePoint = UpperPunctuation[byte - 0x80u];

        // Every code point here is below U+10000, so at most three bytes.
        if (codePoint < 0x80) {
            utf8.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return utf8;
}

std::string EscapeMsgColumn(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t':
            escaped += "\\t";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\n':
            escaped += "\\n";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

} // namespace crateview
