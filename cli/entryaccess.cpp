#include "cli/entryaccess.h"

#include "archive/archivepath.h"
#include "archive/datfile.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"
#include "platform/fileio.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {

namespace {

constexpr std::string_view EntryMark = "::";

// The entry's file name as a disk name: it must stay one component.
std::string diskLeaf(std::string_view name)
{
    const std::size_t separator = name.find_last_of("\\/");
    std::string leaf(name.substr(separator == std::string_view::npos ? 0 : separator + 1));
    if (leaf.empty() || leaf == "." || leaf == "..")
        leaf = "entry";
    return leaf;
}

} // namespace

int streamEntry(const std::string &archive, const std::string &name, const BodyReader::Sink &sink)
{
    TerminalHost host;
    const auto dat = openArchive(archive, 1, host);
    if (!dat)
        return ExitFailed;
    const std::optional<DatRecord> record = dat->FindEntry(archivepath::fromDisk(name));
    if (!record) {
        std::fprintf(stderr, "Nothing in the archive is named %s.\n", escapeFor(stderr, name).c_str());
        return ExitFailed;
    }
    BodyReader reader;
    const BodyState state = dat->ReadEntry(*record, reader, [&sink](const unsigned char *data, std::size_t length) {
        return !TerminalHost::interrupted() && sink(data, length);
    });
    if (TerminalHost::interrupted())
        return outcome(true);
    if (state == BodyState::Sound)
        return ExitOk;
    const std::string problem = bodyProblem(state);
    std::fprintf(stderr, "%s: %s\n", escapeFor(stderr, record->EntryName()).c_str(),
        problem.empty() ? std::strerror(errno) : problem.c_str());
    return ExitFailed;
}

std::optional<EntryFile> EntryFile::open(const std::string &operand, int &code)
{
    const std::size_t mark = operand.find(EntryMark);
    const std::string archive = operand.substr(0, mark);
    if (mark == std::string::npos || !platform::fileExists(archive))
        return EntryFile(operand, {});
    const std::string name = operand.substr(mark + EntryMark.size());
    const std::string temporary = platform::systemTempFolder();
    const std::optional<std::string> folder = platform::makeTemporaryFolder(temporary, "crateview-entry-");
    if (!folder) {
        std::fprintf(stderr, "Cannot create a temporary folder.\n%s: %s\n", temporary.c_str(), std::strerror(errno));
        code = ExitFailed;
        return std::nullopt;
    }
    EntryFile copy(*folder + archivepath::DiskSeparator + diskLeaf(name), *folder);
    platform::File file = platform::createNew(copy.m_path, 0600);
    if (!file.isOpen()) {
        std::fprintf(stderr, "Cannot create %s: %s\n", copy.m_path.c_str(), std::strerror(errno));
        code = ExitFailed;
        return std::nullopt;
    }
    code = streamEntry(
        archive, name, [&file](const unsigned char *data, std::size_t length) { return file.write(data, length); });
    if (code == ExitOk)
        return copy;
    return std::nullopt;
}

EntryFile::EntryFile(EntryFile &&other) noexcept
    : m_path(std::move(other.m_path)), m_folder(std::exchange(other.m_folder, {}))
{ }

EntryFile::~EntryFile()
{
    if (m_folder.empty())
        return;
    platform::removeFile(m_path);
    platform::removeEmptyFolder(m_folder);
}

} // namespace cli
