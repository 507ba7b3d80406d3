#pragma once
// Whole files in one go, and files that replace their name only when complete.
// Every reader of a whole file and every "write beside, then rename" in the
// program goes through here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/nativehandle.h"

namespace platform {

// The bytes of a regular file (a pipe, device or folder gives nothing), or
// nothing when it cannot be read or holds more than `limit` bytes. A large
// file is read a few megabytes at a time, and `keepGoing` is asked before
// each piece: false gives nothing.
std::optional<std::string> readWholeFile(
    const std::string &path, std::uint64_t limit = UINT64_MAX, const std::function<bool()> &keepGoing = {});

// A new file written under a temporary name in its target folder and renamed
// over the target name by commit(). Until then whatever stands at the name is
// untouched; a replacement that is dropped removes its temporary file. The
// temporary file is created exclusively and never through a link, and the
// rename replaces a link or a hard link at the name instead of writing
// through it.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(ReplacementFile &&other) noexcept;
    ReplacementFile &operator=(ReplacementFile &&other) noexcept;
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // `directory` is an open folder handle (borrowed, not owned) and
    // `name` one component inside it. `mode` is the new file's permissions
    // before the umask.
    static ReplacementFile create(NativeHandle directory, const std::string &name, unsigned mode);
    // The same for a full path: the folder is opened without following a
    // link at its last component.
    static ReplacementFile create(const std::string &path, unsigned mode);
    // A file with no name yet, on the file system of the folder `directory`
    // (borrowed), named later by commitAt(). Dropped, it leaves nothing
    // behind, not even after a crash. Not every system and file system can
    // make one (Windows cannot): then the result is not open.
    static ReplacementFile createUnnamed(NativeHandle directory, unsigned mode);

    bool isOpen() const { return m_file != NoHandle; }
    // The errno of the last failure, 0 when none.
    int error() const { return m_errno; }

    bool write(const void *data, std::size_t length);
    // Puts the file in place of its name; `durable` flushes the file and the
    // folder first and after. False (and the old file untouched) on failure.
    bool commit(bool durable);
    // Gives a file made by createUnnamed() the name `name` in the folder
    // `directory`, on the same file system: linked in where nothing stands,
    // otherwise linked under a temporary name and renamed over what stands
    // there, so a link at the name is replaced, never followed. `nameTaken`
    // says something is known to stand there, which saves the first try.
    // False, and the name untouched, on failure. The handle stays open
    // until the object is dropped, which may be on another thread: closing
    // costs as much as a small write. Only local file systems make unnamed
    // files, and they report a write that does not fit at write(), not at
    // close().
    bool commitAt(NativeHandle directory, const std::string &name, bool nameTaken);
    // Drops the new file; the name keeps what it had.
    void discard();

private:
    NativeHandle m_file = NoHandle;
    NativeHandle m_directory = NoHandle;
    bool m_ownsDirectory = false;
    int m_errno = 0;
    std::string m_name;
    std::string m_temporaryName;
};

// Writes `data` to `path` through a ReplacementFile.
bool replaceFileContent(const std::string &path, const void *data, std::size_t length, unsigned mode, bool durable);

} // namespace platform
