#pragma once
// What one import keeps from file to file: the deflate stream is reset rather
// than set up anew, and the work buffer only grows. A mod of thousands of
// small files then costs no fresh allocation per file.

#include <cstdint>
#include <memory>
#include <zlib.h>

class ImportWorkspace
{
public:
    ImportWorkspace() = default;
    ~ImportWorkspace();
    ImportWorkspace(const ImportWorkspace &) = delete;
    ImportWorkspace &operator=(const ImportWorkspace &) = delete;

    // A level-1 deflate stream with no input yet; nothing when zlib cannot be set up.
    z_stream *freshStream();
    // Room for `size` bytes; nothing when it cannot be had.
    unsigned char *workBuffer(std::uint32_t size);

private:
    z_stream m_stream{};
    bool m_streamReady = false;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::uint32_t m_capacity = 0;
};
