#include "cli/commands.h"

#include "archive/archivepath.h"
#include "archive/datfile.h"
#include "cli/terminalhost.h"
#include "platform/dirwalk.h"

#include <charconv>
#include <cstdio>
#include <memory>

namespace cli {

namespace {

// Opens or creates the archive; on failure the message is already on stderr.
std::unique_ptr<TDatFile> openArchive(const std::string &path, int openExisting, TerminalHost &host)
{
    auto archive = std::make_unique<TDatFile>(path, openExisting, host);
    if (archive->ErrorPending()) {
        archive->ShowError();
        return nullptr;
    }
    host.attach(archive.get());
    return archive;
}

// A disk folder as the user typed it, without trailing separators.
std::string trimmedFolder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == archivepath::DiskSeparator)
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

} // namespace

int createArchive(const std::string &archive)
{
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
    std::string out;
    out.reserve(1 << 20);
    dat->ResetScan();
    while (dat->FindNext(pattern, true)) {
        out += dat->EntryName();
        out += dat->EntryPacked() ? "\tPacked\t" : "\tNormal\t";
        appendNumber(out, dat->EntryRealSize());
        out.push_back('\t');
        appendNumber(out, dat->EntryPackedSize());
        out.push_back('\t');
        appendNumber(out, dat->EntryOffset());
        out.push_back('\n');
        if (out.size() > (1 << 20) - 512) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? ExitOk : ExitFailed;
}

int extractArchive(const std::string &archive, const std::string &dest, const std::vector<std::string> &items)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    std::vector<std::string> selection;
    selection.reserve(items.size());
    for (const std::string &item : items)
        selection.push_back(archivepath::fromDisk(item));
    dat->ExtractFiles(&selection, trimmedFolder(dest));
    const bool failed = dat->ErrorPending() || host.skippedAny();
    dat->ShowError();
    return outcome(failed);
}

int addToArchive(const std::string &archive, const std::string &toFolder, const std::string &fromFolder,
    const std::vector<std::string> &files)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    const std::string target = archivepath::asFolder(toFolder);
    if (fromFolder.empty()) {
        dat->ImportFiles(files, "0", target);
    } else {
        const std::string base = trimmedFolder(fromFolder);
        std::vector<std::string> found;
        platform::collectFiles(base, found);
        dat->ImportFiles(found, base, target);
    }
    return outcome(host.errorShown());
}

int checkArchive(const std::string &archive)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    bool problems = false;
    dat->ResetScan();
    while (dat->FindNext("", true)) {
        // Verifying reads bodies but not the directory, so the scan stays put.
        const std::string problem = dat->VerifyEntry();
        if (!problem.empty()) {
            std::printf("%s: %s\n", dat->EntryName().c_str(), problem.c_str());
            problems = true;
        }
    }
    return problems ? ExitFailed : ExitOk;
}

} // namespace cli
