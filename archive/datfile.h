#pragma once
// TDatFile: the one object through which the program touches an archive. It
// keeps the archive open, holds the directory as the raw block read from the
// file and scans it in place with a single cursor; extraction and import run
// on top of that scan.

#include "archive/archivehost.h"
#include "archive/daterrors.h"
#include "platform/fileio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ImportWorkspace;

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
    void ResetScan();
    bool FindNext(const std::string &pattern, bool withDetails);
    std::uint32_t CountMatches(const std::string &pattern);
    std::string ChildName(const std::string &folder) const;
    std::string EntryFolder() const;
    std::string EntryFileName() const;

    // Extracts the selected entries (all when the list is empty) below
    // `destFolder`; file items found are removed from `selection`. Returns the
    // disk path of the last selected entry reached.
    std::string ExtractFiles(std::vector<std::string> *selection, const std::string &destFolder);
    void ExtractEntry(bool toTempFolder);

    // Appends the disk files and rewrites the directory; shows its own error.
    // `baseFolder` "0" puts every file straight into `archiveFolder`.
    void ImportFiles(
        const std::vector<std::string> &files, const std::string &baseFolder, const std::string &archiveFolder);

    void ShowError();

    // Why the current entry's body cannot be read back whole; empty when it can.
    std::string VerifyEntry();

    // Current entry, as the scan left it.
    std::string EntryName;
    std::uint8_t EntryPacked = 0;
    std::uint32_t EntryRealSize = 0;
    std::uint32_t EntryPackedSize = 0;
    std::uint32_t EntryOffset = 0;
    std::uint32_t ScanIndex = 0;
    std::uint32_t NameLength = 0;

    bool ErrorPending = true;
    std::int32_t ErrorCode = 0;
    bool CancelRequested = false;

    std::string FileName;
    std::uint32_t ArchiveSize = 0;
    std::uint32_t TreeSize = 0;
    std::uint32_t NewRecordBytes = 0;
    std::uint32_t FileCount = 0;

private:
    void fail(DatError code);
    bool importFile(platform::File &treeFile, ImportWorkspace &workspace, const std::string &archiveFolder,
        const std::string &sourcePath);
    bool writeDirectory(platform::File &treeFile);
    struct BodyLocation currentBody() const;
    void ensureFolder(const std::string &folder);

    ArchiveHost &m_host;
    platform::File ArchiveHandle;
    std::vector<unsigned char> DirectoryImage;
    std::size_t ScanCursor = 0;
    // Bytes of the directory image that FileCount records fill.
    std::size_t UsedRecordBytes = 0;
    std::unique_ptr<unsigned char[]> IoBuffer;
    // Folders known to exist during the running extraction.
    std::vector<std::string> m_madeFolders;
};
