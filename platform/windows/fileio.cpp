// Disk files on Windows. Every file is opened with all three share modes, so
// readers work side by side and a file may be renamed or replaced while open.
// The locks are LockFileEx ranges on bytes far beyond any archive's end: the
// system enforces such locks on reads and writes, so no byte of data may lie
// under one.

#include "platform/fileio.h"
#include "platform/windows/widepath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace platform {

using windows::setErrnoFromLastError;
using windows::systemPath;

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The byte whose shared or exclusive lock is the file's lock, and the byte a
// handle holds while it changes its lock, so that no other handle can take
// the file between the two steps.
constexpr std::uint64_t LockByte = std::uint64_t(1) << 62;
constexpr std::uint64_t GateByte = LockByte + 1;

HANDLE win(NativeHandle handle)
{
    return static_cast<HANDLE>(handle);
}

NativeHandle opened(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return NoHandle;
    }
    return handle;
}

NativeHandle openPath(const std::string &path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL)
{
    return opened(CreateFileW(systemPath(path).c_str(), access, ShareAll, nullptr, disposition, flags, nullptr));
}

std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) {
        setErrnoFromLastError();
        return std::nullopt;
    }
    // Wine gives no volume serial for a file opened below a folder handle, as
    // a compaction's new archive is, while the same file opened by its path
    // has one: a stamp taken through either handle must be the same.
    if (info.dwVolumeSerialNumber == 0) {
        // A file lies on the volume of the folder that holds it. Wine may name
        // the file as it was called when opened, but that folder is the same.
        const std::string path = windows::pathOfHandle(handle);
        const std::string::size_type slash = path.find_last_of('\\');
        const HANDLE folder = slash == std::string::npos
            ? INVALID_HANDLE_VALUE
            : CreateFileW(systemPath(path.substr(0, slash + 1)).c_str(), FILE_READ_ATTRIBUTES,
                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION folderInfo{};
        if (folder != INVALID_HANDLE_VALUE && GetFileInformationByHandle(folder, &folderInfo))
            info.dwVolumeSerialNumber = folderInfo.dwVolumeSerialNumber;
        if (folder != INVALID_HANDLE_VALUE)
            CloseHandle(folder);
    }
    return info;
}

bool isRegular(HANDLE handle)
{
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        errno = EINVAL;
        return false;
    }
    const auto info = informationOf(handle);
    if (info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        errno = EISDIR;
    return info && (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FileStamp stampFrom(const BY_HANDLE_FILE_INFORMATION &info)
{
    // FILETIME counts 100 ns from 1601; stamps count from 1970 like the rest.
    constexpr std::int64_t From1601To1970 = 116444736000000000;
    const auto ticks = static_cast<std::int64_t>(std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32
                           | info.ftLastWriteTime.dwLowDateTime)
        - From1601To1970;
    return {info.dwVolumeSerialNumber, std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
        std::uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow, ticks / 10000000, (ticks % 10000000) * 100};
}

OVERLAPPED at(std::uint64_t offset)
{
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

bool lockByte(HANDLE handle, std::uint64_t offset, bool exclusive)
{
    OVERLAPPED where = at(offset);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    return LockFileEx(handle, flags, 0, 1, 0, &where) != 0;
}

void unlockByte(HANDLE handle, std::uint64_t offset)
{
    OVERLAPPED where = at(offset);
    UnlockFileEx(handle, 0, 1, 0, &where);
}

// The gate is only ever held for the few calls of a lock change: a handle
// that finds it taken waits for it a little instead of failing.
bool takeGate(HANDLE handle)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (lockByte(handle, GateByte, true))
            return true;
        std::this_thread::yield();
    }
    return false;
}

// A regular file at `path`, locked, and still the file that `path` names:
// a compaction may rename a new archive over the name between the open and
// the lock, and then the lock would guard a file nobody sees any more.
File lockedAtPath(const std::string &path, DWORD access, DWORD disposition, File::Lock lock)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        File file(openPath(path, access, disposition));
        if (!file.isOpen() && isDirectory(path))
            errno = EISDIR; // Windows says "access denied" to a folder opened as a file
        if (!file.isOpen() || !isRegular(win(file.handle())))
            return {};
        if (!file.tryLock(lock)) {
            errno = EWOULDBLOCK;
            return {};
        }
        const auto opened = file.stamp();
        const auto named = stampOf(path);
        if (opened && named && opened->device == named->device && opened->identity == named->identity)
            return file;
    }
    errno = EAGAIN;
    return {};
}

} // namespace

File::~File()
{
    close();
}

std::optional<std::uint64_t> File::size() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(win(m_handle), &size)) {
        setErrnoFromLastError();
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<FileStamp> File::stamp() const
{
    const auto info = informationOf(win(m_handle));
    if (!info)
        return std::nullopt;
    return stampFrom(*info);
}

std::optional<FileStamp> stampOf(const std::string &path)
{
    const File file(openPath(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    return file.isOpen() ? file.stamp() : std::nullopt;
}

std::optional<std::size_t> File::readSomeAt(void *buffer, std::size_t length, std::uint64_t offset) const
{
    auto *out = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < length) {
        OVERLAPPED where = at(offset + done);
        DWORD got = 0;
        const auto part = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
        if (!ReadFile(win(m_handle), out + done, part, &got, &where)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            setErrnoFromLastError();
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool File::readAt(void *buffer, std::size_t length, std::uint64_t offset) const
{
    const auto got = readSomeAt(buffer, length, offset);
    return got && *got == length;
}

bool File::writeAt(const void *data, std::size_t length, std::uint64_t offset)
{
    const auto *in = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < length) {
        OVERLAPPED where = at(offset + done);
        DWORD wrote = 0;
        const auto part = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
        if (!WriteFile(win(m_handle), in + done, part, &wrote, &where) || wrote == 0) {
            setErrnoFromLastError();
            return false;
        }
        done += wrote;
    }
    return true;
}

bool File::write(const void *data, std::size_t length)
{
    const auto *in = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < length) {
        DWORD wrote = 0;
        const auto part = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
        if (!WriteFile(win(m_handle), in + done, part, &wrote, nullptr) || wrote == 0) {
            setErrnoFromLastError();
            return false;
        }
        done += wrote;
    }
    return true;
}

bool File::truncate(std::uint64_t length)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFileInformationByHandle(win(m_handle), FileEndOfFileInfo, &end, sizeof end)) {
        setErrnoFromLastError();
        return false;
    }
    return true;
}

bool File::sync()
{
    if (!FlushFileBuffers(win(m_handle))) {
        setErrnoFromLastError();
        return false;
    }
    return true;
}

// Windows has no call that starts the write-back of a range without waiting
// for it; the final sync does all of it.
void File::startWriteback(std::uint64_t, std::uint64_t) { }

bool File::tryLock(Lock lock)
{
    const HANDLE handle = win(m_handle);
    if (lock == m_lock)
        return true;
    if (lock == Lock::Shared && m_lock == Lock::None) {
        if (!lockByte(handle, LockByte, false)) {
            setErrnoFromLastError();
            return false;
        }
        m_lock = lock;
        return true;
    }
    // Every other change goes through the gate: between giving up the old
    // lock and taking the new one no other handle can take the file.
    if (!takeGate(handle)) {
        errno = EWOULDBLOCK;
        return false;
    }
    if (m_lock != Lock::None)
        unlockByte(handle, LockByte);
    bool changed = lock == Lock::None || lockByte(handle, LockByte, lock == Lock::Exclusive);
    const int error = changed ? 0 : EWOULDBLOCK;
    if (!changed && m_lock != Lock::None && !lockByte(handle, LockByte, m_lock == Lock::Exclusive))
        m_lock = Lock::None; // lost; cannot happen while the gate is held
    if (changed)
        m_lock = lock;
    unlockByte(handle, GateByte);
    errno = error;
    return changed;
}

bool File::copyPermissionsTo(File &) const
{
    // A new file inherits the access rules of its folder, as the file it
    // replaces did: there are no permission bits to carry over.
    return true;
}

void File::close()
{
    if (m_handle != NoHandle) {
        // Dropped at once: the system frees the locks of a closed handle only eventually.
        if (m_lock != Lock::None)
            unlockByte(win(m_handle), LockByte);
        CloseHandle(win(m_handle));
        m_handle = NoHandle;
        m_lock = Lock::None;
    }
}

File openArchive(const std::string &path, bool &writable)
{
    File file = lockedAtPath(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, File::Lock::Shared);
    writable = file.isOpen();
    if (!file.isOpen() && (errno == EACCES || errno == EROFS))
        file = lockedAtPath(path, GENERIC_READ, OPEN_EXISTING, File::Lock::Shared);
    return file;
}

File openArchiveForReading(const std::string &path)
{
    return lockedAtPath(path, GENERIC_READ, OPEN_EXISTING, File::Lock::Shared);
}

bool sameFile(const File &a, const File &b)
{
    const auto first = a.stamp();
    const auto second = b.stamp();
    return first && second && first->device == second->device && first->identity == second->identity;
}

File createExclusive(const std::string &path)
{
    return lockedAtPath(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, File::Lock::Exclusive);
}

File openForReading(const std::string &path)
{
    // A folder is refused as no regular file, without an error of the system
    // (Windows refuses to open one as a file with "access denied").
    const int before = errno;
    File file(openPath(path, GENERIC_READ, OPEN_EXISTING));
    if (!file.isOpen() && isDirectory(path))
        errno = before;
    if (file.isOpen() && !isRegular(win(file.handle())))
        return {};
    return file;
}

File createReplacing(const std::string &path, bool)
{
    // Privacy comes from the folder's access rules on Windows.
    return File(openPath(path, GENERIC_WRITE, CREATE_ALWAYS));
}

File createNew(const std::string &path, unsigned)
{
    return File(openPath(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT));
}

File createAnonymousTemporary()
{
    // Windows has no file without a name: a unique one, removed by the
    // system when the handle closes, also when the process dies.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = systemTempFolder() + "\\crateview-" + std::to_string(GetCurrentProcessId()) + "-"
            + std::to_string(counter++) + ".tmp";
        File file(openPath(path, GENERIC_READ | GENERIC_WRITE | DELETE, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE));
        if (file.isOpen() || errno != EEXIST)
            return file;
    }
    return {};
}

bool copyRange(const File &from, std::uint64_t fromOffset, File &to, std::uint64_t toOffset, std::uint64_t length)
{
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 20)));
    while (length > 0) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        if (!from.readAt(buffer.data(), part, fromOffset) || !to.writeAt(buffer.data(), part, toOffset))
            return false;
        fromOffset += part;
        toOffset += part;
        length -= part;
    }
    return true;
}

std::optional<std::uint64_t> freeSpace(const std::string &path)
{
    ULARGE_INTEGER available{};
    std::wstring folder = systemPath(path);
    if (!folder.ends_with(L'\\'))
        folder += L'\\';
    if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        setErrnoFromLastError();
        return std::nullopt;
    }
    return available.QuadPart;
}

namespace {

std::optional<DWORD> attributesOf(const std::string &path)
{
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        setErrnoFromLastError();
        return std::nullopt;
    }
    return attributes;
}

} // namespace

bool fileExists(const std::string &path)
{
    return attributesOf(path).has_value();
}

bool isOwnRegularFile(const std::string &path)
{
    // The owner is not compared: see docs/windows.md.
    const auto attributes = attributesOf(path);
    return attributes && (*attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool isDirectory(const std::string &path)
{
    const auto attributes = attributesOf(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool makeDirectory(const std::string &path)
{
    if (CreateDirectoryW(systemPath(path).c_str(), nullptr))
        return true;
    setErrnoFromLastError();
    return errno == EEXIST && isDirectory(path);
}

std::optional<std::string> makeTemporaryFolder(const std::string &parent, const std::string &prefix)
{
    // A name nobody has taken: the process, the clock and a count, tried
    // until the system makes the folder anew. The user's temporary folder is
    // the user's own on Windows, and the new folder takes its access.
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned long long unique = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32)
            ^ GetTickCount64() ^ (static_cast<unsigned long long>(++count) * 0x9E3779B97F4A7C15ULL);
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", unique);
        const std::string path = parent + "\\" + prefix + suffix;
        if (CreateDirectoryW(systemPath(path).c_str(), nullptr))
            return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            setErrnoFromLastError();
            return std::nullopt;
        }
    }
    errno = EEXIST;
    return std::nullopt;
}

bool removeEmptyFolder(const std::string &path)
{
    if (RemoveDirectoryW(systemPath(path).c_str()))
        return true;
    setErrnoFromLastError();
    return false;
}

bool removeFile(const std::string &path)
{
    if (DeleteFileW(systemPath(path).c_str()))
        return true;
    setErrnoFromLastError();
    return false;
}

bool renameReplacing(const std::string &from, const std::string &to)
{
    // By the file's own handle, so that a file open elsewhere at `to` is
    // replaced where the system allows it; then flushed, as MoveFileEx's
    // write-through would.
    const File file(openPath(from, DELETE | GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.isOpen())
        return false;
    std::wstring target = systemPath(to);
    target.replace(0, 4, L"\\??\\");
    if (!windows::renameTo(win(file.handle()), nullptr, target, true))
        return false;
    FlushFileBuffers(win(file.handle()));
    return true;
}

bool renameOverHeld(const std::string &from, const std::string &to, File &holder)
{
    if (renameReplacing(from, to))
        return true;
    if (errno != EACCES || !holder.isOpen())
        return false;
    const File::Lock held = holder.heldLock();
    holder.close();
    if (renameReplacing(from, to))
        return true;
    const int error = errno;
    holder = lockedAtPath(to, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, held);
    if (!holder.isOpen())
        holder = lockedAtPath(to, GENERIC_READ, OPEN_EXISTING, File::Lock::Shared);
    errno = error;
    return false;
}

bool isPrivateFolder(const std::string &path)
{
    // Folders' access rules are not read: see docs/windows.md.
    return isDirectory(path);
}

bool canListFolder(const std::string &path)
{
    const File folder(openPath(path, FILE_LIST_DIRECTORY, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!folder.isOpen())
        return false;
    if (!isDirectory(path)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool syncDirectory(const std::string &)
{
    // NTFS journals its folders itself; a folder cannot be flushed by a program.
    return true;
}

std::string parentDirectory(const std::string &path)
{
    const auto slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::optional<std::string> realPath(const std::string &path)
{
    const File file(openPath(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!file.isOpen())
        return std::nullopt;
    std::string real = windows::pathOfHandle(win(file.handle()));
    if (real.empty())
        return std::nullopt;
    return real;
}

std::string systemTempFolder()
{
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    std::string folder = length ? windows::narrow(std::wstring_view(buffer, length)) : std::string(".");
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

} // namespace platform
