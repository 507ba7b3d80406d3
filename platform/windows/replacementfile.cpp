// Files that replace their name only when complete, on Windows: made under a
// temporary name below the folder's handle, never through a link, and renamed
// by their own handle over the name, which replaces a link standing there
// instead of following it. Windows has no unnamed files.

#include "platform/filecontent.h"
#include "platform/fileio.h"
#include "platform/windows/widepath.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <winternl.h>

namespace platform {

namespace {

// Shared by all threads of the process and raised for each name tried, so two files being written
// at once get different temporary names.
std::atomic<unsigned> g_counter{0};

// A short name, so that even a 255-character target leaves room for it.
std::string temporaryName()
{
    char name[48];
    std::snprintf(name, sizeof name, ".crateview-%lu-%u.tmp", GetCurrentProcessId(), g_counter++);
    return name;
}

HANDLE win(NativeHandle handle)
{
    return static_cast<HANDLE>(handle);
}

} // namespace

// A file that was never committed disappears here; after a commit there is nothing left to
// release.
ReplacementFile::~ReplacementFile()
{
    discard();
}

// The folder handle stays the caller's: m_ownsDirectory is not set, so discard will not close it.
// DELETE access is asked for because both the rename and the removal work through this handle.
ReplacementFile ReplacementFile::create(NativeHandle directory, const std::string &name, unsigned)
{
    ReplacementFile file;
    file.m_directory = directory;
    file.m_name = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.m_temporaryName = temporaryName();
        DWORD error = 0;
        const HANDLE handle = windows::openBelow(win(directory), file.m_temporaryName, GENERIC_WRITE | DELETE,
            FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_CREATE, FILE_NON_DIRECTORY_FILE, error);
        if (handle != INVALID_HANDLE_VALUE) {
            file.m_file = handle;
            return file;
        }
        // FILE_CREATE refuses a name that exists, and only that is worth another number; after 100
        // such refusals EEXIST itself is reported.
        if (errno != EEXIST)
            break;
    }
    file.m_errno = errno;
    file.m_temporaryName.clear();
    return file;
}

ReplacementFile ReplacementFile::create(const std::string &path, unsigned mode)
{
    const std::string folder = parentDirectory(path);
    const auto slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE directory = CreateFileW(windows::systemPath(folder).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
        nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        ReplacementFile failed;
        windows::setErrnoFromLastError();
        failed.m_errno = errno;
        return failed;
    }
    ReplacementFile file = create(directory, name, mode);
    // The inner create only borrowed the folder handle, so on failure it is closed here; on
    // success ownership passes to the file, and discard closes it.
    if (!file.isOpen()) {
        CloseHandle(directory);
        return file;
    }
    file.m_ownsDirectory = true;
    return file;
}

ReplacementFile ReplacementFile::createUnnamed(NativeHandle, unsigned)
{
    ReplacementFile file;
    file.m_errno = ENOTSUP;
    return file;
}

bool ReplacementFile::commitAt(NativeHandle, const std::string &, bool)
{
    m_errno = ENOTSUP; // createUnnamed never gives an open file here
    return false;
}

// WriteFile may take less than it was given, so the loop goes on from where it stopped. A failure
// leaves the file open, and commit does not look back at it, so callers must check this result.
bool ReplacementFile::write(const void *data, std::size_t length)
{
    const auto *in = static_cast<const char *>(data);
    while (length > 0) {
        DWORD wrote = 0;
        // WriteFile counts in a DWORD, so 5 GiB goes out as pieces of at most 1 GiB.
        const auto part = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
        if (!WriteFile(win(m_file), in, part, &wrote, nullptr) || wrote == 0) {
            windows::setErrnoFromLastError();
            m_errno = errno;
            return false;
        }
        in += wrote;
        length -= wrote;
    }
    return true;
}

bool ReplacementFile::commit(bool durable)
{
    if (m_file == NoHandle)
        return false;
    // The flush comes before the rename, so that a durable commit never gives the name to content
    // still waiting in the cache.
    if ((durable && !FlushFileBuffers(win(m_file)))) {
        windows::setErrnoFromLastError();
        m_errno = errno;
        discard();
        return false;
    }
    if (!windows::renameBelow(win(m_file), win(m_directory), m_name, true)) {
        m_errno = errno;
        discard();
        return false;
    }
    // The handle now belongs to the finished file, so it is closed without a removal mark, and
    // discard has only an owned folder handle left to close.
    m_temporaryName.clear();
    CloseHandle(win(m_file));
    m_file = NoHandle;
    discard();
    return true;
}

// Can be called repeatedly, since each handle is reset once it is dealt with. The removal mark has
// to be set before CloseHandle, because it works through the open handle.
void ReplacementFile::discard()
{
    if (m_file != NoHandle) {
        if (!m_temporaryName.empty())
            windows::removeWhenClosed(win(m_file));
        CloseHandle(win(m_file));
        m_file = NoHandle;
    }
    m_temporaryName.clear();
    if (m_ownsDirectory && m_directory != NoHandle)
        CloseHandle(win(m_directory));
    m_directory = NoHandle;
    m_ownsDirectory = false;
}

} // namespace platform
