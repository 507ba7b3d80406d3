#include "viewers/colourcycle.h"
#include "viewers/palfile.h"

#include <gtest/gtest.h>

#include <string>

namespace crateview {
namespace {

// 768 bytes of 6-bit colours: entry i is (i % 64, 63 - i % 64, 0), entry 5 out of range.
std::string PalBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i % 64));
        bytes.push_back(static_cast<char>(63 - i % 64));
        bytes.push_back(0);
    }
    bytes[5 * 3 + 2] = static_cast<char>(0xFF);
    return bytes;
}

TEST(PalFile, ReadsSixBitColoursWidenedAsTheGameDoes)
{
    const std::string tables(32768, '\x07'); // the lookup table after the colours is not read
    const auto pal = readPal(PalBytes() + tables);
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->colours[0], 0x00FC00u);
    EXPECT_EQ(pal->colours[1], 0x04F800u);
    EXPECT_EQ(pal->colours[63], 0xFC0000u);
    EXPECT_TRUE(pal->inRange[1]);
    // A component above 63 makes the entry black and unused; its bytes are kept.
    EXPECT_FALSE(pal->inRange[5]);
    EXPECT_EQ(pal->colours[5], 0u);
    EXPECT_EQ(pal->stored[5][2], 0xFF);
}

TEST(PalFile, FewerThan768BytesIsNoPalette)
{
    EXPECT_FALSE(readPal(PalBytes().substr(0, 767)));
    EXPECT_FALSE(readPal(""));
    EXPECT_FALSE(readPalFile("/nonexistent/color.pal"));
}

TEST(ColourCycle, AnimatedRangesStepAtTheirOwnSpeed)
{
    Palette base{};
    base[228] = 0x123456;
    base[255] = 0x654321;
    const Palette start = cycledPalette(base, 0);
    // Indices outside 229..254 keep the palette's colours.
    EXPECT_EQ(start[228], 0x123456u);
    EXPECT_EQ(start[255], 0x654321u);
    EXPECT_EQ(start[229], 0x18780Cu); // slime's first colour

    // Slime steps every 200 ms: each colour moves on to the next index.
    const Palette slimeStep = cycledPalette(base, 200);
    EXPECT_EQ(slimeStep[230], start[229]);
    EXPECT_EQ(slimeStep[229], start[232]);
    EXPECT_EQ(cycledPalette(base, 199)[229], start[229]);
    // Monitors step every 100 ms, so they have moved at 100 ms and slime has not.
    const Palette monitorStep = cycledPalette(base, 100);
    EXPECT_EQ(monitorStep[234], start[233]);
    EXPECT_EQ(monitorStep[229], start[229]);
    // Four slime steps bring the range back round.
    EXPECT_EQ(cycledPalette(base, 800)[229], start[229]);
    // The alarm colour is red only, and it changes.
    EXPECT_EQ(cycledPalette(base, 33)[254] & 0x00FFFFu, 0u);
    EXPECT_NE(cycledPalette(base, 33)[254], start[254]);
}

} // namespace
} // namespace crateview
