// The one directory writer behind import, delete and rename, and the two
// commands that only rewrite the directory. The old directory is saved for
// recovery first, so a kill at any instant leaves the old directory or the
// new one.

#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "archive/importjournal.h"

#include <cerrno>
#include <cstring>

bool TDatFile::saveRecoveryPoint()
{
    const std::uint64_t directoryStart = DataEnd();
    std::vector<unsigned char> tail(std::size_t(m_archiveSize - directoryStart));
    if (!m_archive.readAt(tail.data(), tail.size(), directoryStart))
        return false;
    return importjournal::save(m_fileName, m_archive, directoryStart, tail.data(), tail.size());
}

bool TDatFile::commitDirectory(std::vector<datformat::DatEntry> records, std::uint64_t dataEnd)
{
    gameorder::sortForGame(records);
    std::string directory;
    const bool written = datformat::directoryBytes(records, dataEnd, directory) && m_archive.truncate(dataEnd)
        && m_archive.writeAt(directory.data(), directory.size(), dataEnd) && m_archive.sync();
    if (!written) {
        // The new directory did not make it: put the old one back.
        importjournal::recover(m_fileName, m_archive);
        return false;
    }
    importjournal::discard(m_fileName);
    return true;
}

bool TDatFile::DeleteEntries(const std::vector<std::string> &items, std::vector<std::string> &unmatched)
{
    m_errorPending = false;
    unmatched.clear();
    if (!beginWrite())
        return false;
    std::vector<datformat::DatEntry> kept = directoryedit::deleteItems(Records(), items, unmatched);
    bool committed = false;
    if (unmatched.empty()) {
        if (!saveRecoveryPoint())
            fail(ErrCannotCreateOutput, importjournal::pathFor(m_fileName) + ": " + std::strerror(errno));
        else if (!(committed = commitDirectory(std::move(kept), DataEnd())))
            fail(ErrCannotWriteOutput, m_fileName + ": " + std::strerror(errno));
        LoadDirectory();
    }
    endWrite();
    return committed;
}

directoryedit::RenameOutcome TDatFile::RenameEntry(const std::string &from, const std::string &to)
{
    m_errorPending = false;
    if (!beginWrite())
        return {};
    std::vector<datformat::DatEntry> records = Records();
    directoryedit::RenameOutcome outcome = directoryedit::renameItem(records, from, to);
    if (outcome.refusal == directoryedit::RenameRefusal::None) {
        if (!saveRecoveryPoint())
            fail(ErrCannotCreateOutput, importjournal::pathFor(m_fileName) + ": " + std::strerror(errno));
        else if (!commitDirectory(std::move(records), DataEnd()))
            fail(ErrCannotWriteOutput, m_fileName + ": " + std::strerror(errno));
        LoadDirectory();
    }
    endWrite();
    return outcome;
}
