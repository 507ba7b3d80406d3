#include "archive/importworkspace.h"

#include <new>

ImportWorkspace::~ImportWorkspace()
{
    if (m_streamReady)
        deflateEnd(&m_stream);
}

z_stream *ImportWorkspace::freshStream()
{
    if (m_streamReady)
        return deflateReset(&m_stream) == Z_OK ? &m_stream : nullptr;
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
