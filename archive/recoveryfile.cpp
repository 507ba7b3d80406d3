#include "archive/recoveryfile.h"

#include "archive/dat2format.h"
#include "archive/sidefiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <zlib.h>

namespace recoveryfile {

namespace {

// Layout, little-endian: magic, cut offset (64-bit), length of the saved
// bytes, CRC-32 of the saved bytes, CRC-32 of the 64 KB before the cut, the
// archive's device and inode (64-bit each), then the saved bytes. The saved
// bytes end in the old trailer, whose ArchiveSize is the archive's length
// before the cut.
constexpr char Magic[4] = {'C', 'V', 'R', '3'};
constexpr std::size_t HeaderSize = 4 + 8 + 4 + 4 + 4 + 8 + 8;
// Writes never touch the bodies before the cut, so their last bytes tell
// whether a recovery file belongs to the archive found at its path.
constexpr std::uint64_t FingerprintSpan = 65536;
// A directory of the largest archive still fits; anything larger is no recovery file of ours.
constexpr std::uint64_t MaxSaved = 0xFFFFFFFFu;

std::uint32_t checksum(const unsigned char *data, std::size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (length > 0) {
        const auto part = static_cast<uInt>(std::min<std::size_t>(length, 1u << 30));
        crc = crc32(crc, data, part);
        data += part;
        length -= part;
    }
    return static_cast<std::uint32_t>(crc);
}

std::optional<std::uint32_t> fingerprint(const platform::File &archive, std::uint64_t cutOffset)
{
    const std::uint64_t span = std::min(cutOffset, FingerprintSpan);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(span));
    if (!archive.readAt(bytes.data(), bytes.size(), cutOffset - span))
        return std::nullopt;
    return checksum(bytes.data(), bytes.size());
}

void putU64(unsigned char *p, std::uint64_t value)
{
    dat2format::writeU32(p, static_cast<std::uint32_t>(value));
    dat2format::writeU32(p + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t getU64(const unsigned char *p)
{
    return dat2format::readU32(p) | std::uint64_t(dat2format::readU32(p + 4)) << 32;
}

bool identityOf(const platform::File &archive, std::uint64_t &device, std::uint64_t &inode)
{
    const auto stamp = archive.stamp();
    if (!stamp)
        return false;
    device = stamp->device;
    inode = stamp->identity;
    return true;
}

// A file only this user could have put there: a regular file of ours, not a
// link, in a folder no other user can write, or in a sticky folder, where no
// other user can replace a file of ours.
bool trusted(const std::string &path)
{
    return platform::isOwnRegularFile(path) && platform::isPrivateFolder(platform::parentDirectory(path));
}

// The saved bytes, when the recovery file is whole and names this archive.
std::optional<Found> readMatching(const std::string &path, const platform::File &archive)
{
    const platform::File journal = platform::openForReading(path);
    const auto journalSize = journal.isOpen() ? journal.size() : std::nullopt;
    unsigned char header[HeaderSize];
    if (!journalSize || *journalSize < HeaderSize || !journal.readAt(header, HeaderSize, 0)
        || std::memcmp(header, Magic, 4) != 0)
        return std::nullopt;
    Found found;
    found.cutOffset = getU64(header + 4);
    const std::uint32_t length = dat2format::readU32(header + 12);
    if (*journalSize != HeaderSize + length || length < dat2format::CountSize + dat2format::TrailerSize)
        return std::nullopt;
    found.tail.resize(length);
    if (!journal.readAt(found.tail.data(), length, HeaderSize)
        || checksum(found.tail.data(), length) != dat2format::readU32(header + 16))
        return std::nullopt;

    // The saved trailer gives the archive's length before the cut.
    const std::uint32_t oldSize = dat2format::readU32(found.tail.data() + length - 4);
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    const auto archiveSize = archive.size();
    if (oldSize != found.cutOffset + length || !archiveSize || *archiveSize < found.cutOffset
        || !identityOf(archive, device, inode) || device != getU64(header + 24) || inode != getU64(header + 32))
        return std::nullopt;
    const auto dataFingerprint = fingerprint(archive, found.cutOffset);
    if (!dataFingerprint || *dataFingerprint != dat2format::readU32(header + 20))
        return std::nullopt;
    found.state = State::Applies;
    return found;
}

} // namespace

std::string pathFor(const std::string &archivePath)
{
    return sidefiles::recoveryPath(archivePath);
}

bool save(const std::string &archivePath, const platform::File &archive, std::uint64_t cutOffset,
    const unsigned char *tail, std::size_t length)
{
    const auto dataFingerprint = fingerprint(archive, cutOffset);
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    if (!dataFingerprint || length > MaxSaved || !identityOf(archive, device, inode))
        return false;
    const std::string finalPath = pathFor(archivePath);
    const std::string partPath = finalPath + ".part";
    std::vector<unsigned char> image(HeaderSize + length);
    std::memcpy(image.data(), Magic, 4);
    putU64(image.data() + 4, cutOffset);
    dat2format::writeU32(image.data() + 12, static_cast<std::uint32_t>(length));
    dat2format::writeU32(image.data() + 16, checksum(tail, length));
    dat2format::writeU32(image.data() + 20, *dataFingerprint);
    putU64(image.data() + 24, device);
    putU64(image.data() + 32, inode);
    if (length > 0)
        std::memcpy(image.data() + HeaderSize, tail, length);

    // An unfinished file of ours from a process that died goes first; then
    // the name is taken exclusively, so a link planted there is never followed.
    if (trusted(partPath))
        platform::removeFile(partPath);
    platform::File part = platform::createNew(partPath, 0600);
    if (!part.isOpen())
        return false;
    const bool written = part.write(image.data(), image.size()) && part.sync();
    part.close();
    // Renamed into place only when complete, so a recovery file is never half written.
    if (!written || !platform::renameReplacing(partPath, finalPath)) {
        const int error = errno; // the caller reports why the write failed, not the clean-up
        platform::removeFile(partPath);
        errno = error;
        return false;
    }
    return platform::syncDirectory(platform::parentDirectory(finalPath));
}

Found inspect(const std::string &archivePath, const platform::File &archive, bool soundAsItStands)
{
    const std::string path = pathFor(archivePath);
    // A recovery file still being written when its process died never cut anything.
    if (trusted(path + ".part"))
        platform::removeFile(path + ".part");
    if (!platform::fileExists(path))
        return {};
    if (soundAsItStands) {
        // The archive holds all of a write or none of it: nothing to recover.
        if (trusted(path))
            discard(archivePath);
        Found stale;
        stale.state = State::Stale;
        return stale;
    }
    if (trusted(path))
        if (auto found = readMatching(path, archive))
            return *found;
    Found unusable;
    unusable.state = State::Unusable;
    return unusable;
}

bool apply(const std::string &archivePath, platform::File &archive, const Found &found)
{
    if (!archive.truncate(found.cutOffset) || !archive.writeAt(found.tail.data(), found.tail.size(), found.cutOffset)
        || !archive.sync())
        return false;
    discard(archivePath);
    return true;
}

bool recover(const std::string &archivePath, platform::File &archive)
{
    const auto found = readMatching(pathFor(archivePath), archive);
    return found && apply(archivePath, archive, *found);
}

void discard(const std::string &archivePath)
{
    const std::string journalPath = pathFor(archivePath);
    if (platform::removeFile(journalPath))
        platform::syncDirectory(platform::parentDirectory(journalPath));
}

} // namespace recoveryfile
