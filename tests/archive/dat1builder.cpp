/*
 * Turns test content into Fallout 1 archive bytes in memory. Content first becomes a body, either
 * blocks that each carry a word or one bare LZSS stream, both made by the same greedy encoder. A
 * Dat1FileSpec pairs that body with its attribute and real size, the builder gathers the specs per
 * directory, and bytes() lays out directory, bodies and tail. A field that a test has overridden
 * changes in its own place, while offsets are still computed from the bytes really written.
 */
#include "dat1builder.h"

#include "archive/lzss.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// The encoder works on the content behind as many spaces as the dictionary
// holds before the first write, so a position in that text is its position
// in the dictionary, modulo the dictionary's size.
constexpr std::size_t Prefix = lzss::FirstWritePosition;
// The mask equals a modulo only while the dictionary's size is a power of two.
constexpr std::size_t PositionMask = lzss::DictionarySize - 1;
// A reference must not reach back to a position the decoder has written over.
constexpr std::size_t MaxDistance = lzss::DictionarySize - 1;
constexpr unsigned HashBits = 14;
// Caps the work per position on repetitive text. A longer match further back may be missed, which
// costs size but not correctness.
constexpr int ChainLimit = 32;

// Needs three readable bytes at `p`. For "abc" (0x61, 0x62, 0x63) the shifted values combine to
// 0x18823, which the mask cuts to 0x0823. Of the first byte just the low four bits survive, so
// different triples can share a hash, and a match is compared from its first byte on.
unsigned hashOf(const unsigned char *p)
{
    return (unsigned(p[0]) << 10 ^ unsigned(p[1]) << 5 ^ unsigned(p[2])) & ((1u << HashBits) - 1);
}

// A block word with this bit set leads stored bytes.
constexpr std::uint16_t StoredBit = 0x8000;

// The LZSS data of one block, without its word: greedy, the longest match
// among the most recent candidates of the same three bytes.
std::string encodeBlockData(const std::string &content)
{
    std::vector<unsigned char> text(Prefix + content.size(), lzss::DictionaryFill);
    std::memcpy(text.data() + Prefix, content.data(), content.size());
    const std::size_t end = text.size();
    std::vector<std::int32_t> head(std::size_t(1) << HashBits, -1);
    std::vector<std::int32_t> previous(end, -1);
    const auto insert = [&](std::size_t at) {
        if (at + 2 >= end)
            return;
        const unsigned hash = hashOf(&text[at]);
        previous[at] = head[hash];
        head[hash] = static_cast<std::int32_t>(at);
    };
    // Entering the prefix lets content that begins with spaces refer to the dictionary's initial
    // fill.
    for (std::size_t at = 0; at < Prefix; ++at)
        insert(at);

    std::string out;
    std::size_t flagAt = 0;
    unsigned bit = 8;
    for (std::size_t at = Prefix; at < end;) {
        // A flag byte leads up to eight items. Its place is reserved before they are known and
        // kept as an index, because the string may move as it grows.
        if (bit == 8) {
            flagAt = out.size();
            out.push_back(0);
            bit = 0;
        }
        std::size_t bestLength = 0;
        std::size_t bestFrom = 0;
        const std::size_t limit = std::min(lzss::MaxMatch, end - at);
        if (limit >= lzss::MinMatch) {
            int chain = ChainLimit;
            for (std::int32_t candidate = head[hashOf(&text[at])]; candidate >= 0 && chain-- > 0;
                 candidate = previous[static_cast<std::size_t>(candidate)]) {
                const auto from = static_cast<std::size_t>(candidate);
                // A chain runs from the newest position to the oldest, so the candidates after
                // this one are farther away still.
                if (at - from > MaxDistance)
                    break;
                std::size_t length = 0;
                // The match may run past `at` into bytes it produces itself: inside a long run of
                // 'b', the position one back matches up to the limit.
                while (length < limit && text[from + length] == text[at + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestFrom = from;
                    if (length == limit)
                        break;
                }
            }
        }
        if (bestLength >= lzss::MinMatch) {
            const std::size_t position = bestFrom & PositionMask;
            // Position 0xABC with length MinMatch + 2 becomes 0xBC, 0xA2: the low eight bits
            // first, then the top four bits beside the length.
            out.push_back(static_cast<char>(position & 0xFF));
            out.push_back(static_cast<char>((position >> 4 & 0xF0) | (bestLength - lzss::MinMatch)));
            for (std::size_t i = 0; i < bestLength; ++i)
                insert(at + i);
            at += bestLength;
        } else {
            // A set bit marks a literal and a clear one a reference, lowest bit first: literal,
            // reference, literal gives binary 101.
            out[flagAt] = static_cast<char>(out[flagAt] | 1 << bit);
            out.push_back(static_cast<char>(text[at]));
            // Entered after the search, so a position cannot be found as its own match.
            insert(at);
            ++at;
        }
        ++bit;
    }
    return out;
}

std::uint32_t size32(const std::string &s)
{
    return static_cast<std::uint32_t>(s.size());
}

} // namespace

void appendU32BigEndian(std::string &out, std::uint32_t value)
{
    unsigned char number[4];
    dat1format::writeU32(number, value);
    out.append(reinterpret_cast<const char *>(number), 4);
}

// High byte first: 0x8005 gives the bytes 0x80, 0x05. A zero byte counts as a character here, so
// the result is two bytes long for any word.
std::string blockWord(std::uint16_t word)
{
    return {static_cast<char>(word >> 8), static_cast<char>(word & 0xFF)};
}

// The encoded data must stay below 0x8000 bytes, or its length would run into the stored bit.
std::string lzssBlock(const std::string &content)
{
    const std::string data = encodeBlockData(content);
    return blockWord(static_cast<std::uint16_t>(data.size())) + data;
}

std::string storedBlock(const std::string &content)
{
    return blockWord(static_cast<std::uint16_t>(StoredBit | content.size())) + content;
}

std::string lzssEncode(const std::string &content, std::size_t blockInput)
{
    // A block size of 0 would keep the loop below from advancing. At the upper bound, 28000
    // literals need 3500 flag bytes, and 31500 still fits below 0x8000.
    blockInput = std::clamp<std::size_t>(blockInput, 1, MaxBlockInput);
    std::string body;
    for (std::size_t at = 0; at < content.size(); at += blockInput) {
        const std::string chunk = content.substr(at, blockInput);
        const std::string data = encodeBlockData(chunk);
        // Both forms carry a word, so it is left out of the comparison. A lone "x" encodes to two
        // bytes, a flag and a literal, and is therefore stored.
        body += data.size() < chunk.size() ? blockWord(static_cast<std::uint16_t>(data.size())) + data
                                           : storedBlock(chunk);
    }
    return body;
}

std::string lzssEncodeStream(const std::string &content)
{
    return encodeBlockData(content);
}

Dat1FileSpec storedFile(const std::string &name, const std::string &content)
{
    return Dat1FileSpec(name, content, dat1format::AttributeStored);
}

// The real size has to be set here, because bytes() would otherwise take the size of the encoded
// body.
Dat1FileSpec lzssFile(const std::string &name, const std::string &content, std::size_t blockInput)
{
    return Dat1FileSpec(name, lzssEncode(content, blockInput), dat1format::AttributeLzssBlocks)
        .withRealSize(size32(content));
}

Dat1FileSpec lzssStreamFile(const std::string &name, const std::string &content, std::uint32_t attribute)
{
    return Dat1FileSpec(name, lzssEncodeStream(content), attribute).withRealSize(size32(content));
}

Dat1FileSpec smallestFile(const std::string &name, const std::string &content, std::uint32_t lzssAttribute)
{
    Dat1FileSpec packed = lzssAttribute == dat1format::AttributeLzssBlocks
        ? lzssFile(name, content)
        : lzssStreamFile(name, content, lzssAttribute);
    return packed.body.size() < content.size() ? packed : storedFile(name, content);
}

// Files added before any folder() call land in the root, which is created on this first use;
// m_current is still 0 then.
Dat1Builder::Folder &Dat1Builder::current()
{
    if (m_folders.empty())
        m_folders.push_back(Folder{dat1format::RootName, {}, {}, {}});
    return m_folders[m_current];
}

Dat1Builder &Dat1Builder::folder(const std::string &name)
{
    const auto found
        = std::find_if(m_folders.begin(), m_folders.end(), [&](const Folder &folder) { return folder.name == name; });
    // Taken before push_back invalidates the iterator. For a new name, the distance to the end is
    // already the index its folder will get.
    m_current = static_cast<std::size_t>(found - m_folders.begin());
    if (found == m_folders.end())
        m_folders.push_back(Folder{name, {}, {}, {}});
    return *this;
}

Dat1Builder &Dat1Builder::add(Dat1FileSpec file)
{
    current().files.push_back(std::move(file));
    return *this;
}

Dat1Builder &Dat1Builder::directoryCount(std::uint32_t value)
{
    m_directoryCount = value;
    return *this;
}

Dat1Builder &Dat1Builder::fileCount(std::uint32_t value)
{
    current().fileCount = value;
    return *this;
}

Dat1Builder &Dat1Builder::folderNameLength(std::uint8_t value)
{
    current().nameLength = value;
    return *this;
}

Dat1Builder &Dat1Builder::tail(std::string bytes)
{
    m_tail = std::move(bytes);
    return *this;
}

std::string Dat1Builder::bytes() const
{
    const auto folderCount = static_cast<std::uint32_t>(m_folders.size());
    std::string directory;
    appendU32BigEndian(directory, m_directoryCount.value_or(folderCount));
    // The engine's allocation hint, a zero word and a timestamp.
    appendU32BigEndian(directory, folderCount);
    appendU32BigEndian(directory, 0);
    appendU32BigEndian(directory, 0);
    for (const Folder &folder : m_folders) {
        directory.push_back(
            static_cast<char>(folder.nameLength.value_or(static_cast<std::uint8_t>(folder.name.size()))));
        directory += folder.name;
    }

    // Offsets count from the start of the archive, so the directory's full size is needed before
    // the first record is written. Names count with their real length, not an overridden one. A
    // root holding just "A.TXT" takes 16 + 2 + 16 + 22 bytes, and its body lands at 56.
    std::size_t directorySize = directory.size();
    for (const Folder &folder : m_folders) {
        directorySize += dat1format::ContentHeaderSize;
        for (const Dat1FileSpec &file : folder.files)
            directorySize += 1 + file.name.size() + dat1format::FileFieldsSize;
    }

    std::string bodies;
    for (const Folder &folder : m_folders) {
        const auto count = static_cast<std::uint32_t>(folder.files.size());
        appendU32BigEndian(directory, folder.fileCount.value_or(count));
        // The overridden count goes into the word before this one; this word keeps the true
        // number.
        appendU32BigEndian(directory, count);
        appendU32BigEndian(directory, dat1format::FileFieldsSize);
        appendU32BigEndian(directory, 0);
        for (const Dat1FileSpec &file : folder.files) {
            const auto landedAt = static_cast<std::uint32_t>(directorySize + bodies.size());
            bodies += file.body;
            // The whole attribute is compared, so a stored body under 0x21 gets its size, not 0,
            // in the packed size field.
            const bool stored = file.attribute == dat1format::AttributeStored;
            directory.push_back(
                static_cast<char>(file.nameLength.value_or(static_cast<std::uint8_t>(file.name.size()))));
            directory += file.name;
            appendU32BigEndian(directory, file.attribute);
            appendU32BigEndian(directory, file.offset.value_or(landedAt));
            appendU32BigEndian(directory, file.realSize.value_or(size32(file.body)));
            appendU32BigEndian(directory, file.packedSize.value_or(stored ? 0 : size32(file.body)));
        }
    }
    return directory + bodies + m_tail;
}

} // namespace testsupport
