#include "archive/lzss.h"

#include <algorithm>
#include <cstring>

namespace lzss {

namespace {

constexpr unsigned PositionMask = DictionarySize - 1;
// A flag byte is kept above this marker bit; when only the marker is left,
// the next byte of the block is a new flag byte.
constexpr unsigned FlagMarker = 0x100;
// A block word with this bit set leads stored bytes, as many as its other bits say.
constexpr unsigned StoredBit = 0x8000;
// The most a group of eight items can take from its block and give out.
constexpr std::uint32_t GroupInput = 1 + 8 * 2;
constexpr std::uint32_t GroupOutput = 8 * MaxMatch;

// Copies a reference inside the dictionary and moves the write position on.
inline void copyReference(unsigned char *dictionary, unsigned &write, unsigned from, unsigned length)
{
    const bool apart = from + length <= write || write + length <= from;
    if (apart && from + length <= DictionarySize && write + length <= DictionarySize) {
        std::memcpy(dictionary + write, dictionary + from, length);
        write = (write + length) & PositionMask;
        return;
    }
    // Byte by byte where the source runs into the bytes this copy writes, or
    // either side wraps around the end of the dictionary.
    for (unsigned i = 0; i < length; ++i) {
        dictionary[write] = dictionary[from];
        write = (write + 1) & PositionMask;
        from = (from + 1) & PositionMask;
    }
}

} // namespace

Decoder::Decoder(Framing framing, std::uint32_t packedSize, std::uint32_t realSize, Sink sink)
    : m_sink(std::move(sink)), m_framing(framing), m_realSize(realSize), m_budget(realSize)
{
    if (framing == Framing::Stream)
        startBlock(packedSize);
    else if (realSize == 0)
        m_phase = Phase::Ended; // the game reads no block word for an empty body
}

bool Decoder::feed(const unsigned char *data, std::size_t size)
{
    const unsigned char *in = data;
    const unsigned char *const end = data + size;
    while (in != end) {
        switch (m_phase) {
        case Phase::WordHigh:
            m_wordHigh = *in++;
            m_phase = Phase::WordLow;
            break;
        case Phase::WordLow: {
            const unsigned word = unsigned(m_wordHigh) << 8 | *in++;
            if (word & StoredBit) {
                m_blockLeft = word & ~StoredBit;
                m_phase = Phase::Stored;
                if (m_blockLeft == 0)
                    endBlock();
            } else {
                startBlock(word);
            }
            break;
        }
        case Phase::Stored:
            in = copyStored(in, end);
            break;
        case Phase::Block:
            in = decodeBlock(in, end);
            break;
        case Phase::Ended:
        case Phase::Damaged:
        case Phase::Stopped:
            return false;
        }
    }
    return m_phase != Phase::Ended && m_phase != Phase::Damaged && m_phase != Phase::Stopped;
}

Outcome Decoder::finish()
{
    if (m_phase == Phase::Stopped || !flush())
        return Outcome::Stopped;
    // Packed bytes that ran out before the real size came out, at a block word
    // or inside a block, leave the body short.
    if (m_phase != Phase::Ended || m_budget != 0) {
        m_phase = Phase::Damaged;
        return Outcome::Damaged;
    }
    return Outcome::Sound;
}

void Decoder::startBlock(std::uint32_t length)
{
    if (length == 0) {
        endBlock();
        return;
    }
    // The dictionary is about to be overwritten: what it still holds goes out first.
    if (!flush())
        return;
    std::memset(m_dictionary, DictionaryFill, DictionarySize);
    m_writePosition = FirstWritePosition;
    m_flags = 1;
    m_haveFirst = false;
    m_blockLeft = length;
    m_phase = Phase::Block;
}

void Decoder::endBlock()
{
    // A stream is one block; blocks follow one another until the real size is out.
    m_phase = m_framing == Framing::Stream || m_budget == 0 ? Phase::Ended : Phase::WordHigh;
}

bool Decoder::flush()
{
    if (m_pending == 0)
        return true;
    const unsigned start = (m_writePosition - m_pending) & PositionMask;
    const unsigned first = std::min<unsigned>(m_pending, DictionarySize - start);
    const bool taken
        = m_sink(m_dictionary + start, first) && (first == m_pending || m_sink(m_dictionary, m_pending - first));
    m_pending = 0;
    if (!taken)
        m_phase = Phase::Stopped;
    return taken;
}

const unsigned char *Decoder::copyStored(const unsigned char *in, const unsigned char *end)
{
    if (!flush())
        return end;
    const auto available = static_cast<std::uint32_t>(std::min<std::size_t>(end - in, m_blockLeft));
    const std::uint32_t taken = std::min(available, m_budget);
    if (taken > 0 && !m_sink(in, taken)) {
        m_phase = Phase::Stopped;
        return end;
    }
    m_budget -= taken;
    if (taken < available) {
        // More stored bytes than the real size leaves room for.
        m_phase = Phase::Damaged;
        return end;
    }
    m_blockLeft -= taken;
    if (m_blockLeft == 0)
        endBlock();
    return in + taken;
}

const unsigned char *Decoder::decodeBlock(const unsigned char *in, const unsigned char *end)
{
    // The hot loop works on locals and writes them back once.
    unsigned char *const dictionary = m_dictionary;
    unsigned flags = m_flags;
    unsigned write = m_writePosition;
    unsigned pending = m_pending;
    std::uint32_t budget = m_budget;
    std::uint32_t left = m_blockLeft;
    bool damaged = false;

    while (left > 0) {
        if (flags == 1) {
            if (pending > DictionarySize - GroupOutput) {
                m_writePosition = write;
                m_pending = pending;
                if (!flush())
                    return end;
                pending = 0;
            }
            // A whole group of eight items inside the block, the fed bytes and
            // the real size needs no check per item.
            if (left >= GroupInput && end - in >= GroupInput && budget >= GroupOutput) {
                unsigned group = *in++;
                const unsigned char *const groupStart = in;
                for (int item = 0; item < 8; ++item, group >>= 1) {
                    if (group & 1) {
                        dictionary[write] = *in++;
                        write = (write + 1) & PositionMask;
                        ++pending;
                        --budget;
                    } else {
                        const unsigned from = in[0] | (in[1] & 0xF0u) << 4;
                        const unsigned length = (in[1] & 0x0Fu) + MinMatch;
                        in += 2;
                        copyReference(dictionary, write, from, length);
                        pending += length;
                        budget -= length;
                    }
                }
                left -= 1 + static_cast<std::uint32_t>(in - groupStart);
                continue;
            }
            if (in == end)
                break;
            flags = *in++ | FlagMarker;
            --left;
            continue;
        }
        if (pending > DictionarySize - MaxMatch) {
            m_writePosition = write;
            m_pending = pending;
            if (!flush())
                return end;
            pending = 0;
        }
        if (flags & 1) {
            if (in == end)
                break;
            if (budget == 0) {
                damaged = true;
                break;
            }
            dictionary[write] = *in++;
            write = (write + 1) & PositionMask;
            ++pending;
            --budget;
            --left;
        } else {
            unsigned first;
            unsigned second;
            if (m_haveFirst) {
                if (in == end)
                    break;
                first = m_first;
                second = *in++;
                m_haveFirst = false;
                --left;
            } else if (left < 2) {
                // The reference is cut off by the end of its block.
                damaged = true;
                break;
            } else if (end - in < 2) {
                if (in == end)
                    break;
                m_first = *in++;
                m_haveFirst = true;
                --left;
                break;
            } else {
                first = in[0];
                second = in[1];
                in += 2;
                left -= 2;
            }
            const unsigned from = first | (second & 0xF0u) << 4;
            unsigned length = (second & 0x0Fu) + MinMatch;
            if (length > budget) {
                length = budget;
                damaged = true;
            }
            copyReference(dictionary, write, from, length);
            pending += length;
            budget -= length;
            if (damaged)
                break;
        }
        flags >>= 1;
    }

    m_flags = flags;
    m_writePosition = write;
    m_pending = pending;
    m_budget = budget;
    m_blockLeft = left;
    if (damaged) {
        m_phase = Phase::Damaged;
        return end;
    }
    if (left == 0)
        endBlock();
    return in;
}

BodyResult decodeBody(const platform::File &archive, Framing framing, std::uint64_t offset, std::uint32_t packedSize,
    std::uint32_t realSize, unsigned char *chunkBuffer, std::size_t chunkSize, const Sink &sink)
{
    Decoder decoder(framing, packedSize, realSize, sink);
    const std::uint64_t end = offset + packedSize;
    for (std::uint64_t position = offset; position < end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunkSize, end - position));
        if (!archive.readAt(chunkBuffer, want, position))
            return BodyResult::ReadFailed;
        position += want;
        if (!decoder.feed(chunkBuffer, want))
            break;
    }
    switch (decoder.finish()) {
    case Outcome::Sound:
        return BodyResult::Sound;
    case Outcome::Damaged:
        return BodyResult::Damaged;
    case Outcome::Stopped:
        break;
    }
    return BodyResult::Stopped;
}

} // namespace lzss
