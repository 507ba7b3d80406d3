/*
 * Streams the matching text entries of the open archive through a line search and collects the
 * lines found. The directory is walked twice, first to count the entries for the progress range
 * and then to read them. Cancel is asked for before each entry and after each block of data.
 */
#include "forms/commands/textfind.h"

#include "archive/bodyreader.h"
#include "forms/models/namepattern.h"
#include "forms/session/archivesession.h"
#include "forms/session/progresshost.h"
#include "viewers/textsearch.h"

namespace commands {

namespace {

// Both walks use this one test, so the progress steps add up to the range.
bool searched(const NamePattern &names, std::string_view name)
{
    return crateview::isTextName(name) && names.matches(name);
}

} // namespace

std::optional<FoundText> findText(
    ArchiveSession &session, const NamePattern &names, const std::string &words, crateview::TextEncoding encoding)
{
    FoundText found;
    const bool ran = session.run({}, [&](TDatFile &archive) {
        ProgressHost &host = session.host();
        std::uint32_t count = 0;
        for (const DatRecord &record : archive.Entries())
            count += searched(names, record.EntryName()) ? 1 : 0;
        host.beginProgress();
        host.setCaption("Find");
        host.setProgressRange(count, 1);
        BodyReader reader;
        const auto keepGoing = [&] {
            host.processMessages();
            return !session.cancelRaised();
        };
        for (const DatRecord &record : archive.Entries()) {
            if (!searched(names, record.EntryName()))
                continue;
            if (!keepGoing())
                break;
            const std::string name(record.EntryName());
            host.setStatus(name);
            // Each entry gets a search of its own, so line numbers start afresh and no unfinished
            // line runs over into the next entry.
            crateview::LineSearch search(words, encoding, [&](const crateview::TextMatch &match) {
                found.lines.push_back({name, match.lineNumber, match.line});
            });
            const BodyState state
                = archive.ReadEntry(record, reader, [&](const unsigned char *data, std::size_t length) {
                      search.feed({reinterpret_cast<const char *>(data), length});
                      return keepGoing();
                  });
            // Matches already collected from the stopped entry stay in the result.
            if (state == BodyState::Stopped)
                break;
            // Finished before the state is checked, so lines from a damaged body still count, and
            // the entry is reported as well.
            search.finish();
            if (state != BodyState::Sound)
                host.reportSkipped(name, bodyProblem(state));
            host.stepProgress();
        }
        // Taken from the session and not from how the loop ended, so a Cancel raised during the
        // last entry counts too.
        found.cancelled = session.cancelRaised();
        host.endProgress();
    });
    if (!ran)
        return std::nullopt;
    return found;
}

} // namespace commands
