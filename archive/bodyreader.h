#pragma once
// Reads entries' bodies back: a stored body as it stands, a compressed one
// inflated. It also tells a sound body from a damaged one, which the format
// itself never does: a compressed body is sound when it inflates to exactly
// its real size and its Adler-32 matches, or is four zero bytes (no checksum
// stored). Memory stays bounded: bodies up to WholeBodyLimit are inflated
// whole in one call, larger ones are streamed in chunks.

#include "archive/lzss.h"
#include "platform/fileio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct libdeflate_decompressor;

// A byte buffer that grows without zeroing what it adds: a body is written
// over those bytes at once, and it is reused from body to body.
class ByteBuffer
{
public:
    ByteBuffer() = default;
    ByteBuffer(ByteBuffer &&other) noexcept { *this = std::move(other); }
    ByteBuffer &operator=(ByteBuffer &&other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    unsigned char *data() { return m_data.get(); }
    const unsigned char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    // False, and nothing changed, when the memory cannot be had.
    bool resize(std::size_t size);
    bool append(const unsigned char *bytes, std::size_t length);
    void clear() { m_size = 0; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

struct BodyLocation {
    bool packed = false;
    // A packed body is LZSS-compressed (Fallout 1), not a zlib stream...
    bool lzss = false;
    // ... in blocks or as one stream.
    lzss::Framing framing = lzss::Framing::Blocks;
    std::uint32_t realSize = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t offset = 0;
    // Where the data area ends: no body reaches past it.
    std::uint64_t dataEnd = 0;
};

enum class BodyState {
    Sound,
    // Fewer bytes than the real size came out, more would have, or the
    // checksum does not match; the bytes that did come out were delivered.
    Damaged,
    // The body lies outside the data area, claims a size it cannot give, or a
    // read failed: nothing usable was read.
    Unreadable,
    NoMemory,
    // zlib could not be set up.
    SetupFailed,
    // The consumer asked to stop.
    Stopped,
};

class BodyReader
{
public:
    // Bodies up to this real size are read whole; larger ones are streamed.
    static constexpr std::uint32_t WholeBodyLimit = 64u << 20;
    // A consumer that streams a body hears from the reader at least this often.
    static constexpr std::uint64_t CheckpointBytes = 16u << 20;

    // Gets the next piece of content; false stops the read (Stopped).
    using Sink = std::function<bool(const unsigned char *data, std::size_t length)>;
    // Hears the share of a compressed body inflated so far, after each chunk.
    using PercentFn = std::function<void(std::uint32_t percent)>;

    BodyReader();
    ~BodyReader();
    BodyReader(const BodyReader &) = delete;
    BodyReader &operator=(const BodyReader &) = delete;

    // Reads a body of at most WholeBodyLimit real bytes into `content`, which
    // holds what came out (the real size when sound). Used from one thread at
    // a time; each thread has its own reader.
    BodyState readWhole(
        const platform::File &archive, const BodyLocation &where, ByteBuffer &content, const PercentFn &onPercent = {});

    // Streams a body of any size to `sink` in bounded pieces.
    BodyState stream(
        const platform::File &archive, const BodyLocation &where, const Sink &sink, const PercentFn &onPercent = {});

    // Whether a body is sound, without keeping its content; `keepGoing` is
    // asked at every CheckpointBytes of output.
    BodyState verify(const platform::File &archive, const BodyLocation &where, const std::function<bool()> &keepGoing);

private:
    BodyState inflateWhole(
        const platform::File &archive, const BodyLocation &where, ByteBuffer &content, const PercentFn &onPercent);
    BodyState inflateStreaming(
        const platform::File &archive, const BodyLocation &where, const Sink &sink, const PercentFn &onPercent);
    BodyState decodeLzss(const platform::File &archive, const BodyLocation &where, const Sink &sink);

    libdeflate_decompressor *m_decompressor = nullptr;
    std::unique_ptr<unsigned char[]> m_chunk;
    std::unique_ptr<unsigned char[]> m_output;
    ByteBuffer m_packed;
};

inline bool isUsable(BodyState state)
{
    return state == BodyState::Sound || state == BodyState::Damaged;
}

// A body's place and sizes are possible at all: it lies inside the data area,
// and a compressed one could inflate to its real size.
bool bodyIsPlausible(const BodyLocation &where);

// Why a body in `state` cannot be read back whole; empty when it can, or when
// the reading was stopped.
std::string bodyProblem(BodyState state);
