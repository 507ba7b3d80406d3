// The LZSS of Fallout 1 bodies: hand-assembled blocks pin the format down,
// the corners of the game's framing read as the game reads them, round trips
// through the test encoder cover long and mixed bodies fed in chunks of every
// size, and damaged bodies are told apart without ever giving more than the
// real size.

#include "archive/lzss.h"
#include "dat1builder.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;
using lzss::Framing;

namespace {

std::uint32_t size32(const std::string &s)
{
    return static_cast<std::uint32_t>(s.size());
}

struct Decoded {
    lzss::Outcome outcome = lzss::Outcome::Stopped;
    std::string bytes;
};

// Feeds `packed` in pieces of `feedSize` bytes, as a reader of the archive does.
Decoded decode(
    const std::string &packed, std::uint32_t realSize, std::size_t feedSize = 65536, Framing framing = Framing::Blocks)
{
    Decoded decoded;
    lzss::Decoder decoder(framing, size32(packed), realSize, [&](const unsigned char *data, std::size_t size) {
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
        const unsigned word = static_cast<unsigned char>(body[at]) << 8 | static_cast<unsigned char>(body[at + 1]);
        (word & 0x8000 ? stored : lzss) += 1;
        at += 2 + (word & 0x7FFF);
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
            bytesOf({0x00, 0x06, 0x07, 'A', 'B', 'C', 0xEE, 0xF3}), "ABCABCABC"},
        // A reference to position 0 before anything was written there: spaces.
        {"the dictionary starts as spaces", bytesOf({0x00, 0x03, 0x00, 0x00, 0x00}), "   "},
        // Position 0x0FF with length nibble 0xF: b0 0xFF, b1 0x0F.
        {"longest reference", bytesOf({0x00, 0x03, 0x00, 0xFF, 0x0F}), std::string(18, ' ')},
        // The second block's reference to 0xFEE finds its own literal Z, not
        // the first block's A: every LZSS block starts afresh.
        {"each block starts with a fresh dictionary",
            bytesOf({0x00, 0x02, 0x01, 'A', 0x00, 0x04, 0x01, 'Z', 0xEE, 0xF0}), "AZZZZ"},
        {"a stored block between LZSS blocks",
            bytesOf({0x00, 0x02, 0x01, 'A', 0x80, 0x02, 'b', 'c', 0x00, 0x04, 0x01, 'D', 0xEE, 0xF0}), "AbcDDDD"},
        // Eight literals use up the first flag byte; the second one governs nothing.
        {"a flag byte as the last byte of a block",
            bytesOf({0x00, 0x0A, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00}), "abcdefgh"},
        {"no bytes at all", "", ""},
    };
    for (const auto &c : cases) {
        for (const std::size_t feedSize : {std::size_t(1), std::size_t(65536)}) {
            const Decoded decoded = decode(c.packed, size32(c.expected), feedSize);
            EXPECT_EQ(decoded.outcome, lzss::Outcome::Sound) << c.what << ", fed " << feedSize;
            EXPECT_EQ(decoded.bytes, c.expected) << c.what << ", fed " << feedSize;
        }
    }
}

// The framing as the game's reader takes it: a block word with its high bit
// set leads `word & 0x7FFF` stored bytes, a word of 0 is an empty block, the
// body ends once its real size is out, and attribute 0x10 (or 0) is one LZSS
// stream without words.
TEST(Lzss, TheGamesFramingCornersDecodeAsTheGameReadsThem)
{
    const std::string text = repetitiveText(16384);
    const std::string noise = randomBytes(16384, 11);
    const std::string lastNoise = randomBytes(100, 12);
    const std::string longText = repetitiveText(50000);
    const struct {
        const char *what;
        Framing framing;
        std::string packed;
        std::string expected;
    } cases[] = {
        {"a stored block of 3 bytes", Framing::Blocks, bytesOf({0x80, 0x03, 'x', 'y', 'z'}), "xyz"},
        {"an incompressible last block of 100 bytes, stored", Framing::Blocks,
            lzssBlock(text) + bytesOf({0x80, 0x64}) + lastNoise, text + lastNoise},
        {"a stored block of exactly 16,384 bytes, then a shorter one", Framing::Blocks,
            bytesOf({0xC0, 0x00}) + noise + bytesOf({0x80, 0x64}) + lastNoise, noise + lastNoise},
        {"a zero word between blocks", Framing::Blocks,
            bytesOf({0x00, 0x02, 0x01, 'A', 0x00, 0x00, 0x80, 0x02, 'b', 'c'}), "Abc"},
        {"an empty stored block between blocks", Framing::Blocks,
            bytesOf({0x80, 0x01, 'a', 0x80, 0x00, 0x80, 0x01, 'b'}), "ab"},
        {"the body ends when its real size is out: a further block is not read", Framing::Blocks,
            bytesOf({0x80, 0x01, 'k', 0x80, 0x01, 'z'}), "k"},
        {"the body ends when its real size is out: nor are bytes that are no block", Framing::Blocks,
            bytesOf({0x80, 0x01, 'k', 0x7F}), "k"},
        {"an empty body reads no block word", Framing::Blocks, bytesOf({0x12}), ""},
        // The bytes that would be a word 0x0706 in blocks are a flag byte and a literal.
        {"one stream without block words", Framing::Stream, bytesOf({0x07, 'A', 'B', 'C', 0xEE, 0xF3}), "ABCABCABC"},
        {"a stream longer than a block keeps its dictionary", Framing::Stream, lzssEncodeStream(longText), longText},
        {"an empty stream", Framing::Stream, "", ""},
    };
    for (const auto &c : cases) {
        for (const std::size_t feedSize : {std::size_t(1), std::size_t(7), std::size_t(65536)}) {
            const Decoded decoded = decode(c.packed, size32(c.expected), feedSize, c.framing);
            EXPECT_EQ(decoded.outcome, lzss::Outcome::Sound) << c.what << ", fed " << feedSize;
            EXPECT_TRUE(decoded.bytes == c.expected) << c.what << ", fed " << feedSize;
        }
    }
    // The stream really reaches back further than a block would let it.
    EXPECT_LT(lzssEncodeStream(longText).size(), lzssEncode(longText).size());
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
        const std::string blocks = lzssEncode(c.content, c.blockInput);
        const std::string stream = lzssEncodeStream(c.content);
        for (const auto &[framing, packed] : {std::pair(Framing::Blocks, blocks), std::pair(Framing::Stream, stream)}) {
            // The bound a reader may use to refuse a real size as a lie holds even for runs.
            EXPECT_LE(c.content.size(), packed.size() * lzss::MaxExpansion) << c.what;
            for (const std::size_t feedSize : {std::size_t(1), std::size_t(7), std::size_t(4096), std::size_t(65536)}) {
                const Decoded decoded = decode(packed, size32(c.content), feedSize, framing);
                EXPECT_EQ(decoded.outcome, lzss::Outcome::Sound) << c.what << ", fed " << feedSize;
                EXPECT_TRUE(decoded.bytes == c.content) << c.what << ", fed " << feedSize;
            }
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
    const std::string stream = lzssEncodeStream(text);
    const struct {
        const char *what;
        Framing framing;
        std::string packed;
        std::uint32_t realSize;
    } cases[] = {
        {"real size one more than the blocks give", Framing::Blocks, sound, size32(text) + 1},
        {"real size one more than the blocks give, a zero word after them", Framing::Blocks, sound + blockWord(0),
            size32(text) + 1},
        {"real size one less than the blocks give", Framing::Blocks, sound, size32(text) - 1},
        {"cut inside the last block", Framing::Blocks, sound.substr(0, sound.size() - 1), size32(text)},
        {"cut after the first byte of a block word", Framing::Blocks, bytesOf({0x80, 0x03, 'x', 'y', 'z', 0x80}), 4},
        {"LZSS block word running past the packed bytes", Framing::Blocks, bytesOf({0x00, 0x09, 0x01, 'Q'}), 1},
        {"stored block word running past the packed bytes", Framing::Blocks, bytesOf({0x80, 0x10, 'x', 'y'}), 16},
        // Read as a negative count, 0xFFFD would be 3 stored bytes; it is 32,765.
        {"a stored block word with all bits set", Framing::Blocks, bytesOf({0xFF, 0xFD, 'x', 'y', 'z'}), 3},
        {"reference cut off by the end of its block", Framing::Blocks, bytesOf({0x00, 0x02, 0x00, 0xEE}), 3},
        {"stored bytes beyond the real size", Framing::Blocks, bytesOf({0x80, 0x04, 'w', 'x', 'y', 'z'}), 2},
        {"reference beyond the real size", Framing::Blocks, bytesOf({0x00, 0x03, 0x00, 0xEE, 0xF3}), 4},
        {"literal beyond the real size", Framing::Blocks, bytesOf({0x00, 0x03, 0x03, 'a', 'b'}), 1},
        {"one lone byte", Framing::Blocks, bytesOf({0x00}), 1},
        {"real size one more than the stream gives", Framing::Stream, stream, size32(text) + 1},
        {"real size one less than the stream gives", Framing::Stream, stream, size32(text) - 1},
        {"real size 0 for a stream with content", Framing::Stream, stream, 0},
        {"stream cut inside a reference", Framing::Stream, bytesOf({0x00, 0xEE}), 3},
    };
    for (const auto &c : cases) {
        for (const std::size_t feedSize : {std::size_t(1), std::size_t(65536)}) {
            const Decoded decoded = decode(c.packed, c.realSize, feedSize, c.framing);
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
    lzss::Decoder decoder(Framing::Blocks, size32(packed), size32(content),
        [&](const unsigned char *, std::size_t) { return ++calls < 3; });
    EXPECT_FALSE(decoder.feed(reinterpret_cast<const unsigned char *>(packed.data()), packed.size()));
    EXPECT_EQ(decoder.finish(), lzss::Outcome::Stopped);
    EXPECT_EQ(calls, 3);
}

TEST(Lzss, BodiesAreReadFromTheArchiveWithinTheirPackedBytes)
{
    const std::string content = repetitiveText(150000) + randomBytes(30000, 4);
    const std::string packed = lzssEncode(content);
    const std::string stream = lzssEncodeStream(content);
    const std::string before = "HEAD";
    ScratchFolder scratch;
    writeFile(scratch.at("A.DAT"), before + packed + stream + "TAIL");
    const platform::File file = platform::openForReading(scratch.at("A.DAT"));
    ASSERT_TRUE(file.isOpen());

    unsigned char chunk[1000];
    std::string out;
    const lzss::Sink collect = [&](const unsigned char *data, std::size_t size) {
        out.append(reinterpret_cast<const char *>(data), size);
        return true;
    };
    const auto read = [&](Framing framing, std::uint64_t offset, std::size_t packedSize) {
        out.clear();
        return lzss::decodeBody(file, framing, offset, static_cast<std::uint32_t>(packedSize), size32(content), chunk,
            sizeof chunk, collect);
    };
    EXPECT_EQ(read(Framing::Blocks, before.size(), packed.size()), lzss::BodyResult::Sound);
    EXPECT_TRUE(out == content);
    EXPECT_EQ(read(Framing::Stream, before.size() + packed.size(), stream.size()), lzss::BodyResult::Sound);
    EXPECT_TRUE(out == content);

    // Blocks end with the real size, whatever lies after them within the
    // packed size; cut one byte shorter they are damaged.
    EXPECT_EQ(read(Framing::Blocks, before.size(), packed.size() + 10), lzss::BodyResult::Sound);
    EXPECT_TRUE(out == content);
    EXPECT_EQ(read(Framing::Blocks, before.size(), packed.size() - 1), lzss::BodyResult::Damaged);
    // A stream is its whole packed size.
    EXPECT_EQ(read(Framing::Stream, before.size() + packed.size(), stream.size() + 1), lzss::BodyResult::Damaged);
    // Packed bytes that run past the end of the file cannot be read.
    EXPECT_EQ(lzss::decodeBody(file, Framing::Blocks, before.size() + packed.size() + stream.size(), 10, 10, chunk,
                  sizeof chunk, collect),
        lzss::BodyResult::ReadFailed);
}
