#include "viewers/msgfile.h"

#include "platform/filecontent.h"

namespace crateview {
namespace {

// Loads `bytes`; false when the file cannot be read.
bool Load(const std::string &path, std::string &bytes)
{
    auto content = platform::readWholeFile(path);
    if (!content)
        return false;
    bytes = std::move(*content);
    return true;
}

} // namespace

MsgFile::MsgFile(const std::string &path) : m_readable(Load(path, m_bytes)) { }

std::vector<MsgRow> ShownMsgRows(std::string_view bytes, TextEncoding encoding)
{
    const TextEncoding resolved = Resolve(encoding, bytes);
    // A code table has already turned the bytes into Windows-1251.
    const TextEncoding shownAs = IsCodeTable(resolved) ? TextEncoding::Windows1251 : resolved;
    std::vector<MsgRow> rows = ParseMsg(bytes, resolved);
    for (MsgRow &row : rows) {
        for (std::string *column : {&row.value, &row.value2, &row.data})
            *column = ToUtf8(*column, shownAs);
    }
    return rows;
}

TextFile::TextFile(const std::string &path) : m_readable(Load(path, m_bytes)) { }

} // namespace crateview
