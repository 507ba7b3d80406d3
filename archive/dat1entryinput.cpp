/*
 * Content is served through m_decoded, a sliding window of output: readSomeAt drops bytes before
 * the wanted offset and calls decodeMore until the request is covered, and the decoder's callback
 * appends to that same window. The window moves only forward, so an offset behind m_position makes
 * restart discard all decoding state. Reads at rising offsets therefore decode each byte once,
 * while a step back repeats the work from the first packed byte.
 */
#include "archive/dat1entryinput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Packed bytes decoded at a time: they give at most nine times as many.
constexpr std::size_t PackedPiece = 16 * 1024;

} // namespace

Dat1EntryInput::Dat1EntryInput(const platform::File &archive, const BodyLocation &where)
    : m_archive(archive), m_where(where), m_packed(PackedPiece)
{
    restart();
}

void Dat1EntryInput::restart()
{
    m_decoded.clear();
    m_start = 0;
    m_position = 0;
    m_packedRead = 0;
    m_ended = false;
    // The callback holds `this`, so the object must not move while the decoder lives.
    m_decoder = std::make_unique<lzss::Decoder>(
        m_where.framing, m_where.packedSize, m_where.realSize, [this](const unsigned char *data, std::size_t size) {
            m_decoded.insert(m_decoded.end(), data, data + size);
            return true;
        });
}

bool Dat1EntryInput::decodeMore()
{
    // What was read already goes, so the buffer holds one request and one piece's output.
    m_decoded.erase(m_decoded.begin(), m_decoded.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint32_t>(PackedPiece, m_where.packedSize - m_packedRead));
    if (want > 0) {
        errno = EIO;
        if (!m_archive.readAt(m_packed.data(), want, std::uint64_t(m_where.offset) + m_packedRead))
            return false;
        m_packedRead += static_cast<std::uint32_t>(want);
    }
    // A packed size of 40000 is fed as 16384, 16384 and 7232 bytes, and the third piece sets
    // m_ended.
    if (want == 0 || !m_decoder->feed(m_packed.data(), want) || m_packedRead == m_where.packedSize) {
        m_decoder->finish();
        m_ended = true;
    }
    return true;
}

std::optional<std::size_t> Dat1EntryInput::readSomeAt(void *buffer, std::size_t length, std::uint64_t offset)
{
    if (!m_where.packed) {
        // Clamping the offset first keeps the subtraction from wrapping: in a 100-byte body,
        // offset 90 gives at most 10 bytes and offset 120 gives none.
        const auto part = static_cast<std::size_t>(
            std::min<std::uint64_t>(length, m_where.packedSize - std::min<std::uint64_t>(offset, m_where.packedSize)));
        errno = EIO;
        if (part > 0 && !m_archive.readAt(buffer, part, std::uint64_t(m_where.offset) + offset))
            return std::nullopt;
        return part;
    }
    if (offset < m_position)
        restart();
    for (;;) {
        const std::size_t available = m_decoded.size() - m_start;
        const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(offset - m_position, available));
        m_start += skip;
        m_position += skip;
        if ((m_position == offset && available - skip >= length) || m_ended)
            break;
        if (!decodeMore())
            return std::nullopt;
    }
    // Past the end of the content m_position stops short of the offset, and the answer is 0 bytes.
    const std::size_t got = m_position == offset ? std::min(length, m_decoded.size() - m_start) : 0;
    if (got > 0)
        std::memcpy(buffer, m_decoded.data() + m_start, got);
    return got;
}
