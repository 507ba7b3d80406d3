#include "archive/datfile.h"

#include "archive/datformat.h"
#include "archive/importjournal.h"

#include <cstring>
#include <new>

using datformat::readU32;

TDatFile::TDatFile(const std::string &fileName, int openExisting, ArchiveHost &host) : m_host(host)
{
    ErrorPending = true;

    if (openExisting == 0) {
        // Take the lock before emptying, so an archive another Crateview holds is never cut.
        platform::File created = platform::createExclusive(fileName);
        if (!created.isOpen()) {
            ErrorCode = ErrCannotCreateOutput;
            return;
        }
        if (!created.truncate(0) || !created.writeAt(datformat::EmptyArchive, sizeof datformat::EmptyArchive, 0)) {
            ErrorCode = ErrCannotWriteOutput;
            return;
        }
        // A fresh archive owes nothing to an import that was interrupted under the old one.
        importjournal::discard(fileName);
    }

    ArchiveHandle = platform::openExclusiveReadWrite(fileName);
    if (!ArchiveHandle.isOpen()) {
        ErrorCode = ErrCannotOpen;
        return;
    }
    if (!importjournal::recover(fileName, ArchiveHandle)) {
        ErrorCode = ErrFatal;
        return;
    }
    if (!LoadDirectory())
        return;

    IoBuffer.reset(new (std::nothrow) unsigned char[datformat::ChunkSize]);
    if (!IoBuffer) {
        ErrorCode = ErrNoMemory;
        return;
    }
    ErrorPending = false;
    FileName = fileName;
}

TDatFile::~TDatFile() = default;

void TDatFile::fail(DatError code)
{
    ErrorCode = code;
    ErrorPending = true;
}

bool TDatFile::LoadDirectory()
{
    // Until a directory has been read whole the object holds none: a reload
    // that fails (an import that could neither finish nor be rolled back) must
    // not leave a record count that outruns the image for the next scan.
    DirectoryImage.clear();
    UsedRecordBytes = 0;
    FileCount = 0;
    ResetScan();

    const auto fileSize = ArchiveHandle.size();
    unsigned char trailer[datformat::TrailerSize];
    if (!fileSize || *fileSize < datformat::TrailerSize
        || !ArchiveHandle.readAt(trailer, sizeof trailer, *fileSize - datformat::TrailerSize)) {
        ErrorCode = ErrInvalidOrTruncated;
        return false;
    }
    const std::uint32_t treeSize = readU32(trailer);
    const std::uint32_t archiveSize = readU32(trailer + 4);
    if (archiveSize != *fileSize) {
        ErrorCode = ErrNotSupported;
        return false;
    }
    // The directory must hold its count and fit in front of the trailer.
    if (treeSize < datformat::CountSize || treeSize > archiveSize - datformat::TrailerSize) {
        ErrorCode = ErrNotSupported;
        return false;
    }
    const std::uint64_t directoryStart = std::uint64_t(archiveSize) - datformat::TrailerSize - treeSize;
    unsigned char count[4];
    if (!ArchiveHandle.readAt(count, 4, directoryStart)) {
        ErrorCode = ErrInvalidOrTruncated;
        return false;
    }
    const std::uint32_t fileCount = readU32(count);
    const std::size_t recordBytes = treeSize - datformat::CountSize;
    // Every record takes at least 18 bytes; a larger count cannot be true.
    if (fileCount > recordBytes / (datformat::RecordOverhead + 1)) {
        ErrorCode = ErrNotSupported;
        return false;
    }

    std::vector<unsigned char> image;
    try {
        image.resize(recordBytes);
    } catch (const std::bad_alloc &) {
        ErrorCode = ErrNoMemory;
        return false;
    }
    if (!ArchiveHandle.readAt(image.data(), recordBytes, directoryStart + datformat::CountSize)) {
        ErrorCode = ErrInvalidOrTruncated;
        return false;
    }

    // Every record must lie inside the directory and carry a name of 1 to 255
    // bytes; the scan then never needs another bounds check.
    std::size_t cursor = 0;
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        if (recordBytes - cursor < datformat::RecordOverhead + 1) {
            ErrorCode = ErrNotSupported;
            return false;
        }
        const std::uint32_t nameLength = readU32(image.data() + cursor);
        if (nameLength == 0 || nameLength > datformat::MaxNameLength
            || nameLength + datformat::RecordOverhead > recordBytes - cursor) {
            ErrorCode = ErrNotSupported;
            return false;
        }
        cursor += nameLength + datformat::RecordOverhead;
    }

    DirectoryImage = std::move(image);
    UsedRecordBytes = cursor;
    TreeSize = treeSize;
    ArchiveSize = archiveSize;
    FileCount = fileCount;
    ResetScan();
    return true;
}

void TDatFile::ResetScan()
{
    ScanCursor = 0;
    ScanIndex = 0;
}

bool TDatFile::FindNext(const std::string &pattern, bool withDetails)
{
    const unsigned char *image = DirectoryImage.data();
    while (ScanIndex < FileCount) {
        ++ScanIndex;
        const unsigned char *record = image + ScanCursor;
        NameLength = readU32(record);
        const auto *name = reinterpret_cast<const char *>(record + 4);
        const unsigned char *details = record + 4 + NameLength;
        ScanCursor += NameLength + datformat::RecordOverhead;

        // A name that holds a zero byte ends there.
        const void *zero = std::memchr(name, 0, NameLength);
        const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - name) : NameLength;
        if (length < pattern.size() || std::memcmp(name, pattern.data(), pattern.size()) != 0)
            continue;

        EntryName.assign(name, length);
        if (withDetails) {
            EntryRealSize = readU32(details + 1);
            EntryPackedSize = readU32(details + 5);
            EntryOffset = readU32(details + 9);
            EntryPacked = details[0];
            if (EntryPacked == 0 && EntryRealSize != EntryPackedSize)
                EntryPacked = 1;
        }
        return true;
    }
    return false;
}

std::uint32_t TDatFile::CountMatches(const std::string &pattern)
{
    ResetScan();
    std::uint32_t count = 0;
    while (FindNext(pattern, false))
        ++count;
    return count;
}

std::string TDatFile::ChildName(const std::string &folder) const
{
    if (EntryName.size() < folder.size())
        return {};
    const std::string rest = EntryName.substr(folder.size());
    const auto slash = rest.find('\\');
    return slash == std::string::npos ? rest : rest.substr(0, slash + 1);
}

std::string TDatFile::EntryFolder() const
{
    const auto slash = EntryName.find_last_of('\\');
    return slash == std::string::npos ? std::string() : EntryName.substr(0, slash + 1);
}

std::string TDatFile::EntryFileName() const
{
    const auto slash = EntryName.find_last_of('\\');
    const std::string name = slash == std::string::npos ? EntryName : EntryName.substr(slash + 1);
    return name.substr(0, datformat::MaxNameLength);
}

void TDatFile::ShowError()
{
    if (!ErrorPending)
        return;
    m_host.showError(datErrorMessage(ErrorCode));
    ErrorPending = false;
}
