// Large inputs: every reader and converter asks its KeepGoing while it works,
// stops when told to, and gives the whole result when it is not.

#include "frmbuilder.h"
#include "viewers/frmfile.h"
#include "viewers/frmimage.h"
#include "viewers/msgfile.h"
#include "viewers/pngfile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <zlib.h>

using namespace crateview;

namespace {

// More than two of the steps at which work asks whether to go on.
constexpr std::size_t LargeSize = 3 * StopCheck::Step;

// Rows of 4 KiB of text: few enough to convert quickly.
std::string largeMsg()
{
    const std::string text(4096, 'x');
    std::string bytes;
    for (int i = 0; bytes.size() < LargeSize; ++i)
        bytes += "{" + std::to_string(i) + "}{}{" + text + "}\r\n";
    return bytes;
}

// Four frames of 2 MiB each: 8 MiB in the file, and a sheet of 8 MiB.
std::string largeFrm()
{
    const frmbuilder::Frame frame{2048, 1024, 0, 0, {}, 3};
    frmbuilder::File file;
    file.directions = {{frame, frame, frame, frame}};
    return file.bytes();
}

class OnDisk
{
public:
    explicit OnDisk(const std::string &bytes)
        : m_path(std::filesystem::temp_directory_path()
            / ("keepgoing-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + std::to_string(std::hash<std::string>{}(bytes.substr(0, 64)))))
    {
        std::ofstream(m_path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~OnDisk() { std::filesystem::remove(m_path); }
    OnDisk(const OnDisk &) = delete;
    OnDisk &operator=(const OnDisk &) = delete;
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

TEST(KeepGoing, LargeWorkStopsWhenToldAndIsWholeOtherwise)
{
    const std::string msg = largeMsg();
    const std::string frm = largeFrm();
    const OnDisk msgFile(msg);
    const OnDisk frmFile(frm);
    const FrmImage image(frm);
    const std::vector<std::uint8_t> pixels(LargeSize, 7);
    const int width = 2048;
    const int height = static_cast<int>(LargeSize / 2048);

    // Each case gives the size of its result; nothing or less when stopped.
    const struct {
        const char *what;
        std::function<std::size_t(const KeepGoing &)> resultSize;
    } cases[] = {
        {"reading a .msg file",
            [&](const KeepGoing &k) {
                return MsgFile(msgFile.path(), k).bytes().size();
            }},
        {"a .msg file's rows",
            [&](const KeepGoing &k) {
                return shownMsgRows(msg, TextEncoding::Levaja, k).size();
            }},
        {"reading a .frm file's first frame",
            [&](const KeepGoing &k) {
                return TFrmFile(frmFile.path(), k).bmpFile().size();
            }},
        {"reading a .frm file",
            [&](const KeepGoing &k) {
                const auto read = FrmImage::read(frmFile.path(), std::nullopt, k);
                return read ? read->bytes().size() : 0;
            }},
        {"a sheet of every frame",
            [&](const KeepGoing &k) {
                return image.sheet(k).pixels.size();
            }},
        {"a PNG",
            [&](const KeepGoing &k) {
                return indexedPng(width, height, pixels, FramePalette, false, k).size();
            }},
        {"a BMP",
            [&](const KeepGoing &k) {
                return indexedBmp(width, height, pixels, FramePalette, k).size();
            }},
    };
    for (const auto &c : cases) {
        const std::size_t whole = c.resultSize({});
        ASSERT_GT(whole, 0u) << c.what;
        int asked = 0;
        EXPECT_EQ(c.resultSize([&asked] { return ++asked > 0; }), whole) << c.what;
        EXPECT_GT(asked, 0) << c.what;
        asked = 0;
        EXPECT_LT(c.resultSize([&asked] { return ++asked < 2; }), whole) << c.what;
        EXPECT_EQ(asked, 2) << c.what << ": it went on after being told to stop";
    }
}

TEST(KeepGoing, APngWrittenInPiecesHoldsEveryPixel)
{
    // Rows of every value, so the picture is no run of one byte.
    const int width = 1024;
    const int height = static_cast<int>(LargeSize / 1024);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 1024);
    const std::vector<std::uint8_t> png = indexedPng(width, height, pixels, FramePalette, false, [] { return true; });
    ASSERT_FALSE(png.empty());
    // The one IDAT chunk, inflated: a filter byte 0 before each row.
    const std::string bytes(png.begin(), png.end());
    const auto idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const auto length = static_cast<std::size_t>(std::uint8_t(bytes[idat - 4])) << 24
        | static_cast<std::size_t>(std::uint8_t(bytes[idat - 3])) << 16
        | static_cast<std::size_t>(std::uint8_t(bytes[idat - 2])) << 8 | std::uint8_t(bytes[idat - 1]);
    std::vector<std::uint8_t> raw((static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(height) + 1);
    auto rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, png.data() + idat + 4, static_cast<uLong>(length)), Z_OK);
    ASSERT_EQ(rawSize, raw.size() - 1);
    for (int y = 0; y < height; ++y) {
        const auto row = raw.begin() + y * (width + 1);
        ASSERT_EQ(*row, 0) << y;
        ASSERT_TRUE(std::equal(row + 1, row + 1 + width, pixels.begin() + y * width)) << y;
    }
}

} // namespace
