#include "archive/bodyreader.h"

#include "archive/datformat.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

namespace {

std::unique_ptr<unsigned char[]> allocate(std::uint32_t size)
{
    // At least one byte, so an empty body still has a buffer to point at.
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[std::max<std::uint32_t>(size, 1)]);
}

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
        const std::uint64_t limit = m_position < m_bodyEnd ? m_bodyEnd : m_dataEnd;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(datformat::ChunkSize, limit > m_position ? limit - m_position : 0));
        if (want == 0)
            return Result::End;
        const auto got = m_archive.readSomeAt(m_buffer, want, m_position);
        if (!got)
            return Result::Failed;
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
        for (const unsigned char *p = stream.next_in - std::min<std::ptrdiff_t>(4, consumed); p < stream.next_in; ++p) {
            std::memmove(m_last, m_last + 1, 3);
            m_last[3] = *p;
        }
    }
    bool isZero() const { return (m_last[0] | m_last[1] | m_last[2] | m_last[3]) == 0; }

private:
    const unsigned char *m_start = nullptr;
    unsigned char m_last[4] = {1, 1, 1, 1};
};

Body inflateBody(const platform::File &archive, const BodyLocation &where, unsigned char *chunkBuffer,
    const std::function<void(std::uint32_t)> &onPercent)
{
    Body body;
    if (where.packedSize == 0) {
        // Nothing to inflate: only an empty file can come of it.
        if (where.realSize != 0)
            return body;
        body.content = allocate(0);
        body.state = body.content ? BodyState::Sound : BodyState::NoMemory;
        return body;
    }
    const std::uint64_t reachable = std::uint64_t(where.dataEnd) - where.offset;
    if (where.realSize > reachable * datformat::MaxInflateRatio + datformat::MaxInflateRatio)
        return body;

    body.content = allocate(where.realSize);
    if (!body.content) {
        body.state = BodyState::NoMemory;
        return body;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        body.content.reset();
        body.state = BodyState::SetupFailed;
        return body;
    }
    stream.next_out = body.content.get();
    stream.avail_out = where.realSize;

    ChunkFeeder feeder(archive, where, chunkBuffer);
    TrailerWatch trailer;
    unsigned char overflow[64];
    bool readFailed = false;
    int result = Z_OK;
    for (;;) {
        if (stream.avail_in == 0) {
            const auto fed = feeder.feed(stream);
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
        }
        trailer.before(stream);
        result = inflate(&stream, Z_PARTIAL_FLUSH);
        trailer.after(stream);
        if (!full && where.realSize > 0 && onPercent)
            onPercent(static_cast<std::uint32_t>(std::uint64_t(stream.total_out) * 100 / where.realSize));
        if (result != Z_OK || stream.total_out > where.realSize)
            break;
    }
    const bool complete = stream.total_out == where.realSize;
    const bool checksumSkipped = result == Z_DATA_ERROR && stream.msg
        && std::strcmp(stream.msg, "incorrect data check") == 0 && trailer.isZero();
    inflateEnd(&stream);

    if (readFailed) {
        body.content.reset();
        body.state = BodyState::Unreadable;
        return body;
    }
    if (complete && (result == Z_STREAM_END || checksumSkipped)) {
        body.state = BodyState::Sound;
        return body;
    }
    const std::uint32_t produced = static_cast<std::uint32_t>(std::min<uLong>(stream.total_out, where.realSize));
    std::memset(body.content.get() + produced, 0, where.realSize - produced);
    body.state = BodyState::Damaged;
    return body;
}

Body readStoredBody(const platform::File &archive, const BodyLocation &where)
{
    Body body;
    body.content = allocate(where.packedSize);
    if (!body.content) {
        body.state = BodyState::NoMemory;
        return body;
    }
    if (where.packedSize > 0 && !archive.readAt(body.content.get(), where.packedSize, where.offset)) {
        body.content.reset();
        return body;
    }
    body.state = BodyState::Sound;
    return body;
}

} // namespace

Body readBody(const platform::File &archive, const BodyLocation &where, unsigned char *chunkBuffer,
    const std::function<void(std::uint32_t)> &onPercent)
{
    if (where.offset > where.dataEnd || where.packedSize > where.dataEnd - where.offset)
        return {};
    if (where.packed)
        return inflateBody(archive, where, chunkBuffer, onPercent);
    return readStoredBody(archive, where);
}
