#pragma once
// What the threads of an import keep from file to file: each its deflate
// stream, reset rather than set up anew, its compressor of whole files and its
// blocks; all of them one pool of body pieces, so that a long import does not
// allocate afresh for every file and memory stays bounded however large a
// file is.

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>
#include <zlib.h>

struct libdeflate_compressor;

namespace bodydeflate {

// Bytes of a body: deflated output, or the file's own bytes.
struct Piece {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
};

// Buffers of the usual piece size, reused from file to file and between
// threads, so that a long import does not allocate afresh for each.
class PiecePool
{
public:
    // A piece with room for `capacity` bytes; no bytes when memory ran out.
    Piece take(std::size_t capacity);
    void give(Piece piece);

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<unsigned char[]>> m_free;
};

// What one thread keeps from file to file: the deflate stream, the
// compressor, and the blocks it reads into and compresses into.
class Workspace
{
public:
    explicit Workspace(PiecePool &pool) : m_pool(pool) { }
    ~Workspace();
    Workspace(const Workspace &) = delete;
    Workspace &operator=(const Workspace &) = delete;

    // A level-1 stream with no input; nothing when zlib cannot be set up.
    z_stream *freshStream();
    // The compressor of whole files (see bodydeflate::WholeLevel); nothing
    // when it cannot be set up.
    libdeflate_compressor *compressor();
    // The read block, allocated on first use; nothing when memory ran out.
    unsigned char *readBlock();
    // Room for `size` bytes of a whole file's compressed form, kept for the
    // next file; nothing when memory ran out.
    unsigned char *compressBlock(std::size_t size);
    PiecePool &pool() { return m_pool; }

private:
    PiecePool &m_pool;
    z_stream m_stream{};
    bool m_streamReady = false;
    libdeflate_compressor *m_compressor = nullptr;
    std::unique_ptr<unsigned char[]> m_readBlock;
    std::unique_ptr<unsigned char[]> m_compressBlock;
    std::size_t m_compressBlockSize = 0;
};

// Size of the pieces a large body is cut into.
inline constexpr std::size_t PieceSize = 256 * 1024;
// Bytes read from a disk file at a time; deflate still takes them 64 KB at a time.
inline constexpr std::size_t ReadBlockSize = 1 << 20;

} // namespace bodydeflate
