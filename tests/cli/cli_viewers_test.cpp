// crateview-cli msg and frm: the viewers' readers for scripts.

#include "runcli.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace std::string_literals;

using namespace testsupport;

namespace {

std::uint32_t bigEndian32(const std::string &bytes, std::size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16
        | std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

// A .frm file whose first frame is `width` x `height` with pixel i = i.
std::string frm(int width, int height, std::size_t pixelsPresent)
{
    std::string bytes(62, '\0');
    bytes += {char(width >> 8), char(width), char(height >> 8), char(height)};
    bytes += std::string(8, '\0');
    for (std::size_t i = 0; i < pixelsPresent; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

TEST(CliMsg, PrintsRowsAsUtf8WithEscapedColumns)
{
    ScratchFolder scratch;
    // Levaja shows 0x80 0x8D 0xB0 as А Н р; Fargus shows А Н and turns 0xB0 into 0x00, ending the text.
    writeFile(scratch.at("t.msg"), "# note\r\n{100}{}{Hello.}\r\n{101}{x}{a\tb\\c}\nmore\n{102}{}{\x80\x8D\xB0z}");
    const CliRun levaja = runCli({"msg", scratch.at("t.msg")});
    EXPECT_EQ(levaja.exitCode, 0);
    EXPECT_EQ(levaja.out,
        "-----\t\t# note\n"
        "100\t\tHello.\n"
        "101\tx\ta\\tb\\\\c\n"
        "101\tx\tmore\n"
        "102\t\t\xD0\x90\xD0\x9D\xD1\x80z\n");
    const CliRun fargus = runCli({"msg", scratch.at("t.msg"), "--table", "Fargus"});
    EXPECT_EQ(fargus.exitCode, 0);
    EXPECT_NE(fargus.out.find("102\t\t\xD0\x90\xD0\x9D\n"), std::string::npos) << fargus.out;
}

TEST(CliMsg, FargusCanMakeLineBreaksThatAreEscaped)
{
    ScratchFolder scratch;
    // Fargus keeps the low four bits of 0xBA and 0xBD: an LF and a CR.
    writeFile(scratch.at("t.msg"), "{1}{}{a\xBA\x62\xBD}");
    EXPECT_EQ(runCli({"msg", scratch.at("t.msg"), "--table", "Fargus"}).out, "1\t\ta\\nb\\r\n");
}

TEST(CliMsg, UnreadableFileAndBadTable)
{
    ScratchFolder scratch;
    const CliRun missing = runCli({"msg", scratch.at("none.msg")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Cannot read"), std::string::npos);
    EXPECT_EQ(runCli({"msg", scratch.at("none.msg"), "--table", "Cp866"}).exitCode, 2);
}

TEST(CliFrm, WritesTheFrameAsBmpOrPng)
{
    ScratchFolder scratch;
    writeFile(scratch.at("x.frm"), frm(10, 3, 30) + "second frame is ignored");

    ASSERT_EQ(runCli({"frm", scratch.at("x.frm"), scratch.at("x.BMP")}).exitCode, 0);
    const std::string bmp = readFile(scratch.at("x.BMP"));
    ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 3 * 12);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(std::uint8_t(bmp[10]) | std::uint8_t(bmp[11]) << 8, 1078);
    // Bottom row first, padded to 12 bytes: pixels 20..29 then two zeros.
    EXPECT_EQ(bmp.substr(1078, 12), std::string("\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\0\0", 12));

    ASSERT_EQ(runCli({"frm", scratch.at("x.frm"), scratch.at("x.png")}).exitCode, 0);
    const std::string png = readFile(scratch.at("x.png"));
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian32(png, 16), 10u);
    EXPECT_EQ(bigEndian32(png, 20), 3u);
    const auto plte = png.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    EXPECT_EQ(png.substr(plte + 4, 3), "\x0b\x00\x0b"s);
    const auto idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    const std::string packed = png.substr(idat + 4, bigEndian32(png, idat - 4));
    std::string raw(3 * 11, '\0');
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawSize,
                  reinterpret_cast<const Bytef *>(packed.data()), packed.size()),
        Z_OK);
    // Top row first, each behind its filter byte.
    EXPECT_EQ(raw.substr(0, 11), std::string("\0\0\x01\x02\x03\x04\x05\x06\x07\x08\x09", 11));
    EXPECT_EQ(raw.substr(22, 11), std::string("\0\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d", 11));
}

TEST(CliFrm, NoWholeFrameMeansNoPicture)
{
    ScratchFolder scratch;
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"short.frm", std::string(70, '\0')},
        {"empty.frm", frm(0, 5, 0)},
        {"truncated.frm", frm(10, 3, 29)},
    };
    for (const Case &c : cases) {
        writeFile(scratch.at(c.name), c.bytes);
        const CliRun run = runCli({"frm", scratch.at(c.name), scratch.at("out.png")});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_NE(run.err.find("holds no whole first frame"), std::string::npos) << c.name;
        EXPECT_FALSE(fileExists(scratch.at("out.png"))) << c.name;
    }
    const CliRun missing = runCli({"frm", scratch.at("none.frm"), scratch.at("out.bmp")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(fileExists(scratch.at("out.bmp")));
    EXPECT_EQ(runCli({"frm", scratch.at("short.frm"), scratch.at("out.gif")}).exitCode, 2);
}

} // namespace
