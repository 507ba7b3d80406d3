#pragma once
// ACM files built bit by bit for the tests: a header that may claim anything,
// then blocks whose columns are written with chosen fill codes. encode()
// makes a whole file of known samples: it undoes the decoder's transform on
// the wanted samples and stores the coefficients with the plain 16-bit code.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace acmbuilder {

// Bits, least significant first, as an ACM stream holds them.
class Bits
{
public:
    void put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (m_bit == 0)
                m_bytes.push_back('\0');
            if ((value >> i) & 1)
                m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << m_bit));
            m_bit = (m_bit + 1) % 8;
        }
    }
    // "0110": bits in the order the decoder reads them.
    void put(const std::string &bits)
    {
        for (const char c : bits)
            put(c == '1' ? 1u : 0u, 1);
    }
    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    int m_bit = 0;
};

struct Header {
    std::uint32_t signature = 0x01032897;
    std::uint32_t samples = 0;
    unsigned channels = 1;
    unsigned rate = 22050;
    unsigned levels = 0;
    unsigned rows = 1;
};

inline void putHeader(Bits &bits, const Header &h)
{
    bits.put(h.signature, 32);
    bits.put(h.samples, 32);
    bits.put(h.channels, 16);
    bits.put(h.rate, 16);
    bits.put(h.levels, 4);
    bits.put(h.rows, 12);
}

// The decoder's passes, undone: from the outputs of one pass and its state
// (the last two inputs of each column) back to its inputs.
inline void undoPass(
    std::vector<std::int32_t> &wrap, std::size_t wrapAt, std::int32_t *rows, std::size_t width, std::size_t count)
{
    for (std::size_t c = 0; c < width; ++c) {
        std::int32_t before2 = wrap[wrapAt + 2 * c];
        std::int32_t before1 = wrap[wrapAt + 2 * c + 1];
        for (std::size_t r = 0; r + 1 < count; r += 2) {
            // Kept in range by encode()'s check; wider here so a failing case
            // is seen there, not as an overflow.
            const auto x
                = static_cast<std::int32_t>(std::int64_t(rows[r * width + c]) - 2 * std::int64_t(before1) - before2);
            const auto y = static_cast<std::int32_t>(2 * std::int64_t(x) - before1 - rows[(r + 1) * width + c]);
            rows[r * width + c] = x;
            rows[(r + 1) * width + c] = y;
            before2 = x;
            before1 = y;
        }
        wrap[wrapAt + 2 * c] = before2;
        wrap[wrapAt + 2 * c + 1] = before1;
    }
}

// A file of `samples` (with `channels` claimed), `levels` and `rows` as
// given; every column coded with code 16 and step 1. Empty when a
// coefficient does not fit 16 bits: undone exactly, the transform grows
// about sixfold per pair of rows, so only short files of small samples fit.
inline std::string encode(
    const std::vector<std::int16_t> &samples, unsigned levels, unsigned rows, unsigned channels = 1)
{
    Bits bits;
    putHeader(bits, {0x01032897, static_cast<std::uint32_t>(samples.size()), channels, 22050, levels, rows});
    const std::size_t columns = std::size_t(1) << levels;
    const std::size_t blockSize = columns * rows;
    std::vector<std::int32_t> wrap(levels ? 2 * (columns - 1) : 0);
    const auto chunkRows = static_cast<std::size_t>(std::max<long>(1, static_cast<long>(2048 / columns) - 2));
    for (std::size_t start = 0; start < samples.size(); start += blockSize) {
        std::vector<std::int32_t> block(blockSize, 0);
        for (std::size_t i = 0; i < blockSize && start + i < samples.size(); ++i)
            block[i] = samples[start + i] * (1 << levels);
        for (std::size_t chunk = 0; levels && chunk < rows; chunk += chunkRows) {
            const std::size_t n = std::min(chunkRows, rows - chunk);
            std::int32_t *at = block.data() + chunk * columns;
            // The passes' widths and where each keeps its state, as the decoder runs them.
            std::vector<std::pair<std::size_t, std::size_t>> passes;
            std::size_t offset = 0;
            for (std::size_t width = columns / 2; width >= 1; width /= 2) {
                passes.emplace_back(width, offset);
                offset += 2 * width;
            }
            for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
                const std::size_t count = n * columns / pass->first;
                if (pass->first == columns / 2)
                    for (std::size_t r = 0; r < count; ++r)
                        at[r * pass->first] -= 1;
                undoPass(wrap, pass->second, at, pass->first, count);
            }
        }
        bits.put(15, 4);
        bits.put(1, 16);
        for (std::size_t c = 0; c < columns; ++c) {
            bits.put(16, 5);
            for (std::size_t r = 0; r < rows; ++r) {
                const std::int32_t coefficient = block[r * columns + c];
                if (coefficient < -32768 || coefficient > 32767)
                    return {};
                bits.put(static_cast<std::uint32_t>(coefficient + 32768), 16);
            }
        }
    }
    return bits.bytes();
}

} // namespace acmbuilder
