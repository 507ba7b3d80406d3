#pragma once
// Fallout 1 archives made for tests and benchmarks, never by the program: an
// LZSS encoder that writes the block format the engine reads, and an archive
// writer that is honest by default and lies in any field a test names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Content bytes per LZSS block. A block that would not be smaller is stored.
inline constexpr std::size_t DefaultBlockInput = 16384;
// An LZSS block must fit a positive 16-bit count even when nothing matches.
inline constexpr std::size_t MaxBlockInput = 28000;

// A whole body: the content cut into blocks of `blockInput` bytes, each
// encoded greedily (or stored when that is smaller), then the end marker.
std::string lzssEncode(const std::string &content, std::size_t blockInput = DefaultBlockInput);
// Pieces for bodies made by hand: one LZSS block of the content (count
// included), one stored block, a bare count, the end marker.
std::string lzssBlock(const std::string &content);
std::string storedBlock(const std::string &content);
std::string blockCount(std::int16_t count);
std::string endOfBody();

// One file of a crafted archive: its name, the body written for it, and the
// fields of its record, each honest unless a test sets it.
struct Dat1FileSpec {
    Dat1FileSpec(std::string fileName, std::string bodyBytes, std::uint32_t attributeValue)
        : name(std::move(fileName)), body(std::move(bodyBytes)), attribute(attributeValue)
    { }
    Dat1FileSpec &withAttribute(std::uint32_t value) { return set(attribute, value); }
    Dat1FileSpec &withRealSize(std::uint32_t value) { return set(realSize, value); }
    Dat1FileSpec &withPackedSize(std::uint32_t value) { return set(packedSize, value); }
    Dat1FileSpec &withOffset(std::uint32_t value) { return set(offset, value); }
    Dat1FileSpec &withNameLength(std::uint8_t value) { return set(nameLength, value); }

    std::string name;
    std::string body;
    std::uint32_t attribute;
    std::optional<std::uint32_t> realSize; // default: the body's size
    std::optional<std::uint32_t> packedSize; // default: 0 when stored, the body's size otherwise
    std::optional<std::uint32_t> offset; // default: where the body landed
    std::optional<std::uint8_t> nameLength; // default: the name's size

private:
    template <typename Field, typename Value> Dat1FileSpec &set(Field &field, Value value)
    {
        field = value;
        return *this;
    }
};

// A stored file (attribute 0x20, packed size field 0).
Dat1FileSpec storedFile(const std::string &name, const std::string &content);
// An LZSS file (attribute 0x40) with its real size.
Dat1FileSpec lzssFile(const std::string &name, const std::string &content, std::size_t blockInput = DefaultBlockInput);
// LZSS when that is smaller, stored otherwise.
Dat1FileSpec smallestFile(const std::string &name, const std::string &content);

class Dat1Builder
{
public:
    // Files added from here on go into this directory ("." is the root).
    // Directories are written in the order they were first named.
    Dat1Builder &folder(const std::string &name);
    Dat1Builder &add(Dat1FileSpec file);
    Dat1Builder &stored(const std::string &name, const std::string &content) { return add(storedFile(name, content)); }
    Dat1Builder &lzss(const std::string &name, const std::string &content) { return add(lzssFile(name, content)); }

    // Lies told by the directory's own fields; the last two apply to the
    // current directory.
    Dat1Builder &directoryCount(std::uint32_t value);
    Dat1Builder &fileCount(std::uint32_t value);
    Dat1Builder &folderNameLength(std::uint8_t value);
    // Bytes after the last body.
    Dat1Builder &tail(std::string bytes);

    std::string bytes() const;

private:
    struct Folder {
        std::string name;
        std::vector<Dat1FileSpec> files;
        std::optional<std::uint32_t> fileCount;
        std::optional<std::uint8_t> nameLength;
    };
    Folder &current();

    std::vector<Folder> m_folders;
    std::size_t m_current = 0;
    std::optional<std::uint32_t> m_directoryCount;
    std::string m_tail;
};

void appendU32BigEndian(std::string &out, std::uint32_t value);

} // namespace testsupport
