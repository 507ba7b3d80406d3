// Import: cuts the archive at its directory, appends each disk file's body
// (deflated at level 1 when that makes it smaller), gathers the new records in
// an anonymous temporary file and writes the whole directory anew.

#include "archive/archivepath.h"
#include "archive/datfile.h"
#include "archive/datformat.h"
#include "archive/importjournal.h"
#include "archive/importworkspace.h"

#include <functional>
#include <limits>
#include <new>
#include <zlib.h>

namespace {

constexpr std::uint64_t FormatLimit = std::numeric_limits<std::uint32_t>::max();

enum class Deflated { Smaller, NotSmaller, ReadFailed, SetupFailed };

// Deflates the whole file into `output` (room for `size` bytes); gives up as
// soon as the output would not be smaller than the file.
Deflated deflateFile(z_stream *deflater, const platform::File &source, std::uint32_t size, unsigned char *output,
    unsigned char *chunk, std::uint32_t &packedSize, const std::function<void(std::uint32_t)> &onPercent)
{
    if (!deflater)
        return Deflated::SetupFailed;
    z_stream &stream = *deflater;
    stream.next_out = output;
    stream.avail_out = size;
    std::uint64_t taken = 0;
    int result = Z_OK;
    do {
        if (stream.avail_in == 0 && taken < size) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(datformat::ChunkSize, size - taken));
            if (!source.readAt(chunk, want, taken))
                return Deflated::ReadFailed;
            stream.next_in = chunk;
            stream.avail_in = static_cast<uInt>(want);
            taken += want;
        }
        result = deflate(&stream, Z_PARTIAL_FLUSH);
        if (result == Z_OK && taken == size && stream.avail_in == 0)
            result = deflate(&stream, Z_FINISH);
        // Out of room before the end: the compressed form is no smaller than the file.
        if (stream.avail_out == 0 && result != Z_STREAM_END)
            return Deflated::NotSmaller;
        if (onPercent)
            onPercent(static_cast<std::uint32_t>(taken * 100 / size));
    } while (result == Z_OK);
    packedSize = static_cast<std::uint32_t>(stream.total_out);
    if (result != Z_STREAM_END || packedSize >= size)
        return Deflated::NotSmaller;
    return Deflated::Smaller;
}

} // namespace

void TDatFile::ImportFiles(
    const std::vector<std::string> &files, const std::string &baseFolder, const std::string &archiveFolder)
{
    CancelRequested = false;
    ErrorPending = false;
    m_host.beginProgress();
    m_host.setCaption("Import file(s)");
    const auto count = static_cast<std::uint32_t>(files.size());
    const std::uint32_t step = count / 25 + 1;
    m_host.setProgressRange(count, step);

    const std::uint64_t directoryStart = std::uint64_t(ArchiveSize) - TreeSize - datformat::TrailerSize;
    auto abandon = [this](DatError code) {
        m_host.endProgress();
        fail(code);
        ShowError();
    };

    // Everything that can fail without harm comes before the archive is cut.
    platform::File treeFile = platform::createAnonymousTemporary();
    if (!treeFile.isOpen())
        return abandon(ErrCannotCreateOutput);
    {
        std::vector<unsigned char> tail(std::size_t(ArchiveSize - directoryStart));
        if (!ArchiveHandle.readAt(tail.data(), tail.size(), directoryStart))
            return abandon(ErrFatal);
        if (!importjournal::save(FileName, directoryStart, tail.data(), tail.size()))
            return abandon(ErrCannotCreateOutput);
    }
    if (!ArchiveHandle.truncate(directoryStart)) {
        importjournal::discard(FileName);
        return abandon(ErrFatal);
    }

    EntryOffset = static_cast<std::uint32_t>(directoryStart);
    NewRecordBytes = 0;
    // The directory written back holds only what the records fill.
    ArchiveSize
        = static_cast<std::uint32_t>(directoryStart + datformat::CountSize + UsedRecordBytes + datformat::TrailerSize);
    TreeSize = static_cast<std::uint32_t>(datformat::CountSize + UsedRecordBytes);

    ImportWorkspace workspace;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string &sourcePath = files[i];
        m_host.setStatus(sourcePath);
        std::string relativeFolder;
        if (baseFolder != "0") {
            EntryName = archivepath::fromDisk(sourcePath.substr(std::min(sourcePath.size(), baseFolder.size() + 1)));
            relativeFolder = EntryFolder();
        }
        if (!importFile(treeFile, workspace, archiveFolder + relativeFolder, sourcePath) || CancelRequested)
            break;
        if (i % step == 0)
            m_host.stepProgress();
        m_host.setRemaining(std::to_string(count - i) + " item(s) remaining");
        m_host.processMessages();
    }

    m_host.setStatus("Updating inforamtion ...");
    if (!writeDirectory(treeFile)) {
        // The new directory did not make it: put the old one back from the recovery file.
        importjournal::recover(FileName, ArchiveHandle);
        fail(ErrCannotWriteOutput);
    } else {
        importjournal::discard(FileName);
    }
    treeFile.close();
    LoadDirectory();
    m_host.endProgress();
    if (ErrorPending)
        ShowError();
}

bool TDatFile::writeDirectory(platform::File &treeFile)
{
    // After a failed write, bytes no record describes may follow the last
    // complete body: cut them off so the directory starts right after it.
    if (!ArchiveHandle.truncate(EntryOffset))
        return false;
    std::string directory;
    directory.reserve(datformat::CountSize + UsedRecordBytes + NewRecordBytes + datformat::TrailerSize);
    unsigned char number[4];
    datformat::writeU32(number, FileCount);
    directory.append(reinterpret_cast<const char *>(number), 4);
    directory.append(reinterpret_cast<const char *>(DirectoryImage.data()), UsedRecordBytes);
    const std::size_t newRecordsAt = directory.size();
    directory.resize(newRecordsAt + NewRecordBytes);
    if (NewRecordBytes > 0 && !treeFile.readAt(directory.data() + newRecordsAt, NewRecordBytes, 0))
        return false;
    TreeSize += NewRecordBytes;
    datformat::writeU32(number, TreeSize);
    directory.append(reinterpret_cast<const char *>(number), 4);
    datformat::writeU32(number, ArchiveSize);
    directory.append(reinterpret_cast<const char *>(number), 4);
    return ArchiveHandle.writeAt(directory.data(), directory.size(), EntryOffset) && ArchiveHandle.sync();
}

bool TDatFile::importFile(platform::File &treeFile, ImportWorkspace &workspace, const std::string &archiveFolder,
    const std::string &sourcePath)
{
    const platform::File source = platform::openForReading(sourcePath);
    if (!source.isOpen()) {
        fail(ErrCannotOpen);
        return false;
    }
    const auto size = source.size();
    if (!size) {
        fail(ErrFatal);
        return false;
    }
    if (*size == 0) {
        fail(ErrInvalidOrTruncated);
        return false;
    }
    const std::string name = archiveFolder + archivepath::diskFileName(sourcePath).substr(0, datformat::MaxNameLength);
    // Refused before anything is written: the format cannot describe it.
    const std::uint64_t recordSize = datformat::RecordOverhead + name.size();
    if (name.size() > datformat::MaxNameLength || *size > FormatLimit
        || std::uint64_t(ArchiveSize) + *size + recordSize > FormatLimit) {
        fail(ErrCannotWriteOutput);
        return false;
    }
    EntryRealSize = static_cast<std::uint32_t>(*size);

    unsigned char *const workBuffer = workspace.workBuffer(EntryRealSize);
    if (!workBuffer) {
        fail(ErrNoMemory);
        return false;
    }
    std::uint32_t packedSize = 0;
    const Deflated deflated = deflateFile(workspace.freshStream(), source, EntryRealSize, workBuffer, IoBuffer.get(),
        packedSize, [this, &sourcePath](std::uint32_t percent) {
            m_host.setStatus(sourcePath + " [" + std::to_string(percent) + "%]");
        });
    switch (deflated) {
    case Deflated::SetupFailed:
    case Deflated::ReadFailed:
        fail(ErrFatal);
        return false;
    case Deflated::Smaller:
        EntryPacked = 1;
        EntryPackedSize = packedSize;
        break;
    case Deflated::NotSmaller:
        // Stored as is: read the file again from its start.
        if (!source.readAt(workBuffer, EntryRealSize, 0)) {
            fail(ErrFatal);
            return false;
        }
        EntryPacked = 0;
        EntryPackedSize = EntryRealSize;
        break;
    }

    if (!ArchiveHandle.writeAt(workBuffer, EntryPackedSize, EntryOffset)) {
        fail(ErrCannotWriteOutput);
        return false;
    }
    EntryName = name;
    NameLength = static_cast<std::uint32_t>(name.size());
    std::string record;
    datformat::appendRecord(record, {EntryName, EntryPacked, EntryRealSize, EntryPackedSize, EntryOffset});
    if (!treeFile.write(record.data(), record.size())) {
        fail(ErrCannotWriteOutput);
        return false;
    }
    EntryOffset += EntryPackedSize;
    NewRecordBytes += static_cast<std::uint32_t>(record.size());
    ++FileCount;
    ArchiveSize += static_cast<std::uint32_t>(EntryPackedSize + record.size());
    return true;
}
