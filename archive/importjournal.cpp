#include "archive/importjournal.h"

#include "archive/datformat.h"
#include "archive/sidefiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>
#include <zlib.h>

namespace importjournal {

namespace {

// Layout: magic, cut offset (64-bit), length, CRC-32 of the saved bytes, CRC-32
// of the data just before the cut, the saved bytes.
constexpr char Magic[4] = {'C', 'V', 'R', '2'};
constexpr std::size_t HeaderSize = 4 + 8 + 4 + 4 + 4;
// Imports never touch the bodies before the cut, so their last bytes tell
// whether a recovery file belongs to the archive found at its path.
constexpr std::uint64_t FingerprintSpan = 65536;

std::uint32_t checksum(const unsigned char *data, std::size_t length)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes 32-bit lengths; directories are far smaller, but stay exact.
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

} // namespace

std::string pathFor(const std::string &archivePath)
{
    return sidefiles::recoveryPath(archivePath);
}

bool save(const std::string &archivePath, std::uint64_t cutOffset, const unsigned char *tail, std::size_t length)
{
    const platform::File archive = platform::openForReading(archivePath);
    const auto dataFingerprint = archive.isOpen() ? fingerprint(archive, cutOffset) : std::nullopt;
    if (!dataFingerprint)
        return false;
    const std::string finalPath = pathFor(archivePath);
    const std::string partPath = finalPath + ".part";
    std::vector<unsigned char> image(HeaderSize + length);
    std::memcpy(image.data(), Magic, 4);
    datformat::writeU32(image.data() + 4, static_cast<std::uint32_t>(cutOffset));
    datformat::writeU32(image.data() + 8, static_cast<std::uint32_t>(cutOffset >> 32));
    datformat::writeU32(image.data() + 12, static_cast<std::uint32_t>(length));
    datformat::writeU32(image.data() + 16, checksum(tail, length));
    datformat::writeU32(image.data() + 20, *dataFingerprint);
    if (length > 0)
        std::memcpy(image.data() + HeaderSize, tail, length);

    platform::File part = platform::createReplacing(partPath, true);
    if (!part.isOpen())
        return false;
    const bool written = part.write(image.data(), image.size()) && part.sync();
    part.close();
    // Renamed into place only when complete, so a recovery file is never half written.
    if (!written || std::rename(partPath.c_str(), finalPath.c_str()) != 0) {
        platform::removeFile(partPath);
        return false;
    }
    return platform::syncDirectory(platform::parentDirectory(finalPath));
}

bool recover(const std::string &archivePath, platform::File &archive)
{
    const std::string journalPath = pathFor(archivePath);
    platform::removeFile(journalPath + ".part"); // an unfinished save never cut anything
    platform::File journal = platform::openForReading(journalPath);
    if (!journal.isOpen())
        return !platform::fileExists(journalPath);

    const auto journalSize = journal.size();
    unsigned char header[HeaderSize];
    if (!journalSize || *journalSize < HeaderSize || !journal.readAt(header, HeaderSize, 0)
        || std::memcmp(header, Magic, 4) != 0)
        return false;
    const std::uint64_t cutOffset
        = datformat::readU32(header + 4) | std::uint64_t(datformat::readU32(header + 8)) << 32;
    const std::uint32_t length = datformat::readU32(header + 12);
    if (*journalSize != HeaderSize + length)
        return false;
    std::vector<unsigned char> tail(length);
    if (!journal.readAt(tail.data(), length, HeaderSize)
        || checksum(tail.data(), length) != datformat::readU32(header + 16))
        return false;

    const auto archiveSize = archive.size();
    if (!archiveSize || *archiveSize < cutOffset)
        return false;
    const auto dataFingerprint = fingerprint(archive, cutOffset);
    if (!dataFingerprint)
        return false;
    if (*dataFingerprint != datformat::readU32(header + 20)) {
        // Left by an import into another file that stood at this path: not ours to apply.
        journal.close();
        discard(archivePath);
        return true;
    }
    if (!archive.truncate(cutOffset) || !archive.writeAt(tail.data(), tail.size(), cutOffset) || !archive.sync())
        return false;
    journal.close();
    discard(archivePath);
    return true;
}

void discard(const std::string &archivePath)
{
    const std::string journalPath = pathFor(archivePath);
    if (platform::removeFile(journalPath))
        platform::syncDirectory(platform::parentDirectory(journalPath));
}

} // namespace importjournal
