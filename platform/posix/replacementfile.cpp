// Files that replace their name only when complete, on POSIX systems: named
// beside the target and renamed, or unnamed (O_TMPFILE) and linked in.

#include "platform/filecontent.h"
#include "platform/fileio.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Data goes into a file that the target's name does not show yet, and the name is switched to it
// in one step at the end. Named files go through create, write and commit, which renames the
// temporary name over the target; unnamed ones go through createUnnamed, write and commitAt, which
// links the open descriptor to a name. Whatever the object still holds is released by discard,
// also from the destructor. The counter is atomic and shared by the whole process, so names made
// at the same moment differ.
std::atomic<unsigned> g_counter{0};

// A short name, so that even a 255-byte target leaves room for it.
std::string temporaryName()
{
    // The longest result fits: 11 characters, up to 20 for the process id, a dash, up to 10 for
    // the count and 4 for the ending make 46, plus the NUL. Process 1234 starts with
    // .crateview-1234-0.tmp.
    char name[48];
    std::snprintf(name, sizeof name, ".crateview-%ld-%u.tmp", static_cast<long>(::getpid()), g_counter++);
    return name;
}

} // namespace

ReplacementFile::~ReplacementFile()
{
    discard();
}

ReplacementFile ReplacementFile::create(NativeHandle directory, const std::string &name, unsigned mode)
{
    ReplacementFile file;
    file.m_directory = directory;
    file.m_name = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.m_temporaryName = temporaryName();
        // O_EXCL makes a taken name fail with EEXIST instead of opening somebody else's file; the
        // loop then tries the next count.
        const int fd = ::openat(directory, file.m_temporaryName.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            file.m_file = fd;
            return file;
        }
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    file.m_errno = errno;
    file.m_temporaryName.clear();
    return file;
}

ReplacementFile ReplacementFile::create(const std::string &path, unsigned mode)
{
    const std::string folder = parentDirectory(path);
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        ReplacementFile failed;
        failed.m_errno = errno;
        return failed;
    }
    ReplacementFile file = create(directory, name, mode);
    // The inner create only borrows the directory, so a failure has to close it here. On success
    // the object takes ownership and discard closes it.
    if (!file.isOpen()) {
        ::close(directory);
        return file;
    }
    file.m_ownsDirectory = true;
    return file;
}

ReplacementFile ReplacementFile::createUnnamed(NativeHandle directory, unsigned mode)
{
    ReplacementFile file;
    int fd;
    do {
        // The file has no name but lies on the directory's file system, and linkat cannot link
        // across file systems.
        fd = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        file.m_errno = errno;
    file.m_file = fd;
    return file;
}

namespace {

// Linking by the descriptor itself (AT_EMPTY_PATH) skips a walk through /proc,
// but some kernels allow it only to privileged processes: the first refusal
// sends every later link through /proc.
std::atomic<bool> g_linkByDescriptor{true};

bool linkDescriptor(int fd, NativeHandle directory, const char *name)
{
    if (g_linkByDescriptor) {
        if (::linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT && errno != EPERM)
            return false;
        g_linkByDescriptor = false;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // The /proc entry is itself a symbolic link: without AT_SYMLINK_FOLLOW the new name would be
    // for that entry, not for the open file.
    return ::linkat(AT_FDCWD, self, directory, name, AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

bool ReplacementFile::commitAt(NativeHandle directory, const std::string &name, bool nameTaken)
{
    if (m_file < 0 || !m_temporaryName.empty())
        return false;
    bool placed = false;
    // Primes the loop below, which runs at once when nameTaken is set. Since linkat cannot replace
    // an existing name, the file first gets a temporary one and is then renamed over the target.
    errno = EEXIST;
    if (!nameTaken)
        placed = linkDescriptor(m_file, directory, name.c_str());
    for (int attempt = 0; !placed && errno == EEXIST && attempt < 100; ++attempt) {
        const std::string temporary = temporaryName();
        if (!linkDescriptor(m_file, directory, temporary.c_str()))
            continue; // EEXIST: another temporary name
        placed = ::renameat(directory, temporary.c_str(), directory, name.c_str()) == 0;
        if (!placed) {
            // The cleanup may change errno, and the rename's error is the one to report.
            const int error = errno;
            ::unlinkat(directory, temporary.c_str(), 0);
            errno = error;
            break;
        }
    }
    m_errno = placed ? 0 : errno;
    return placed;
}

bool ReplacementFile::write(const void *data, std::size_t length)
{
    const auto *in = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t n = ::write(m_file, in, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing and reports no error counts as a full disk; retrying it
            // could loop forever.
            m_errno = n < 0 ? errno : ENOSPC;
            return false;
        }
        in += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReplacementFile::commit(bool durable)
{
    if (m_file < 0)
        return false;
    // Flushed before the rename, so that after a crash the target's name does not lead to contents
    // that never reached the disk.
    bool ok = !durable || ::fsync(m_file) == 0;
    // close() is where some file systems report a write that did not fit.
    ok = ::close(m_file) == 0 && ok;
    // Reset even when close failed, so that discard does not close the same descriptor number
    // again.
    m_file = NoHandle;
    if (!ok || ::renameat(m_directory, m_temporaryName.c_str(), m_directory, m_name.c_str()) != 0) {
        m_errno = errno;
        discard();
        return false;
    }
    // The rename is done, so discard has no temporary file to unlink. If the directory flush below
    // fails, false is returned although the target is already replaced.
    m_temporaryName.clear();
    if (durable)
        ok = ::fsync(m_directory) == 0;
    discard();
    return ok;
}

// May run repeatedly, as each step resets what it released. The unlink works through the directory
// handle, so that is closed last.
void ReplacementFile::discard()
{
    if (m_file >= 0) {
        ::close(m_file);
        m_file = NoHandle;
    }
    if (!m_temporaryName.empty()) {
        ::unlinkat(m_directory, m_temporaryName.c_str(), 0);
        m_temporaryName.clear();
    }
    if (m_ownsDirectory && m_directory >= 0)
        ::close(m_directory);
    m_directory = NoHandle;
    m_ownsDirectory = false;
}

} // namespace platform
