#include "archive/datfile.h"

#include "archive/datformat.h"
#include "archive/importjournal.h"
#include "archive/sidefiles.h"

#include <cstring>
#include <new>
#include <variant>

using datformat::readU32;

TDatFile::TDatFile(const std::string &fileName, int openExisting, ArchiveHost &host) : m_host(host)
{
    m_errorPending = true;

    if (openExisting == 0) {
        // Take the lock before emptying, so an archive another Crateview holds is never cut.
        platform::File created = platform::createExclusive(fileName);
        if (!created.isOpen()) {
            m_errorCode = ErrCannotCreateOutput;
            return;
        }
        if (!created.truncate(0) || !created.writeAt(datformat::EmptyArchive, sizeof datformat::EmptyArchive, 0)) {
            m_errorCode = ErrCannotWriteOutput;
            return;
        }
        // A fresh archive owes nothing to an import that was interrupted under the old one.
        importjournal::discard(fileName);
    }

    m_archive = platform::openExclusiveReadWrite(fileName);
    if (!m_archive.isOpen()) {
        m_errorCode = ErrCannotOpen;
        return;
    }
    if (!importjournal::recover(fileName, m_archive)) {
        m_errorCode = ErrFatal;
        return;
    }
    if (!LoadDirectory())
        return;
    // A compaction killed before its rename left its new file beside the archive.
    if (platform::isOwnRegularFile(sidefiles::compactionPath(fileName)))
        platform::removeFile(sidefiles::compactionPath(fileName));

    m_ioBuffer.reset(new (std::nothrow) unsigned char[datformat::ChunkSize]);
    if (!m_ioBuffer) {
        m_errorCode = ErrNoMemory;
        return;
    }
    m_errorPending = false;
    m_fileName = fileName;
}

TDatFile::~TDatFile() = default;

void TDatFile::fail(DatError code, std::string detail)
{
    m_errorCode = code;
    m_errorDetail = std::move(detail);
    m_errorPending = true;
}

bool TDatFile::LoadDirectory()
{
    // Until a directory has been read whole the object holds none: a reload
    // that fails (an import that could neither finish nor be rolled back) must
    // not leave a record count that outruns the image for the next scan.
    m_directoryImage.clear();
    m_usedRecordBytes = 0;
    m_fileCount = 0;
    ResetScan();

    const auto fileSize = m_archive.size();
    unsigned char trailer[datformat::TrailerSize];
    if (!fileSize || *fileSize < datformat::TrailerSize
        || !m_archive.readAt(trailer, sizeof trailer, *fileSize - datformat::TrailerSize)) {
        m_errorCode = ErrInvalidOrTruncated;
        return false;
    }
    const auto parsed = datformat::parseTrailer(trailer, *fileSize);
    if (const auto *refused = std::get_if<DatError>(&parsed)) {
        m_errorCode = *refused;
        return false;
    }
    const auto &where = std::get<datformat::DirectoryLocation>(parsed);
    unsigned char count[datformat::CountSize];
    if (!m_archive.readAt(count, sizeof count, where.directoryStart)) {
        m_errorCode = ErrInvalidOrTruncated;
        return false;
    }
    const std::uint32_t fileCount = readU32(count);
    const std::size_t recordBytes = where.recordBytes();
    // Checked before the image is allocated: a count that cannot fit is a lie.
    if (fileCount > recordBytes / (datformat::RecordOverhead + 1)) {
        m_errorCode = ErrNotSupported;
        return false;
    }

    std::vector<unsigned char> image;
    try {
        image.resize(recordBytes);
    } catch (const std::bad_alloc &) {
        m_errorCode = ErrNoMemory;
        return false;
    }
    if (!m_archive.readAt(image.data(), recordBytes, where.directoryStart + datformat::CountSize)) {
        m_errorCode = ErrInvalidOrTruncated;
        return false;
    }
    std::size_t usedBytes = 0;
    if (!datformat::validateRecords(image.data(), image.size(), fileCount, usedBytes)) {
        m_errorCode = ErrNotSupported;
        return false;
    }

    m_directoryImage = std::move(image);
    m_usedRecordBytes = usedBytes;
    m_treeSize = where.treeSize;
    m_archiveSize = where.archiveSize;
    m_fileCount = fileCount;
    ResetScan();
    return true;
}

void TDatFile::ResetScan()
{
    m_scanCursor = 0;
    m_scanIndex = 0;
}

bool TDatFile::FindNext(const std::string &pattern, bool withDetails)
{
    const unsigned char *image = m_directoryImage.data();
    while (m_scanIndex < m_fileCount) {
        ++m_scanIndex;
        const datformat::RecordView record = datformat::readRecord(image + m_scanCursor);
        m_scanCursor += record.recordSize();
        m_nameLength = static_cast<std::uint32_t>(record.name.size());

        const std::string_view name = record.displayName();
        if (!name.starts_with(pattern))
            continue;
        m_entryName.assign(name);
        if (withDetails) {
            m_entryRealSize = record.realSize;
            m_entryPackedSize = record.packedSize;
            m_entryOffset = record.offset;
            m_entryPacked = record.packedFlag;
            if (m_entryPacked == 0 && record.readsAsPacked())
                m_entryPacked = 1;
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
    if (m_entryName.size() < folder.size())
        return {};
    const std::string rest = m_entryName.substr(folder.size());
    const auto slash = rest.find('\\');
    return slash == std::string::npos ? rest : rest.substr(0, slash + 1);
}

std::string TDatFile::EntryFolder() const
{
    const auto slash = m_entryName.find_last_of('\\');
    return slash == std::string::npos ? std::string() : m_entryName.substr(0, slash + 1);
}

std::string TDatFile::EntryFileName() const
{
    const auto slash = m_entryName.find_last_of('\\');
    const std::string name = slash == std::string::npos ? m_entryName : m_entryName.substr(slash + 1);
    return name.substr(0, datformat::MaxNameLength);
}

std::vector<datformat::DatEntry> TDatFile::Records() const
{
    return datformat::readRecords(m_directoryImage.data(), m_fileCount);
}

void TDatFile::ShowError()
{
    if (!m_errorPending)
        return;
    std::string message = datErrorMessage(m_errorCode);
    if (!m_errorDetail.empty())
        message += "\n" + m_errorDetail;
    m_host.showError(message);
    m_errorPending = false;
}
