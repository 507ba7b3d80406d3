#include "cli/commands.h"

#include "archive/archivepath.h"
#include "archive/datcheck.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"
#include "platform/console.h"
#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace cli {

namespace {

enum class Access { Read, Write };

// Opens or creates the archive; on failure the message is already on stderr.
std::unique_ptr<TDatFile> openArchive(
    const std::string &path, int openExisting, TerminalHost &host, Access access = Access::Read)
{
    auto archive = std::make_unique<TDatFile>(path, openExisting, host);
    if (archive->ErrorPending()) {
        archive->ShowError();
        return nullptr;
    }
    if (access == Access::Write && archive->Layout() == ArchiveLayout::Fallout1) {
        std::fprintf(stderr, "Fallout 1 archives are read-only.\n%s\n", escapeFor(stderr, path).c_str());
        return nullptr;
    }
    if (access == Access::Write && archive->IsReadOnly()) {
        std::fprintf(stderr, "This archive is read-only.\n%s\n", escapeFor(stderr, path).c_str());
        return nullptr;
    }
    host.attach(archive.get());
    return archive;
}

// A disk folder as the user typed it, without trailing separators.
std::string trimmedFolder(std::string folder)
{
    while (folder.size() > 1 && platform::PathSeparators.find(folder.back()) != std::string_view::npos)
        folder.pop_back();
    return folder;
}

int outcome(bool failed)
{
    if (TerminalHost::interrupted()) {
        std::fprintf(stderr, "Interrupted.\n");
        return ExitInterrupted;
    }
    return failed ? ExitFailed : ExitOk;
}

void appendNumber(std::string &out, std::uint32_t value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// What an import ends with: the names two sources shared, its error, and a
// failure when anything went wrong or was left out.
int importOutcome(TDatFile &dat, const DatResult &result, const TerminalHost &host)
{
    for (const std::string &name : result.namedTwice)
        std::fprintf(
            stderr, "Two files were imported as %s; the later one was kept.\n", escapeFor(stderr, name).c_str());
    dat.ShowError();
    return outcome(result.error.has_value() || host.skippedAny());
}

// Whether `folder` can be walked; if not, says why. A folder that is not
// there must fail the run, not make an import of nothing.
bool canWalk(const std::string &folder)
{
    if (!platform::canListFolder(folder)) {
        std::fprintf(stderr, "Cannot open folder.\n%s: %s\n", escapeFor(stderr, folder).c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

int createArchive(const std::string &archive, bool force)
{
    // Whatever stands at the name (a dangling link too) is only ever replaced on purpose.
    if (!force && platform::fileExists(archive)) {
        std::fprintf(stderr, "%s exists; --force replaces it\n", escapeFor(stderr, archive).c_str());
        return ExitFailed;
    }
    TerminalHost host;
    return openArchive(archive, 0, host) ? ExitOk : ExitFailed;
}

int listArchive(const std::string &archive, const std::string &prefix)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    const std::string pattern = archivepath::fromDisk(prefix);
    // As extraction does: a prefix spelled as some name begins is matched as
    // spelled, any other as the game matches names.
    const DatRecords records = dat->Entries();
    const bool asSpelled = std::any_of(records.begin(), records.end(),
        [&](const DatRecord &record) { return record.EntryName().starts_with(pattern); });
    // One record is always one line of five fields, whatever its name holds.
    const bool terminal = platform::isTerminal(stdout);
    std::string out;
    out.reserve(1 << 20);
    std::uint64_t listed = 0;
    for (const DatRecord &record : records) {
        if (TerminalHost::interrupted())
            break;
        if (asSpelled ? !record.EntryName().starts_with(pattern)
                      : !gameorder::beginsAsMatched(record.EntryName(), pattern))
            continue;
        ++listed;
        appendEscaped(out, record.EntryName(), terminal);
        out += record.EntryPacked() ? "\tPacked\t" : "\tNormal\t";
        appendNumber(out, record.EntryRealSize());
        out.push_back('\t');
        appendNumber(out, record.EntryPackedSize());
        out.push_back('\t');
        appendNumber(out, record.EntryOffset());
        out.push_back('\n');
        if (out.size() > (1 << 20) - 512) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    const bool written = std::fflush(stdout) == 0;
    const bool matchedNothing = listed == 0 && !pattern.empty() && !TerminalHost::interrupted();
    if (matchedNothing)
        std::fprintf(stderr, "Nothing in the archive begins with %s.\n", escapeFor(stderr, pattern).c_str());
    return outcome(!written || matchedNothing);
}

int extractArchive(
    const std::string &archive, const std::string &dest, const std::vector<std::string> &items, bool force)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    std::vector<std::string> selection;
    selection.reserve(items.size());
    for (const std::string &item : items)
        selection.push_back(archivepath::fromDisk(item));
    dat->SetCheckFreeSpace(!force);
    const DatResult result = dat->ExtractFiles(selection, trimmedFolder(dest));
    for (const std::string &item : result.unmatched)
        std::fprintf(stderr, "Nothing in the archive begins with %s.\n", escapeFor(stderr, item).c_str());
    dat->ShowError();
    return outcome(!result.succeeded() || host.skippedAny());
}

int addToArchive(const std::string &archive, const std::string &toFolder, const std::string &fromFolder,
    const std::vector<std::string> &files)
{
    const std::string base = trimmedFolder(fromFolder);
    if (!fromFolder.empty() && !canWalk(base))
        return ExitFailed;
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host, Access::Write);
    if (!dat)
        return ExitFailed;
    const std::string target = archivepath::asFolder(toFolder);
    DatResult result;
    if (fromFolder.empty()) {
        result = dat->ImportFiles(files, "0", target);
    } else {
        std::vector<std::string> found;
        platform::WalkControl walk;
        walk.keepGoing = [] {
            return !TerminalHost::interrupted();
        };
        walk.skipped = [&host](const std::string &path, const std::string &reason) {
            host.reportSkipped(path, reason);
        };
        if (!platform::collectFiles(base, found, walk))
            return outcome(true);
        result = dat->ImportFiles(found, base, target);
    }
    return importOutcome(*dat, result, host);
}

int addFromArchive(const std::string &archive, const std::string &toFolder, const std::string &other)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host, Access::Write);
    if (!dat)
        return ExitFailed;
    const DatResult result = dat->ImportArchive(other, archivepath::asFolder(toFolder));
    return importOutcome(*dat, result, host);
}

int checkArchive(const std::string &archive)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    const datcheck::Report report = datcheck::checkArchive(*dat, [] { return !TerminalHost::interrupted(); });
    for (const datcheck::Problem &problem : report.damaged)
        std::printf("%s: %s\n", escapeFor(stdout, problem.name).c_str(), problem.what.c_str());
    for (const std::string &name : report.notFoundByGame)
        std::printf("%s: the game does not find this entry: the directory is not in the game's order\n",
            escapeFor(stdout, name).c_str());
    for (const auto &group : report.indistinct) {
        std::string names;
        for (const std::string &name : group)
            names += (names.empty() ? "" : ", ") + escapeFor(stdout, name);
        std::printf("%s: the game cannot tell these names apart\n", names.c_str());
    }
    if (!report.overlapping.empty())
        std::printf("%zu entries share their bodies with others (not an error)\n", report.overlapping.size());
    if (dat->Layout() == ArchiveLayout::Fallout2)
        std::printf(
            "%llu bytes of the data area are used by no entry\n", static_cast<unsigned long long>(report.unusedBytes));
    std::printf("%llu bytes in all once extracted, from an archive of %llu bytes\n",
        static_cast<unsigned long long>(report.totalRealSize), static_cast<unsigned long long>(report.archiveSize));
    // The game reads the file on disk, which this check could not put right.
    const std::string notice = dat->RecoveryNotice();
    if (!notice.empty())
        std::fprintf(stderr, "%s\n", escapeFor(stderr, notice).c_str());
    return outcome(report.foundProblems() || !notice.empty());
}

int deleteEntries(const std::string &archive, const std::vector<std::string> &items)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host, Access::Write);
    if (!dat)
        return ExitFailed;
    const DatResult result = dat->DeleteEntries(items);
    for (const std::string &item : result.unmatched)
        std::fprintf(stderr, "Nothing in the archive is named %s.\n", escapeFor(stderr, item).c_str());
    dat->ShowError();
    return outcome(!result.succeeded());
}

int renameEntry(const std::string &archive, const std::string &from, const std::string &to)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host, Access::Write);
    if (!dat)
        return ExitFailed;
    const DatResult result = dat->RenameEntry(from, to);
    switch (result.refusal) {
    case directoryedit::RenameRefusal::None:
        break;
    case directoryedit::RenameRefusal::NothingNamed:
        std::fprintf(stderr, "Nothing in the archive is named %s.\n", escapeFor(stderr, from).c_str());
        return ExitFailed;
    case directoryedit::RenameRefusal::BadName:
        std::fprintf(stderr,
            "%s cannot be a name in the archive: it must not be empty, begin with a drive or a separator, or have "
            "empty, \".\" or \"..\" parts.\n",
            escapeFor(stderr, to).c_str());
        return ExitFailed;
    case directoryedit::RenameRefusal::NameTooLong:
        std::fprintf(stderr, "%s would be longer than 255 bytes.\n", escapeFor(stderr, result.refusedName).c_str());
        return ExitFailed;
    case directoryedit::RenameRefusal::NameTaken:
        std::fprintf(stderr, "%s is already in the archive; the game could not tell the two apart.\n",
            escapeFor(stderr, result.refusedName).c_str());
        return ExitFailed;
    }
    dat->ShowError();
    return outcome(result.error.has_value());
}

int compactArchive(const std::string &archive)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host, Access::Write);
    if (!dat)
        return ExitFailed;
    const DatResult result = dat->Compact();
    dat->ShowError();
    return outcome(result.error.has_value() || result.cancelled);
}

} // namespace cli
