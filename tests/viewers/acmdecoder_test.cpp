// The ACM decoder: files of known samples made by the tests' own encoder,
// each fill code's bit layout, and hostile headers and streams.

#include "acmbuilder.h"
#include "viewers/acmchannels.h"
#include "viewers/acmdecoder.h"
#include "viewers/acmwav.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace crateview;

namespace {

std::span<const std::uint8_t> bytesOf(const std::string &file)
{
    return {reinterpret_cast<const std::uint8_t *>(file.data()), file.size()};
}

struct Decoded {
    AcmResult result;
    std::vector<std::int16_t> samples;
    std::size_t largestPiece = 0;
};

Decoded decode(const std::string &file)
{
    Decoded out;
    out.result = decodeAcm(bytesOf(file), [&](std::span<const std::int16_t> piece) {
        out.samples.insert(out.samples.end(), piece.begin(), piece.end());
        out.largestPiece = std::max(out.largestPiece, piece.size());
    });
    return out;
}

std::vector<std::int16_t> tone(std::size_t count, double amplitude)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(0.05 * static_cast<double>(i))));
    return samples;
}

TEST(AcmDecoder, KnownSamplesComeBackThroughTheTransform)
{
    struct Case {
        unsigned levels;
        unsigned rows;
        std::size_t samples; // not a whole number of blocks
    };
    // No transform, over many blocks; then the transform, on files short
    // enough to encode exactly: one level, two, and state kept across blocks.
    for (const Case c : {Case{0, 5, 23}, Case{1, 2, 8}, Case{2, 2, 7}, Case{2, 1, 12}}) {
        const std::string file = acmbuilder::encode(tone(c.samples, 3), c.levels, c.rows);
        ASSERT_FALSE(file.empty()) << "levels " << c.levels;
        const std::vector<std::int16_t> samples = tone(c.samples, 3);
        const Decoded decoded = decode(file);
        EXPECT_EQ(decoded.result.error, AcmError::None) << c.levels;
        EXPECT_EQ(decoded.samples, samples) << "levels " << c.levels;
        // Streamed: never more than one block at a time.
        EXPECT_LE(decoded.largestPiece, std::size_t(c.rows) << c.levels);
    }
}

TEST(AcmDecoder, TheLastBlockMayEndInZeroBitsTheFileLeavesOut)
{
    // The last block's last columns are zero-filled (code 0: five zero bits
    // each), so a file without its last bytes means the same samples.
    acmbuilder::Bits bits;
    acmbuilder::putHeader(bits, {0x01032897, 8, 1, 22050, 2, 2});
    bits.put(15, 4);
    bits.put(1, 16);
    for (int column = 0; column < 4; ++column)
        bits.put(0, 5);
    std::string whole = bits.bytes();
    const Decoded full = decode(whole);
    ASSERT_EQ(full.result.error, AcmError::None);
    ASSERT_EQ(full.samples.size(), 8u);
    while (whole.size() > 14 && whole.back() == '\0')
        whole.pop_back();
    EXPECT_EQ(decode(whole).samples, full.samples);
}

TEST(AcmDecoder, EachFillCodeReadsItsBitsAsTheGamesDo)
{
    struct Case {
        unsigned code;
        const char *bits; // in reading order
        std::vector<std::int16_t> values; // with a step of 10
    };
    const Case cases[] = {
        {0, "", {0, 0}},
        {4,
            "0000"
            "1111",
            {-80, 70}},
        {17,
            "0"
            "10"
            "111"
            "110",
            {0, 0, 0, 10, -10}},
        {18,
            "0"
            "11"
            "10",
            {0, 10, -10}},
        {19,
            "10101"
            "11111",
            {-10, 0, 10, -10, -10, -10}}, // 21 = -1,0,1; 31 is no triple: all -1
        {20,
            "0"
            "1100"
            "1111",
            {0, 0, -20, 20}},
        {21,
            "0"
            "110"
            "101",
            {0, -10, 10}},
        {22, "0110110", {20, -20, 0}}, // 54 = 4 + 0*5 + 2*25
        {23,
            "0"
            "10"
            "1101"
            "11101",
            {0, 0, 0, 10, 20}},
        {24,
            "0"
            "100"
            "1111",
            {0, -10, 30}},
        {26,
            "0"
            "10"
            "11111"
            "11000",
            {0, 0, 0, 40, -40}},
        {27,
            "0"
            "1000"
            "1111",
            {0, -40, 40}},
        {29, "0101000", {50, -50}}, // 10 = 10 + 0*11
    };
    for (const Case &c : cases) {
        acmbuilder::Bits bits;
        acmbuilder::putHeader(
            bits, {0x01032897, static_cast<std::uint32_t>(c.values.size()), 1, 22050, 0, unsigned(c.values.size())});
        bits.put(3, 4);
        bits.put(10, 16);
        bits.put(c.code, 5);
        bits.put(c.bits);
        const Decoded decoded = decode(bits.bytes());
        EXPECT_EQ(decoded.result.error, AcmError::None) << c.code;
        EXPECT_EQ(decoded.samples, c.values) << "code " << c.code;
    }
}

TEST(AcmDecoder, RawBlocksHoldPlainSamplesUntransformed)
{
    // Code 31, as some translations use it: the whole block, 16 bits a
    // sample, whatever the level; the next block is coded as usual.
    acmbuilder::Bits bits;
    acmbuilder::putHeader(bits, {0x01032897, 16 + 8, 1, 22050, 3, 2});
    bits.put(0, 4);
    bits.put(0, 16);
    bits.put(31, 5);
    std::vector<std::int16_t> expected;
    for (int i = 0; i < 16; ++i) {
        expected.push_back(static_cast<std::int16_t>(i * 2000 - 16000));
        bits.put(static_cast<std::uint16_t>(expected.back()), 16);
    }
    bits.put(0, 4);
    bits.put(0, 16);
    for (int column = 0; column < 8; ++column)
        bits.put(0, 5);
    expected.resize(24, 0);
    const Decoded decoded = decode(bits.bytes());
    EXPECT_EQ(decoded.result.error, AcmError::None);
    EXPECT_EQ(decoded.samples, expected);
}

TEST(AcmDecoder, DamagedOrLyingFilesGiveAnErrorNotAHang)
{
    const std::string good = acmbuilder::encode(tone(300, 200), 0, 4);
    auto withHeader = [&](acmbuilder::Header header) {
        acmbuilder::Bits bits;
        acmbuilder::putHeader(bits, header);
        return bits.bytes() + good.substr(14);
    };
    auto withCode = [](unsigned code) {
        acmbuilder::Bits bits;
        acmbuilder::putHeader(bits, {0x01032897, 2, 1, 22050, 0, 2});
        bits.put(0, 20);
        bits.put(code, 5);
        bits.put(0, 32);
        return bits.bytes();
    };
    struct Case {
        const char *what;
        std::string file;
        AcmError error;
    };
    const Case cases[] = {
        {"empty", "", AcmError::NotAcm},
        {"header cut", good.substr(0, 13), AcmError::NotAcm},
        {"no signature", withHeader({0x01032898, 300, 1, 22050, 0, 4}), AcmError::NotAcm},
        {"rate 0", withHeader({0x01032897, 300, 1, 0, 0, 4}), AcmError::NoRate},
        {"no rows", withHeader({0x01032897, 300, 1, 22050, 0, 0}), AcmError::EmptyBlock},
        {"huge blocks", withHeader({0x01032897, 300, 1, 22050, 15, 4095}), AcmError::BlockTooLarge},
        {"absurd count", withHeader({0x01032897, 0xFFFFFFFF, 1, 22050, 0, 4}), AcmError::TooManySamples},
        {"header only", good.substr(0, 14), AcmError::CutShort},
        {"cut in half", good.substr(0, good.size() / 2), AcmError::CutShort},
        {"code 1", withCode(1), AcmError::BadFillCode},
        {"code 2", withCode(2), AcmError::BadFillCode},
        {"code 25", withCode(25), AcmError::BadFillCode},
        {"code 28", withCode(28), AcmError::BadFillCode},
        {"code 30", withCode(30), AcmError::BadFillCode},
    };
    for (const Case &c : cases) {
        const Decoded decoded = decode(c.file);
        EXPECT_EQ(decoded.result.error, c.error) << c.what;
        EXPECT_EQ(decoded.result.samplesDecoded, decoded.samples.size()) << c.what;
        EXPECT_FALSE(acmErrorText(c.error).empty());
    }
}

TEST(AcmDecoder, KeepGoingStopsIt)
{
    const std::string file = acmbuilder::encode(std::vector<std::int16_t>(std::size_t(1) << 20, 0), 0, 1024);
    int asked = 0;
    const AcmResult result = decodeAcm(
        bytesOf(file), [](std::span<const std::int16_t>) {},
        [&] {
            ++asked;
            return false;
        });
    EXPECT_EQ(result.error, AcmError::Stopped);
    EXPECT_EQ(asked, 1);
    EXPECT_LT(result.samplesDecoded, std::size_t(1) << 20);
}

TEST(AcmWav, OddStereoCountsEndInASilentHalfFrame)
{
    const std::vector<std::int16_t> samples{1, -2, 300, -400, 5};
    const std::string acm = acmbuilder::encode(samples, 0, 2, 2);
    std::string wav;
    const AcmResult result = acmToWav(bytesOf(acm), 2, [&](std::span<const std::uint8_t> piece) {
        wav.append(reinterpret_cast<const char *>(piece.data()), piece.size());
        return true;
    });
    ASSERT_EQ(result.error, AcmError::None);
    const auto header = wavHeader(2, 22050, 3);
    ASSERT_TRUE(header);
    ASSERT_EQ(wav.size(), 44u + 12u);
    EXPECT_EQ(wav.substr(0, 44), std::string(header->begin(), header->end()));
    EXPECT_EQ(wav.substr(44), std::string("\x01\x00\xFE\xFF\x2C\x01\x70\xFE\x05\x00\x00\x00", 12));
    // RIFF size, channels, rate, bytes per second, frame size, bits, data size.
    EXPECT_EQ(wav.substr(4, 4), std::string("\x30\x00\x00\x00", 4));
    EXPECT_EQ(wav.substr(22, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(wav.substr(24, 12), std::string("\x22\x56\x00\x00\x88\x58\x01\x00\x04\x00\x10\x00", 12));
    EXPECT_EQ(wav.substr(40, 4), std::string("\x0C\x00\x00\x00", 4));
    EXPECT_FALSE(wavHeader(2, 22050, std::uint64_t(1) << 30));
}

TEST(AcmChannels, MusicIsStereoTheRestMonoAndAChoiceWins)
{
    struct Case {
        const char *path;
        std::optional<int> chosen;
        int count;
        AcmChannels::Reason reason;
    };
    const Case cases[] = {
        {"SOUND\\MUSIC\\07DESERT.ACM", {}, 2, AcmChannels::Reason::Music},
        {"/games/fallout2/data/sound/music/maybe.acm", {}, 2, AcmChannels::Reason::Music},
        {"sound\\speech\\myron\\myn232a.acm", {}, 1, AcmChannels::Reason::NotMusic},
        {"sound\\sfx\\music\\x.acm", {}, 1, AcmChannels::Reason::NotMusic},
        {"mymusic.acm", {}, 1, AcmChannels::Reason::NotMusic},
        {"SOUND\\MUSIC\\07DESERT.ACM", 1, 1, AcmChannels::Reason::Chosen},
        {"sound\\sfx\\a.acm", 2, 2, AcmChannels::Reason::Chosen},
    };
    for (const Case &c : cases) {
        const AcmChannels channels = acmChannels(c.path, c.chosen);
        EXPECT_EQ(channels.count, c.count) << c.path;
        EXPECT_EQ(channels.reason, c.reason) << c.path;
    }
    EXPECT_EQ(acmChannelsText({2, AcmChannels::Reason::Music}, 1),
        "2 channels (music, in sound\\music\\, is stereo; the header says 1)");
}

} // namespace
