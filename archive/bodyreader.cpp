/*
 * Turns a body's place in the archive into its content and a verdict on it. A plausibility test
 * comes first, then the body goes one of three ways: LZSS decoding, zlib inflating, or a plain
 * copy of stored bytes. Reading whole tries libdeflate first and falls back to the streaming zlib
 * loop, which settles the cases the fast path does not accept. Verifying is streaming with a sink
 * that only counts. The calls of one reader share its chunk and output buffers, so they must not
 * overlap.
 */
#include "archive/bodyreader.h"

#include "archive/dat2format.h"
#include "archive/daterrors.h"
#include "archive/lzss.h"

#include <algorithm>
#include <cstring>
#include <libdeflate.h>
#include <new>
#include <zlib.h>

namespace {

// Size of m_output, and so the largest piece that the stored copy and the zlib loop hand to a sink
// at once.
constexpr std::size_t OutputChunk = 256 * 1024;

// Feeds a zlib stream from the archive, chunk by chunk. Reading is not bounded
// by the packed size (the stream's own end marks the body's end), only by the
// data area; the first chunks stop at the packed size so small bodies cost one
// small read.
class ChunkFeeder
{
public:
    ChunkFeeder(const platform::File &archive, const BodyLocation &where, unsigned char *buffer)
        : m_archive(archive),
          m_buffer(buffer),
          m_position(where.offset),
          m_bodyEnd(std::uint64_t(where.offset) + where.packedSize),
          m_dataEnd(where.dataEnd)
    { }

    enum class Result { Fed, End, Failed };

    Result feed(z_stream &stream)
    {
        // Up to the packed end a read stops there; once that point is reached, the limit moves out
        // to the end of the data area. A stream that runs past its packed size is therefore still
        // fed.
        const std::uint64_t limit = m_position < m_bodyEnd ? m_bodyEnd : m_dataEnd;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(dat2format::ChunkSize, limit > m_position ? limit - m_position : 0));
        if (want == 0)
            return Result::End;
        const auto got = m_archive.readSomeAt(m_buffer, want, m_position);
        if (!got)
            return Result::Failed;
        // A read of nothing means the archive ended before the data area did. It counts as the end
        // of input, not as a failed read, so the body is judged Damaged rather than Unreadable.
        if (*got == 0)
            return Result::End;
        m_position += *got;
        stream.next_in = m_buffer;
        stream.avail_in = static_cast<uInt>(*got);
        return Result::Fed;
    }

private:
    const platform::File &m_archive;
    unsigned char *m_buffer;
    std::uint64_t m_position;
    std::uint64_t m_bodyEnd;
    std::uint64_t m_dataEnd;
};

// The last four input bytes inflate consumed: after a checksum failure they
// are the stream's trailer.
class TrailerWatch
{
public:
    void before(const z_stream &stream) { m_start = stream.next_in; }
    void after(const z_stream &stream)
    {
        const std::ptrdiff_t consumed = stream.next_in - m_start;
        // Shifts the new bytes in one at a time, so a trailer split over two chunks is still put
        // together: three bytes from one call and one from the next leave all four in m_last, in
        // order.
        for (const unsigned char *p = stream.next_in - std::min<std::ptrdiff_t>(4, consumed); p < stream.next_in; ++p) {
            std::memmove(m_last, m_last + 1, 3);
            m_last[3] = *p;
        }
    }
    bool isZero() const { return (m_last[0] | m_last[1] | m_last[2] | m_last[3]) == 0; }

private:
    const unsigned char *m_start = nullptr;
    // Starts as ones so that a stream with fewer than four bytes consumed cannot pass for one with
    // a zero trailer.
    unsigned char m_last[4] = {1, 1, 1, 1};
};

// What zlib's inflateInit accepts as a header with a 32 KB window and no
// preset dictionary, so the fast path gives exactly its verdicts.
bool isPlainZlibHeader(const unsigned char *p)
{
    // The two bytes, read big-endian, must divide by 31; the method must be 8 (deflate), the
    // window code 7 (32 KB), and the dictionary bit clear. For example 0x78 0x9C is 30876 = 31 *
    // 996 and passes.
    return (p[0] * 256u + p[1]) % 31 == 0 && (p[0] & 0x0F) == 8 && (p[0] >> 4) == 7 && (p[1] & 0x20) == 0;
}

// The percentages a chunk-by-chunk inflate would have reported, for a body
// that was inflated in one call.
void reportWholePercents(const BodyLocation &where, const BodyReader::PercentFn &onPercent)
{
    if (!onPercent || where.realSize == 0)
        return;
    // The packed size is rounded up to whole chunks, as a last partial chunk also made a report.
    // Three chunks give 33, 66 and 100.
    const std::uint64_t chunks = std::max<std::uint64_t>(
        1, (std::uint64_t(where.packedSize) + dat2format::ChunkSize - 1) / dat2format::ChunkSize);
    for (std::uint64_t i = 1; i <= chunks; ++i)
        onPercent(static_cast<std::uint32_t>(i * 100 / chunks));
}

} // namespace

bool ByteBuffer::resize(std::size_t size)
{
    if (size > m_capacity) {
        std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[size]);
        if (!grown)
            return false;
        // Only the bytes in use are carried over; those beyond them stay uninitialized until the
        // caller writes them. Clearing the buffer before growing it avoids this copy.
        if (m_size > 0)
            std::memcpy(grown.get(), m_data.get(), m_size);
        m_data = std::move(grown);
        m_capacity = size;
    }
    m_size = size;
    return true;
}

bool ByteBuffer::append(const unsigned char *bytes, std::size_t length)
{
    const std::size_t at = m_size;
    if (at + length > m_capacity) {
        // At least doubling keeps the number of copies low over many small appends: with 90 of 100
        // bytes used, adding 20 grows to 200, not 110. `bytes` must not point into this buffer,
        // since growing frees the old storage.
        const std::size_t wanted = std::max(at + length, m_capacity * 2);
        const std::size_t kept = m_size;
        if (!resize(wanted))
            return false;
        // resize() set the size to the whole new capacity; the real one is put back, as only the
        // capacity was wanted.
        m_size = kept;
    }
    if (length > 0)
        std::memcpy(m_data.get() + at, bytes, length);
    m_size = at + length;
    return true;
}

bool bodyIsPlausible(const BodyLocation &where)
{
    // The offset is tested first so that the subtraction cannot wrap below zero. With offset 100
    // and data ending at 150, a packed size of 60 is refused because only 50 bytes remain.
    if (where.offset > where.dataEnd || where.packedSize > where.dataEnd - where.offset)
        return false;
    if (!where.packed)
        return true;
    if (where.packedSize == 0)
        return where.realSize == 0; // nothing to inflate: only an empty file can come of it
    // The LZSS decoder is given just the packed bytes, so they alone bound the real size. The zlib
    // bound below counts everything up to the end of the data area, because the feeder may read
    // that far.
    if (where.lzss)
        return where.realSize <= std::uint64_t(where.packedSize) * lzss::MaxExpansion;
    const std::uint64_t reachable = where.dataEnd - where.offset;
    return where.realSize <= reachable * dat2format::MaxInflateRatio + dat2format::MaxInflateRatio;
}

std::string bodyProblem(BodyState state)
{
    switch (state) {
    case BodyState::Sound:
    case BodyState::Stopped:
        return {};
    case BodyState::Damaged:
        return "compressed body is damaged: it does not inflate to exactly its real size, or its checksum does not "
               "match";
    case BodyState::Unreadable:
        return "body lies outside the data area, claims a real size it cannot hold, or cannot be read";
    case BodyState::NoMemory:
        return datErrorMessage(DatError::NoMemory);
    case BodyState::SetupFailed:
        return datErrorMessage(DatError::Fatal);
    }
    return {};
}

BodyReader::BodyReader()
    : m_decompressor(libdeflate_alloc_decompressor()),
      m_chunk(new unsigned char[dat2format::ChunkSize]),
      m_output(new unsigned char[OutputChunk])
{ }

BodyReader::~BodyReader()
{
    // The pointer is null when the allocation failed, which libdeflate accepts here;
    // inflateWhole() then goes straight to zlib.
    libdeflate_free_decompressor(m_decompressor);
}

BodyState BodyReader::readWhole(
    const platform::File &archive, const BodyLocation &where, ByteBuffer &content, const PercentFn &onPercent)
{
    content.clear();
    if (!bodyIsPlausible(where))
        return BodyState::Unreadable;
    // Room for the whole content first: what the body really gives never needs more.
    if (!content.resize(where.packed ? where.realSize : where.packedSize))
        return BodyState::NoMemory;
    // Empties the buffer but keeps its capacity, so the appends below start at zero and need no
    // further allocation for a body that keeps to its real size.
    content.clear();
    if (where.packed && where.lzss)
        return decodeLzss(archive, where,
            [&content](const unsigned char *data, std::size_t length) { return content.append(data, length); });
    if (where.packed && where.packedSize > 0)
        return inflateWhole(archive, where, content, onPercent);
    // Stored bodies come here, and also a packed one of zero bytes, which the plausibility test
    // let through only with a real size of zero: it reads nothing and is Sound.
    content.resize(where.packedSize);
    if (where.packedSize > 0 && !archive.readAt(content.data(), content.size(), where.offset)) {
        content.clear();
        return BodyState::Unreadable;
    }
    return BodyState::Sound;
}

BodyState BodyReader::inflateWhole(
    const platform::File &archive, const BodyLocation &where, ByteBuffer &content, const PercentFn &onPercent)
{
    // One call of libdeflate for an ordinary stream whose bytes lie within its
    // packed size; anything else takes zlib's path, which gives the verdict.
    if (m_decompressor && where.packedSize >= 6) {
        if (!m_packed.resize(where.packedSize))
            return BodyState::NoMemory;
        if (!archive.readAt(m_packed.data(), m_packed.size(), where.offset))
            return BodyState::Unreadable;
        if (isPlainZlibHeader(m_packed.data())) {
            // Cannot fail: readWhole() has already made room for the real size.
            content.resize(where.realSize);
            std::size_t inUsed = 0;
            std::size_t outUsed = 0;
            const libdeflate_result result = libdeflate_deflate_decompress_ex(m_decompressor, m_packed.data() + 2,
                m_packed.size() - 2, content.data(), content.size(), &inUsed, &outUsed);
            // The trailer must lie within the packed bytes too. With 20 packed bytes, 14 used by
            // the deflate data just fit (2 + 14 + 4); with 15, zlib takes over and may read on
            // past the packed size.
            if (result == LIBDEFLATE_SUCCESS && outUsed == where.realSize && 2 + inUsed + 4 <= m_packed.size()) {
                const unsigned char *end = m_packed.data() + 2 + inUsed;
                const std::uint32_t trailer
                    = std::uint32_t(end[0]) << 24 | std::uint32_t(end[1]) << 16 | std::uint32_t(end[2]) << 8 | end[3];
                if (trailer == 0 || trailer == libdeflate_adler32(1, content.data(), content.size())) {
                    reportWholePercents(where, onPercent);
                    return BodyState::Sound;
                }
            }
        }
        // Drops what the fast path wrote, or zlib's output would be appended after it. No
        // percentages have been reported yet, so none are shown twice.
        content.clear();
    }
    return inflateStreaming(
        archive, where,
        [&content](const unsigned char *data, std::size_t length) { return content.append(data, length); }, onPercent);
}

BodyState BodyReader::stream(
    const platform::File &archive, const BodyLocation &where, const Sink &sink, const PercentFn &onPercent)
{
    if (!bodyIsPlausible(where))
        return BodyState::Unreadable;
    if (where.packed && where.lzss)
        return decodeLzss(archive, where, sink);
    if (where.packed && where.packedSize > 0)
        return inflateStreaming(archive, where, sink, onPercent);
    // 600 KB goes out as 256, 256 and 88 KB. Stored bodies report no percentages.
    for (std::uint64_t done = 0; done < where.packedSize;) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(OutputChunk, where.packedSize - done));
        if (!archive.readAt(m_output.get(), part, where.offset + done))
            return BodyState::Unreadable;
        if (!sink(m_output.get(), part))
            return BodyState::Stopped;
        done += part;
    }
    return BodyState::Sound;
}

BodyState BodyReader::verify(
    const platform::File &archive, const BodyLocation &where, const std::function<bool()> &keepGoing)
{
    std::uint64_t sinceCheckpoint = 0;
    return stream(archive, where, [&](const unsigned char *, std::size_t length) {
        sinceCheckpoint += length;
        // Counts output since the last question, so a body smaller than CheckpointBytes never
        // asks. A false answer ends the read as Stopped.
        if (sinceCheckpoint < CheckpointBytes)
            return true;
        sinceCheckpoint = 0;
        return !keepGoing || keepGoing();
    });
}

BodyState BodyReader::inflateStreaming(
    const platform::File &archive, const BodyLocation &where, const Sink &sink, const PercentFn &onPercent)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return BodyState::SetupFailed;

    ChunkFeeder feeder(archive, where, m_chunk.get());
    TrailerWatch trailer;
    unsigned char overflow[64];
    bool readFailed = false;
    bool stopped = false;
    int result = Z_OK;
    for (;;) {
        if (stream.avail_in == 0) {
            const auto fed = feeder.feed(stream);
            // Input that runs out before the stream's end leaves a result that is neither
            // Z_STREAM_END nor a checksum error, so the body ends as Damaged, or as Unreadable if
            // the read failed.
            if (fed != ChunkFeeder::Result::Fed) {
                readFailed = fed == ChunkFeeder::Result::Failed;
                result = Z_BUF_ERROR;
                break;
            }
        }
        const bool full = stream.total_out == where.realSize;
        if (full) {
            // All content is out; run on into a scratch buffer to reach the
            // stream's end and its checksum, and to catch a stream that is longer.
            stream.next_out = overflow;
            stream.avail_out = sizeof overflow;
        } else {
            stream.next_out = m_output.get();
            // Capped at what is still missing, so total_out lands exactly on the real size and the
            // next round switches to the scratch buffer. The sink never gets a byte beyond the
            // real size.
            stream.avail_out
                = static_cast<uInt>(std::min<std::uint64_t>(OutputChunk, where.realSize - stream.total_out));
        }
        const uLong before = stream.total_out;
        trailer.before(stream);
        result = inflate(&stream, Z_PARTIAL_FLUSH);
        trailer.after(stream);
        if (!full && stream.total_out > before && !sink(m_output.get(), stream.total_out - before)) {
            stopped = true;
            break;
        }
        if (!full && where.realSize > 0 && onPercent)
            onPercent(static_cast<std::uint32_t>(std::uint64_t(stream.total_out) * 100 / where.realSize));
        if (result != Z_OK || stream.total_out > where.realSize)
            break;
    }
    const bool complete = stream.total_out == where.realSize;
    // zlib gives Z_DATA_ERROR for broken deflate data and for a wrong checksum alike; only the
    // message tells them apart. A zero trailer then means that no checksum was stored.
    const bool checksumSkipped = result == Z_DATA_ERROR && stream.msg
        && std::strcmp(stream.msg, "incorrect data check") == 0 && trailer.isZero();
    inflateEnd(&stream);

    // A stop or a failed read comes before any verdict on the content, since the stream was not
    // followed to its end.
    if (stopped)
        return BodyState::Stopped;
    if (readFailed)
        return BodyState::Unreadable;
    if (complete && (result == Z_STREAM_END || checksumSkipped))
        return BodyState::Sound;
    return BodyState::Damaged;
}

BodyState BodyReader::decodeLzss(const platform::File &archive, const BodyLocation &where, const Sink &sink)
{
    // LZSS reads only the packed bytes, so the body's bounds are its own.
    switch (lzss::decodeBody(archive, where.framing, where.offset, where.packedSize, where.realSize, m_chunk.get(),
        dat2format::ChunkSize, sink)) {
    case lzss::BodyResult::Sound:
        return BodyState::Sound;
    case lzss::BodyResult::Damaged:
        return BodyState::Damaged;
    case lzss::BodyResult::Stopped:
        return BodyState::Stopped;
    case lzss::BodyResult::ReadFailed:
        break;
    }
    return BodyState::Unreadable;
}
