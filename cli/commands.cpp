/*
 * Runs the archive commands and turns their results into exit codes. Apart from catEntry, which
 * leaves the opening to streamEntry, they open the archive with a TerminalHost declared just
 * before it, so that the host outlives the archive object. The operation's result is then read for
 * items that matched nothing, for refusals and for errors, and these become messages and the exit
 * code. Listings and findings go to standard output and complaints to standard error, so piped
 * output holds no messages. Names are escaped for the stream they are printed on.
 */
#include "cli/commands.h"

#include "archive/archivepath.h"
#include "archive/datcheck.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "cli/commandsupport.h"
#include "cli/entryaccess.h"
#include "cli/jsontext.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"
#include "platform/console.h"
#include "platform/fileio.h"
#include "platform/paths.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

namespace cli {

namespace {

void appendNumber(std::string &out, std::uint32_t value)
{
    // A 32-bit value has at most ten digits (4294967295), so to_chars cannot run out of room and
    // its error code needs no look.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// An entry of 300 bytes packed into 120 at offset 4096 gives its name, Packed, 300, 120 and 4096.
// The real size comes before the packed one, and scripts that split at tabs rely on this order.
void appendTabLine(std::string &out, const DatRecord &record, bool terminal)
{
    appendEscaped(out, record.EntryName(), terminal);
    out += record.EntryPacked() ? "\tPacked\t" : "\tNormal\t";
    appendNumber(out, record.EntryRealSize());
    out.push_back('\t');
    appendNumber(out, record.EntryPackedSize());
    out.push_back('\t');
    appendNumber(out, record.EntryOffset());
    out.push_back('\n');
}

// Each record is an object on a line of its own, with no array around them and no commas between,
// so a listing cut short still consists of whole objects.
void appendJsonLine(std::string &out, const DatRecord &record)
{
    out += "{\"name\":";
    appendJsonString(out, record.EntryName());
    out += record.EntryPacked() ? ",\"type\":\"Packed\",\"realSize\":" : ",\"type\":\"Normal\",\"realSize\":";
    appendNumber(out, record.EntryRealSize());
    out += ",\"packedSize\":";
    appendNumber(out, record.EntryPackedSize());
    out += ",\"offset\":";
    appendNumber(out, record.EntryOffset());
    out += "}\n";
}

} // namespace

// The test for an existing name comes before openArchive, so a refusal leaves what stands there
// untouched. The opened archive is not used further: whether it opened is the whole result.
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

int listArchive(const std::string &archive, const std::string &prefix, ListFormat format)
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
        // Breaking out, not returning, lets the lines gathered so far still be written below.
        if (TerminalHost::interrupted())
            break;
        if (asSpelled ? !record.EntryName().starts_with(pattern)
                      : !gameorder::beginsAsMatched(record.EntryName(), pattern))
            continue;
        ++listed;
        if (format == ListFormat::Json)
            appendJsonLine(out, record);
        else
            appendTabLine(out, record, terminal);
        // Lines are gathered and written in blocks of about 1 MiB. Flushing above 1048576 - 512 =
        // 1048064 bytes leaves room for one more ordinary line within the reserve; a longer one
        // merely makes the string grow.
        if (out.size() > (1 << 20) - 512) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    const bool written = std::fflush(stdout) == 0;
    // An interrupted listing may have stopped before its first match, so it is not said to match
    // nothing. Without a prefix, an empty archive is a valid listing of no lines.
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
    // Here force only lifts the free space check; unlike in createArchive, it has no say in what
    // is replaced.
    dat->SetCheckFreeSpace(!force);
    const DatResult result = dat->ExtractFiles(selection, trimmedFolder(dest));
    for (const std::string &item : result.unmatched)
        std::fprintf(stderr, "Nothing in the archive begins with %s.\n", escapeFor(stderr, item).c_str());
    dat->ShowError();
    // The host keeps its own account of what was skipped, so it is asked as well: a skip fails the
    // command even when the result counts as a success.
    return outcome(!result.succeeded() || host.skippedAny());
}

int addToArchive(const std::string &archive, const std::string &toFolder, const std::string &fromFolder,
    const std::vector<std::string> &files)
{
    const std::string base = trimmedFolder(fromFolder);
    // Checked before the archive is opened for writing, so a folder that cannot be walked ends the
    // command early. The test is on fromFolder itself because an empty one means that the files
    // were named one by one.
    if (!fromFolder.empty() && !canWalk(base))
        return ExitFailed;
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host, Access::Write);
    if (!dat)
        return ExitFailed;
    const std::string target = archivepath::asFolder(toFolder);
    DatResult result;
    // The two sources exclude each other: once a folder is given, `files` is not looked at.
    if (fromFolder.empty()) {
        result = dat->ImportFiles(files, "0", target);
    } else {
        std::vector<std::string> found;
        // The list is complete before the import starts. If collecting fails, nothing is imported,
        // so the archive never receives just a part of the folder.
        if (!collectFolder(base, host, found))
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
    // Only the receiving archive is opened here; the other is handed over by its path.
    const DatResult result = dat->ImportArchive(other, archivepath::asFolder(toFolder));
    return importOutcome(*dat, result, host);
}

int checkArchive(const std::string &archive)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    // The callback is how Ctrl+C reaches the check: it turns false once the host has heard an
    // interrupt.
    const datcheck::Report report = datcheck::checkArchive(*dat, [] { return !TerminalHost::interrupted(); });
    for (const datcheck::Problem &problem : report.damaged)
        std::printf("%s: %s\n", escapeFor(stdout, problem.name).c_str(), problem.what.c_str());
    for (const std::string &name : report.notFoundByGame)
        std::printf("%s: the game does not find this entry: the directory is not in the game's order\n",
            escapeFor(stdout, name).c_str());
    // Each group takes one line, its names joined by commas: "A.TXT, a.txt: the game cannot tell
    // these names apart".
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
    // The items are passed on as typed, without the fromDisk step that listing and extraction
    // apply first.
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
    // A refusal gets its own message and returns before ShowError. There is no default label, so a
    // compiler that warns about unhandled enumerators can point here when a refusal is added;
    // without a case it would fall through to the error check below.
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
        // Quotes the name the result refused, not `to` as it was typed.
        std::fprintf(stderr, "%s would be longer than 255 bytes.\n", escapeFor(stderr, result.refusedName).c_str());
        return ExitFailed;
    case directoryedit::RenameRefusal::NameTaken:
        std::fprintf(stderr, "%s is already in the archive; the game could not tell the two apart.\n",
            escapeFor(stderr, result.refusedName).c_str());
        return ExitFailed;
    }
    dat->ShowError();
    // Refusals have returned by now, so only an error is left to look for.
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
    // Cancelling fails the command too, so a script does not take an unfinished compaction for a
    // finished one.
    return outcome(result.error.has_value() || result.cancelled);
}

int catEntry(const std::string &archive, const std::string &name)
{
    // A short write returns false, which tells streamEntry that the output took less than it was
    // given.
    const int code = streamEntry(archive, name,
        [](const unsigned char *data, std::size_t length) { return std::fwrite(data, 1, length, stdout) == length; });
    // Groups as (flushed || code != ExitOk) ? code : ExitFailed. The flush always runs, since
    // buffered bytes may fail only then, as on a full disk. Its failure turns ExitOk into
    // ExitFailed, while a code that already tells of a failure is kept.
    return std::fflush(stdout) == 0 || code != ExitOk ? code : ExitFailed;
}

} // namespace cli
