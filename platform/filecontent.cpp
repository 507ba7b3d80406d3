#include "platform/filecontent.h"

#include "platform/fileio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<unsigned> g_counter{0};

// A short name, so that even a 255-byte target leaves room for it.
std::string temporaryName()
{
    char name[48];
    std::snprintf(name, sizeof name, ".crateview-%ld-%u.tmp", static_cast<long>(::getpid()), g_counter++);
    return name;
}

} // namespace

std::optional<std::string> readWholeFile(
    const std::string &path, std::uint64_t limit, const std::function<bool()> &keepGoing)
{
    constexpr std::size_t Piece = std::size_t(4) << 20;
    const File file = openForReading(path);
    if (!file.isOpen())
        return std::nullopt;
    const auto size = file.size();
    if (!size || *size > limit)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        if (keepGoing && !keepGoing())
            return std::nullopt;
        if (!file.readAt(bytes.data() + at, std::min(Piece, bytes.size() - at), at))
            return std::nullopt;
    }
    return bytes;
}

ReplacementFile::~ReplacementFile()
{
    discard();
}

ReplacementFile::ReplacementFile(ReplacementFile &&other) noexcept
    : m_fd(other.m_fd),
      m_directory(other.m_directory),
      m_ownsDirectory(other.m_ownsDirectory),
      m_errno(other.m_errno),
      m_name(std::move(other.m_name)),
      m_temporaryName(std::move(other.m_temporaryName))
{
    other.m_fd = -1;
    other.m_directory = -1;
    other.m_ownsDirectory = false;
}

ReplacementFile &ReplacementFile::operator=(ReplacementFile &&other) noexcept
{
    if (this != &other) {
        discard();
        m_fd = other.m_fd;
        m_directory = other.m_directory;
        m_ownsDirectory = other.m_ownsDirectory;
        m_errno = other.m_errno;
        m_name = std::move(other.m_name);
        m_temporaryName = std::move(other.m_temporaryName);
        other.m_fd = -1;
        other.m_directory = -1;
        other.m_ownsDirectory = false;
    }
    return *this;
}

ReplacementFile ReplacementFile::create(int directory, const std::string &name, unsigned mode)
{
    ReplacementFile file;
    file.m_directory = directory;
    file.m_name = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        file.m_temporaryName = temporaryName();
        const int fd = ::openat(directory, file.m_temporaryName.c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            file.m_fd = fd;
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
    if (!file.isOpen()) {
        ::close(directory);
        return file;
    }
    file.m_ownsDirectory = true;
    return file;
}

ReplacementFile ReplacementFile::createUnnamed(int directory, unsigned mode)
{
    ReplacementFile file;
    int fd;
    do {
        fd = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        file.m_errno = errno;
    file.m_fd = fd;
    return file;
}

namespace {

// Linking by the descriptor itself (AT_EMPTY_PATH) skips a walk through /proc,
// but some kernels allow it only to privileged processes: the first refusal
// sends every later link through /proc.
std::atomic<bool> g_linkByDescriptor{true};

bool linkDescriptor(int fd, int directory, const char *name)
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
    return ::linkat(AT_FDCWD, self, directory, name, AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

bool ReplacementFile::commitAt(int directory, const std::string &name, bool nameTaken)
{
    if (m_fd < 0 || !m_temporaryName.empty())
        return false;
    bool placed = false;
    errno = EEXIST;
    if (!nameTaken)
        placed = linkDescriptor(m_fd, directory, name.c_str());
    for (int attempt = 0; !placed && errno == EEXIST && attempt < 100; ++attempt) {
        const std::string temporary = temporaryName();
        if (!linkDescriptor(m_fd, directory, temporary.c_str()))
            continue; // EEXIST: another temporary name
        placed = ::renameat(directory, temporary.c_str(), directory, name.c_str()) == 0;
        if (!placed) {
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
        const ssize_t n = ::write(m_fd, in, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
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
    if (m_fd < 0)
        return false;
    bool ok = !durable || ::fsync(m_fd) == 0;
    // close() is where some file systems report a write that did not fit.
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (!ok || ::renameat(m_directory, m_temporaryName.c_str(), m_directory, m_name.c_str()) != 0) {
        m_errno = errno;
        discard();
        return false;
    }
    m_temporaryName.clear();
    if (durable)
        ok = ::fsync(m_directory) == 0;
    discard();
    return ok;
}

void ReplacementFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryName.empty()) {
        ::unlinkat(m_directory, m_temporaryName.c_str(), 0);
        m_temporaryName.clear();
    }
    if (m_ownsDirectory && m_directory >= 0)
        ::close(m_directory);
    m_directory = -1;
    m_ownsDirectory = false;
}

bool replaceFileContent(const std::string &path, const void *data, std::size_t length, unsigned mode, bool durable)
{
    ReplacementFile file = ReplacementFile::create(path, mode);
    return file.isOpen() && file.write(data, length) && file.commit(durable);
}

} // namespace platform
