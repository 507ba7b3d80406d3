#include "archive/importwriter.h"

#include <cerrno>
#include <cstring>

using bodydeflate::Ending;
using bodydeflate::Event;
using bodydeflate::EventKind;

namespace {

constexpr std::uint64_t WritebackEvery = std::uint64_t(8) << 20;

} // namespace

ImportWriter::ImportWriter(platform::File &archive, const std::string &archivePath, ArchiveHost &host,
    bodydeflate::PiecePool &pool, std::uint64_t bodiesStart, std::uint64_t archiveSize)
    : m_archive(archive),
      m_archivePath(archivePath),
      m_host(host),
      m_pool(pool),
      m_offset(bodiesStart),
      m_archiveSize(archiveSize),
      m_writtenBack(bodiesStart)
{ }

void ImportWriter::start(const std::string &source, const std::string &name)
{
    m_source = &source;
    m_name = &name;
    m_done = false;
    m_failed = false;
    m_size = 0;
    m_written = 0;
}

bool ImportWriter::deliver(std::vector<Event> &events)
{
    for (Event &event : events) {
        if (!m_done)
            act(event);
        m_pool.give(std::move(event.piece));
    }
    return !m_done;
}

void ImportWriter::copyBody(const platform::File &from, const BodyLocation &where, std::uint8_t flag)
{
    if (!admit(where.packedSize))
        return;
    if (!platform::copyRange(from, where.offset, m_archive, m_offset, where.packedSize))
        return fail(DatError::CannotWriteOutput, m_archivePath + ": " + std::strerror(errno));
    m_size = where.realSize;
    m_written = where.packedSize;
    add(flag);
}

void ImportWriter::act(Event &event)
{
    for (const std::uint8_t percent : event.percents)
        m_host.setStatus(*m_source + " [" + std::to_string(percent) + "%]");
    switch (event.kind) {
    case EventKind::Begin:
        m_size = event.size;
        admit(event.size);
        break;
    case EventKind::Bytes:
        if (!m_archive.writeAt(event.piece.bytes.get(), event.piece.used, m_offset + m_written))
            return fail(DatError::CannotWriteOutput, m_archivePath + ": " + std::strerror(errno));
        m_written += event.piece.used;
        break;
    case EventKind::StoredFollows:
        m_written = 0;
        break;
    case EventKind::Progress:
        break;
    case EventKind::Finished:
        finish(event.ending, event.error);
        break;
    }
}

bool ImportWriter::admit(std::uint64_t growth)
{
    if (m_name->size() > dat2format::MaxNameLength) {
        fail(DatError::CannotWriteOutput,
            *m_source + ": its name in the archive would be longer than 255 bytes: " + *m_name);
        return false;
    }
    const std::uint64_t recordSize = dat2format::RecordOverhead + m_name->size();
    if (growth > dat2format::FormatLimit || m_archiveSize + growth + recordSize > dat2format::FormatLimit) {
        fail(DatError::CannotWriteOutput, *m_source + ": the archive would grow past 4 GiB");
        return false;
    }
    return true;
}

void ImportWriter::finish(Ending ending, int error)
{
    const std::string reason = error != 0 ? std::strerror(error) : "";
    switch (ending) {
    case Ending::Compressed:
        return add(1);
    case Ending::Stored:
        return add(0);
    case Ending::CannotOpen:
        return fail(DatError::CannotOpen, *m_source + ": " + (error != 0 ? reason : "not a regular file"));
    case Ending::CannotMeasure:
    case Ending::ReadFailed:
        return fail(DatError::Fatal, *m_source + ": " + reason);
    case Ending::Shrunk:
        return fail(DatError::Fatal, *m_source + ": the file became shorter while it was read");
    case Ending::NoMemory:
        return fail(DatError::NoMemory, *m_source);
    case Ending::SetupFailed:
        return fail(DatError::Fatal, *m_source + ": the compressor could not be set up");
    case Ending::NotAttempted:
    case Ending::Stopped:
        // admit() refused the body already; nothing else ends one early.
        return fail(DatError::CannotWriteOutput, *m_source);
    }
}

void ImportWriter::add(std::uint8_t packed)
{
    m_added.push_back({*m_name, packed, static_cast<std::uint32_t>(m_size), static_cast<std::uint32_t>(m_written),
        static_cast<std::uint32_t>(m_offset)});
    m_offset += m_written;
    // The directory is written only once the bodies are on disk: have
    // them go there while the rest is deflated, not all at that moment.
    if (m_offset - m_writtenBack >= WritebackEvery) {
        m_archive.startWriteback(m_writtenBack, m_offset - m_writtenBack);
        m_writtenBack = m_offset;
    }
    m_archiveSize += m_written + dat2format::RecordOverhead + m_name->size();
    m_done = true;
}

void ImportWriter::fail(DatError code, std::string detail)
{
    m_errorCode = code;
    m_errorDetail = std::move(detail);
    m_failed = true;
    m_done = true;
}
