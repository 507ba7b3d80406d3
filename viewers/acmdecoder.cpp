#include "viewers/acmdecoder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace crateview {
namespace {

constexpr std::size_t HeaderSize = 14;
// 64 times the largest block of the games' files: a larger one is a lie.
constexpr std::size_t MaxBlockSamples = std::size_t(1) << 18;
// Every block opens with its power and step; every column with its code.
constexpr std::uint64_t BlockHeaderBits = 4 + 16;
constexpr std::uint64_t FillCodeBits = 5;

// The bit stream, least significant bit first. Past the end of the data it
// reads zero bits, as the games do: nearly every file ends a few bits before
// its last block does.
class BitReader
{
public:
    BitReader(std::span<const std::uint8_t> data, std::uint64_t position)
        : m_data(data), m_position(position), m_end(std::uint64_t(data.size()) * 8)
    { }

    unsigned peek(int count) const
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint64_t at = m_position + static_cast<std::uint64_t>(i);
            if (at < m_end && ((m_data[at / 8] >> (at % 8)) & 1))
                value |= 1u << i;
        }
        return value;
    }
    void skip(int count) { m_position += static_cast<std::uint64_t>(count); }
    unsigned read(int count)
    {
        const unsigned value = peek(count);
        skip(count);
        return value;
    }
    bool pastEnd() const { return m_position > m_end; }
    std::uint64_t bitsLeft() const { return m_position < m_end ? m_end - m_position : 0; }

private:
    std::span<const std::uint8_t> m_data;
    std::uint64_t m_position;
    std::uint64_t m_end;
};

// Codes that pack three or two small values into one: each entry the digits
// of its code, first value first. Codes past the last combination read as
// all digits 0, as in the games' tables.
struct PackedDigits {
    std::array<std::uint8_t, 3> digit{};
};

template <int Base, int Digits, int Size> constexpr std::array<PackedDigits, Size> packedTable()
{
    std::array<PackedDigits, Size> table{};
    int combinations = 1;
    for (int i = 0; i < Digits; ++i)
        combinations *= Base;
    for (int code = 0; code < combinations; ++code) {
        int rest = code;
        for (int i = 0; i < Digits; ++i) {
            table[static_cast<std::size_t>(code)].digit[static_cast<std::size_t>(i)]
                = static_cast<std::uint8_t>(rest % Base);
            rest /= Base;
        }
    }
    return table;
}

constexpr auto ThreeOfThree = packedTable<3, 3, 32>();
constexpr auto ThreeOfFive = packedTable<5, 3, 128>();
constexpr auto TwoOfEleven = packedTable<11, 2, 128>();
constexpr std::array<int, 4> NearPair{-2, -1, 1, 2};
constexpr std::array<int, 4> FarPair{-3, -2, 2, 3};
constexpr std::array<int, 8> WideSet{-4, -3, -2, -1, 1, 2, 3, 4};

constexpr unsigned RawFillCode = 31;

// One block's coefficients, read column by column, then turned into samples.
class BlockDecoder
{
public:
    explicit BlockDecoder(const AcmHeader &header)
        : m_levels(header.levels),
          m_rows(header.rows),
          m_columns(header.columns()),
          m_block(header.blockSamples()),
          m_wrap(header.levels ? 2 * (static_cast<std::size_t>(m_columns) - 1) : 0)
    { }

    // False on a fill code no decoder knows.
    bool decode(BitReader &bits, std::span<std::int16_t> out)
    {
        // The power only sizes the games' table of amplitudes; scale() gives
        // every amplitude a code can name, the same wherever the table reaches.
        bits.skip(4);
        m_step = static_cast<int>(bits.read(16));
        bool raw = false;
        for (int column = 0; column < m_columns && !raw; ++column) {
            const unsigned code = bits.read(5);
            if (code == RawFillCode) {
                readRaw(bits);
                raw = true;
            } else if (!readColumn(bits, column, code)) {
                return false;
            }
        }
        if (!raw)
            inverseTransform();
        for (std::size_t i = 0; i < m_block.size(); ++i)
            out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(m_block[i] >> m_levels));
        return true;
    }

private:
    // The block's amplitude for level `k`: k steps, kept to 16 bits as the
    // games' table keeps it.
    std::int32_t scale(int k) const
    {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int64_t>(k) * m_step));
    }

    // Fills one column from the top row down; values past the last row are
    // dropped, as a code may hold more than one.
    struct Column {
        BlockDecoder &owner;
        int column;
        int row = 0;
        bool full() const { return row >= owner.m_rows; }
        void put(std::int32_t value)
        {
            if (!full())
                owner.m_block[static_cast<std::size_t>(row++) * static_cast<std::size_t>(owner.m_columns)
                    + static_cast<std::size_t>(column)]
                    = value;
        }
        void level(int k) { put(owner.scale(k)); }
    };

    bool readColumn(BitReader &bits, int column, unsigned code)
    {
        Column c{*this, column};
        if (code == 0) {
            while (!c.full())
                c.put(0);
            return true;
        }
        if (code >= 3 && code <= 16) {
            const int width = static_cast<int>(code);
            const int middle = 1 << (width - 1);
            while (!c.full())
                c.level(static_cast<int>(bits.read(width)) - middle);
            return true;
        }
        switch (code) {
        case 17: // two zeros, one zero, or +-1
            while (!c.full()) {
                const unsigned v = bits.peek(3);
                if (!(v & 1)) {
                    bits.skip(1);
                    c.put(0);
                    c.put(0);
                } else if (!(v & 2)) {
                    bits.skip(2);
                    c.put(0);
                } else {
                    bits.skip(3);
                    c.level(v & 4 ? 1 : -1);
                }
            }
            return true;
        case 18: // one zero, or +-1
            while (!c.full()) {
                const unsigned v = bits.peek(2);
                bits.skip(v & 1 ? 2 : 1);
                if (!(v & 1))
                    c.put(0);
                else
                    c.level(v & 2 ? 1 : -1);
            }
            return true;
        case 19: // three values of -1..1 in 5 bits
            while (!c.full())
                for (const std::uint8_t digit : ThreeOfThree[bits.read(5)].digit)
                    c.level(digit - 1);
            return true;
        case 20: // two zeros, one zero, or +-1, +-2
            while (!c.full()) {
                const unsigned v = bits.peek(4);
                if (!(v & 1)) {
                    bits.skip(1);
                    c.put(0);
                    c.put(0);
                } else if (!(v & 2)) {
                    bits.skip(2);
                    c.put(0);
                } else {
                    bits.skip(4);
                    c.level(NearPair[(v >> 2) & 3]);
                }
            }
            return true;
        case 21: // one zero, or +-1, +-2
            while (!c.full()) {
                const unsigned v = bits.peek(3);
                bits.skip(v & 1 ? 3 : 1);
                if (!(v & 1))
                    c.put(0);
                else
                    c.level(NearPair[(v >> 1) & 3]);
            }
            return true;
        case 22: // three values of -2..2 in 7 bits
            while (!c.full())
                for (const std::uint8_t digit : ThreeOfFive[bits.read(7)].digit)
                    c.level(digit - 2);
            return true;
        case 23: // two zeros, one zero, +-1, or +-2, +-3
            while (!c.full()) {
                const unsigned v = bits.peek(5);
                if (!(v & 1)) {
                    bits.skip(1);
                    c.put(0);
                    c.put(0);
                } else if (!(v & 2)) {
                    bits.skip(2);
                    c.put(0);
                } else if (!(v & 4)) {
                    bits.skip(4);
                    c.level(v & 8 ? 1 : -1);
                } else {
                    bits.skip(5);
                    c.level(FarPair[(v >> 3) & 3]);
                }
            }
            return true;
        case 24: // one zero, +-1, or +-2, +-3
            while (!c.full()) {
                const unsigned v = bits.peek(4);
                if (!(v & 1)) {
                    bits.skip(1);
                    c.put(0);
                } else if (!(v & 2)) {
                    bits.skip(3);
                    c.level(v & 4 ? 1 : -1);
                } else {
                    bits.skip(4);
                    c.level(FarPair[(v >> 2) & 3]);
                }
            }
            return true;
        case 26: // two zeros, one zero, or +-1..+-4
            while (!c.full()) {
                const unsigned v = bits.peek(5);
                if (!(v & 1)) {
                    bits.skip(1);
                    c.put(0);
                    c.put(0);
                } else if (!(v & 2)) {
                    bits.skip(2);
                    c.put(0);
                } else {
                    bits.skip(5);
                    c.level(WideSet[(v >> 2) & 7]);
                }
            }
            return true;
        case 27: // one zero, or +-1..+-4
            while (!c.full()) {
                const unsigned v = bits.peek(4);
                bits.skip(v & 1 ? 4 : 1);
                if (!(v & 1))
                    c.put(0);
                else
                    c.level(WideSet[(v >> 1) & 7]);
            }
            return true;
        case 29: // two values of -5..5 in 7 bits
            while (!c.full()) {
                const auto &digits = TwoOfEleven[bits.read(7)].digit;
                c.level(digits[0] - 5);
                c.level(digits[1] - 5);
            }
            return true;
        default: // 1, 2, 25, 28 and 30 are no codes
            return false;
        }
    }

    // The raw-PCM code some translations use: the whole block as plain
    // 16-bit samples, in order, with no transform. Kept shifted up so the
    // one output shift gives them back unchanged.
    void readRaw(BitReader &bits)
    {
        for (std::int32_t &sample : m_block) {
            const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits.read(16)));
            sample
                = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) << m_levels);
        }
    }

    // The inverse transform, one pass per level, over chunks of rows as the
    // games take them (2048 / columns - 2 rows, at least one). `m_wrap` keeps
    // the last two inputs of every column of every pass across chunks and
    // blocks. Arithmetic wraps at 32 bits, as the games' does.
    void inverseTransform()
    {
        if (m_levels == 0)
            return;
        const int chunkRows = std::max(1, 2048 / m_columns - 2);
        for (int start = 0; start < m_rows; start += chunkRows) {
            const int rows = std::min(chunkRows, m_rows - start);
            std::int32_t *chunk
                = m_block.data() + static_cast<std::size_t>(start) * static_cast<std::size_t>(m_columns);
            std::int32_t *wrap = m_wrap.data();
            // The chunk seen as ever more rows of ever fewer columns.
            std::size_t width = static_cast<std::size_t>(m_columns) / 2;
            std::size_t count = static_cast<std::size_t>(rows) * 2;
            pass(wrap, chunk, width, count);
            wrap += 2 * width;
            for (std::size_t r = 0; r < count; ++r)
                chunk[r * width] = static_cast<std::int32_t>(static_cast<std::uint32_t>(chunk[r * width]) + 1);
            while (width > 1) {
                width /= 2;
                count *= 2;
                pass(wrap, chunk, width, count);
                wrap += 2 * width;
            }
        }
    }

    static void pass(std::int32_t *wrap, std::int32_t *rows, std::size_t width, std::size_t count)
    {
        for (std::size_t column = 0; column < width; ++column) {
            std::uint32_t before2 = static_cast<std::uint32_t>(wrap[2 * column]);
            std::uint32_t before1 = static_cast<std::uint32_t>(wrap[2 * column + 1]);
            for (std::size_t r = 0; r + 1 < count; r += 2) {
                std::int32_t &even = rows[r * width + column];
                std::int32_t &odd = rows[(r + 1) * width + column];
                const auto x = static_cast<std::uint32_t>(even);
                const auto y = static_cast<std::uint32_t>(odd);
                even = static_cast<std::int32_t>(x + 2 * before1 + before2);
                odd = static_cast<std::int32_t>(2 * x - before1 - y);
                before2 = x;
                before1 = y;
            }
            wrap[2 * column] = static_cast<std::int32_t>(before2);
            wrap[2 * column + 1] = static_cast<std::int32_t>(before1);
        }
    }

    int m_levels;
    int m_rows;
    int m_columns;
    int m_step = 0;
    std::vector<std::int32_t> m_block;
    std::vector<std::int32_t> m_wrap;
};

std::uint32_t le32(std::span<const std::uint8_t> at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
        | static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

int le16(std::span<const std::uint8_t> at)
{
    return at[0] | at[1] << 8;
}

} // namespace

std::string acmErrorText(AcmError error)
{
    switch (error) {
    case AcmError::None:
        return "no error";
    case AcmError::NotAcm:
        return "not an ACM file (no ACM header)";
    case AcmError::NoRate:
        return "the header gives a sample rate of 0";
    case AcmError::EmptyBlock:
        return "the header gives blocks of no rows";
    case AcmError::BlockTooLarge:
        return "the header gives blocks larger than any ACM file uses";
    case AcmError::TooManySamples:
        return "the header promises more samples than the file holds";
    case AcmError::CutShort:
        return "the file ends before its last block";
    case AcmError::BadFillCode:
        return "a block holds an unknown fill code (damaged data)";
    case AcmError::Stopped:
        return "stopped";
    }
    return "unknown error";
}

std::optional<AcmHeader> readAcmHeader(std::span<const std::uint8_t> file)
{
    constexpr std::uint32_t Signature = 0x01032897;
    if (file.size() < HeaderSize || le32(file) != Signature)
        return std::nullopt;
    AcmHeader header;
    header.samples = le32(file.subspan(4));
    header.channels = le16(file.subspan(8));
    header.rate = le16(file.subspan(10));
    const int packed = le16(file.subspan(12));
    header.levels = packed & 0x0F;
    header.rows = packed >> 4;
    return header;
}

AcmResult decodeAcm(std::span<const std::uint8_t> file, const AcmSink &sink, const KeepGoing &keepGoing)
{
    AcmResult result;
    const std::optional<AcmHeader> header = readAcmHeader(file);
    if (!header) {
        result.error = AcmError::NotAcm;
        return result;
    }
    if (header->rate == 0) {
        result.error = AcmError::NoRate;
        return result;
    }
    if (header->samples == 0)
        return result;
    const std::size_t blockSamples = header->blockSamples();
    if (blockSamples == 0) {
        result.error = AcmError::EmptyBlock;
        return result;
    }
    if (blockSamples > MaxBlockSamples) {
        result.error = AcmError::BlockTooLarge;
        return result;
    }
    // Every block but the last needs at least its opening bits in the data,
    // so a lying count is refused before any work.
    BitReader bits(file, HeaderSize * 8);
    const std::uint64_t blocks = (header->samples + blockSamples - 1) / blockSamples;
    const std::uint64_t leastBlockBits = BlockHeaderBits + FillCodeBits * static_cast<std::uint64_t>(header->columns());
    if (bits.bitsLeft() == 0) {
        result.error = AcmError::CutShort;
        return result;
    }
    if ((blocks - 1) * leastBlockBits >= bits.bitsLeft()) {
        result.error = AcmError::TooManySamples;
        return result;
    }

    BlockDecoder decoder(*header);
    std::vector<std::int16_t> out(blockSamples);
    StopCheck stop(keepGoing);
    std::uint64_t remaining = header->samples;
    while (remaining > 0) {
        if (stop.stopAfter(blockSamples * sizeof(std::int32_t))) {
            result.error = AcmError::Stopped;
            return result;
        }
        if (!decoder.decode(bits, out)) {
            result.error = AcmError::BadFillCode;
            return result;
        }
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, blockSamples));
        sink(std::span<const std::int16_t>(out.data(), take));
        remaining -= take;
        result.samplesDecoded += take;
        // Only the last block may be completed with zero bits.
        if (remaining > 0 && bits.pastEnd()) {
            result.error = AcmError::CutShort;
            return result;
        }
    }
    return result;
}

} // namespace crateview
