#include "viewers/frmimage.h"

#include "frmbuilder.h"
#include "viewers/frmfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crateview {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Placement {
    int width;
    int height;
    int left;
    int top;
};

TEST(FrmImage, ReadsEveryDirectionAndFramePlacedByItsShifts)
{
    const FrmImage image(frmbuilder::twoDirectionsThreeFrames().bytes());

    EXPECT_EQ(image.framesPerSecond(), 12);
    // Directions 2 to 5 share direction 0's frames and are not listed again.
    ASSERT_EQ(image.directions().size(), 2u);
    // Each frame's anchor moves by its shift; direction 1 starts 5 lower.
    const std::vector<std::vector<Placement>> expected = {
        {{3, 2, -1, -2}, {4, 3, -1, -4}, {2, 2, -2, -3}},
        {{3, 3, -1, 2}, {2, 4, 1, 1}, {3, 2, 1, 4}},
    };
    for (std::size_t d = 0; d < 2; ++d) {
        const FrmDirection &direction = image.directions()[d];
        EXPECT_EQ(direction.number, static_cast<int>(d));
        ASSERT_EQ(direction.frameCount, 3u);
        EXPECT_TRUE(direction.allReadable());
        for (std::size_t f = 0; f < 3; ++f) {
            SCOPED_TRACE("direction " + std::to_string(d) + ", frame " + std::to_string(f));
            const FrmFrame &frame = direction.frame(f);
            const Placement &want = expected[d][f];
            EXPECT_EQ(frame.width, want.width);
            EXPECT_EQ(frame.height, want.height);
            EXPECT_EQ(frame.left, want.left);
            EXPECT_EQ(frame.top, want.top);
            EXPECT_EQ(image.pixels(frame).size(), static_cast<std::size_t>(want.width * want.height));
        }
    }
    EXPECT_EQ(image.direction(1), &image.directions()[1]);
    EXPECT_EQ(image.direction(2), nullptr);
}

TEST(FrmImage, DrawsAFrameWhereItLiesOnItsDirectionsCanvas)
{
    const FrmImage image(frmbuilder::twoDirectionsThreeFrames().bytes());
    const FrmDirection &first = image.directions()[0];
    const FrmBounds canvas = image.canvas(&first);
    EXPECT_EQ(canvas.left, -2);
    EXPECT_EQ(canvas.top, -4);
    EXPECT_EQ(canvas.width, 5);
    EXPECT_EQ(canvas.height, 4);

    // Frame 0 (3 x 2, pixels 1 to 6) lies one column in and two rows down.
    EXPECT_EQ(image.drawOn(first.frame(0), canvas),
        (Bytes{
            0, 0, 0, 0, 0, //
            0, 0, 0, 0, 0, //
            0, 1, 2, 3, 0, //
            0, 4, 5, 6, 0, //
        }));
}

TEST(FrmImage, SheetHasARowPerDirectionAndACellPerFrame)
{
    const FrmImage image(frmbuilder::twoDirectionsThreeFrames().bytes());
    const FrmBounds cell = image.canvas();
    ASSERT_EQ(cell.width, 6);
    ASSERT_EQ(cell.height, 10);

    const FrmImage::Sheet sheet = image.sheet();
    ASSERT_EQ(sheet.width, 3 * 6);
    ASSERT_EQ(sheet.height, 2 * 10);
    const auto at = [&sheet](int x, int y) {
        return sheet.pixels[static_cast<std::size_t>(y * sheet.width + x)];
    };
    // Direction 0, frame 0: its top left pixel at (-1, -2), one column and two rows into the cell.
    EXPECT_EQ(at(1, 2), 1);
    EXPECT_EQ(at(0, 2), 0);
    // Direction 1, frame 2 (fill 11) has its top left at (1, 4): the second row, third cell.
    EXPECT_EQ(at(2 * 6 + 3, 10 + 8), 11);
    EXPECT_EQ(at(2 * 6 + 2, 10 + 8), 0);
}

TEST(FrmImage, SingleDirectionFileTakesItsDirectionFromTheName)
{
    frmbuilder::File file;
    file.framesPerSecond = 0;
    file.directions = {{{2, 2, 0, 0, {}, 5}, {2, 2, 1, 0, {}, 6}}};
    const FrmImage image(file.bytes(), FrmImage::directionOfName("HMJMPSAA.FR2"));

    ASSERT_EQ(image.directions().size(), 1u);
    EXPECT_EQ(image.directions()[0].number, 2);
    EXPECT_EQ(image.directions()[0].frameCount, 2u);
    EXPECT_NE(image.direction(2), nullptr);
    EXPECT_EQ(image.framesPerSecond(), 10); // 0 in the file

    for (const auto &[name, direction] : std::vector<std::pair<std::string, std::optional<int>>>{
             {"x.fr0", 0}, {"X.FR5", 5}, {"x.fr6", std::nullopt}, {"x.frm", std::nullopt}, {"fr2", std::nullopt}})
        EXPECT_EQ(FrmImage::directionOfName(name), direction) << name;
}

TEST(FrmImage, WithoutAUsableTableReadsTheFrameAfterTheHeader)
{
    // A header of filler bytes and a frame whose count and shifts are filler
    // too, as a single-frame viewer accepts them: only width and height count.
    std::string file(FrmImage::HeaderSize, '\xEE');
    file += frmbuilder::frameBytes({3, 2, 7, 7, {1, 2, 3, 4, 5, 6}, 1, 0x7FFFFFFF});
    const FrmImage image(file);
    const TFrmFile first(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(file.data()), file.size()));

    ASSERT_EQ(image.directions().size(), 1u);
    const FrmFrame &frame = image.directions()[0].frame(0);
    ASSERT_TRUE(frame.readable);
    const auto pixels = image.pixels(frame);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.end()), Bytes(first.pixels().begin(), first.pixels().end()));
    EXPECT_EQ(frame.left, -1);
    EXPECT_EQ(frame.top, -2);
}

struct HostileCase {
    const char *name;
    std::string bytes;
    int direction;
    std::size_t frame;
    std::size_t frameCount;
};

std::string Cut(std::string bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::vector<HostileCase> HostileCases()
{
    using frmbuilder::File;
    std::vector<HostileCase> cases;
    File outside = frmbuilder::twoDirectionsThreeFrames();
    outside.offsets[1] = 0x7FFFFFF0;
    cases.push_back({"DirectionOffsetOutsideTheFile", outside.bytes(), 1, 0, 3});

    File overlapping = frmbuilder::twoDirectionsThreeFrames();
    overlapping.offsets[1] = 12 + 6; // inside direction 0's second frame
    cases.push_back({"DirectionsOverlap", overlapping.bytes(), 1, 0, 3});

    File pastTheEnd = frmbuilder::twoDirectionsThreeFrames();
    pastTheEnd.directions[0][1].claimedCount = 0x7FFFFFFF;
    cases.push_back({"PixelCountPastTheEnd", pastTheEnd.bytes(), 0, 1, 3});

    File tooFew = frmbuilder::twoDirectionsThreeFrames();
    tooFew.directions[0][1].claimedCount = 5; // of 12
    cases.push_back({"PixelCountBelowTheFrameSize", tooFew.bytes(), 0, 1, 3});

    File empty = frmbuilder::twoDirectionsThreeFrames();
    empty.directions[1][0].width = 0;
    cases.push_back({"ZeroWidth", empty.bytes(), 1, 0, 3});

    File far = frmbuilder::twoDirectionsThreeFrames();
    far.directions[0][2].shiftX = 32767;
    far.shiftX[0] = 32767;
    cases.push_back({"AbsurdShift", far.bytes(), 0, 2, 3});

    File claims = frmbuilder::twoDirectionsThreeFrames();
    claims.framesPerDirection = 65535;
    cases.push_back({"MoreFramesThanTheFileHolds", claims.bytes(), 0, 65534, 65535});

    const std::string whole = frmbuilder::twoDirectionsThreeFrames().bytes();
    cases.push_back({"FileEndsInsideASecondFrame", Cut(whole, 62 + 12 + 6 + 12 + 5), 0, 1, 3});
    cases.push_back({"FileEndsInsideAFrameHeader", Cut(whole, 62 + 12 + 6 + 7), 0, 1, 3});
    return cases;
}

TEST(FrmImage, FramesThatLieOutsideTheFileOrClaimAbsurdSizesCannotBeRead)
{
    for (const HostileCase &c : HostileCases()) {
        SCOPED_TRACE(c.name);
        const FrmImage image(c.bytes);
        const FrmDirection *direction = image.direction(c.direction);
        ASSERT_NE(direction, nullptr);
        EXPECT_EQ(direction->frameCount, c.frameCount);
        EXPECT_FALSE(direction->frame(c.frame).readable);
        EXPECT_TRUE(image.pixels(direction->frame(c.frame)).empty());
        EXPECT_FALSE(direction->allReadable());
        // The first frame of direction 0 stays readable: the damage is elsewhere.
        EXPECT_TRUE(image.directions()[0].frame(0).readable);
        image.sheet();
    }
}

TEST(FrmImage, TooShortForAnyFrameGivesOneFrameThatCannotBeRead)
{
    for (const std::string &bytes : {std::string(), std::string(70, '\0')}) {
        const FrmImage image(bytes);
        ASSERT_EQ(image.directions().size(), 1u);
        EXPECT_EQ(image.directions()[0].frameCount, 1u);
        EXPECT_FALSE(image.directions()[0].frame(0).readable);
    }
}

} // namespace
} // namespace crateview
