#pragma once
// Fallout 1 archives made for tests and benchmarks, never by the program: an
// LZSS encoder that writes bodies as the game reads them, in blocks or as one
// stream, and an archive writer that is honest by default and lies in any
// field a test names.

#include "archive/dat1format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Content bytes per block, as the game's archives have them. A block that
// would not be smaller is stored.
inline constexpr std::size_t DefaultBlockInput = 16384;
// A block's length must stay below the stored bit of its word even when
// nothing matches.
inline constexpr std::size_t MaxBlockInput = 28000;

// A body in blocks: the content cut into blocks of `blockInput` bytes, each
// encoded greedily (or stored when that is smaller). Nothing follows the last
// block: the game stops reading once the real size is out.
std::string lzssEncode(const std::string &content, std::size_t blockInput = DefaultBlockInput);
// A body as one stream: the LZSS data of the whole content, without a word.
std::string lzssEncodeStream(const std::string &content);
// Pieces for bodies made by hand: one LZSS block of the content (word
// included), one stored block, a bare block word.
std::string lzssBlock(const std::string &content);
std::string storedBlock(const std::string &content);
std::string blockWord(std::uint16_t word);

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
// An LZSS file in blocks (attribute 0x40) with its real size.
Dat1FileSpec lzssFile(const std::string &name, const std::string &content, std::size_t blockInput = DefaultBlockInput);
// An LZSS file as one stream with its real size, under attribute 0x10 or 0.
Dat1FileSpec lzssStreamFile(
    const std::string &name, const std::string &content, std::uint32_t attribute = dat1format::AttributeLzssStream);
// LZSS under `lzssAttribute` (0x40 in blocks, 0x10 or 0 as one stream) when
// that is smaller, stored otherwise.
Dat1FileSpec smallestFile(
    const std::string &name, const std::string &content, std::uint32_t lzssAttribute = dat1format::AttributeLzssBlocks);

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
