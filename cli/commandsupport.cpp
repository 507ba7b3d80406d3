/*
 * Gives the archive commands a common start and end. A command opens its archive through
 * openArchive, which says any refusal on stderr and hands back null, and an import may prepare its
 * disk folder with trimmedFolder, canWalk and collectFolder. The end is outcome, which
 * importOutcome also goes through, so an interrupt gives the same exit code everywhere.
 */
#include "cli/commandsupport.h"

#include "archive/archivepath.h"
#include "archive/datfile.h"
#include "cli/commands.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"
#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

std::unique_ptr<TDatFile> openArchive(const std::string &path, int openExisting, TerminalHost &host, Access access)
{
    auto archive = std::make_unique<TDatFile>(path, openExisting, host);
    if (archive->ErrorPending()) {
        archive->ShowError();
        return nullptr;
    }
    // Asked before the general read-only test, so that a Fallout 1 archive gets the message naming
    // its format.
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

std::string trimmedFolder(std::string folder)
{
    // Stops at one character, so "/" stays the root: "data//" becomes "data", but "//" becomes
    // "/".
    while (folder.size() > 1 && platform::PathSeparators.find(folder.back()) != std::string_view::npos)
        folder.pop_back();
    return folder;
}

bool canWalk(const std::string &folder)
{
    if (!platform::canListFolder(folder)) {
        std::fprintf(stderr, "Cannot open folder.\n%s: %s\n", escapeFor(stderr, folder).c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool collectFolder(const std::string &folder, TerminalHost &host, std::vector<std::string> &files)
{
    platform::WalkControl walk;
    walk.keepGoing = [] {
        return !TerminalHost::interrupted();
    };
    walk.skipped = [&host](const std::string &path, const std::string &reason) {
        host.reportSkipped(path, reason);
    };
    return platform::collectFiles(folder, files, walk);
}

int outcome(bool failed)
{
    // The interrupt is asked first and wins over `failed`: a run that was stopped after an error
    // still ends with 130, not 1.
    if (TerminalHost::interrupted()) {
        std::fprintf(stderr, "Interrupted.\n");
        return ExitInterrupted;
    }
    return failed ? ExitFailed : ExitOk;
}

int importOutcome(TDatFile &dat, const DatResult &result, const TerminalHost &host)
{
    // A name met twice is only reported; by itself it does not make the import fail.
    for (const std::string &name : result.namedTwice)
        std::fprintf(
            stderr, "Two files were imported as %s; the later one was kept.\n", escapeFor(stderr, name).c_str());
    dat.ShowError();
    return outcome(result.error.has_value() || host.skippedAny());
}

} // namespace cli
