/*
 * Opens an archive, holds its directory in memory as one block of Fallout 2 records, and brackets
 * commands with locking and error bookkeeping. Opening reads the directory from the end of the
 * file, then weighs a recovery file left by an interrupted write, and falls back to the Fallout 1
 * layout when the first reading fails. A writing command runs between beginWrite, which raises the
 * shared lock to an exclusive one, and endWrite, which lowers it again. Errors are not thrown:
 * fail records one, finishCommand copies it into the result and ShowError presents it.
 */
#include "archive/datfile.h"

#include "archive/dat1format.h"
#include "archive/dat2format.h"
#include "archive/recoveryfile.h"
#include "archive/sidefiles.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <variant>

using dat2format::readU32;

namespace {

// The error number comes in as an argument because building the text could itself change errno.
std::string withReason(const std::string &path, int error)
{
    return path + ": " + std::strerror(error);
}

} // namespace

// Zero creates the archive and empties a file already there; any other value opens an existing
// one. A failed open does not throw but leaves the error pending.
TDatFile::TDatFile(const std::string &fileName, int openExisting, ArchiveHost &host) : m_host(host)
{
    open(fileName, openExisting != 0 ? Opening::Existing : Opening::Create);
}

TDatFile::TDatFile(const std::string &fileName, ArchiveHost &host, Opening opening) : m_host(host)
{
    open(fileName, opening);
}

void TDatFile::open(const std::string &fileName, Opening opening)
{
    // Set before anything is tried and cleared only on the last lines, so every early return
    // leaves the object marked as failed.
    m_errorPending = true;
    if (!openArchiveFile(fileName, opening))
        return;
    m_fileName = fileName;

    // LoadDirectory must run before the recovery file is inspected, because its outcome is one of
    // the things inspect is given. A failure here is not yet an error for the user, since two
    // other ways to read the archive remain.
    const bool sound = LoadDirectory();
    const DatError loadError = m_errorCode;
    m_recovery = recoveryfile::inspect(fileName, m_archive, sound);
    std::string notFallout1;
    switch (m_recovery.state) {
    case recoveryfile::State::None:
    case recoveryfile::State::Stale:
        if (!sound && !loadFallout1(notFallout1)) {
            // Both reasons are reported, since it is unknown which of the two layouts the file was
            // meant to have.
            fail(loadError, fileName + ": " + m_directoryFault + "; " + notFallout1);
            m_fileName.clear();
            return;
        }
        break;
    case recoveryfile::State::Unusable:
        fail(DatError::CannotOpen,
            "A recovery file of an interrupted import is beside the archive but cannot be used: "
                + recoveryfile::pathFor(fileName) + ". Move it away to open the archive as it is.");
        m_fileName.clear();
        return;
    case recoveryfile::State::Applies:
        // The game reads only the archive: put its directory back at once
        // when this open may write it. Otherwise read as the recovery file
        // describes it until an open or a command that may write comes.
        applyRecovery();
        // If applyRecovery wrote the directory back, m_recovery is empty and this reads the file;
        // otherwise the state is still Applies and this reads the tail kept in the recovery file.
        if (!LoadDirectory()) {
            fail(m_errorCode, fileName + ": " + m_directoryFault);
            m_fileName.clear();
            return;
        }
        break;
    }
    // A compaction killed before its rename left its new file beside the archive.
    if (!m_readOnly && platform::isOwnRegularFile(sidefiles::compactionPath(fileName)))
        platform::removeFile(sidefiles::compactionPath(fileName));

    // The non-throwing form of new yields null on failure, so a shortage becomes a pending
    // NoMemory error instead of an exception out of the constructor.
    m_ioBuffer.reset(new (std::nothrow) unsigned char[dat2format::ChunkSize]);
    if (!m_ioBuffer) {
        fail(DatError::NoMemory);
        m_fileName.clear();
        return;
    }
    // Resume compares against this stamp to tell whether the directory in memory still describes
    // the file.
    m_stamp = m_archive.stamp();
    m_errorPending = false;
    m_errorDetail.clear();
}

TDatFile::~TDatFile() = default;

// Only the file handle is given up; the directory, the name and the stamp stay in memory for
// Resume.
void TDatFile::Suspend()
{
    m_archive.close();
}

// Unchanged means the directory in memory may be used on. Changed leaves the object suspended
// without raising an error, and Failed means another program holds the archive, with the error
// already recorded.
TDatFile::Resumption TDatFile::Resume()
{
    if (!IsSuspended())
        return Resumption::Unchanged;
    bool writable = false;
    platform::File again = platform::openArchive(m_fileName, writable);
    if (!again.isOpen()) {
        if (errno != EWOULDBLOCK)
            return Resumption::Changed;
        fail(DatError::CannotOpen, m_fileName + ": The archive is in use by another program.");
        return Resumption::Failed;
    }
    // Under the lock nobody writes it: what the stamp says now holds for the command.
    if (!m_stamp || again.stamp() != m_stamp || writable == m_readOnly)
        return Resumption::Changed;
    // Reached only when the stamp matches and writability still fits m_readOnly. The two flags are
    // opposites, so equal values count as a change: writable now while m_readOnly is true, for
    // example.
    m_archive = std::move(again);
    return Resumption::Unchanged;
}

bool TDatFile::openArchiveFile(const std::string &fileName, Opening opening)
{
    if (opening == Opening::Create) {
        // One handle from creation on: the lock is taken before the file is
        // emptied, so an archive another Crateview holds is never cut, and
        // nobody can take the new archive between its creation and its use.
        m_archive = platform::createExclusive(fileName);
        if (!m_archive.isOpen()) {
            // errno is saved first because building the message may overwrite it.
            const int error = errno;
            fail(DatError::CannotCreateOutput,
                error == EWOULDBLOCK ? fileName + ": The archive is in use by another program."
                                     : withReason(fileName, error));
            return false;
        }
        // The empty archive is synced before the old recovery file is discarded, so that file is
        // not given up until its replacement is on disk.
        if (!m_archive.truncate(0) || !m_archive.writeAt(dat2format::EmptyArchive, sizeof dat2format::EmptyArchive, 0)
            || !m_archive.sync()) {
            fail(DatError::CannotWriteOutput, withReason(fileName, errno));
            return false;
        }
        // A fresh archive owes nothing to a write that was interrupted under the old one.
        recoveryfile::discard(fileName);
        // Creation took the lock exclusively; an idle archive holds it shared, so that other
        // readers can open it.
        m_archive.tryLock(platform::File::Lock::Shared);
        return true;
    }

    // Opening for reading never sets this, so such an open ends with m_readOnly true even where
    // the user could write the file.
    bool writable = false;
    m_archive = opening == Opening::ForReading ? platform::openArchiveForReading(fileName)
                                               : platform::openArchive(fileName, writable);
    if (!m_archive.isOpen()) {
        const int error = errno;
        fail(DatError::CannotOpen,
            error == EWOULDBLOCK ? fileName + ": The archive is in use by another program."
                                 : withReason(fileName, error));
        return false;
    }
    m_readOnly = !writable;
    return true;
}

bool TDatFile::checkUsable()
{
    if (m_usable)
        return true;
    fail(DatError::Fatal, m_fileName + ": the archive's directory could not be read again; open the archive again");
    return false;
}

// On true the caller holds the exclusive lock and must call endWrite. On false no exclusive lock
// is left behind, so endWrite must not be owed: Compact returns at once in that case.
bool TDatFile::beginWrite()
{
    if (!checkUsable())
        return false;
    if (m_layout == ArchiveLayout::Fallout1) {
        fail(DatError::CannotOpen, m_fileName + ": Fallout 1 archives are read-only.");
        return false;
    }
    if (m_readOnly) {
        fail(DatError::CannotOpen, m_fileName + ": This archive is read-only.");
        return false;
    }
    if (!m_archive.tryLock(platform::File::Lock::Exclusive)) {
        fail(DatError::CannotOpen, m_fileName + ": The archive is in use by another program.");
        return false;
    }
    // An archive still read through its recovery file gets its directory back on disk before the
    // command changes anything.
    if (m_recovery.state == recoveryfile::State::Applies) {
        if (!recoveryfile::apply(m_fileName, m_archive, m_recovery)) {
            fail(DatError::CannotWriteOutput, withReason(m_fileName, errno));
            endWrite();
            return false;
        }
        // Cleared before the reload, because LoadDirectory would otherwise read the recovery tail
        // again instead of the file just written.
        m_recovery = {};
        if (!LoadDirectory()) {
            endWrite();
            return false;
        }
    }
    return true;
}

void TDatFile::applyRecovery()
{
    // Another reader may be reading through the recovery file; it then stays
    // for the next open that has the archive alone.
    if (m_readOnly || !m_archive.tryLock(platform::File::Lock::Exclusive))
        return;
    // A failed write leaves the recovery file, which still describes the archive.
    if (recoveryfile::apply(m_fileName, m_archive, m_recovery))
        m_recovery = {};
    // Runs whether or not the write succeeded, so the open always goes on under the shared lock.
    endWrite();
}

std::string TDatFile::RecoveryNotice() const
{
    if (m_recovery.state != recoveryfile::State::Applies)
        return {};
    return m_fileName + ": the archive on disk has lost its directory to an interrupted write, and the game cannot "
        + "read it; its recovery file " + recoveryfile::pathFor(m_fileName)
        + " holds the directory. Open the archive again as a user who may write it, with no other program "
          "using it, to put the directory back.";
}

void TDatFile::endWrite()
{
    // Changing a lock we hold cannot be refused.
    m_archive.tryLock(platform::File::Lock::Shared);
    // Taken after the command's own writes, so that Resume does not mistake them for a change made
    // by someone else.
    m_stamp = m_archive.stamp();
}

// A later failure replaces an earlier one, and the caller still has to return by itself.
void TDatFile::fail(DatError code, std::string detail)
{
    m_errorCode = code;
    m_errorDetail = std::move(detail);
    m_errorPending = true;
}

void TDatFile::beginCommand()
{
    m_errorPending = false;
    m_errorDetail.clear();
    m_cancelRequested = false;
}

// The pending flag is left set, so ShowError can still present the same error after the command
// has returned.
DatResult TDatFile::finishCommand(DatResult result) const
{
    result.cancelled = m_cancelRequested;
    if (m_errorPending) {
        result.error = m_errorCode;
        result.errorDetail = m_errorDetail;
    }
    return result;
}

// On failure this sets m_errorCode and m_directoryFault but does not call fail, because the caller
// may have another way to read the archive.
bool TDatFile::LoadDirectory()
{
    // Until a directory has been read whole the object holds none: a reload
    // that fails must not leave a record count that outruns the image, nor
    // sizes that a later write would trust.
    m_directoryImage.clear();
    m_usedRecordBytes = 0;
    m_fileCount = 0;
    m_usable = false;

    // The directory and trailer come from the file, or from the recovery file
    // when an interrupted write left the archive without them.
    const bool recovering = m_recovery.state == recoveryfile::State::Applies;
    // When recovering, the file is treated as cut at cutOffset with the tail appended: a cut at
    // 1000 and a tail of 200 bytes give a size of 1200.
    const auto fileSize
        = recovering ? std::optional<std::uint64_t>(m_recovery.cutOffset + m_recovery.tail.size()) : m_archive.size();
    auto readTail = [&](void *buffer, std::size_t length, std::uint64_t offset) {
        if (!recovering)
            return m_archive.readAt(buffer, length, offset);
        // The first test keeps the subtraction from wrapping. With a cut at 1000 and a tail of
        // 200, reading 50 bytes at 1150 just fits, while at 1151 it is refused.
        if (offset < m_recovery.cutOffset || offset - m_recovery.cutOffset + length > m_recovery.tail.size())
            return false;
        std::memcpy(buffer, m_recovery.tail.data() + (offset - m_recovery.cutOffset), length);
        return true;
    };

    // A file shorter than a trailer is not read, which would need a negative offset; parseTrailer
    // then gets zeros together with the true size.
    unsigned char trailer[dat2format::TrailerSize] = {};
    if (!fileSize
        || (*fileSize >= dat2format::TrailerSize
            && !readTail(trailer, sizeof trailer, *fileSize - dat2format::TrailerSize))) {
        m_errorCode = DatError::InvalidOrTruncated;
        m_directoryFault = fileSize ? "the trailer cannot be read" : "its size cannot be read";
        return false;
    }
    const auto parsed = dat2format::parseTrailer(trailer, *fileSize);
    if (const auto *refused = std::get_if<dat2format::TrailerFault>(&parsed)) {
        m_errorCode = refused->code;
        m_directoryFault = refused->why;
        return false;
    }
    const auto &where = std::get<dat2format::DirectoryLocation>(parsed);
    unsigned char count[dat2format::CountSize];
    if (!readTail(count, sizeof count, where.directoryStart)) {
        m_errorCode = DatError::InvalidOrTruncated;
        m_directoryFault = "the directory's file count cannot be read";
        return false;
    }
    const std::uint32_t fileCount = readU32(count);
    const std::size_t recordBytes = where.recordBytes();
    // Checked before the image is allocated: a count that cannot fit is a lie.
    if (fileCount > recordBytes / (dat2format::RecordOverhead + 1)) {
        m_errorCode = DatError::NotSupported;
        m_directoryFault = "the directory counts " + std::to_string(fileCount) + " files, more than its "
            + std::to_string(recordBytes) + " bytes of records can hold";
        return false;
    }

    // Filled as a local and moved into the member only after validation, so a failure below leaves
    // the object without a directory.
    std::vector<unsigned char> image;
    try {
        image.resize(recordBytes);
    } catch (const std::bad_alloc &) {
        m_errorCode = DatError::NoMemory;
        m_directoryFault = "its directory of " + std::to_string(recordBytes) + " bytes does not fit in memory";
        return false;
    }
    if (!readTail(image.data(), recordBytes, where.directoryStart + dat2format::CountSize)) {
        m_errorCode = DatError::InvalidOrTruncated;
        m_directoryFault = "the directory cannot be read";
        return false;
    }
    // Every record's bounds must be proved here, because Records later hands on only the start of
    // the image and the count, with no length to stop at.
    std::size_t usedBytes = 0;
    if (!dat2format::validateRecords(image.data(), image.size(), fileCount, usedBytes)) {
        m_errorCode = DatError::NotSupported;
        m_directoryFault = "a record of the directory runs past its end, or has a name of no bytes or of more than 255";
        return false;
    }

    m_directoryImage = std::move(image);
    m_usedRecordBytes = usedBytes;
    m_treeSize = where.treeSize;
    m_archiveSize = where.archiveSize;
    m_dataEnd = where.dataEnd();
    m_fileCount = fileCount;
    m_layout = ArchiveLayout::Fallout2;
    m_usable = true;
    return true;
}

// Changes no member until parsing has succeeded; on failure only whyNot is filled, and open joins
// it to the first fault.
bool TDatFile::loadFallout1(std::string &whyNot)
{
    const auto fileSize = m_archive.size();
    if (!fileSize || *fileSize > dat2format::FormatLimit) {
        whyNot = std::string("no Fallout 1 directory either: ")
            + (fileSize ? "the file is larger than 4 GiB" : "its size cannot be read");
        return false;
    }
    const dat1format::Dat1Directory parsed = dat1format::parseDirectory(dat1format::FileSource(m_archive, *fileSize));
    if (parsed.status != dat1format::ParseStatus::Parsed) {
        whyNot = "no Fallout 1 directory either: " + parsed.fault;
        return false;
    }
    // The entries are rewritten as Fallout 2 records so that Entries, Records and lookups work
    // alike for both layouts. The coding travels in the packed byte, from which bodyOf derives the
    // framing.
    std::string image;
    for (const dat1format::Dat1Entry &entry : parsed.entries)
        dat2format::appendRecord(image,
            {entry.name, static_cast<std::uint8_t>(entry.coding), entry.realSize, entry.packedSize, entry.offset});
    m_directoryImage.assign(image.begin(), image.end());
    m_usedRecordBytes = image.size();
    m_fileCount = static_cast<std::uint32_t>(parsed.entries.size());
    m_treeSize = static_cast<std::uint32_t>(dat2format::CountSize + image.size());
    m_archiveSize = static_cast<std::uint32_t>(*fileSize);
    // Bodies are bounded by the whole file here, not by the start of a directory at its end.
    m_dataEnd = *fileSize;
    m_layout = ArchiveLayout::Fallout1;
    // Also keeps open from removing a compaction file beside this archive.
    m_readOnly = true;
    m_usable = true;
    return true;
}

// The pattern is a plain, case-sensitive prefix without wildcards: "art" counts "art\a.frm" but
// not "ART\a.frm", and an empty one counts every entry.
std::uint32_t TDatFile::CountMatches(std::string_view pattern) const
{
    std::uint32_t count = 0;
    for (const DatRecord &record : Entries())
        count += record.EntryName().starts_with(pattern) ? 1 : 0;
    return count;
}

// Returns a decoded copy, so a caller such as compactLocked may sort it and change offsets without
// touching the directory in memory.
std::vector<dat2format::DatEntry> TDatFile::Records() const
{
    return dat2format::readRecords(m_directoryImage.data(), m_fileCount);
}

void TDatFile::ShowError()
{
    if (!m_errorPending)
        return;
    std::string message = datErrorMessage(m_errorCode);
    if (!m_errorDetail.empty())
        message += "\n" + m_errorDetail;
    m_host.showError(message);
    // Cleared so that a second call does not show the same error again.
    m_errorPending = false;
}
