#include "viewers/msgfile.h"

#include "platform/filecontent.h"

namespace crateview {
namespace {

// Loads `bytes`; false when the file cannot be read or the reading was stopped.
bool readFileBytes(const std::string &path, std::string &bytes, const KeepGoing &keepGoing = {})
{
    auto content = platform::readWholeFile(path, UINT64_MAX, keepGoing);
    if (!content)
        return false;
    bytes = std::move(*content);
    return true;
}

} // namespace

MsgFile::MsgFile(const std::string &path, const KeepGoing &keepGoing)
    : m_readable(readFileBytes(path, m_bytes, keepGoing))
{ }

std::vector<MsgRow> shownMsgRows(std::string_view bytes, TextEncoding encoding, const KeepGoing &keepGoing)
{
    const TextEncoding resolved = resolveEncoding(encoding, bytes);
    // A code table has already turned the bytes into Windows-1251.
    const TextEncoding shownAs = isCodeTable(resolved) ? TextEncoding::Windows1251 : resolved;
    StopCheck stop(keepGoing);
    std::vector<MsgRow> rows = parseMsg(bytes, resolved, stop);
    for (MsgRow &row : rows) {
        for (std::string *column : {&row.value, &row.value2, &row.data}) {
            if (stop.stopAfter(column->size()))
                return rows;
            *column = toUtf8(*column, shownAs);
        }
    }
    return rows;
}

TextFile::TextFile(const std::string &path) : m_readable(readFileBytes(path, m_bytes)) { }

} // namespace crateview
