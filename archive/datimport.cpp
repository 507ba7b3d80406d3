// Import: cuts the archive at its directory, appends each disk file's body
// (deflated at level 1 when that makes it smaller), gathers the new records in
// an anonymous temporary file and writes the whole directory anew.

#include "archive/archivepath.h"
#include "archive/datfile.h"
#include "archive/datformat.h"
#include "archive/directoryedit.h"
#include "archive/importjournal.h"
#include "archive/importworkspace.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <zlib.h>

namespace {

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
    m_cancelRequested = false;
    m_errorPending = false;
    m_lastImport = {};
    m_host.beginProgress();
    m_host.setCaption("Import file(s)");
    const auto count = static_cast<std::uint32_t>(files.size());
    const std::uint32_t step = count / 25 + 1;
    m_host.setProgressRange(count, step);

    auto abandon = [this](DatError code, std::string detail = {}) {
        m_host.endProgress();
        fail(code, std::move(detail));
        ShowError();
    };
    if (!beginWrite()) {
        m_host.endProgress();
        ShowError();
        return;
    }
    const std::uint64_t directoryStart = DataEnd();

    // Everything that can fail without harm comes before the archive is cut.
    platform::File treeFile = platform::createAnonymousTemporary();
    if (!treeFile.isOpen()) {
        endWrite();
        return abandon(ErrCannotCreateOutput, platform::systemTempFolder() + ": " + std::strerror(errno));
    }
    if (!saveRecoveryPoint()) {
        endWrite();
        return abandon(ErrCannotCreateOutput, importjournal::pathFor(m_fileName) + ": " + std::strerror(errno));
    }
    if (!m_archive.truncate(directoryStart)) {
        const int error = errno;
        importjournal::discard(m_fileName);
        endWrite();
        return abandon(ErrFatal, m_fileName + ": " + std::strerror(error));
    }

    m_entryOffset = static_cast<std::uint32_t>(directoryStart);
    std::uint32_t newRecordBytes = 0;
    // What the archive would measure with the old directory and every record
    // added so far: nothing may take it past the format's 4 GiB.
    std::uint64_t archiveSize = directoryStart + datformat::CountSize + m_usedRecordBytes + datformat::TrailerSize;

    ImportWorkspace workspace;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string &sourcePath = files[i];
        m_host.setStatus(sourcePath);
        std::string relativeFolder;
        if (baseFolder != "0") {
            const std::string relative
                = archivepath::fromDisk(sourcePath.substr(std::min(sourcePath.size(), baseFolder.size() + 1)));
            relativeFolder = relative.substr(0, relative.find_last_of('\\') + 1);
        }
        if (!importFile(treeFile, workspace, archiveFolder + relativeFolder, sourcePath, newRecordBytes, archiveSize)
            || m_cancelRequested)
            break;
        if (i % step == 0)
            m_host.stepProgress();
        m_host.setRemaining(std::to_string(count - i) + " item(s) remaining");
        m_host.processMessages();
    }

    m_host.setStatus("Updating inforamtion ...");
    if (m_lastImport.added == 0) {
        // Nothing came in: the archive is put back exactly as it was, order and all.
        if (!importjournal::recover(m_fileName, m_archive))
            fail(ErrCannotWriteOutput);
        treeFile.close();
        LoadDirectory();
        endWrite();
        m_host.endProgress();
        if (m_errorPending)
            ShowError();
        return;
    }
    std::vector<datformat::DatEntry> added;
    std::string newRecords(newRecordBytes, '\0');
    std::size_t usedBytes = 0;
    const auto *newImage = reinterpret_cast<const unsigned char *>(newRecords.data());
    const auto addedCount = static_cast<std::uint32_t>(m_lastImport.added);
    if (newRecordBytes > 0
        && (!treeFile.readAt(newRecords.data(), newRecords.size(), 0)
            || !datformat::validateRecords(newImage, newRecords.size(), addedCount, usedBytes))) {
        importjournal::recover(m_fileName, m_archive);
        fail(ErrFatal);
    } else {
        added = datformat::readRecords(newImage, addedCount);
        directoryedit::Merged merged = directoryedit::mergeImported(Records(), std::move(added));
        if (commitDirectory(std::move(merged.records), m_entryOffset)) {
            m_lastImport.replaced = merged.replaced;
            m_lastImport.importedTwice = std::move(merged.addedTwice);
        } else {
            fail(ErrCannotWriteOutput);
        }
    }
    treeFile.close();
    LoadDirectory();
    endWrite();
    m_host.endProgress();
    if (m_errorPending)
        ShowError();
}

bool TDatFile::importFile(platform::File &treeFile, ImportWorkspace &workspace, const std::string &archiveFolder,
    const std::string &sourcePath, std::uint32_t &newRecordBytes, std::uint64_t &archiveSize)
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
    if (name.size() > datformat::MaxNameLength || *size > datformat::FormatLimit
        || archiveSize + *size + recordSize > datformat::FormatLimit) {
        fail(ErrCannotWriteOutput);
        return false;
    }
    m_entryRealSize = static_cast<std::uint32_t>(*size);

    unsigned char *const workBuffer = workspace.workBuffer(m_entryRealSize);
    if (!workBuffer) {
        fail(ErrNoMemory);
        return false;
    }
    std::uint32_t packedSize = 0;
    const Deflated deflated = deflateFile(workspace.freshStream(), source, m_entryRealSize, workBuffer,
        m_ioBuffer.get(), packedSize, [this, &sourcePath](std::uint32_t percent) {
            m_host.setStatus(sourcePath + " [" + std::to_string(percent) + "%]");
        });
    switch (deflated) {
    case Deflated::SetupFailed:
    case Deflated::ReadFailed:
        fail(ErrFatal);
        return false;
    case Deflated::Smaller:
        m_entryPacked = 1;
        m_entryPackedSize = packedSize;
        break;
    case Deflated::NotSmaller:
        // Stored as is: read the file again from its start.
        if (!source.readAt(workBuffer, m_entryRealSize, 0)) {
            fail(ErrFatal);
            return false;
        }
        m_entryPacked = 0;
        m_entryPackedSize = m_entryRealSize;
        break;
    }

    if (!m_archive.writeAt(workBuffer, m_entryPackedSize, m_entryOffset)) {
        fail(ErrCannotWriteOutput);
        return false;
    }
    m_entryName = name;
    m_nameLength = static_cast<std::uint32_t>(name.size());
    std::string record;
    datformat::appendRecord(record, {m_entryName, m_entryPacked, m_entryRealSize, m_entryPackedSize, m_entryOffset});
    if (!treeFile.write(record.data(), record.size())) {
        fail(ErrCannotWriteOutput);
        return false;
    }
    m_entryOffset += m_entryPackedSize;
    newRecordBytes += static_cast<std::uint32_t>(record.size());
    ++m_lastImport.added;
    archiveSize += m_entryPackedSize + record.size();
    return true;
}
