#include "archive/bodydeflate.h"

#include "archive/dat2format.h"
#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libdeflate.h>
#include <new>
#include <utility>

namespace bodydeflate {

namespace {

// The most one deflate call writes for one chunk of input: the chunk as
// stored blocks with their headers, a flush marker, the stream's header and
// trailer, with room to spare. As long as a call has at least this much room
// it behaves exactly as it would with all the file's room in one buffer.
constexpr std::size_t MostPerCall = dat2format::ChunkSize + dat2format::ChunkSize / 8;

// Percentages a held file gathers before they go ahead of its body: one per 64 KB of input.
constexpr std::size_t PercentsAhead = 16;

// A disk file's bytes.
class FileInput : public Input
{
public:
    explicit FileInput(const platform::File &file) : m_file(file) { }
    std::optional<std::size_t> readSomeAt(void *buffer, std::size_t length, std::uint64_t offset) override
    {
        return m_file.readSomeAt(buffer, length, offset);
    }

private:
    const platform::File &m_file;
};

// The body's bytes at given offsets, read a block at a time.
class BlockReader
{
public:
    // `block` has room for ReadBlockSize bytes.
    BlockReader(Input &file, std::uint64_t size, unsigned char *block) : m_file(file), m_size(size), m_block(block) { }

    // The `length` bytes at `offset`; nothing when they cannot be read, and
    // then `failure` and `error` say why.
    const unsigned char *bytesAt(std::uint64_t offset, std::size_t length)
    {
        if (offset >= m_blockOffset && offset + length <= m_blockOffset + m_blockLength)
            return m_block + (offset - m_blockOffset);
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(ReadBlockSize, m_size - offset));
        const auto got = m_file.readSomeAt(m_block, want, offset);
        if (!got) {
            failure = Ending::ReadFailed;
            error = errno;
            return nullptr;
        }
        m_blockOffset = offset;
        m_blockLength = *got;
        if (*got < length) {
            failure = Ending::Shrunk;
            return nullptr;
        }
        return m_block;
    }

    Ending failure = Ending::ReadFailed;
    int error = 0;

private:
    Input &m_file;
    std::uint64_t m_size;
    unsigned char *m_block;
    std::uint64_t m_blockOffset = 0;
    std::size_t m_blockLength = 0;
};

// The events of one file. A streamed file's go to the sink as soon as each
// piece is full; a held file's all at its end, so that a body that does not
// pay is never handed over in its deflated form.
class FileEvents
{
public:
    FileEvents(Sink &sink, PiecePool &pool, bool streamed) : m_sink(sink), m_pool(pool), m_streamed(streamed) { }
    ~FileEvents()
    {
        for (Event &event : m_events)
            m_pool.give(std::move(event.piece));
        dropHeld();
    }
    FileEvents(const FileEvents &) = delete;
    FileEvents &operator=(const FileEvents &) = delete;

    bool streamed() const { return m_streamed; }
    // False when the sink wants no more of this file.
    bool percent(std::uint64_t taken, std::uint64_t size)
    {
        m_percents.push_back(static_cast<std::uint8_t>(taken * 100 / size));
        // A held file's percentages go ahead of its body now and then, so the
        // progress window moves while a large file is deflated.
        if (m_streamed || m_percents.size() < PercentsAhead)
            return true;
        Event progress;
        progress.kind = EventKind::Progress;
        progress.percents = std::move(m_percents);
        m_percents.clear();
        m_events.push_back(std::move(progress));
        return deliver();
    }

    // False when the sink wants no more of this file.
    bool add(Event event)
    {
        event.percents = std::move(m_percents);
        m_percents.clear();
        m_events.push_back(std::move(event));
        return !m_streamed || deliver();
    }
    bool addBytes(Piece piece)
    {
        Event event;
        event.kind = EventKind::Bytes;
        event.piece = std::move(piece);
        return add(std::move(event));
    }
    // Deflated output: handed over at once when streamed, kept until the end otherwise.
    bool addDeflated(Piece piece)
    {
        if (m_streamed)
            return addBytes(std::move(piece));
        m_held.push_back(std::move(piece));
        return true;
    }
    // Hands over the deflated output kept so far.
    bool releaseHeld()
    {
        for (Piece &piece : m_held)
            if (!addBytes(std::move(piece)))
                return false;
        m_held.clear();
        return true;
    }
    void dropHeld()
    {
        for (Piece &piece : m_held)
            m_pool.give(std::move(piece));
        m_held.clear();
    }
    void finish(Ending ending, int error = 0)
    {
        if (ending == Ending::Stopped)
            return;
        Event event;
        event.kind = EventKind::Finished;
        event.ending = ending;
        event.error = error;
        add(std::move(event));
        deliver();
    }

private:
    bool deliver()
    {
        if (m_events.empty())
            return true;
        const bool wanted = m_sink.deliver(m_events);
        m_events.clear();
        return wanted;
    }

    Sink &m_sink;
    PiecePool &m_pool;
    bool m_streamed;
    std::vector<std::uint8_t> m_percents;
    std::vector<Event> m_events;
    std::vector<Piece> m_held;
};

// Gives deflate its output room in pieces, but always as much as the loop
// with one buffer of the file's size would give: the whole rest of that
// room, or at least what one call can use.
class DeflateOutput
{
public:
    DeflateOutput(FileEvents &events, PiecePool &pool, std::uint64_t size)
        : m_events(events), m_pool(pool), m_size(size)
    { }
    ~DeflateOutput() { m_pool.give(std::move(m_current)); }
    DeflateOutput(const DeflateOutput &) = delete;
    DeflateOutput &operator=(const DeflateOutput &) = delete;

    // False when memory ran out or the sink wants no more.
    bool prepare(z_stream &stream)
    {
        const std::uint64_t room = m_size - stream.total_out;
        const std::size_t free = m_current.capacity - m_current.used;
        if (room > 0 && free < std::min<std::uint64_t>(room, MostPerCall)) {
            Piece full = std::exchange(m_current, {});
            if (full.used > 0 && !m_events.addDeflated(std::move(full)))
                return false;
            m_pool.give(std::move(full));
            m_current = m_pool.take(static_cast<std::size_t>(std::min<std::uint64_t>(PieceSize, room)));
            if (!m_current.bytes) {
                noMemory = true;
                return false;
            }
        }
        stream.next_out = m_current.bytes.get() + m_current.used;
        stream.avail_out = static_cast<uInt>(std::min<std::uint64_t>(m_current.capacity - m_current.used, room));
        return true;
    }
    void account(const z_stream &stream)
    {
        m_current.used = static_cast<std::size_t>(stream.next_out - m_current.bytes.get());
    }
    bool flush()
    {
        Piece last = std::exchange(m_current, {});
        if (last.used == 0) {
            m_pool.give(std::move(last));
            return true;
        }
        return m_events.addDeflated(std::move(last));
    }

    bool noMemory = false;

private:
    FileEvents &m_events;
    PiecePool &m_pool;
    std::uint64_t m_size;
    Piece m_current;
};

enum class Deflated { Smaller, NotSmaller, Failed };

// The loop of the single-threaded import, call for call: a chunk of up to
// 64 KB, deflate with Z_PARTIAL_FLUSH, Z_FINISH once all is taken, a
// percentage after each round, and giving up as soon as the output would
// fill the file's size.
template <typename Input>
Deflated deflateBody(z_stream &stream, std::uint64_t size, Input input, FileEvents &events, DeflateOutput &output,
    const Sink &sink, Ending &failure)
{
    std::uint64_t taken = 0;
    int result = Z_OK;
    auto call = [&](int flush) {
        if (!output.prepare(stream)) {
            failure = output.noMemory ? Ending::NoMemory : Ending::Stopped;
            return false;
        }
        result = deflate(&stream, flush);
        output.account(stream);
        return true;
    };
    do {
        if (stream.avail_in == 0 && taken < size) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(dat2format::ChunkSize, size - taken));
            const unsigned char *chunk = input(taken, want);
            if (!chunk)
                return Deflated::Failed;
            stream.next_in = const_cast<Bytef *>(chunk);
            stream.avail_in = static_cast<uInt>(want);
            taken += want;
        }
        if (!call(Z_PARTIAL_FLUSH))
            return Deflated::Failed;
        if (result == Z_OK && taken == size && stream.avail_in == 0 && !call(Z_FINISH))
            return Deflated::Failed;
        // The output reached the file's size before the end: deflating does not pay.
        if (stream.total_out == size && result != Z_STREAM_END)
            return Deflated::NotSmaller;
        if (!events.percent(taken, size) || sink.stopped()) {
            failure = Ending::Stopped;
            return Deflated::Failed;
        }
    } while (result == Z_OK);
    if (result != Z_STREAM_END || stream.total_out >= size)
        return Deflated::NotSmaller;
    return Deflated::Smaller;
}

// Reads the whole file again as its stored body, piece by piece.
bool readStored(Input &source, std::uint64_t size, FileEvents &events, PiecePool &pool, Ending &failure, int &error)
{
    for (std::uint64_t offset = 0; offset < size;) {
        Piece piece = pool.take(static_cast<std::size_t>(std::min<std::uint64_t>(PieceSize, size - offset)));
        if (!piece.bytes) {
            failure = Ending::NoMemory;
            return false;
        }
        const auto got = source.readSomeAt(piece.bytes.get(), piece.capacity, offset);
        if (!got || *got < piece.capacity) {
            failure = got ? Ending::Shrunk : Ending::ReadFailed;
            error = got ? 0 : errno;
            pool.give(std::move(piece));
            return false;
        }
        piece.used = piece.capacity;
        offset += piece.capacity;
        if (!events.addBytes(std::move(piece))) {
            failure = Ending::Stopped;
            return false;
        }
    }
    return true;
}

// A file of up to WholeLargest bytes, read whole with a percentage per 64 KB
// (as the zlib loop shows them) and compressed in one call. Its room is one
// byte less than the file, so libdeflate gives nothing (0) exactly when the
// compressed form would not be smaller; the bytes read are then the body.
void produceWhole(Input &source, std::uint64_t size, Workspace &workspace, FileEvents &events, const Sink &sink)
{
    PiecePool &pool = workspace.pool();
    const auto length = static_cast<std::size_t>(size);
    Piece whole = pool.take(length);
    if (!whole.bytes)
        return events.finish(Ending::NoMemory);
    while (whole.used < length) {
        const std::size_t want = std::min(dat2format::ChunkSize, length - whole.used);
        const auto got = source.readSomeAt(whole.bytes.get() + whole.used, want, whole.used);
        if (!got || *got < want) {
            const int readError = got ? 0 : errno;
            pool.give(std::move(whole));
            return events.finish(got ? Ending::Shrunk : Ending::ReadFailed, readError);
        }
        whole.used += want;
        if (!events.percent(whole.used, size) || sink.stopped()) {
            pool.give(std::move(whole));
            return;
        }
    }
    libdeflate_compressor *compressor = workspace.compressor();
    if (!compressor) {
        pool.give(std::move(whole));
        return events.finish(Ending::SetupFailed);
    }
    unsigned char *room = workspace.compressBlock(length);
    if (!room) {
        pool.give(std::move(whole));
        return events.finish(Ending::NoMemory);
    }
    const std::size_t packed = libdeflate_zlib_compress(compressor, whole.bytes.get(), length, room, length - 1);
    if (packed == 0) {
        if (events.addBytes(std::move(whole)))
            events.finish(Ending::Stored);
        return;
    }
    pool.give(std::move(whole));
    // The queue between the threads counts pieces by their room: the body
    // gets a piece of its own size, and the room stays for the next file.
    Piece body = pool.take(packed);
    if (!body.bytes)
        return events.finish(Ending::NoMemory);
    std::memcpy(body.bytes.get(), room, packed);
    body.used = packed;
    if (events.addBytes(std::move(body)))
        events.finish(Ending::Compressed);
}

void produceOpened(Input &source, std::uint64_t size, std::uint64_t largest, const ImportSettings &settings,
    Workspace &workspace, Sink &sink)
{
    PiecePool &pool = workspace.pool();
    // A file held whole is handed over once compressed, whatever the
    // streaming size: its progress goes ahead as it is read.
    FileEvents events(sink, pool, size > settings.streamAbove && size > WholeLargest);
    Event begin;
    begin.kind = EventKind::Begin;
    begin.size = size;
    if (!events.add(std::move(begin)))
        return;
    if (size > largest)
        return events.finish(Ending::NotAttempted);
    if (size == 0)
        return events.finish(Ending::Stored);
    if (size <= WholeLargest)
        return produceWhole(source, size, workspace, events, sink);
    z_stream *stream = workspace.freshStream();
    if (!stream)
        return events.finish(Ending::SetupFailed);
    unsigned char *block = workspace.readBlock();
    if (!block)
        return events.finish(Ending::NoMemory);

    BlockReader reader(source, size, block);
    Ending failure = Ending::ReadFailed;
    int error = 0;
    Deflated deflated;
    {
        DeflateOutput output(events, pool, size);
        deflated = deflateBody(
            *stream, size,
            [&](std::uint64_t offset, std::size_t length) {
                const unsigned char *bytes = reader.bytesAt(offset, length);
                if (!bytes) {
                    failure = reader.failure;
                    error = reader.error;
                }
                return bytes;
            },
            events, output, sink, failure);
        if (deflated == Deflated::Smaller && !output.flush()) {
            failure = Ending::Stopped;
            deflated = Deflated::Failed;
        }
    }

    switch (deflated) {
    case Deflated::Failed:
        return events.finish(failure, error);
    case Deflated::Smaller:
        if (!events.releaseHeld())
            return;
        return events.finish(Ending::Compressed);
    case Deflated::NotSmaller:
        break;
    }
    events.dropHeld();
    if (events.streamed()) {
        Event restart;
        restart.kind = EventKind::StoredFollows;
        if (!events.add(std::move(restart)))
            return;
    }
    if (!readStored(source, size, events, pool, failure, error))
        return events.finish(failure, error);
    events.finish(Ending::Stored);
}

} // namespace

void produce(const std::string &sourcePath, std::uint64_t largest, const ImportSettings &settings, Workspace &workspace,
    Sink &sink)
{
    Ending ending = Ending::NoMemory;
    int error = 0;
    try {
        // openForReading refuses what is no regular file without an errno of its own.
        errno = 0;
        const platform::File source = platform::openForReading(sourcePath);
        if (!source.isOpen()) {
            ending = Ending::CannotOpen;
            error = errno;
        } else if (const auto size = source.size(); !size) {
            ending = Ending::CannotMeasure;
            error = errno;
        } else {
            FileInput input(source);
            return produceOpened(input, *size, largest, settings, workspace, sink);
        }
    } catch (const std::bad_alloc &) {
        ending = Ending::NoMemory;
        error = 0;
    }
    std::vector<Event> events(1);
    events.front().ending = ending;
    events.front().error = error;
    sink.deliver(events);
}

void produce(Input &input, std::uint64_t size, std::uint64_t largest, const ImportSettings &settings,
    Workspace &workspace, Sink &sink)
{
    try {
        produceOpened(input, size, largest, settings, workspace, sink);
    } catch (const std::bad_alloc &) {
        std::vector<Event> events(1);
        events.front().ending = Ending::NoMemory;
        sink.deliver(events);
    }
}

} // namespace bodydeflate
