// Extraction: walks the directory once, writes every selected entry below a
// disk folder, recreating its folder path, and inflates compressed bodies.
// Bodies are read and inflated ahead on a second thread, which also writes
// them into unnamed files while the calling thread is behind; the calling
// thread writes the other files, gives every file its name and talks to the
// host, in the order of the records. A file takes its name only when
// complete, through folder handles that never follow a link.

#include "archive/archivepath.h"
#include "archive/bodyprefetcher.h"
#include "archive/bodyreader.h"
#include "archive/dat1format.h"
#include "archive/dat2format.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "archive/selectionindex.h"
#include "platform/directorytree.h"
#include "platform/filecontent.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

namespace {

// Bodies waiting to be written may take this much memory.
constexpr std::uint64_t PrefetchBudget = 16u << 20;

std::string reasonOf(int error)
{
    return std::strerror(error);
}

std::string bytesText(std::uint64_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

// The nearest folder of `path` that exists, for asking about free space.
std::string existingFolderOf(std::string path)
{
    if (path.empty())
        return ".";
    while (!platform::isDirectory(path)) {
        const std::string parent = platform::parentDirectory(path);
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

} // namespace

// What an extraction does at one selected record, decided before any file is written.
struct ExtractVisit {
    std::string name;
    BodyLocation where;
    // The status line shows the name (only for a run with a selection).
    bool showName = false;
    // The bar advances here.
    bool step = false;
    // The record's folders and file name below the destination; none when the
    // name leads outside it or names what the system cannot hold.
    std::optional<std::vector<std::string>> components;
    // Why there are no components.
    std::string refusal;
};

namespace {

// The earlier entry of the run whose file `visit` lands on, where names that
// differ only in case name one file.
std::optional<std::string> replacedEntry(
    std::unordered_map<std::string, std::string> &writtenAs, const ExtractVisit &visit)
{
    std::string path;
    for (const std::string &part : *visit.components)
        path += part + '\\';
    const auto [at, first] = writtenAs.try_emplace(gameorder::matchKey(path), visit.name);
    if (first)
        return std::nullopt;
    return std::exchange(at->second, visit.name);
}

// The components of `name` on disk, or why it is not written.
std::optional<std::vector<std::string>> diskComponents(const std::string &name, std::string &refusal)
{
    auto components = archivepath::fileComponents(name);
    if (!components) {
        refusal = "leads outside the destination";
        return std::nullopt;
    }
    for (const std::string &part : *components) {
        if (auto problem = platform::unholdableName(part)) {
            refusal = std::move(*problem);
            return std::nullopt;
        }
    }
    return components;
}

} // namespace

BodyLocation TDatFile::bodyOf(const DatRecord &record) const
{
    BodyLocation where;
    where.packed = record.EntryPacked() != 0;
    where.lzss = m_layout == ArchiveLayout::Fallout1;
    where.framing = dat1format::framingOf(record.EntryPacked());
    where.realSize = record.EntryRealSize();
    where.packedSize = record.EntryPackedSize();
    where.offset = record.EntryOffset();
    where.dataEnd = DataEnd();
    return where;
}

DatResult TDatFile::ExtractFiles(const std::vector<std::string> &selection, const std::string &destFolder)
{
    beginCommand();
    DatResult result;
    if (!checkUsable())
        return finishCommand(result);
    const std::size_t n = selection.size();

    m_host.beginProgress();
    m_host.setCaption("Extract file(s)");
    m_host.setStatus("Preparing to extract ...");

    std::optional<SelectionIndex> index;
    std::uint64_t total = m_fileCount;
    if (n != 0) {
        std::vector<std::string_view> names;
        names.reserve(m_fileCount);
        for (const DatRecord &record : Entries())
            names.push_back(record.EntryName());
        index.emplace(selection, std::move(names));
        total = index->matchCount();
    }
    const auto count32 = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
    const std::uint32_t step = count32 / 25 + 1;
    m_host.setProgressRange(count32, step);

    // Which records are taken, and what the run does at each, in directory order.
    std::vector<ExtractVisit> visits;
    std::uint64_t neededBytes = 0;
    std::uint32_t visited = 0;
    for (const DatRecord &record : Entries()) {
        ++visited;
        ExtractVisit visit;
        if (index) {
            if (index->take(record.EntryName()) < 0)
                continue;
            visit.showName = true;
        }
        visit.name = record.EntryName();
        visit.where = bodyOf(record);
        visit.step = visited % step == 0;
        visit.components = diskComponents(visit.name, visit.refusal);
        if (visit.components)
            neededBytes += record.EntryPacked() ? record.EntryRealSize() : record.EntryPackedSize();
        visits.push_back(std::move(visit));
    }
    if (index) {
        for (std::size_t i = 0; i < index->size(); ++i)
            if (!index->matched(i))
                result.unmatched.push_back(selection[i]);
    }

    const bool toTempFolder = !m_host.tempFolder().empty() && destFolder == m_host.tempFolder();
    const std::string freeFolder = existingFolderOf(destFolder);
    const auto available = platform::freeSpace(freeFolder);
    if (m_checkFreeSpace && available && *available < neededBytes) {
        fail(DatError::CannotWriteOutput,
            freeFolder + ": the files need " + bytesText(neededBytes) + ", and only " + bytesText(*available)
                + " are free");
        m_host.endProgress();
        return finishCommand(std::move(result));
    }

    const std::string lastName = writeVisits(visits, destFolder, toTempFolder, result);
    m_host.endProgress();
    if (!lastName.empty())
        result.lastPath = archivepath::diskPathBelow(destFolder, lastName).value_or(std::string());
    return finishCommand(std::move(result));
}

std::string TDatFile::writeVisits(
    const std::vector<ExtractVisit> &visits, const std::string &destFolder, bool toTempFolder, DatResult &result)
{
    std::vector<BodyPrefetcher::Job> jobs;
    jobs.reserve(visits.size());
    for (const ExtractVisit &visit : visits) {
        const std::uint64_t size = visit.where.packed ? visit.where.realSize : visit.where.packedSize;
        jobs.push_back({visit.where, !visit.components || size > BodyReader::WholeBodyLimit});
    }
    platform::DirectoryTree tree(destFolder, toTempFolder ? 0700 : 0777);
    // Files are made ahead, unnamed, in the destination itself, so its
    // folder is opened (and made) first; declared after the tree, the
    // reading thread stops before the folder is closed.
    const bool anyFile = std::any_of(
        visits.begin(), visits.end(), [](const ExtractVisit &visit) { return visit.components.has_value(); });
    BodyPrefetcher prefetcher(m_archive, std::move(jobs), PrefetchBudget,
        {anyFile ? tree.root() : platform::NoHandle, toTempFolder ? 0600u : 0666u});

    // Where names that differ only in case land on one file, the entry each
    // file came from: a later one replaces it, as the game reads the later one.
    std::unordered_map<std::string, std::string> writtenAs;
    // A "to all" answer holds for the rest of the run.
    bool askBeforeReplacing = !toTempFolder;
    bool replaceNone = false;
    std::string lastName;
    for (const ExtractVisit &visit : visits) {
        if (visit.showName) {
            m_host.setStatus(visit.name);
            lastName = visit.name;
        }
        if (visit.step)
            m_host.stepProgress();
        BodyPrefetcher::Result body = prefetcher.next();
        if (!visit.components) {
            m_host.reportSkipped(visit.name, visit.refusal);
            continue;
        }
        const std::vector<std::string> folders(visit.components->begin(), visit.components->end() - 1);
        const std::string &leaf = visit.components->back();
        const std::string outputPath = *archivepath::diskPathBelow(destFolder, visit.name);
        platform::DirectoryTree::Refusal refusal = platform::DirectoryTree::Refusal::None;
        const platform::NativeHandle folder = tree.folder(folders, refusal);
        if (refusal == platform::DirectoryTree::Refusal::LinkInTheWay
            || refusal == platform::DirectoryTree::Refusal::NotAFolder) {
            m_host.reportSkipped(visit.name, "a link or a file stands where a folder is needed");
            continue;
        }
        m_host.processMessages();
        if (folder == platform::NoHandle) {
            fail(DatError::CannotCreateOutput, outputPath + ": " + reasonOf(tree.error() ? tree.error() : errno));
            break;
        }

        // The later of two entries that land on one file replaces the
        // earlier without a question, as the game reads the later one.
        const auto earlier = platform::NamesIgnoreCase ? replacedEntry(writtenAs, visit) : std::nullopt;
        if (earlier)
            m_host.reportSkipped(*earlier, "replaced by " + visit.name + ", which names the same file here");
        using Occupant = platform::DirectoryTree::Occupant;
        // A folder this run made holds only what this run wrote: nothing to ask about.
        const Occupant occupant = earlier ? Occupant::File
            : tree.lastFolderIsNew()      ? Occupant::Nothing
                                          : platform::DirectoryTree::occupant(folder, leaf);
        if (occupant == Occupant::Folder) {
            fail(DatError::CannotCreateOutput, outputPath + ": " + reasonOf(EISDIR));
            break;
        }
        if (occupant == Occupant::Special) {
            // Never opened: a pipe would hold the run for ever, a device is no file of ours.
            m_host.reportSkipped(visit.name, "a pipe, socket or device stands at its name");
            continue;
        }
        if (occupant != Occupant::Nothing && !earlier && (replaceNone || askBeforeReplacing)) {
            const ReplaceAnswer answer = replaceNone ? ReplaceAnswer::No : m_host.confirmReplace(outputPath);
            if (answer == ReplaceAnswer::Cancel) {
                m_cancelRequested = true;
                break;
            }
            askBeforeReplacing = askBeforeReplacing && answer != ReplaceAnswer::YesToAll;
            replaceNone = replaceNone || answer == ReplaceAnswer::NoToAll;
            if (answer == ReplaceAnswer::No || answer == ReplaceAnswer::NoToAll)
                continue;
        }

        ExtractEntry(
            folder, leaf, outputPath, visit, body, prefetcher, occupant != Occupant::Nothing, toTempFolder, result);
        prefetcher.recycle(std::move(body));
        if (m_errorPending || m_cancelRequested)
            break;
    }
    return lastName;
}

void TDatFile::ExtractEntry(platform::NativeHandle folder, const std::string &leaf, const std::string &outputPath,
    const ExtractVisit &visit, BodyPrefetcher::Result &body, BodyPrefetcher &prefetcher, bool nameTaken,
    bool toTempFolder, DatResult &result)
{
    auto showPercent = [&](std::uint32_t percent) {
        m_host.setStatus(outputPath + " [" + std::to_string(percent) + "%]");
    };
    BodyState state = body.state;
    if (body.file.isOpen()) {
        // Written ahead by the reading thread: only its name is missing.
        for (const std::uint32_t percent : body.percents)
            showPercent(percent);
        if (body.file.commitAt(folder, leaf, nameTaken))
            return extracted(visit, state, body.content.size(), result);
        // Not to be named here (another file system below the destination,
        // say): written by name from the bytes still held, and no more ahead.
        prefetcher.stopWritingAhead();
        body.percents.clear();
    }

    const BodyLocation &where = visit.where;
    platform::ReplacementFile output = platform::ReplacementFile::create(folder, leaf, toTempFolder ? 0600 : 0666);
    if (!output.isOpen())
        return fail(DatError::CannotCreateOutput, outputPath + ": " + reasonOf(output.error()));

    std::uint64_t written = 0;
    bool writeFailed = false;
    if (state == BodyState::Stopped) {
        // Too large to hold: streamed from the archive into the file, with
        // the host heard at every checkpoint so no entry can hold the run.
        BodyReader reader;
        std::uint64_t sinceCheckpoint = 0;
        state = reader.stream(
            m_archive, where,
            [&](const unsigned char *data, std::size_t length) {
                if (!output.write(data, length)) {
                    writeFailed = true;
                    return false;
                }
                written += length;
                sinceCheckpoint += length;
                if (sinceCheckpoint >= BodyReader::CheckpointBytes) {
                    sinceCheckpoint = 0;
                    m_host.processMessages();
                    return !m_cancelRequested;
                }
                return true;
            },
            showPercent);
    } else {
        for (const std::uint32_t percent : body.percents)
            showPercent(percent);
        if (isUsable(state)) {
            writeFailed = !output.write(body.content.data(), body.content.size());
            written = body.content.size();
        }
    }

    switch (state) {
    case BodyState::NoMemory:
        return fail(DatError::NoMemory, visit.name);
    case BodyState::SetupFailed:
        return fail(DatError::Fatal, visit.name + ": the decompressor could not be set up");
    case BodyState::Unreadable:
        return fail(DatError::Fatal,
            visit.name + ": its body lies outside the data area, claims a size it cannot hold, or cannot be read");
    case BodyState::Stopped:
        if (writeFailed)
            return fail(DatError::CannotWriteOutput, outputPath + ": " + reasonOf(output.error()));
        return; // cancelled: the old file stays as it was
    case BodyState::Sound:
    case BodyState::Damaged:
        break;
    }
    if (writeFailed || !output.commit(false))
        return fail(DatError::CannotWriteOutput, outputPath + ": " + reasonOf(output.error()));
    extracted(visit, state, written, result);
}

void TDatFile::extracted(const ExtractVisit &visit, BodyState state, std::uint64_t written, DatResult &result)
{
    ++result.done;
    result.bytes += written;
    if (state == BodyState::Damaged)
        fail(DatError::Fatal,
            visit.name + ": its compressed body is damaged; the file holds the " + std::to_string(written)
                + " bytes that could be read");
}

std::optional<DatRecord> TDatFile::FindEntry(std::string_view name) const
{
    std::optional<DatRecord> matched;
    const std::string key = gameorder::matchKey(name);
    for (const DatRecord &record : Entries()) {
        if (record.EntryName() == name)
            return record;
        if (!matched && gameorder::matchKey(record.EntryName()) == key)
            matched = record;
    }
    return matched;
}

BodyState TDatFile::ReadEntry(const DatRecord &record, BodyReader &reader, const BodyReader::Sink &sink) const
{
    return reader.stream(m_archive, bodyOf(record), sink);
}

std::string TDatFile::VerifyEntry(const DatRecord &record, const std::function<bool()> &keepGoing)
{
    if (!checkUsable())
        return datErrorMessage(DatError::Fatal);
    BodyReader reader;
    return bodyProblem(reader.verify(m_archive, bodyOf(record), keepGoing));
}
