#pragma once
// Edit > Find's "containing text": the lines of the open archive's text
// entries that hold some words, ignoring case. Each body is streamed through
// the search, one at a time, through the session's one road, with the
// progress window and its Cancel.

#include "viewers/textencoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ArchiveSession;
class NamePattern;

namespace commands {

struct FoundLine {
    std::string name;
    // Counted from 1.
    std::uint32_t lineNumber = 0;
    // UTF-8, without its line break.
    std::string line;
};

struct FoundText {
    // In directory order, each entry's lines in file order.
    std::vector<FoundLine> lines;
    // Cancel was heard: the lines are those found before.
    bool cancelled = false;
};

// The lines that hold `words` (UTF-8, not empty) in the text entries whose
// names `names` matches, decoded with `encoding` or, for Guess, the guess of
// each entry; nothing when the search did not run.
std::optional<FoundText> findText(
    ArchiveSession &session, const NamePattern &names, const std::string &words, crateview::TextEncoding encoding);

} // namespace commands
