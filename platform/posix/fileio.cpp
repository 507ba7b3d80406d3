// Disk files on POSIX systems: descriptors, open-file-description locks.

#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Implements files over descriptors, with calls that an interrupting signal cannot cut short where
// that matters. Opens go through retryOpen, which adds O_CLOEXEC and repeats on EINTR, apart from
// the mkostemp fallback for temporaries. Archives pass through lockedAtPath, which opens, checks
// the type, locks and then confirms the name before handing out a File. That File owns the
// descriptor, and closing it also gives up the lock. Reads and writes at offsets leave the
// handle's own position alone, and the path helpers below work without a File.
int retryOpen(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A regular file at `path`, locked, and still the file that `path` names:
// a compaction may rename a new archive over the name between the open and
// the lock, and then the lock would guard a file nobody sees any more.
File lockedAtPath(const std::string &path, int flags, File::Lock lock)
{
    // Each failed round closes its file, and with it the lock, before opening whatever the name
    // means now. Five lost races in a row give up with EAGAIN.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Non-blocking, so that opening a pipe cannot hang before the type check below refuses it.
        // The mode matters only when the flags include O_CREAT.
        const int fd = retryOpen(path.c_str(), flags | O_NONBLOCK, 0666);
        if (fd < 0)
            return {};
        File file(fd);
        struct stat opened {
        };
        if (::fstat(fd, &opened) != 0)
            return {};
        if (!S_ISREG(opened.st_mode)) {
            errno = S_ISDIR(opened.st_mode) ? EISDIR : EINVAL;
            return {};
        }
        if (!file.tryLock(lock)) {
            errno = EWOULDBLOCK;
            return {};
        }
        struct stat named {
        };
        // Compared only once the lock is held: a rename before the lock shows up here as a
        // different inode.
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return file;
        }
    }
    errno = EAGAIN;
    return {};
}

// Writes all `length` bytes through `writeSome`, which may write fewer or be
// interrupted; false on an error or when nothing more can be written.
template <typename WriteSome> bool writeFully(const void *data, std::size_t length, WriteSome writeSome)
{
    const auto *in = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < length) {
        // The third argument is the count already written, which positioned writers add to their
        // offset and sequential ones ignore.
        const ssize_t n = writeSome(in + done, length - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure, since repeating a write that makes no progress could loop
        // forever.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

File::~File()
{
    close();
}

std::optional<std::uint64_t> File::size() const
{
    struct stat st {
    };
    if (::fstat(m_handle, &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

namespace {

// Device and inode say which file it is, so a file renamed into place gets a different stamp even
// at equal size and time.
FileStamp stampFrom(const struct stat &status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

} // namespace

std::optional<FileStamp> File::stamp() const
{
    struct stat status {
    };
    if (::fstat(m_handle, &status) != 0)
        return std::nullopt;
    return stampFrom(status);
}

std::optional<FileStamp> stampOf(const std::string &path)
{
    struct stat status {
    };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return stampFrom(status);
}

std::optional<std::size_t> File::readSomeAt(void *buffer, std::size_t length, std::uint64_t offset) const
{
    auto *out = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(m_handle, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // The end of the file is not an error: asking for 100 bytes at offset 950 of a 1000-byte
        // file returns 50.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool File::readAt(void *buffer, std::size_t length, std::uint64_t offset) const
{
    const auto got = readSomeAt(buffer, length, offset);
    // A short read fails here, though the bytes that were there are already in the buffer.
    return got && *got == length;
}

bool File::writeAt(const void *data, std::size_t length, std::uint64_t offset)
{
    return writeFully(data, length, [this, offset](const char *from, std::size_t count, std::size_t done) {
        return ::pwrite(m_handle, from, count, static_cast<off_t>(offset + done));
    });
}

bool File::write(const void *data, std::size_t length)
{
    return writeFully(data, length,
        [this](const char *from, std::size_t count, std::size_t) { return ::write(m_handle, from, count); });
}

bool File::truncate(std::uint64_t length)
{
    return ::ftruncate(m_handle, static_cast<off_t>(length)) == 0;
}

bool File::sync()
{
    return ::fsync(m_handle) == 0;
}

void File::startWriteback(std::uint64_t offset, std::uint64_t length)
{
    ::sync_file_range(m_handle, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

bool File::tryLock(Lock lock)
{
    // Open-file-description locks: owned by this handle, not by the process,
    // and changed in one step, so a refused upgrade keeps the shared lock.
    struct flock request {
    };
    request.l_type = lock == Lock::Shared ? F_RDLCK : lock == Lock::Exclusive ? F_WRLCK : F_UNLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    // A length of 0 from start 0 reaches to the end of the file however far it grows, so later
    // appends are covered too.
    request.l_len = 0;
    int result;
    do {
        result = ::fcntl(m_handle, F_OFD_SETLK, &request);
    } while (result != 0 && errno == EINTR);
    // Updated only on success, so that heldLock() still names the old lock after a refusal.
    if (result == 0)
        m_lock = lock;
    return result == 0;
}

void File::close()
{
    if (m_handle >= 0) {
        ::close(m_handle);
        // Resetting both members makes a second close(), such as the destructor's, do nothing.
        m_handle = NoHandle;
        m_lock = Lock::None;
    }
}

File openArchive(const std::string &path, bool &writable)
{
    File file = lockedAtPath(path, O_RDWR, File::Lock::Shared);
    // Set from the first attempt alone, so a handle from the read-only attempt below leaves it
    // false.
    writable = file.isOpen();
    // Only a refusal of write access is worth a second try; EWOULDBLOCK or a missing file goes
    // straight back to the caller.
    if (!file.isOpen() && (errno == EACCES || errno == EROFS || errno == EPERM))
        file = lockedAtPath(path, O_RDONLY, File::Lock::Shared);
    return file;
}

File openArchiveForReading(const std::string &path)
{
    return lockedAtPath(path, O_RDONLY, File::Lock::Shared);
}

bool sameFile(const File &a, const File &b)
{
    struct stat first {
    };
    struct stat second {
    };
    // Inode numbers are unique only within one device, so both must match.
    return ::fstat(a.handle(), &first) == 0 && ::fstat(b.handle(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

File createExclusive(const std::string &path)
{
    return lockedAtPath(path, O_RDWR | O_CREAT, File::Lock::Exclusive);
}

File openForReading(const std::string &path)
{
    // Non-blocking, so a pipe given as a file cannot hang the open; it is then refused below.
    const int fd = retryOpen(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    return File(fd);
}

File createNew(const std::string &path, unsigned mode)
{
    // O_EXCL makes the existence check and the creation one step, so of two callers racing for a
    // name only one succeeds.
    return File(retryOpen(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, static_cast<mode_t>(mode)));
}

bool File::copyPermissionsTo(File &to) const
{
    struct stat st {
    };
    // The mask drops the file type from st_mode and keeps the permission, set-id and sticky bits.
    // fchmod ignores the umask, so the rights arrive unnarrowed.
    return ::fstat(m_handle, &st) == 0 && ::fchmod(to.m_handle, st.st_mode & 07777) == 0;
}

File createReplacing(const std::string &path, bool privateMode)
{
    // The mode applies only when the file is created; one that already exists is emptied and keeps
    // its permissions.
    return File(retryOpen(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, privateMode ? 0600 : 0666));
}

File createAnonymousTemporary()
{
    const std::string folder = systemTempFolder();
#ifdef O_TMPFILE
    // With O_TMPFILE, O_EXCL means the file can never be linked into the file system later.
    const int fd = retryOpen(folder.c_str(), O_RDWR | O_TMPFILE | O_EXCL, 0600);
    if (fd >= 0)
        return File(fd);
#endif
    // File systems without unnamed files: make a unique one and unlink it at once.
    std::string pattern = folder + "/crateview-XXXXXX";
    // Replaces the X characters in place, so the pattern then holds the real name for the unlink;
    // the open descriptor keeps the data alive.
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named < 0)
        return {};
    ::unlink(pattern.c_str());
    return File(named);
}

bool copyRange(const File &from, std::uint64_t fromOffset, File &to, std::uint64_t toOffset, std::uint64_t length)
{
    auto inAt = static_cast<off_t>(fromOffset);
    auto outAt = static_cast<off_t>(toOffset);
    while (length > 0) {
        // The kernel advances inAt and outAt by what it copied, so the buffered loop can carry on
        // from the same place if this one stops halfway. Each request is capped at 1 GiB.
        const ssize_t n = ::copy_file_range(from.handle(), &inAt, to.handle(), &outAt,
            static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30)), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            break; // not in the kernel here: copy through a buffer below
        // Zero means the source ended before `length` bytes were copied, which is a failure.
        if (n <= 0)
            return false;
        length -= static_cast<std::uint64_t>(n);
    }
    // At most 1 MiB, and empty when the kernel has copied everything. A remainder of 2.5 MiB goes
    // through in parts of 1, 1 and 0.5 MiB.
    std::vector<char> buffer(std::min<std::uint64_t>(length, 1u << 20));
    while (length > 0) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        if (!from.readAt(buffer.data(), part, static_cast<std::uint64_t>(inAt))
            || !to.writeAt(buffer.data(), part, static_cast<std::uint64_t>(outAt)))
            return false;
        inAt += static_cast<off_t>(part);
        outAt += static_cast<off_t>(part);
        length -= part;
    }
    return true;
}

std::optional<std::uint64_t> freeSpace(const std::string &path)
{
    struct statvfs st {
    };
    if (::statvfs(path.c_str(), &st) != 0)
        return std::nullopt;
    // Blocks open to unprivileged users times the fragment size they are counted in: 1000 blocks
    // of 4096 bytes give 4096000. The cast comes first so that the product is computed in 64 bits.
    return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

bool fileExists(const std::string &path)
{
    struct stat st {
    };
    // lstat does not follow links, so a dangling link counts as existing: the name is taken.
    return ::lstat(path.c_str(), &st) == 0;
}

bool isOwnRegularFile(const std::string &path)
{
    struct stat st {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool isDirectory(const std::string &path)
{
    struct stat st {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeDirectory(const std::string &path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // EEXIST also covers a plain file at that path, hence the check; a link to a folder passes,
    // because isDirectory follows it.
    return errno == EEXIST && isDirectory(path);
}

bool removeFile(const std::string &path)
{
    return ::unlink(path.c_str()) == 0;
}

std::optional<std::string> makeTemporaryFolder(const std::string &parent, const std::string &prefix)
{
    // mkdtemp fills in the six X characters in place and creates the folder with mode 0700, so the
    // pattern becomes the result.
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::nullopt;
    return pattern;
}

bool removeEmptyFolder(const std::string &path)
{
    return ::rmdir(path.c_str()) == 0;
}

bool renameReplacing(const std::string &from, const std::string &to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool renameOverHeld(const std::string &from, const std::string &to, File &)
{
    // A POSIX rename replaces only the name, so the holder can stay open; it goes on referring to
    // the old file.
    return renameReplacing(from, to);
}

bool isPrivateFolder(const std::string &path)
{
    struct stat folder {
    };
    if (::stat(path.c_str(), &folder) != 0)
        return false;
    // In a sticky folder other users cannot rename or remove our entries even though they may add
    // their own, as with mode 1777.
    if ((folder.st_mode & S_ISVTX) != 0)
        return true;
    const bool ownedByUsOrRoot = folder.st_uid == ::geteuid() || folder.st_uid == 0;
    // Mode 0755 passes for us or root, while 0775 fails on the group's write bit.
    return ownedByUsOrRoot && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool canListFolder(const std::string &path)
{
    // Opening a folder for reading needs the same permission as listing it, so the open itself is
    // the test.
    const int descriptor = retryOpen(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

bool syncDirectory(const std::string &directory)
{
    const int fd = retryOpen(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    // A rename lives in the folder's own data, so the folder is what has to be flushed, not the
    // file.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string parentDirectory(const std::string &path)
{
    // "a/b" gives "a", "/x" gives "/" and a bare "x" gives ".", so the result can be opened as a
    // folder in each case.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::optional<std::string> realPath(const std::string &path)
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string real = resolved;
    // realpath allocated the buffer with malloc, so it is copied and then released with free.
    std::free(resolved);
    return real;
}

std::string systemTempFolder()
{
    const char *env = std::getenv("TMPDIR");
    std::string folder = (env && *env) ? env : "/tmp";
    // Stops at one character so that "/" survives; "/var/tmp//" becomes "/var/tmp".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace platform
