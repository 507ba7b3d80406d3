#pragma once
// Byte layout of a Fallout 1 .dat archive, read only. Everything big-endian:
//
//   header       directory count, then three words the engine does not use
//   names        per directory: a length byte and the name ("." is the root)
//   contents     per directory, in the same order: a file count and three
//                unused words, then per file a length byte and the name, the
//                attribute, the body's offset from the start of the file, the
//                real size and the packed size
//   bodies       anywhere after the directory
//
// The game reads an attribute by its bits 0xF0, and an attribute of 0 as 0x10:
//   0x20  stored: the body is its real size in bytes; the packed size field
//         is not read (it holds 0, or from some writers the real size);
//   0x40  LZSS in blocks: the body takes at most its packed size in bytes;
//   0x10  LZSS as one stream: the body is its packed size in bytes
// (see archive/lzss.h). No other attribute can be read.
//
// Nothing in the file says it is one of these, so the parser accepts only what
// adds up: every count, name and body must fit in the file, names are 1 to 255
// bytes and have no zero byte, attributes are ones the game reads, bodies lie
// between the directory's end and the file's end, and an archive without files
// ends where its directory ends. A count larger than the bytes left could
// hold is refused at once, and lists grow only with what was actually read.
//
// How the archive object uses it: when the trailer test of the Fallout 2
// layout fails, call parseDirectory on the open file. On Parsed, keep the
// entries as the directory (read-only; the data area is the whole file), read
// a stored body as `realSize` bytes at `offset` and an LZSS body with
// lzss::decodeBody(file, framingOf(flag), offset, packedSize, realSize, ...).
// NotDat1 means "This file not supported.".

#include "archive/lzss.h"
#include "platform/fileio.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dat1format {

inline constexpr std::uint32_t HeaderSize = 16;
// A directory's content block starts with its file count and three words.
inline constexpr std::uint32_t ContentHeaderSize = 16;
// After its name a file carries four words: attribute, offset, real size, packed size.
inline constexpr std::uint32_t FileFieldsSize = 16;
inline constexpr std::uint32_t AttributeLzssStream = 0x10;
inline constexpr std::uint32_t AttributeStored = 0x20;
inline constexpr std::uint32_t AttributeLzssBlocks = 0x40;
inline constexpr std::uint32_t MaxNameLength = 255;
inline constexpr const char *RootName = ".";

inline std::uint32_t readU32(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

inline void writeU32(unsigned char *p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

// How an entry's body is kept. The values are the flag its record carries in
// the archive object's directory image, where any flag but 0 reads as packed.
enum class Coding : std::uint8_t {
    Stored = 0,
    LzssBlocks = 1,
    LzssStream = 2,
};

// The LZSS framing of a packed entry whose record carries `flag`.
inline lzss::Framing framingOf(std::uint8_t flag)
{
    return flag == static_cast<std::uint8_t>(Coding::LzssStream) ? lzss::Framing::Stream : lzss::Framing::Blocks;
}

// One file of the archive, flattened out of its directory.
struct Dat1Entry {
    // The directory name as stored, a backslash and the file name; root files
    // have the file name alone.
    std::string name;
    Coding coding = Coding::Stored;
    std::uint32_t realSize = 0;
    // Bytes the body takes in the file: the real size for a stored body, the
    // packed size field for an LZSS one.
    std::uint32_t packedSize = 0;
    std::uint32_t offset = 0;
};

// Where the parser reads from: an open file or bytes in memory.
class Source
{
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `length` bytes at `offset`, which the parser keeps inside size().
    virtual bool readAt(void *buffer, std::size_t length, std::uint64_t offset) const = 0;
};

class FileSource : public Source
{
public:
    FileSource(const platform::File &file, std::uint64_t size) : m_file(file), m_size(size) { }
    std::uint64_t size() const override { return m_size; }
    bool readAt(void *buffer, std::size_t length, std::uint64_t offset) const override
    {
        return m_file.readAt(buffer, length, offset);
    }

private:
    const platform::File &m_file;
    std::uint64_t m_size;
};

class MemorySource : public Source
{
public:
    MemorySource(const void *data, std::size_t size)
        : m_data(static_cast<const unsigned char *>(data)), m_size(size) { }
    std::uint64_t size() const override { return m_size; }
    bool readAt(void *buffer, std::size_t length, std::uint64_t offset) const override;

private:
    const unsigned char *m_data;
    std::size_t m_size;
};

enum class ParseStatus {
    Parsed,
    // Not a sound Fallout 1 archive.
    NotDat1,
    ReadFailed,
    NoMemory,
};

struct Dat1Directory {
    ParseStatus status = ParseStatus::NotDat1;
    // In the order of the file: directory by directory, file by file.
    std::vector<Dat1Entry> entries;
    // The first byte after the directory.
    std::uint64_t directoryEnd = 0;
    // When not Parsed: what does not add up, for the user.
    std::string fault;
};

Dat1Directory parseDirectory(const Source &source);

} // namespace dat1format
