#pragma once
// Byte layout of a Fallout 2 .dat archive: a data area of bodies, then the
// directory (a record count and the records), then an 8-byte trailer holding
// the directory's size and the archive's size. Everything little-endian.

#include <cstddef>
#include <cstdint>
#include <string>

namespace datformat {

inline constexpr std::uint32_t TrailerSize = 8;
inline constexpr std::uint32_t CountSize = 4;
// A record is its name plus 17 bytes: length, flag, real size, packed size, offset.
inline constexpr std::uint32_t RecordOverhead = 17;
inline constexpr std::uint32_t MaxNameLength = 255;
inline constexpr std::size_t ChunkSize = 65536;
// Deflate cannot expand data more than about 1032 to 1; a real size beyond
// that for the bytes a body can span is a lie.
inline constexpr std::uint64_t MaxInflateRatio = 1032;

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

// One directory record as it stands in the file.
struct DatEntry {
    std::string name;
    std::uint8_t packedFlag = 0;
    std::uint32_t realSize = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t offset = 0;
};

// Appends the record's 17 + name-length bytes to `out`.
void appendRecord(std::string &out, const DatEntry &entry);

// A record is read as compressed when its flag is set, and also when its flag
// is clear but its two sizes differ.
inline bool readsAsPacked(std::uint8_t flag, std::uint32_t realSize, std::uint32_t packedSize)
{
    return flag != 0 || realSize != packedSize;
}

} // namespace datformat
