#pragma once
// Disk files as the archive engine needs them: an owned handle of the system
// with whole-buffer reads and writes at explicit offsets, plus the few ways of
// opening that the engine relies on (sharing modes, anonymous temporaries).
// Paths are UTF-8; failures leave the reason in errno.

#include "platform/nativehandle.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What tells a file's versions apart without reading it: which file it is,
// its size and when it was last written. Equal stamps mean nobody wrote it
// in between, as far as the file system can tell.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp &) const = default;
};

class File
{
public:
    File() = default;
    explicit File(NativeHandle handle) : m_handle(handle) { }
    ~File();
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    bool isOpen() const { return m_handle != NoHandle; }
    NativeHandle handle() const { return m_handle; }

    std::optional<std::uint64_t> size() const;
    std::optional<FileStamp> stamp() const;
    // Reads up to `length` bytes at `offset`; returns the count, or nothing on an I/O error.
    std::optional<std::size_t> readSomeAt(void *buffer, std::size_t length, std::uint64_t offset) const;
    bool readAt(void *buffer, std::size_t length, std::uint64_t offset) const;
    bool writeAt(const void *data, std::size_t length, std::uint64_t offset);
    // Appends at the handle's own position.
    bool write(const void *data, std::size_t length);
    bool truncate(std::uint64_t length);
    bool sync();
    // Starts writing the range's dirty pages to disk without waiting, so that
    // a later sync has less left to wait for.
    void startWriteback(std::uint64_t offset, std::uint64_t length);
    void close();

    enum class Lock { Shared, Exclusive, None };
    // Takes, changes or drops this handle's advisory lock on the whole file
    // without waiting; false when another handle's lock is in the way, and
    // then the lock held before stays. An exclusive lock needs write access.
    bool tryLock(Lock lock);
    Lock heldLock() const { return m_lock; }
    // Gives `to` the access rights of this file, which a new file's defaults
    // must not narrow.
    bool copyPermissionsTo(File &to) const;

private:
    NativeHandle m_handle = NoHandle;
    Lock m_lock = Lock::None;
};

// Opens an existing archive under a shared lock: for reading and writing when
// this user may write it (`writable` tells), else for reading only. Nothing,
// with errno EWOULDBLOCK, while another handle holds it exclusively; nothing
// for anything but a regular file.
File openArchive(const std::string &path, bool &writable);
// Opens an existing archive for reading only, under a shared lock, even when
// it could be written: a source that must not change.
File openArchiveForReading(const std::string &path);
// Whether two open handles are the same file, whatever paths led to them.
bool sameFile(const File &a, const File &b);
// Opens (creating when missing) for reading and writing under an exclusive
// lock; the content is kept until the caller truncates, so a file held by
// someone else is never emptied. errno EWOULDBLOCK when it is held.
File createExclusive(const std::string &path);
// Opens an existing file for reading; others may read it too.
File openForReading(const std::string &path);
// Creates or replaces a file for writing. `privateMode` gives owner-only access.
File createReplacing(const std::string &path, bool privateMode);
// Creates a new file for reading and writing, never through a link and never
// over anything that stands at `path` (errno EEXIST). `mode` is its
// permissions before the umask where the system has them.
File createNew(const std::string &path, unsigned mode);
// A read-write temporary file without a name: gone when closed or when the process dies.
File createAnonymousTemporary();

// Copies `length` bytes from `from` at `fromOffset` to `to` at `toOffset`,
// in the kernel where it can.
bool copyRange(const File &from, std::uint64_t fromOffset, File &to, std::uint64_t toOffset, std::uint64_t length);

// Bytes an ordinary user may still write on the file system holding `path`.
std::optional<std::uint64_t> freeSpace(const std::string &path);

// The stamp of the file at `path`, following links; nothing when it cannot be read.
std::optional<FileStamp> stampOf(const std::string &path);
bool fileExists(const std::string &path);
// A regular file (not a link) owned by the user who runs the program.
bool isOwnRegularFile(const std::string &path);
bool isDirectory(const std::string &path);
// Creates one directory level; true when it exists afterwards.
bool makeDirectory(const std::string &path);
bool removeFile(const std::string &path);
// Makes a new folder below `parent`, named `prefix` and a few unique
// characters, that only this user may enter; its path, or nothing with errno set.
std::optional<std::string> makeTemporaryFolder(const std::string &parent, const std::string &prefix);
// Removes a folder that is empty.
bool removeEmptyFolder(const std::string &path);
// Renames `from` over `to`, replacing what stands there in one step; either
// may be open (files of this layer are opened so that they can be renamed).
bool renameReplacing(const std::string &from, const std::string &to);
// The same where `holder` is this program's own open handle of the file at
// `to`. Where the system will not replace a file that is open (Windows before
// POSIX renames, Wine), the holder is closed for the rename and, should the
// rename still fail, opened again under the lock it held.
bool renameOverHeld(const std::string &from, const std::string &to, File &holder);
// A folder in which no other user can put or replace files of ours: one that
// only this user (or the administrator) may write, or a sticky folder.
bool isPrivateFolder(const std::string &path);
// Whether `path` is a folder that can be listed; errno says why not.
bool canListFolder(const std::string &path);
// Makes a rename or removal inside `directory` durable.
bool syncDirectory(const std::string &directory);
std::string parentDirectory(const std::string &path);
// The absolute path of the file at `path` with every link resolved; nothing
// when it does not exist.
std::optional<std::string> realPath(const std::string &path);
// The system's temporary folder, without a trailing separator.
std::string systemTempFolder();

} // namespace platform
