#pragma once
// TDatFile: the one object through which the program touches an archive. It
// keeps the archive open, holds the directory as the raw block read from the
// file and scans it in place with a single cursor; extraction, import and the
// editing commands run on top of that scan. Its state is read through
// accessors only: LoadDirectory proves that the records fit the image, and
// nothing from outside may break that proof.

#include "archive/archivehost.h"
#include "archive/bodyprefetcher.h"
#include "archive/bodyreader.h"
#include "archive/dat2format.h"
#include "archive/daterrors.h"
#include "archive/datrecords.h"
#include "archive/datresult.h"
#include "archive/directoryedit.h"
#include "archive/importnames.h"
#include "archive/importpipeline.h"
#include "archive/importsettings.h"
#include "archive/recoveryfile.h"
#include "archive/syncplan.h"
#include "platform/fileio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Fallout 2's layout, which Crateview reads and writes, or Fallout 1's, which
// it only reads.
enum class ArchiveLayout { Fallout2, Fallout1 };

class ImportWriter;

class TDatFile
{
public:
    // Opens `fileName` when `openExisting` is non-zero, otherwise creates the
    // empty archive under that name first. Always yields an object: test
    // ErrorPending at once.
    TDatFile(const std::string &fileName, int openExisting, ArchiveHost &host);
    virtual ~TDatFile();
    TDatFile(const TDatFile &) = delete;
    TDatFile &operator=(const TDatFile &) = delete;

    bool LoadDirectory();
    // Every record, in directory order, for a reader's own walk; valid until
    // the directory is read again (after any command that writes).
    DatRecords Entries() const { return {m_directoryImage.data(), m_fileCount}; }
    // How many records have names that begin with `pattern`, byte for byte.
    std::uint32_t CountMatches(std::string_view pattern) const;

    // Extracts the selected entries (all when the list is empty) below
    // `destFolder`. An item takes every entry whose name begins with it.
    DatResult ExtractFiles(const std::vector<std::string> &selection, const std::string &destFolder);
    // Extraction refuses to start when the selected files need more room
    // than the destination has; false lets it try anyway.
    void SetCheckFreeSpace(bool check) { m_checkFreeSpace = check; }

    // Appends the disk files and rewrites the directory in the game's order;
    // a file imported under an existing name replaces that entry, and one
    // whose bytes equal that entry's is left out. `baseFolder` "0" puts every
    // file straight into `archiveFolder`.
    DatResult ImportFiles(
        const std::vector<std::string> &files, const std::string &baseFolder, const std::string &archiveFolder);
    // Copies every entry of the archive at `otherPath`, of either layout, below
    // `archiveFolder`, by the rules of ImportFiles. Fallout 2 bodies are
    // copied byte for byte, Fallout 1 bodies decoded and compressed as disk
    // files are; a body that does not read back whole is left out and
    // reported. The other archive is only read, and the archive itself, by
    // whatever path, is refused.
    DatResult ImportArchive(const std::string &otherPath, const std::string &archiveFolder);
    // What importing `files` (named as ImportFiles names them) changes below
    // `archiveFolder`, and with `deleteMissing` which entries below it no file
    // stands for. Only reads; files equal to their entry cost a read.
    SyncPlan PlanSync(const std::vector<std::string> &files, const std::string &baseFolder,
        const std::string &archiveFolder, bool deleteMissing);
    // How later imports share their work between threads; the archive's bytes stay the same.
    void SetImportSettings(const ImportSettings &settings) { m_importSettings = settings; }

    // Removes every entry that an item names (a file, or a folder with all
    // below it). When an item names nothing, nothing is removed.
    DatResult DeleteEntries(const std::vector<std::string> &items);
    // Renames one entry, or moves every entry below folder `from` to `to`. A
    // refusal changes nothing and is no error.
    DatResult RenameEntry(const std::string &from, const std::string &to);
    // Rewrites the archive with its bodies back to back and no unused bytes.
    DatResult Compact();

    // Between commands a window lets the archive go, so that other programs
    // may write it: the directory read stays for its views; the file and its
    // lock go until Resume.
    void Suspend();
    bool IsSuspended() const { return !m_archive.isOpen(); }
    enum class Resumption {
        // The archive is as it was read, and held under the shared lock again.
        Unchanged,
        // Another program wrote, replaced or removed it: open it again.
        Changed,
        // It cannot be taken now (a writer holds it); the error is pending.
        Failed,
    };
    // Takes a suspended archive back before a command.
    Resumption Resume();

    // Shows the pending error (of the open, or of the last command) once.
    void ShowError();

    // Why the record's body cannot be read back whole; empty when it can, or
    // when `keepGoing` (asked at every 16 MB of a body) said stop.
    std::string VerifyEntry(const DatRecord &record, const std::function<bool()> &keepGoing = {});

    // The record named `name` (with backslashes): the one spelled so, else
    // one the game would take for it, letters in either case; nothing when
    // no record is named so.
    std::optional<DatRecord> FindEntry(std::string_view name) const;
    // Streams the record's content to `sink` in bounded pieces, through the
    // caller's reader (one per thread).
    BodyState ReadEntry(const DatRecord &record, BodyReader &reader, const BodyReader::Sink &sink) const;

    // Every record, decoded, in directory order.
    std::vector<dat2format::DatEntry> Records() const;

    const std::string &FileName() const { return m_fileName; }
    // The archive could not be opened for writing: only reading commands work.
    bool IsReadOnly() const { return m_readOnly; }
    // Set when the archive on disk has lost its directory to an interrupted
    // write and this open could not put it back (it may not write, or another
    // program has the archive): what is read comes from the recovery file,
    // which the game never reads. Says what to do; empty otherwise.
    std::string RecoveryNotice() const;
    // False once a directory that was written could not be read back: the
    // object then refuses every command and should be closed.
    bool IsUsable() const { return m_usable; }
    std::uint32_t FileCount() const { return m_fileCount; }
    std::uint32_t ArchiveSize() const { return m_archiveSize; }
    std::uint32_t TreeSize() const { return m_treeSize; }
    // Where the data area ends: bodies lie before it.
    std::uint64_t DataEnd() const { return m_dataEnd; }
    ArchiveLayout Layout() const { return m_layout; }

    bool ErrorPending() const { return m_errorPending; }
    std::int32_t ErrorCode() const { return static_cast<std::int32_t>(m_errorCode); }
    // The file or entry an error concerns and the system's reason, when known.
    const std::string &ErrorDetail() const { return m_errorDetail; }

    bool CancelRequested() const { return m_cancelRequested; }
    // The progress window's Cancel, once confirmed; heard at the next check.
    void RequestCancel() { m_cancelRequested = true; }

private:
    // How the constructor opens: creating, for whatever this user may do, or
    // for reading only (the source of an import).
    enum class Opening { Create, Existing, ForReading };
    TDatFile(const std::string &fileName, ArchiveHost &host, Opening opening);
    void open(const std::string &fileName, Opening opening);

    void fail(DatError code, std::string detail = {});
    // Reads a Fallout 1 directory into the image, records as Fallout 2 writes
    // them, so the scan serves both layouts; false, with why not, when it is none.
    bool loadFallout1(std::string &whyNot);
    // Opens the archive at `fileName`, for writing when it may be written,
    // under a shared lock; false with the error set.
    bool openArchiveFile(const std::string &fileName, Opening opening);
    // Takes the archive for a command that writes: refuses a read-only or
    // unusable archive and one another Crateview holds, and puts a directory
    // an interrupted write left in a recovery file back on disk first.
    bool beginWrite();
    // Puts the directory of an applying recovery file on disk when the
    // archive may be written and nobody else has it; leaves it otherwise.
    void applyRecovery();
    // Gives the archive back to readers after a command that writes, and
    // notes the file as this object left it.
    void endWrite();
    // Compaction, once the archive is taken for writing.
    bool compactLocked(DatResult &result);
    // Refuses a command on an archive whose directory is gone.
    bool checkUsable();
    // Saves the old directory for recovery, so a kill at any instant of a
    // write leaves the old directory or the new one; false with the error set.
    bool saveRecoveryPoint();
    // Writes `records`, sorted into the game's order, as the directory after
    // the data that ends at `dataEnd`, flushes it and drops the recovery
    // point; false with the error set, the old directory put back.
    bool commitDirectory(std::vector<dat2format::DatEntry> records, std::uint64_t dataEnd);
    // What every import shares: the progress window, the archive taken and cut
    // at its directory after a recovery point, then the bodies that
    // `appendBodies` writes (`count` items) merged into the directory.
    DatResult runImport(std::uint32_t count, const std::function<void(ImportWriter &, DatResult &)> &appendBodies);
    // A command starts with no error pending and no Cancel asked for.
    void beginCommand();
    // The command's result, with the error it left pending.
    DatResult finishCommand(DatResult result) const;
    // Which of an import's files equal the entry they would replace; those
    // are no longer wanted.
    std::vector<bool> unchangedFiles(const std::vector<std::string> &files,
        const std::vector<importnames::ImportName> &names, std::vector<importpipeline::Job> &jobs);
    // After item `index` of an import: the bar, the count left and the message
    // pump; false once Cancel was asked for.
    bool importItemDone(std::uint32_t index, std::uint32_t count);
    struct BodyLocation bodyOf(const DatRecord &record) const;
    // Writes the selected records; gives the name of the last one reached.
    std::string writeVisits(const std::vector<struct ExtractVisit> &visits, const std::string &destFolder,
        bool toTempFolder, DatResult &result);
    // Writes one record into `folder` under `leaf`.
    void ExtractEntry(platform::NativeHandle folder, const std::string &leaf, const std::string &outputPath,
        const struct ExtractVisit &visit, BodyPrefetcher::Result &body, BodyPrefetcher &prefetcher, bool nameTaken,
        bool toTempFolder, DatResult &result);
    // Counts a file written for `visit` and reports a damaged body.
    void extracted(const struct ExtractVisit &visit, BodyState state, std::uint64_t written, DatResult &result);

    ArchiveHost &m_host;
    platform::File m_archive;
    std::string m_fileName;
    bool m_readOnly = false;
    bool m_usable = true;
    // The directory an interrupted write left in a recovery file, read in
    // place of the archive's own until a writer puts it back on disk.
    recoveryfile::Found m_recovery;
    // The file as this object last read or wrote it.
    std::optional<platform::FileStamp> m_stamp;

    std::vector<unsigned char> m_directoryImage;
    // Bytes of the directory image that FileCount records fill.
    std::size_t m_usedRecordBytes = 0;
    std::uint32_t m_fileCount = 0;
    std::uint32_t m_archiveSize = 0;
    std::uint32_t m_treeSize = 0;
    std::uint64_t m_dataEnd = 0;
    ArchiveLayout m_layout = ArchiveLayout::Fallout2;

    bool m_errorPending = true;
    DatError m_errorCode = DatError::CannotOpen;
    std::string m_errorDetail;
    // Why the last LoadDirectory found no directory, for the detail line.
    std::string m_directoryFault;
    bool m_cancelRequested = false;

    std::unique_ptr<unsigned char[]> m_ioBuffer;
    ImportSettings m_importSettings;
    bool m_checkFreeSpace = true;
};
