#include "archive/importworkspace.h"

#include "archive/bodydeflate.h"

#include <algorithm>
#include <libdeflate.h>
#include <new>

namespace bodydeflate {

namespace {

// Pooled pieces kept for reuse at most; more would only hold memory.
constexpr std::size_t MostPooled = 64;

} // namespace

Piece PiecePool::take(std::size_t capacity)
{
    Piece piece;
    if (capacity == PieceSize) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free.empty()) {
            piece.bytes = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (!piece.bytes)
        piece.bytes.reset(new (std::nothrow) unsigned char[std::max<std::size_t>(capacity, 1)]);
    if (piece.bytes)
        piece.capacity = capacity;
    return piece;
}

void PiecePool::give(Piece piece)
{
    if (!piece.bytes || piece.capacity != PieceSize)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_free.size() < MostPooled)
        m_free.push_back(std::move(piece.bytes));
}

Workspace::~Workspace()
{
    if (m_streamReady)
        deflateEnd(&m_stream);
    libdeflate_free_compressor(m_compressor);
}

z_stream *Workspace::freshStream()
{
    if (m_streamReady) {
        if (deflateReset(&m_stream) != Z_OK)
            return nullptr;
        // deflateReset keeps the input pointers: a file given up half way
        // (stored, as compressing did not pay) would leave its unread bytes
        // to be compressed into the next file's body.
        m_stream.next_in = Z_NULL;
        m_stream.avail_in = 0;
        return &m_stream;
    }
    m_stream = {};
    if (deflateInit(&m_stream, 1) != Z_OK)
        return nullptr;
    m_streamReady = true;
    return &m_stream;
}

libdeflate_compressor *Workspace::compressor()
{
    if (!m_compressor)
        m_compressor = libdeflate_alloc_compressor(WholeLevel);
    return m_compressor;
}

unsigned char *Workspace::compressBlock(std::size_t size)
{
    if (m_compressBlockSize < size) {
        const std::size_t grown = std::max(size, PieceSize);
        m_compressBlock.reset(new (std::nothrow) unsigned char[grown]);
        m_compressBlockSize = m_compressBlock ? grown : 0;
    }
    return m_compressBlock.get();
}

unsigned char *Workspace::readBlock()
{
    if (!m_readBlock)
        m_readBlock.reset(new (std::nothrow) unsigned char[ReadBlockSize]);
    return m_readBlock.get();
}

} // namespace bodydeflate
