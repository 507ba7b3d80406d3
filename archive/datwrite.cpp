// The one directory writer behind import, delete and rename, and the two
// commands that only rewrite the directory. The old directory is saved for
// recovery first, so a kill at any instant leaves the old directory or the
// new one.

#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "archive/recoveryfile.h"

#include <cerrno>
#include <cstring>

// Has to succeed before commitDirectory() runs, which cuts the archive and relies on the saved
// copy when a step fails.
bool TDatFile::saveRecoveryPoint()
{
    // The tail is everything after the bodies, up to the end of the file.
    const std::uint64_t directoryStart = DataEnd();
    std::vector<unsigned char> tail(std::size_t(m_archiveSize - directoryStart));
    if (!m_archive.readAt(tail.data(), tail.size(), directoryStart)) {
        fail(DatError::Fatal, m_fileName + ": " + std::strerror(errno));
        return false;
    }
    if (!recoveryfile::save(m_fileName, m_archive, directoryStart, tail.data(), tail.size())) {
        fail(DatError::CannotCreateOutput, recoveryfile::pathFor(m_fileName) + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool TDatFile::commitDirectory(std::vector<dat2format::DatEntry> records, std::uint64_t dataEnd)
{
    gameorder::sortForGame(records);
    std::string directory;
    // The new directory is built in memory first, so when it passes the limits this function has
    // not yet cut or written the archive.
    if (!dat2format::directoryBytes(records, dataEnd, directory)) {
        fail(DatError::CannotWriteOutput, m_fileName + ": the directory would pass the format's limits");
        recoveryfile::recover(m_fileName, m_archive);
        return false;
    }
    // The steps stop at the first failure. The sync belongs to the test because the recovery file
    // may go only once the new directory is on disk.
    if (!m_archive.truncate(dataEnd) || !m_archive.writeAt(directory.data(), directory.size(), dataEnd)
        || !m_archive.sync()) {
        // Taken before the old directory is put back, which may change errno.
        fail(DatError::CannotWriteOutput, m_fileName + ": " + std::strerror(errno));
        recoveryfile::recover(m_fileName, m_archive);
        return false;
    }
    // Discarding any earlier would leave a moment when a kill finds neither a whole directory nor
    // a copy of the old one.
    recoveryfile::discard(m_fileName);
    return true;
}

DatResult TDatFile::DeleteEntries(const std::vector<std::string> &items)
{
    beginCommand();
    DatResult result;
    if (!beginWrite())
        return finishCommand(result);
    const std::vector<dat2format::DatEntry> records = Records();
    // When an item names nothing, this returns the full list and fills `unmatched`, and the
    // archive is then left unwritten.
    std::vector<dat2format::DatEntry> kept = directoryedit::deleteItems(records, items, result.unmatched);
    if (result.unmatched.empty()) {
        const auto removed = static_cast<std::uint32_t>(records.size() - kept.size());
        // The data end stays where it was: the records go, but the bodies of the deleted entries
        // keep their bytes in the file. The count was taken above because `kept` is moved from
        // here.
        if (saveRecoveryPoint() && commitDirectory(std::move(kept), DataEnd()))
            result.done = removed;
        // Read again after failure as well as success, so that the directory in memory follows
        // what the file now holds.
        LoadDirectory();
    }
    endWrite();
    return finishCommand(result);
}

DatResult TDatFile::RenameEntry(const std::string &from, const std::string &to)
{
    beginCommand();
    DatResult result;
    if (!beginWrite())
        return finishCommand(result);
    std::vector<dat2format::DatEntry> records = Records();
    // Changes `records` in place only when it refuses nothing, so a refusal skips the save, the
    // write and the reload.
    const directoryedit::RenameOutcome outcome = directoryedit::renameItem(records, from, to);
    result.refusal = outcome.refusal;
    result.refusedName = outcome.name;
    if (outcome.refusal == directoryedit::RenameRefusal::None) {
        // Only names change, so the bodies and the data end stay as they are.
        if (saveRecoveryPoint() && commitDirectory(std::move(records), DataEnd()))
            result.done = outcome.moved;
        LoadDirectory();
    }
    endWrite();
    return finishCommand(result);
}
