#include "viewers/msgparser.h"

#include <algorithm>
#include <cstdio>

namespace crateview {
namespace {

constexpr char LineFeed = 0x0A;
constexpr char CarriageReturn = 0x0D;
constexpr std::size_t FieldsPerEntry = 3;

// Converts a line through the table, if any; the text ends at the first byte
// that is (or becomes) 0x00.
std::string convertLine(std::string_view line, const CodeTable *table)
{
    std::string text;
    text.reserve(line.size());
    for (const char source : line) {
        const auto shown = table ? static_cast<char>((*table)[static_cast<unsigned char>(source)]) : source;
        if (shown == 0)
            break;
        text.push_back(shown);
    }
    return text;
}

// The position of the first `}` that stands as a character of its own.
std::size_t findClosingBrace(std::string_view text, TextEncoding encoding)
{
    for (std::size_t at = 0; at < text.size(); at += characterLength(text.substr(at), encoding)) {
        if (text[at] == '}')
            return at;
    }
    return std::string_view::npos;
}

// Appends the braced fields of `text` to `fields`. The first character of each
// field is skipped whatever it is; a field that is still open at the end of the
// line takes the rest of the line (an entry whose text runs on) and ends the split.
void appendFields(std::string_view text, TextEncoding encoding, std::vector<std::string> &fields)
{
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t skipped = characterLength(rest, encoding);
        const std::size_t close = findClosingBrace(rest, encoding);
        if (close == std::string_view::npos) {
            fields.emplace_back(rest.substr(skipped));
            return;
        }
        // A `}` right at the start gives an empty field.
        fields.emplace_back(close > 0 ? rest.substr(skipped, close - skipped) : std::string_view{});
        rest.remove_prefix(close + 1);
    }
}

// `rowLines`, when given, hears the line (counted from 1) each row ends on.
std::vector<MsgRow> parse(std::string_view fileData, const CodeTable *table, TextEncoding encoding, StopCheck &stop,
    std::vector<std::uint32_t> *rowLines = nullptr)
{
    std::vector<MsgRow> rows;
    std::uint32_t lineNumber = 0;
    std::string lastValue = "0";
    std::string lastValue2 = "0";
    // Fields of an entry whose braces are spread over several lines wait here.
    std::vector<std::string> fieldList;

    std::size_t cursor = 0;
    while (cursor < fileData.size()) {
        const std::size_t lineFeed = std::min(fileData.find(LineFeed, cursor), fileData.size());
        if (stop.stopAfter(lineFeed + 1 - cursor))
            break;
        std::size_t lineEnd = lineFeed;
        if (lineEnd != cursor && fileData[lineEnd - 1] == CarriageReturn)
            --lineEnd;
        const std::string text = convertLine(fileData.substr(cursor, lineEnd - cursor), table);
        cursor = lineFeed + 1;
        ++lineNumber;
        if (text.empty())
            continue;
        const std::size_t rowsBefore = rows.size();
        if (text.front() == '#') {
            rows.push_back({"-----", "", text});
        } else if (text.front() == '{') {
            appendFields(text, encoding, fieldList);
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
        if (rowLines && rows.size() > rowsBefore)
            rowLines->push_back(lineNumber);
    }
    return rows;
}

} // namespace

std::vector<MsgRow> parseMsg(std::span<const std::uint8_t> fileData, const CodeTable &table)
{
    return parseMsg(std::string_view(reinterpret_cast<const char *>(fileData.data()), fileData.size()), table);
}

std::vector<MsgRow> parseMsg(std::string_view fileData, const CodeTable &table)
{
    // After a table every byte stands for one Windows-1251 character.
    StopCheck never{KeepGoing{}};
    return parse(fileData, &table, TextEncoding::Windows1251, never);
}

std::vector<MsgRow> parseMsg(std::string_view fileData, TextEncoding encoding)
{
    StopCheck never{KeepGoing{}};
    return parseMsg(fileData, encoding, never);
}

std::vector<MsgRow> parseMsg(std::string_view fileData, TextEncoding encoding, StopCheck &stop)
{
    if (isCodeTable(encoding))
        return parse(
            fileData, encoding == TextEncoding::Levaja ? &LevajaTable : &FargusTable, TextEncoding::Windows1251, stop);
    return parse(fileData, nullptr, encoding, stop);
}

std::vector<std::uint32_t> msgRowLines(std::string_view fileData, TextEncoding encoding)
{
    StopCheck never{KeepGoing{}};
    std::vector<std::uint32_t> lines;
    if (isCodeTable(encoding))
        parse(fileData, encoding == TextEncoding::Levaja ? &LevajaTable : &FargusTable, TextEncoding::Windows1251,
            never, &lines);
    else
        parse(fileData, nullptr, encoding, never, &lines);
    return lines;
}

std::string escapeMsgColumn(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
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
            if (byte < 0x20 || byte == 0x7F) {
                char code[5];
                std::snprintf(code, sizeof code, "\\x%02X", byte);
                escaped += code;
            } else {
                escaped.push_back(c);
            }
        }
    }
    return escaped;
}

} // namespace crateview
