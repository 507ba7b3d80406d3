#pragma once
// The LZSS of Fallout 1 archive bodies, decoded as a stream, framed as the
// game's own reader frames it.
//
// A body of attribute 0x40 is a run of blocks, each led by a big-endian 16-bit
// word:
//   - high bit set: `word & 0x7FFF` bytes follow, stored as they are;
//   - high bit clear: `word` bytes of LZSS data follow;
//   - 0 (or 0x8000) is a block that holds nothing; it does not end the body.
// The game's archives have every block but the last decode to 16,384 bytes;
// the decoder joins whatever the blocks give, as the game's whole-body read
// does. The body ends when its real size has been produced: the packed bytes
// after that point are not read.
// A body of attribute 0x10 (or 0) is one LZSS block of its whole packed size,
// with no word before it.
//
// Each LZSS block starts afresh: a 4,096-byte dictionary filled with spaces,
// written from position 4078, and no flag byte. A flag byte governs the next
// eight items, lowest bit first: a set bit is one literal byte, a clear bit a
// two-byte reference b0 b1 to dictionary position b0 | (b1 & 0xF0) << 4 for
// (b1 & 0x0F) + 3 bytes. Literal and copied bytes go to the output and into
// the dictionary; stored blocks bypass the dictionary.
//
// A body is sound when it decodes to exactly its real size within its packed
// bytes, ending at the end of a block. Everything else (fewer bytes, a block
// that gives more than the real size leaves room for, a block or an item cut
// off by the end of the packed bytes, a lone byte of a block word) makes it
// damaged.
//
// Memory stays bounded whatever the body claims: the decoder holds nothing but
// its dictionary, which doubles as its output buffer, and is fed the packed
// bytes in chunks of any size.

#include "platform/fileio.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lzss {

inline constexpr std::size_t DictionarySize = 4096;
inline constexpr std::size_t MinMatch = 3;
inline constexpr std::size_t MaxMatch = 18;
inline constexpr std::size_t FirstWritePosition = DictionarySize - MaxMatch;
inline constexpr unsigned char DictionaryFill = 0x20;
// A two-byte reference gives at most 18 bytes and every eight of them cost a
// flag byte: a body never decodes to more than 9 times its packed size. A
// larger real size is a lie not worth a buffer.
inline constexpr std::uint64_t MaxExpansion = 9;

// Receives the next decoded bytes, in order: LZSS output in pieces of at most
// DictionarySize bytes, stored bytes straight from the fed chunk. Returning
// false stops the decoding for good: the caller cancelled, or could not take
// the bytes.
using Sink = std::function<bool(const unsigned char *data, std::size_t size)>;

// How a body's packed bytes are laid out.
enum class Framing : std::uint8_t {
    // A run of blocks, each led by its word (attribute 0x40).
    Blocks,
    // One LZSS block of the whole packed size, without a word (attribute 0x10, and 0).
    Stream,
};

enum class Outcome {
    // Exactly the real size came out, within the packed bytes.
    Sound,
    // Anything else; the sink got the bytes decoded before the fault, never
    // more than the real size.
    Damaged,
    // The sink returned false.
    Stopped,
};

class Decoder
{
public:
    // Hands at most `realSize` bytes to `sink`. `packedSize` is the length of
    // a stream's one block; blocks carry their own lengths.
    Decoder(Framing framing, std::uint32_t packedSize, std::uint32_t realSize, Sink sink);
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    // Decodes the next `size` packed bytes. Returns true while more input is
    // wanted; false once the body has ended, is found damaged or the sink
    // stopped it. The bytes are not kept after the call.
    bool feed(const unsigned char *data, std::size_t size);
    // Call once after the last packed byte: hands over the decoded bytes still
    // held and tells how the body came out.
    Outcome finish();

    // Decoded bytes so far, handed over or still held.
    std::uint32_t produced() const { return m_realSize - m_budget; }

private:
    enum class Phase : std::uint8_t { WordHigh, WordLow, Stored, Block, Ended, Damaged, Stopped };

    void startBlock(std::uint32_t length);
    void endBlock();
    const unsigned char *decodeBlock(const unsigned char *in, const unsigned char *end);
    const unsigned char *copyStored(const unsigned char *in, const unsigned char *end);
    bool flush();

    Sink m_sink;
    Framing m_framing;
    std::uint32_t m_realSize;
    // Bytes the body may still produce before it exceeds its real size.
    std::uint32_t m_budget;
    Phase m_phase = Phase::WordHigh;
    unsigned char m_wordHigh = 0;
    // Packed bytes left in the current block.
    std::uint32_t m_blockLeft = 0;
    // The flag byte's unused bits above a marker bit; 1 when a new one is due.
    unsigned m_flags = 1;
    // The first byte of a reference whose second byte comes with the next feed.
    bool m_haveFirst = false;
    unsigned char m_first = 0;
    unsigned m_writePosition = FirstWritePosition;
    // Bytes written into the dictionary and not yet handed to the sink.
    unsigned m_pending = 0;
    unsigned char m_dictionary[DictionarySize];
};

enum class BodyResult {
    Sound,
    Damaged,
    Stopped,
    // The packed bytes could not be read from the file.
    ReadFailed,
};

// Decodes the body of `packedSize` bytes at `offset` in `archive`, reading it
// in chunks through `chunkBuffer` (`chunkSize` bytes, owned by the caller), and
// hands the decoded bytes to `sink`. Reads nothing outside the packed bytes;
// the caller checks beforehand that they lie inside the file.
BodyResult decodeBody(const platform::File &archive, Framing framing, std::uint64_t offset, std::uint32_t packedSize,
    std::uint32_t realSize, unsigned char *chunkBuffer, std::size_t chunkSize, const Sink &sink);

} // namespace lzss
