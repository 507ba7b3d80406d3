// crateview-cli grep: the lines of the archive's text entries that contain
// some words, each body streamed through the search, one at a time.

#include "archive/archivepath.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"
#include "viewers/textsearch.h"

#include <charconv>
#include <cstdio>

namespace cli {

int grepArchive(
    const std::string &archive, const std::string &words, const std::string &prefix, crateview::TextEncoding encoding)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    const std::string pattern = archivepath::fromDisk(prefix);
    bool failed = false;
    bool matched = false;
    BodyReader reader;
    for (const DatRecord &record : dat->Entries()) {
        if (TerminalHost::interrupted())
            break;
        if (!crateview::isTextName(record.EntryName()) || !gameorder::beginsAsMatched(record.EntryName(), pattern))
            continue;
        const std::string name = escapeFor(stdout, record.EntryName());
        std::string out;
        crateview::LineSearch search(words, encoding, [&](const crateview::TextMatch &match) {
            char number[16];
            out += name;
            out.push_back('\t');
            out.append(number, std::to_chars(number, number + sizeof number, match.lineNumber).ptr);
            out.push_back('\t');
            out += escapeFor(stdout, match.line);
            out.push_back('\n');
        });
        const BodyState state = dat->ReadEntry(record, reader, [&](const unsigned char *data, std::size_t length) {
            search.feed({reinterpret_cast<const char *>(data), length});
            std::fwrite(out.data(), 1, out.size(), stdout);
            matched = matched || !out.empty();
            out.clear();
            return !TerminalHost::interrupted();
        });
        if (TerminalHost::interrupted())
            break;
        search.finish();
        std::fwrite(out.data(), 1, out.size(), stdout);
        matched = matched || !out.empty();
        if (state != BodyState::Sound) {
            std::fprintf(stderr, "%s: %s\n", escapeFor(stderr, record.EntryName()).c_str(), bodyProblem(state).c_str());
            failed = true;
        }
    }
    const bool written = std::fflush(stdout) == 0;
    return outcome(failed || !written || !matched);
}

} // namespace cli
