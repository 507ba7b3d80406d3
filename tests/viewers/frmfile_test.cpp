#include "viewers/frmfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace crateview {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t ColourTableOffset = 40; // in the DIB, after the info header
constexpr std::size_t DibRowsOffset = ColourTableOffset + 256 * 4;

// A .frm file: 62 header bytes the viewer must not need, then the first frame.
Bytes MakeFrm(int width, int height, const Bytes &pixels)
{
    Bytes file(62, 0xEE);
    for (int value : {width, height}) {
        file.push_back(static_cast<std::uint8_t>(value >> 8));
        file.push_back(static_cast<std::uint8_t>(value));
    }
    file.insert(file.end(), 8, 0xAA); // unused number and bytes of the frame header
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

Bytes Sequence(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 250 + 1); // never 0, unlike padding
    return bytes;
}

std::uint32_t ReadLe32(const Bytes &bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16
        | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint16_t ReadLe16(const Bytes &bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// A file on disk that lives as long as the test needs it. The name is random
// because other test runs may share the temporary folder.
class TempFile
{
public:
    explicit TempFile(const Bytes &contents)
        : path_(std::filesystem::temp_directory_path()
            / ("crateview-test-" + std::to_string(std::random_device{}()) + ".frm"))
    {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char *>(contents.data()), static_cast<std::streamsize>(contents.size()));
    }
    ~TempFile() { std::filesystem::remove(path_); }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(FrmFile, ReadsOnlyTheFirstFrameFromDisk)
{
    const Bytes pixels = Sequence(6);
    Bytes file = MakeFrm(2, 3, pixels);
    const Bytes secondFrame = MakeFrm(4, 4, Sequence(16));
    file.insert(file.end(), secondFrame.begin() + 62, secondFrame.end());
    const TempFile onDisk(file);

    const TFrmFile frm(onDisk.path().string());

    ASSERT_TRUE(frm.isValid());
    EXPECT_EQ(frm.frameWidth(), 2);
    EXPECT_EQ(frm.frameHeight(), 3);
    EXPECT_EQ(Bytes(frm.pixels().begin(), frm.pixels().end()), pixels);
}

TEST(FrmFile, AcceptsFileThatEndsRightAfterTheFrame)
{
    const TempFile onDisk(MakeFrm(3, 2, Sequence(6)));
    EXPECT_TRUE(TFrmFile(onDisk.path().string()).isValid());
}

TEST(FrmFile, ReadsSizesHighByteFirst)
{
    // The bytes 0x01 0x02 mean 258, in either field.
    const TFrmFile wide(MakeFrm(0x0102, 1, Sequence(258)));
    EXPECT_EQ(wide.frameWidth(), 258);
    EXPECT_EQ(wide.frameHeight(), 1);

    const TFrmFile tall(MakeFrm(1, 0x0102, Sequence(258)));
    EXPECT_EQ(tall.frameWidth(), 1);
    EXPECT_EQ(tall.frameHeight(), 258);
}

TEST(FrmFile, InfoHeaderDescribesAn8BitBottomUpBitmap)
{
    const TFrmFile frm(MakeFrm(10, 3, Sequence(30)));
    const Bytes &dib = frm.frameBitmap();
    ASSERT_GE(dib.size(), DibRowsOffset);

    EXPECT_EQ(ReadLe32(dib, 0), 40u); // header size
    EXPECT_EQ(ReadLe32(dib, 4), 10u); // width
    EXPECT_EQ(ReadLe32(dib, 8), 3u); // positive height: bottom-up
    EXPECT_EQ(ReadLe16(dib, 12), 1u); // planes
    EXPECT_EQ(ReadLe16(dib, 14), 8u); // bits per pixel
    EXPECT_EQ(ReadLe32(dib, 16), 0u); // BI_RGB
    EXPECT_EQ(ReadLe32(dib, 20), 12u * 3u); // padded pixel bytes
    EXPECT_EQ(ReadLe32(dib, 32), 256u); // colours used
    EXPECT_EQ(ReadLe32(dib, 36), 256u); // colours important
}

TEST(FrmFile, ColourTableIsThePaletteAsBlueGreenRedZero)
{
    const TFrmFile frm(MakeFrm(1, 1, {0}));
    const Bytes &dib = frm.frameBitmap();
    ASSERT_GE(dib.size(), DibRowsOffset);

    // Pixel value 0 is the ordinary colour 0B000B; entry 1 (914041) shows the byte order.
    EXPECT_EQ(Bytes(dib.begin() + ColourTableOffset, dib.begin() + ColourTableOffset + 8),
        (Bytes{0x0B, 0x00, 0x0B, 0x00, 0x41, 0x40, 0x91, 0x00}));
    for (std::size_t index = 0; index < 256; ++index) {
        const std::uint32_t colour = TFrmFile::palette()[index];
        const std::size_t entry = ColourTableOffset + index * 4;
        EXPECT_EQ(dib[entry] | dib[entry + 1] << 8 | dib[entry + 2] << 16, colour) << index;
        EXPECT_EQ(dib[entry + 3], 0) << index;
    }
}

TEST(FrmFile, PaletteHoldsAllColoursInIndexOrder)
{
    const auto &palette = TFrmFile::palette();
    EXPECT_EQ(palette[0], 0x0B000Bu);
    EXPECT_EQ(palette[128], 0xFEB5B6u);
    EXPECT_EQ(palette[229], 0x4BA236u);
    EXPECT_EQ(palette[254], 0xBD5453u);
    EXPECT_EQ(palette[255], 0x0B000Bu);
}

TEST(FrmFile, RowsRunFromTheBottomRowUp)
{
    const TFrmFile frm(MakeFrm(2, 3, {1, 2, 3, 4, 5, 6}));
    const Bytes &dib = frm.frameBitmap();
    ASSERT_EQ(dib.size(), DibRowsOffset + 3 * 4);
    EXPECT_EQ(Bytes(dib.begin() + DibRowsOffset, dib.end()), (Bytes{5, 6, 0, 0, 3, 4, 0, 0, 1, 2, 0, 0}));
}

TEST(FrmFile, PadsEachRowToAMultipleOfFourWithZeros)
{
    struct Case {
        int width;
        int rowPad;
        std::size_t rowBytes;
    };
    for (const Case c : {Case{10, 2, 12}, Case{12, 0, 12}, Case{1, 3, 4}, Case{7, 1, 8}}) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        constexpr int Height = 2;
        const TFrmFile frm(MakeFrm(c.width, Height, Sequence(c.width * Height)));
        EXPECT_EQ(frm.rowPad(), c.rowPad);

        const Bytes &dib = frm.frameBitmap();
        ASSERT_EQ(dib.size(), DibRowsOffset + c.rowBytes * Height);
        for (std::size_t row = 0; row < Height; ++row) {
            const auto rowStart = dib.begin() + DibRowsOffset + row * c.rowBytes;
            EXPECT_EQ(std::count(rowStart, rowStart + c.width, 0), 0);
            EXPECT_EQ(std::count(rowStart + c.width, rowStart + c.rowBytes, 0), c.rowPad);
        }
    }
}

TEST(FrmFile, BmpFileHasFileHeaderBeforeTheBitmap)
{
    const TFrmFile frm(MakeFrm(10, 2, Sequence(20)));
    const Bytes bmp = frm.bmpFile();
    const Bytes &dib = frm.frameBitmap();
    ASSERT_EQ(bmp.size(), 14 + dib.size());

    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(ReadLe32(bmp, 2), bmp.size());
    EXPECT_EQ(ReadLe32(bmp, 6), 0u); // both reserved words
    EXPECT_EQ(ReadLe32(bmp, 10), 1078u);
    EXPECT_EQ(Bytes(bmp.begin() + 14, bmp.end()), dib);
    // The bottom row starts where the header says the pixels start.
    EXPECT_EQ(bmp[1078], frm.pixels()[10]);
}

struct RejectCase {
    const char *name;
    Bytes file;
    TFrmFile::Error error;
};

void PrintTo(const RejectCase &rejectCase, std::ostream *out)
{
    *out << rejectCase.name;
}

class FrmFileRejects : public testing::TestWithParam<RejectCase>
{
};

TEST_P(FrmFileRejects, GivesNoBitmap)
{
    const TempFile onDisk(GetParam().file);
    const TFrmFile frm(onDisk.path().string());
    EXPECT_FALSE(frm.isValid());
    EXPECT_EQ(frm.error(), GetParam().error);
    EXPECT_TRUE(frm.pixels().empty());
    EXPECT_TRUE(frm.frameBitmap().empty());
    EXPECT_TRUE(frm.bmpFile().empty());
}

Bytes WithoutLastByte(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(BadFiles, FrmFileRejects,
    testing::Values(RejectCase{"EmptyFile", {}, TFrmFile::Error::TooShort},
        RejectCase{"ShorterThanFrameHeader", WithoutLastByte(MakeFrm(1, 1, {})), TFrmFile::Error::TooShort},
        RejectCase{"ZeroWidth", MakeFrm(0, 5, Sequence(5)), TFrmFile::Error::EmptyFrame},
        RejectCase{"ZeroHeight", MakeFrm(5, 0, Sequence(5)), TFrmFile::Error::EmptyFrame},
        RejectCase{"OnePixelMissing", WithoutLastByte(MakeFrm(4, 3, Sequence(12))), TFrmFile::Error::Truncated},
        RejectCase{"HugeFrameClaim", MakeFrm(0xFFFF, 0xFFFF, Sequence(100)), TFrmFile::Error::Truncated}),
    [](const testing::TestParamInfo<RejectCase> &param) { return std::string(param.param.name); });

TEST(FrmFile, MissingFileGivesNoBitmap)
{
    const TFrmFile frm((std::filesystem::temp_directory_path() / "crateview-no-such-file.frm").string());
    EXPECT_FALSE(frm.isValid());
    EXPECT_EQ(frm.error(), TFrmFile::Error::CannotRead);
    EXPECT_TRUE(frm.frameBitmap().empty());
}

} // namespace
} // namespace crateview
