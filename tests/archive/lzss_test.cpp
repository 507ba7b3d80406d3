// The LZSS of Fallout 1 bodies: hand-assembled blocks pin the format down,
// round trips through the test encoder cover long and mixed bodies fed in
// chunks of every size, and damaged bodies are told apart without ever giving
// more than the real size.

#include "archive/lzss.h"
#include "dat1builder.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

struct Decoded {
    lzss::Outcome outcome = lzss::Outcome::Stopped;
    std::string bytes;
};

// Feeds `packed` in pieces of `feedSize` bytes, as a reader of the archive does.
Decoded decode(const std::string &packed, std::uint32_t realSize, std::size_t feedSize = 65536)
{
    Decoded decoded;
    lzss::Decoder decoder(realSize, [&](const unsigned char *data, std::size_t size) {
        EXPECT_GT(size, 0u);
        decoded.bytes.append(reinterpret_cast<const char *>(data), size);
        return true;
    });
    for (std::size_t at = 0; at < packed.size(); at += feedSize) {
        const std::size_t size = std::min(feedSize, packed.size() - at);
        if (!decoder.feed(reinterpret_cast<const unsigned char *>(packed.data() + at), size))
            break;
    }
    decoded.outcome = decoder.finish();
    EXPECT_LE(decoded.bytes.size(), realSize);
    EXPECT_EQ(decoder.produced(), decoded.bytes.size());
    return decoded;
}

std::uint32_t size32(const std::string &s)
{
    return static_cast<std::uint32_t>(s.size());
}

std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (const int value : values)
        out.push_back(static_cast<char>(value));
    return out;
}

// Counts the stored and the LZSS blocks of a body.
std::pair<int, int> blockKinds(const std::string &body)
{
    int stored = 0;
    int lzss = 0;
    for (std::size_t at = 0; at + 2 <= body.size();) {
        const auto count = static_cast<std::int16_t>(static_cast<std::uint16_t>(
            static_cast<unsigned char>(body[at]) << 8 | static_cast<unsigned char>(body[at + 1])));
        if (count == 0)
            break;
        (count < 0 ? stored : lzss) += 1;
        at += 2 + static_cast<std::size_t>(count < 0 ? -count : count);
    }
    return {stored, lzss};
}

// Text with repeats near and far, so the encoder uses references of every
// length and distance.
std::string repetitiveText(std::size_t size)
{
    std::string text;
    const std::string words[] = {"vault ", "water chip ", "brahmin ", "wasteland ", "the ", "radscorpion "};
    for (std::size_t i = 0; text.size() < size; ++i)
        text += words[(i * 7 + i / 13) % 6];
    text.resize(size);
    return text;
}

} // namespace

// Bodies written byte by byte from the format's description, so the decoder
// is held to the format and not only to the test encoder.
TEST(Lzss, HandAssembledBodiesDecodeAsTheFormatSays)
{
    const struct {
        const char *what;
        std::string packed;
        std::string expected;
    } cases[] = {
        // Flags 0x07: three literals (lowest bits first), then a reference to
        // position 4078 = 0xFEE, where the first literal went, for 3 + 3 bytes.
        {"literals, then a reference overlapping its own output",
            bytesOf({0x00, 0x06, 0x07, 'A', 'B', 'C', 0xEE, 0xF3, 0x00, 0x00}), "ABCABCABC"},
        // A reference to position 0 before anything was written there: spaces.
        {"the dictionary starts as spaces", bytesOf({0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}), "   "},
        // Position 0x0FF with length nibble 0xF: b0 0xFF, b1 0x0F.
        {"longest reference", bytesOf({0x00, 0x03, 0x00, 0xFF, 0x0F, 0x00, 0x00}), std::string(18, ' ')},
        {"stored block", bytesOf({0xFF, 0xFD, 'x', 'y', 'z', 0x00, 0x00}), "xyz"},
        // The second block's reference to 0xFEE finds its own literal Z, not
        // the first block's A: every LZSS block starts afresh.
        {"each block starts with a fresh dictionary",
            bytesOf({0x00, 0x02, 0x01, 'A', 0x00, 0x04, 0x01, 'Z', 0xEE, 0xF0, 0x00, 0x00}), "AZZZZ"},
        {"a stored block between LZSS blocks",
            bytesOf({0x00, 0x02, 0x01, 'A', 0xFF, 0xFE, 'b', 'c', 0x00, 0x04, 0x01, 'D', 0xEE, 0xF0, 0x00, 0x00}),
            "AbcDDDD"},
        {"the end of the packed bytes ends the body too", bytesOf({0x00, 0x02, 0x01, 'Q'}), "Q"},
        // Eight literals use up the first flag byte; the second one governs nothing.
        {"a flag byte as the last byte of a block",
            bytesOf({0x00, 0x0A, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 0x00, 0x00}), "abcdefgh"},
        {"an empty body", bytesOf({0x00, 0x00}), ""},
        {"no bytes at all", "", ""},
        {"bytes after the end marker are not read", bytesOf({0xFF, 0xFF, 'k', 0x00, 0x00, 0x12, 0x34}), "k"},
    };
    for (const auto &c : cases) {
        for (const std::size_t feedSize : {std::size_t(1), std::size_t(65536)}) {
            const Decoded decoded = decode(c.packed, size32(c.expected), feedSize);
            EXPECT_EQ(decoded.outcome, lzss::Outcome::Sound) << c.what << ", fed " << feedSize;
            EXPECT_EQ(decoded.bytes, c.expected) << c.what << ", fed " << feedSize;
        }
    }
}

TEST(Lzss, EncodedBodiesComeBackWhateverTheChunksTheyAreFedIn)
{
    std::string mixed;
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
        mixed += randomBytes(DefaultBlockInput, seed) + repetitiveText(DefaultBlockInput);
    const struct {
        const char *what;
        std::string content;
        std::size_t blockInput;
    } cases[] = {
        {"empty", "", DefaultBlockInput},
        {"one byte", "x", DefaultBlockInput},
        {"short text", "hello, wasteland", DefaultBlockInput},
        {"a long run of one byte", std::string(300000, '\x7F'), DefaultBlockInput},
        {"a long run of spaces", std::string(70000, ' '), DefaultBlockInput},
        // Blocks far longer than the dictionary: references reach across the
        // point where the write position wraps from 4095 to 0.
        {"text across the dictionary wrap", repetitiveText(200000), MaxBlockInput},
        {"random bytes, stored", randomBytes(100000, 9), DefaultBlockInput},
        {"stored and LZSS blocks mixed", mixed, DefaultBlockInput},
        {"small blocks", textLikeBytes(20000, 3), 100},
    };
    for (const auto &c : cases) {
        const std::string packed = lzssEncode(c.content, c.blockInput);
        // The bound a reader may use to refuse a real size as a lie holds even for runs.
        EXPECT_LE(c.content.size(), packed.size() * lzss::MaxExpansion) << c.what;
        for (const std::size_t feedSize : {std::size_t(1), std::size_t(7), std::size_t(4096), std::size_t(65536)}) {
            const Decoded decoded = decode(packed, size32(c.content), feedSize);
            EXPECT_EQ(decoded.outcome, lzss::Outcome::Sound) << c.what << ", fed " << feedSize;
            EXPECT_TRUE(decoded.bytes == c.content) << c.what << ", fed " << feedSize;
        }
    }

    // The cases really use what they are named for.
    EXPECT_LT(lzssEncode(repetitiveText(200000), MaxBlockInput).size(), 200000u / 4);
    EXPECT_EQ(blockKinds(lzssEncode(randomBytes(100000, 9))).second, 0);
    const auto [stored, lzss] = blockKinds(lzssEncode(mixed));
    EXPECT_EQ(stored, 4);
    EXPECT_EQ(lzss, 4);
}

TEST(Lzss, DamagedBodiesAreToldApartAndNeverGiveMoreThanTheRealSize)
{
    const std::string text = repetitiveText(5000);
    const std::string sound = lzssEncode(text);
    const std::string withoutEnd = sound.substr(0, sound.size() - 2);
    const struct {
        const char *what;
        std::string packed;
        std::uint32_t realSize;
    } cases[] = {
        {"real size one more than the body gives", sound, size32(text) + 1},
        {"real size one less than the body gives", sound, size32(text) - 1},
        {"real size 0 for a body with content", sound, 0},
        {"cut inside the last block", withoutEnd.substr(0, withoutEnd.size() - 1), size32(text)},
        {"cut after the first byte of a block count", bytesOf({0xFF, 0xFD, 'x', 'y', 'z', 0x00}), 3},
        {"block count running past the packed bytes", bytesOf({0x00, 0x09, 0x01, 'Q'}), 1},
        {"stored block running past the packed bytes", bytesOf({0xFF, 0xF0, 'x', 'y'}), 16},
        {"reference cut off by the end of its block", bytesOf({0x00, 0x02, 0x00, 0xEE, 0x00, 0x00}), 3},
        {"stored bytes beyond the real size", bytesOf({0xFF, 0xFC, 'w', 'x', 'y', 'z', 0x00, 0x00}), 2},
        {"reference beyond the real size", bytesOf({0x00, 0x03, 0x00, 0xEE, 0xF3, 0x00, 0x00}), 4},
        {"literal beyond the real size", bytesOf({0x00, 0x03, 0x03, 'a', 'b', 0x00, 0x00}), 1},
        {"a further block after the real size is reached", withoutEnd + storedBlock("x") + endOfBody(), size32(text)},
        {"one lone byte", bytesOf({0x00}), 0},
    };
    for (const auto &c : cases) {
        for (const std::size_t feedSize : {std::size_t(1), std::size_t(65536)}) {
            const Decoded decoded = decode(c.packed, c.realSize, feedSize);
            EXPECT_EQ(decoded.outcome, lzss::Outcome::Damaged) << c.what << ", fed " << feedSize;
        }
    }

    // What came out before the fault is the start of the content.
    const Decoded tooSmall = decode(sound, 1000);
    EXPECT_EQ(tooSmall.bytes, text.substr(0, 1000));
}

TEST(Lzss, ASinkThatSaysStopEndsTheDecoding)
{
    const std::string content = repetitiveText(100000);
    const std::string packed = lzssEncode(content);
    int calls = 0;
    lzss::Decoder decoder(size32(content), [&](const unsigned char *, std::size_t) { return ++calls < 3; });
    EXPECT_FALSE(decoder.feed(reinterpret_cast<const unsigned char *>(packed.data()), packed.size()));
    EXPECT_EQ(decoder.finish(), lzss::Outcome::Stopped);
    EXPECT_EQ(calls, 3);
}

TEST(Lzss, BodiesAreReadFromTheArchiveWithinTheirPackedBytes)
{
    const std::string content = repetitiveText(150000) + randomBytes(30000, 4);
    const std::string packed = lzssEncode(content);
    const std::string before = "HEAD";
    ScratchFolder scratch;
    writeFile(scratch.at("A.DAT"), before + packed + "TAIL");
    const platform::File file = platform::openForReading(scratch.at("A.DAT"));
    ASSERT_TRUE(file.isOpen());

    unsigned char chunk[1000];
    std::string out;
    const lzss::Sink collect = [&](const unsigned char *data, std::size_t size) {
        out.append(reinterpret_cast<const char *>(data), size);
        return true;
    };
    EXPECT_EQ(lzss::decodeBody(file, before.size(), size32(packed), size32(content), chunk, sizeof chunk, collect),
        lzss::BodyResult::Sound);
    EXPECT_TRUE(out == content);

    // Without its end marker the body still ends at its packed size; cut one
    // byte shorter it is damaged.
    out.clear();
    EXPECT_EQ(lzss::decodeBody(file, before.size(), size32(packed) - 2, size32(content), chunk, sizeof chunk, collect),
        lzss::BodyResult::Sound);
    out.clear();
    EXPECT_EQ(lzss::decodeBody(file, before.size(), size32(packed) - 3, size32(content), chunk, sizeof chunk, collect),
        lzss::BodyResult::Damaged);
    // Packed bytes that run past the end of the file cannot be read.
    EXPECT_EQ(lzss::decodeBody(file, before.size() + packed.size(), 10, 10, chunk, sizeof chunk, collect),
        lzss::BodyResult::ReadFailed);
}
