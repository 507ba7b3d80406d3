#pragma once
// Byte layout of a Fallout 2 .dat archive: a data area of bodies, then the
// directory (a record count and the records), then an 8-byte trailer holding
// the directory's size and the archive's size. Everything little-endian.
// This is the one place that knows where each field stands: reading a record,
// parsing the trailer, validating a directory and writing one.

#include "archive/daterrors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dat2format {

inline constexpr std::uint32_t TrailerSize = 8;
inline constexpr std::uint32_t CountSize = 4;
// A record is its name plus 17 bytes: length, flag, real size, packed size, offset.
inline constexpr std::uint32_t RecordOverhead = 17;
inline constexpr std::uint32_t MaxNameLength = 255;
inline constexpr std::size_t ChunkSize = 65536;
// Deflate cannot expand data more than about 1032 to 1; a real size beyond
// that for the bytes a body can span is a lie.
inline constexpr std::uint64_t MaxInflateRatio = 1032;
// Every size and offset of the format is 32 bits wide.
inline constexpr std::uint64_t FormatLimit = 0xFFFFFFFFu;

// The 12-byte image of an archive with no files.
inline constexpr unsigned char EmptyArchive[12] = {0, 0, 0, 0, 4, 0, 0, 0, 12, 0, 0, 0};

inline std::uint32_t readU32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void writeU32(unsigned char *p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

// A record is read as compressed when its flag is set, and also when its flag
// is clear but its two sizes differ.
inline bool readsAsPacked(std::uint8_t flag, std::uint32_t realSize, std::uint32_t packedSize)
{
    return flag != 0 || realSize != packedSize;
}

// One directory record as it stands in the file; `name` holds its raw bytes.
struct DatEntry {
    std::string name;
    std::uint8_t packedFlag = 0;
    std::uint32_t realSize = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t offset = 0;

    bool readsAsPacked() const { return dat2format::readsAsPacked(packedFlag, realSize, packedSize); }
    std::size_t recordSize() const { return RecordOverhead + name.size(); }
    bool operator==(const DatEntry &) const = default;
};

// A record decoded in place from a directory image that validateRecords has
// accepted. `name` points into the image.
struct RecordView {
    std::string_view name;
    std::uint8_t packedFlag = 0;
    std::uint32_t realSize = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t offset = 0;

    std::size_t recordSize() const { return RecordOverhead + name.size(); }
    bool readsAsPacked() const { return dat2format::readsAsPacked(packedFlag, realSize, packedSize); }
    // The name as the scan reports it: a name that holds a zero byte ends there.
    std::string_view displayName() const { return name.substr(0, name.find('\0')); }
    DatEntry toEntry() const { return {std::string(name), packedFlag, realSize, packedSize, offset}; }
};

RecordView readRecord(const unsigned char *record);

// What the trailer says, and where that puts the directory in a file of a
// given length.
struct DirectoryLocation {
    std::uint32_t treeSize = 0;
    std::uint32_t archiveSize = 0;
    std::uint64_t directoryStart = 0;
    // The data area ends where the directory starts.
    std::uint64_t dataEnd() const { return directoryStart; }
    std::size_t recordBytes() const { return treeSize - CountSize; }
};

// A trailer refused: the error, and what does not add up, for the detail line.
struct TrailerFault {
    DatError code = DatError::NotSupported;
    std::string why;
};

// Reads the trailer (the last 8 bytes of a file of `fileSize` bytes) and
// checks it against the file: the archive size must be the file's length and
// the directory must hold its count and fit in front of the trailer.
// DatError::InvalidOrTruncated for a file under 8 bytes, DatError::NotSupported otherwise.
std::variant<DirectoryLocation, TrailerFault> parseTrailer(const unsigned char *trailer, std::uint64_t fileSize);

// Checks that `fileCount` records fit in the `length` bytes of records, each
// with a name of 1 to 255 bytes, and gives the bytes they fill in `usedBytes`.
// False for a directory that lies about them. What passes here needs no
// further bounds check when it is scanned.
bool validateRecords(const unsigned char *records, std::size_t length, std::uint32_t fileCount, std::size_t &usedBytes);

// Decodes every record of a validated image.
std::vector<DatEntry> readRecords(const unsigned char *records, std::uint32_t fileCount);

// Appends the record's 17 + name-length bytes to `out`.
void appendRecord(std::string &out, const DatEntry &entry);

// The directory and trailer for `records` written at `dataEnd`: the count,
// the records back to back, TreeSize and ArchiveSize. Nothing when the
// result would not fit the format's 32-bit sizes.
bool directoryBytes(const std::vector<DatEntry> &records, std::uint64_t dataEnd, std::string &out);

} // namespace dat2format
