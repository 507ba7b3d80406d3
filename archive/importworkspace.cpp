#include "archive/importworkspace.h"

#include <new>

ImportWorkspace::~ImportWorkspace()
{
    if (m_streamReady)
        deflateEnd(&m_stream);
}

z_stream *ImportWorkspace::freshStream()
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

unsigned char *ImportWorkspace::workBuffer(std::uint32_t size)
{
    if (size > m_capacity) {
        m_buffer.reset();
        m_capacity = 0;
        m_buffer.reset(new (std::nothrow) unsigned char[size]);
        if (!m_buffer)
            return nullptr;
        m_capacity = size;
    }
    return m_buffer.get();
}
