#pragma once
// A .msg file read once, and its rows as the MSG viewer and `crateview-cli
// msg` show them: in UTF-8, through the encoding the user picked.

#include "viewers/keepgoing.h"
#include "viewers/msgparser.h"
#include "viewers/textencoding.h"

#include <string>
#include <vector>

namespace crateview {

// The rows of a .msg file's bytes with their texts in UTF-8; Guess is
// resolved first. Stopped by `keepGoing`, it gives an incomplete list.
std::vector<MsgRow> shownMsgRows(std::string_view bytes, TextEncoding encoding, const KeepGoing &keepGoing = {});

class MsgFile
{
public:
    // Reads the whole file; one that cannot be read, or whose reading
    // `keepGoing` stopped, holds no bytes.
    explicit MsgFile(const std::string &path, const KeepGoing &keepGoing = {});

    bool isReadable() const { return m_readable; }
    const std::string &bytes() const { return m_bytes; }

    // What Guess picks for this file, or `encoding` itself.
    TextEncoding resolve(TextEncoding encoding) const { return resolveEncoding(encoding, m_bytes); }
    // The rows with their texts in UTF-8; Guess is resolved first.
    std::vector<MsgRow> rows(TextEncoding encoding, const KeepGoing &keepGoing = {}) const
    {
        return shownMsgRows(m_bytes, encoding, keepGoing);
    }

private:
    std::string m_bytes;
    bool m_readable = false;
};

// The whole of a text file in UTF-8, for the read-only text window.
class TextFile
{
public:
    explicit TextFile(const std::string &path);

    bool isReadable() const { return m_readable; }
    TextEncoding resolve(TextEncoding encoding) const { return resolveEncoding(encoding, m_bytes); }
    std::string text(TextEncoding encoding) const { return toUtf8(m_bytes, resolve(encoding)); }

private:
    std::string m_bytes;
    bool m_readable = false;
};

} // namespace crateview
