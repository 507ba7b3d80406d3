// crateview-cli msg, frm and acm: the viewers' readers for scripts.

#include "acmbuilder.h"
#include "archivebuilder.h"
#include "frmbuilder.h"
#include "runcli.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace std::string_literals;

using namespace testsupport;

namespace {

// Builds small message, picture and sound files in a scratch folder, runs the msg, frm and acm
// commands on them and compares what they print or write with known bytes. Pictures are checked
// either at fixed offsets or through decodePng, which undoes the compression and drops the filter
// bytes so that pixels can be compared directly; bigEndian32 reads the PNG sizes and lengths for
// both ways. Several failing runs are also checked for the output file they must not leave behind.
// The exit status tells a wrong option (2) from an unusable input (1).
std::uint32_t bigEndian32(const std::string &bytes, std::size_t at)
{
    // Each byte passes through uint8_t first because char may be signed: 0x89 would otherwise
    // widen to 0xFFFFFF89 and spoil the bits above it. All four bytes from `at` on must exist.
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16
        | std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

// The defaults double as the failure result of decodePng: zero size and no pixels, which the
// caller's comparison then reports.
struct Png {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string pixels; // top row first, without the filter bytes
    bool colourZeroTransparent = false;
};

// Reads back what IndexedPng writes: one IDAT, filter 0 on every row.
Png decodePng(const std::string &png)
{
    Png picture;
    if (png.substr(0, 8) != "\x89PNG\r\n\x1a\n")
        return picture;
    // The header's data starts at 16, after 8 signature bytes, a 4-byte length and the 4-byte
    // type; width comes first, then height.
    picture.width = bigEndian32(png, 16);
    picture.height = bigEndian32(png, 20);
    // The chunk's data follows its 4-letter type, and the first byte is the alpha of palette index
    // 0. Zero there means fully transparent.
    const auto trns = png.find("tRNS");
    picture.colourZeroTransparent = trns != std::string::npos && png[trns + 4] == '\0';
    // A PNG chunk is length, type, data: the length is read 4 bytes before the name and the data
    // starts 4 bytes after it.
    const auto idat = png.find("IDAT");
    const std::string packed = png.substr(idat + 4, bigEndian32(png, idat - 4));
    // Each row carries one filter byte ahead of its pixels, so a 2 x 4 picture unpacks to 3 * 4 =
    // 12 bytes. uncompress takes rawSize as the room available and fails if the data needs more.
    std::string raw((picture.width + 1) * picture.height, '\0');
    auto rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawSize, reinterpret_cast<const Bytef *>(packed.data()),
            static_cast<uLong>(packed.size()))
        != Z_OK)
        return {};
    // The + 1 steps over the filter byte: at width 2, row 1 is taken from offset 4.
    for (std::uint32_t y = 0; y < picture.height; ++y)
        picture.pixels += raw.substr(y * (picture.width + 1) + 1, picture.width);
    return picture;
}

// A .frm file whose first frame is `width` x `height` with pixel i = i.
std::string frm(int width, int height, std::size_t pixelsPresent)
{
    // 62 zero bytes come first, then a 12-byte frame header of two big-endian sizes and 8 zeros,
    // so the pixels start at 74. pixelsPresent is separate from the size so that a file can end
    // too early.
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
    // Text outside the braces gets rows of its own: before any number it is marked -----, after
    // one it repeats that number and second column. Tabs part the columns, so a tab inside the
    // text is printed as \t, and a backslash is doubled to keep the two apart.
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
    // The file is missing here as well, yet the answer is 2: the table's name is judged ahead of
    // the file.
    EXPECT_EQ(runCli({"msg", scratch.at("none.msg"), "--table", "Cp866"}).exitCode, 2);
}

TEST(CliFrm, WritesTheFrameAsBmpOrPng)
{
    ScratchFolder scratch;
    writeFile(scratch.at("x.frm"), frm(10, 3, 30) + "second frame is ignored");

    ASSERT_EQ(runCli({"frm", scratch.at("x.frm"), scratch.at("x.BMP")}).exitCode, 0);
    const std::string bmp = readFile(scratch.at("x.BMP"));
    // 14 and 40 bytes of headers, 256 colours of 4 bytes, then 3 rows of 10 pixels padded to 12:
    // 1114 in all. The first three add up to 1078, the pixel offset checked below.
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
    auto rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawSize,
                  reinterpret_cast<const Bytef *>(packed.data()), static_cast<uLong>(packed.size())),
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
    // 70 bytes end inside the frame header, which runs to 74; the second file has no width; the
    // third has 29 of its 30 pixels.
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
    // short.frm would fail with 1 once read, so 2 shows that the output's ending is checked first.
    EXPECT_EQ(runCli({"frm", scratch.at("short.frm"), scratch.at("out.gif")}).exitCode, 2);
}

TEST(CliMsg, EscapesEveryControlByte)
{
    ScratchFolder scratch;
    // ESC ] sets a terminal's title, BS overprints, BEL rings: none reaches the terminal raw.
    writeFile(scratch.at("t.msg"),
        "{1}{\x1b]0;owned\x07}{a\x08"
        "b\x7f\x01}\n");
    const CliRun run = runCli({"msg", scratch.at("t.msg")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "1\t\\x1B]0;owned\\x07\ta\\x08b\\x7F\\x01\n");
}

TEST(CliMsg, EncodingsGiveTheRowsAsUtf8)
{
    ScratchFolder scratch;
    struct Case {
        std::string bytes;
        std::vector<std::string> options;
        std::string out;
    };
    // In the Big5 row 0xAC 0x7D is one character, though 0x7D alone is a closing brace; splitting
    // at bytes would end the text there. The two guess rows pass the same option, so only the
    // bytes can lead to Cyrillic or Czech. Lower-case gbk and windows-1250 show that case does not
    // matter in these names.
    const Case cases[] = {
        // Big5 and GBK characters whose second byte is a brace stay whole.
        {"{1}{}{\xAC}\xA5\xDE\xA8}\xA6n}\r\n", {"--encoding", "Big5"}, "1\t\t洞穴良好\n"},
        {"{1}{}{\xC4\xE3\xBA\xC3\xCB{\xEE}}\r\n", {"--encoding", "gbk"}, "1\t\t你好藍題\n"},
        {"{1}{}{Za\xBF\xF3\xB3\xE6}\n", {"--encoding", "windows-1250"}, "1\t\tZażółć\n"},
        {"{1}{}{\x8F\xE0\xA8\xA2\xA5\xE2}\n", {"--encoding", "CP866"}, "1\t\tПривет\n"},
        {"{1}{}{\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0}\n", {"--encoding", "guess"}, "1\t\tПривет, мир\n"},
        {"{1}{}{P\xF8ines mi tu zbra\xF2.}\n", {"--encoding", "guess"}, "1\t\tPřines mi tu zbraň.\n"},
        {"{1}{}{caf\xE9}\n", {"--encoding", "Windows-1252"}, "1\t\tcafé\n"},
        {"{1}{}{\xE2\x82\xAC}\n", {"--encoding", "UTF-8"}, "1\t\t€\n"},
    };
    for (const Case &c : cases) {
        writeFile(scratch.at("t.msg"), c.bytes);
        std::vector<std::string> args = {"msg", scratch.at("t.msg")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << c.out;
        EXPECT_EQ(run.out, c.out);
    }
    for (const auto &bad : std::vector<std::vector<std::string>>{
             {"--encoding", "latin1"}, {"--encoding", "Levaja"}, {"--table", "Big5"}, {"--encoding"}}) {
        std::vector<std::string> args = {"msg", scratch.at("t.msg")};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(runCli(args).exitCode, 2) << bad.back();
    }
}

TEST(CliFrm, OptionsChooseTheFrameDirectionPaletteAndSheet)
{
    ScratchFolder scratch;
    writeFile(scratch.at("two.frm"), frmbuilder::twoDirectionsThreeFrames().bytes());
    std::string pal;
    // Entry i is (i / 4, 0, 63 - i / 4), so its parts stay within 0 to 63; entry 4 is (1, 0, 62).
    for (int i = 0; i < 256; ++i)
        pal += {char(i / 4), '\0', char(63 - i / 4)};
    writeFile(scratch.at("own.pal"), pal);

    // Direction 1, frame 1: 2 x 4 pixels of colour 10.
    ASSERT_EQ(
        runCli({"frm", scratch.at("two.frm"), scratch.at("f.png"), "--direction", "1", "--frame", "1"}).exitCode, 0);
    Png frame = decodePng(readFile(scratch.at("f.png")));
    EXPECT_EQ(frame.width, 2u);
    EXPECT_EQ(frame.height, 4u);
    EXPECT_EQ(frame.pixels, std::string(8, '\x0a'));
    EXPECT_FALSE(frame.colourZeroTransparent);

    // Frame 0 of direction 0 is the default frame; a palette and transparency apply.
    ASSERT_EQ(
        runCli({"frm", scratch.at("two.frm"), scratch.at("p.png"), "--palette", scratch.at("own.pal"), "--transparent"})
            .exitCode,
        0);
    const std::string withPalette = readFile(scratch.at("p.png"));
    frame = decodePng(withPalette);
    EXPECT_EQ(frame.pixels, "\x01\x02\x03\x04\x05\x06");
    EXPECT_TRUE(frame.colourZeroTransparent);
    // Colour 4 lies 4 * 3 bytes into the palette. Its 1, 0, 62 comes out as 4, 0, 248, so the
    // parts are multiplied by four on the way.
    EXPECT_EQ(withPalette.substr(withPalette.find("PLTE") + 4 + 4 * 3, 3), "\x04\x00\xf8"s);

    // The sheet: a row per direction, a 6 x 10 cell per frame.
    ASSERT_EQ(runCli({"frm", scratch.at("two.frm"), scratch.at("s.png"), "--sheet"}).exitCode, 0);
    const Png sheet = decodePng(readFile(scratch.at("s.png")));
    EXPECT_EQ(sheet.width, 18u);
    EXPECT_EQ(sheet.height, 20u);
    // This is column 1 of row 2 in the first cell. Frame 0 begins with colour 1, so the frame is
    // set in from the cell's corner.
    EXPECT_EQ(sheet.pixels[2 * 18 + 1], '\x01');
    ASSERT_EQ(runCli({"frm", scratch.at("two.frm"), scratch.at("s.bmp"), "--sheet"}).exitCode, 0);
    EXPECT_EQ(readFile(scratch.at("s.bmp")).substr(0, 2), "BM");

    // A single-direction file answers to the direction its name gives.
    frmbuilder::File one;
    one.directions = {{{2, 1, 0, 0, {4, 5}}}};
    writeFile(scratch.at("x.FR2"), one.bytes());
    // The file holds one direction only, so 2 as a plain index would be out of range.
    ASSERT_EQ(runCli({"frm", scratch.at("x.FR2"), scratch.at("d.png"), "--direction", "2"}).exitCode, 0);
    EXPECT_EQ(decodePng(readFile(scratch.at("d.png"))).pixels, "\x04\x05");
}

TEST(CliFrm, WhatTheFileLacksIsAnErrorWithoutPicture)
{
    ScratchFolder scratch;
    writeFile(scratch.at("two.frm"), frmbuilder::twoDirectionsThreeFrames().bytes());
    frmbuilder::File broken = frmbuilder::twoDirectionsThreeFrames();
    // Frame 1 of direction 1 claims more than the file holds, so frame 2 behind it cannot be
    // reached. A sheet needs every frame and so fails too.
    broken.directions[1][1].claimedCount = 0x7FFFFFFF;
    writeFile(scratch.at("broken.frm"), broken.bytes());
    writeFile(scratch.at("short.pal"), std::string(700, '\0'));

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"two.frm", "--direction", "3"}, "there is no direction 3"},
        {{"two.frm", "--frame", "3"}, "there is no frame 3 in direction 0 (it has 3)"},
        {{"broken.frm", "--direction", "1", "--frame", "2"}, "this frame cannot be read"},
        {{"broken.frm", "--sheet"}, "this frame cannot be read"},
        {{"two.frm", "--palette", "short.pal"}, "no palette of 256 colours"},
        {{"none.frm", "--frame", "0"}, "Cannot read"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"frm", scratch.at(c.args[0]), scratch.at("out.png")};
        // The first argument is a file name and has the folder put in front; of the rest only
        // those ending in .pal are paths, and options pass unchanged.
        for (std::size_t i = 1; i < c.args.size(); ++i)
            args.push_back(c.args[i].ends_with(".pal") ? scratch.at(c.args[i]) : c.args[i]);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fileExists(scratch.at("out.png"))) << c.message;
    }
    // Usage errors: a sheet of one frame, a BMP with transparency, a direction beyond 5.
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"--sheet", "--frame", "1"}, {"--direction", "6"}, {"--frame", "x"}, {"--palette"}, {"--colour"}}) {
        std::vector<std::string> all = {"frm", scratch.at("two.frm"), scratch.at("out.png")};
        all.insert(all.end(), args.begin(), args.end());
        EXPECT_EQ(runCli(all).exitCode, 2) << args.front();
    }
    EXPECT_EQ(runCli({"frm", scratch.at("two.frm"), scratch.at("out.bmp"), "--transparent"}).exitCode, 2);
}

TEST(CliViewers, AnEntryStandsWhereAFileDoes)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("game.dat");
    const std::string msg = "{100}{}{Hello.}\n{101}{}{\xCF\xF0}";
    const std::string picture = frm(10, 3, 30);
    writeFile(scratch.at("t.msg"), msg);
    writeFile(scratch.at("x.frm"), picture);
    ArchiveBuilder().compressed("TEXT\\T.MSG", msg).compressed("ART\\X.FRM", picture).writeTo(archive);

    // The part after :: names the entry, which is found despite its other case and slash.
    const CliRun fromEntry = runCli({"msg", archive + "::text/t.msg", "--encoding", "Windows-1251"});
    EXPECT_EQ(fromEntry.exitCode, 0) << fromEntry.err;
    EXPECT_EQ(fromEntry.out, runCli({"msg", scratch.at("t.msg"), "--encoding", "Windows-1251"}).out);

    ASSERT_EQ(runCli({"frm", archive + "::ART\\X.FRM", scratch.at("entry.bmp")}).exitCode, 0);
    ASSERT_EQ(runCli({"frm", scratch.at("x.frm"), scratch.at("file.bmp")}).exitCode, 0);
    EXPECT_EQ(readFile(scratch.at("entry.bmp")), readFile(scratch.at("file.bmp")));

    const CliRun missing = runCli({"msg", archive + "::TEXT\\NONE.MSG"});
    EXPECT_EQ(missing.exitCode, 1);
    // The whole of stderr is compared, so no second line with a hint may follow: a missing entry
    // is a failure, not a usage error.
    EXPECT_EQ(missing.err, "Nothing in the archive is named TEXT\\NONE.MSG.\n");
    const CliRun badPalette
        = runCli({"frm", scratch.at("x.frm"), scratch.at("p.png"), "--palette", archive + "::NO.PAL"});
    EXPECT_EQ(badPalette.exitCode, 1);
    EXPECT_EQ(badPalette.err, "Nothing in the archive is named NO.PAL.\n");
}

TEST(CliAcm, WritesAWavWithTheChannelsThePlaceCallsFor)
{
    ScratchFolder scratch;
    // 22050 samples at 22050 Hz last 1.000 s as one channel and 0.500 s as two, so the printed
    // duration shows which was used.
    std::vector<std::int16_t> samples(22050, 0);
    const std::int16_t start[] = {1, -2, 300, -400};
    std::copy(std::begin(start), std::end(start), samples.begin());
    const std::string acm = acmbuilder::encode(samples, 0, 4, 2);
    writeFile(scratch.at("x.acm"), acm);
    const std::string archive = scratch.at("master.dat");
    // Both entries hold the same bytes, so only the folder can account for a different channel
    // count.
    ArchiveBuilder().compressed("SOUND\\MUSIC\\X.ACM", acm).compressed("SOUND\\SFX\\X.ACM", acm).writeTo(archive);

    struct Case {
        std::string input;
        std::vector<std::string> options;
        std::string channels; // the line printed
    };
    const Case cases[] = {
        {scratch.at("x.acm"), {}, "1 channel (speech and effects are mono; the header says 2)"},
        {
            archive + "::sound/music/x.acm",
            {},
            "2 channels (music, in sound\\music\\, is stereo; the header says 2)",
        },
        {archive + "::SOUND\\SFX\\X.ACM", {}, "1 channel (speech and effects are mono; the header says 2)"},
        {archive + "::SOUND\\MUSIC\\X.ACM", {"--channels", "1"}, "1 channel (chosen; the header says 2)"},
    };
    // out.wav is left from the run before, so each later row also relies on it being overwritten.
    for (const Case &c : cases) {
        std::vector<std::string> args{"acm", c.input, scratch.at("out.wav")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = runCli(args);
        ASSERT_EQ(run.exitCode, 0) << c.input << run.err;
        const bool stereo = c.channels.starts_with("2");
        EXPECT_EQ(run.out,
            std::string("duration\t") + (stereo ? "0.500 s" : "1.000 s") + "\nchannels\t" + c.channels
                + "\nrate\t22050 Hz\n")
            << c.input;
        const std::string wav = readFile(scratch.at("out.wav"));
        ASSERT_EQ(wav.size(), 44 + 2 * samples.size()) << c.input;
        EXPECT_EQ(wav[22], stereo ? 2 : 1);
        // Samples are 16-bit little-endian: 300 is 0x012C, so 2C 01, and -400 is 0xFE70, so 70 FE.
        // Their order is the same for one channel and two.
        EXPECT_EQ(wav.substr(44, 8), std::string("\x01\x00\xFE\xFF\x2C\x01\x70\xFE", 8));
    }
}

TEST(CliAcm, DamagedFilesAndBadChannelsWriteNothing)
{
    ScratchFolder scratch;
    const std::string acm = acmbuilder::encode(std::vector<std::int16_t>(400, 7), 0, 4);
    // Half of a good file still begins correctly and fails for what is absent, while text.acm is
    // wrong from its first byte.
    writeFile(scratch.at("cut.acm"), acm.substr(0, acm.size() / 2));
    writeFile(scratch.at("text.acm"), "not audio");
    for (const char *name : {"cut.acm", "text.acm"}) {
        const CliRun run = runCli({"acm", scratch.at(name), scratch.at("out.wav")});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
        EXPECT_FALSE(fileExists(scratch.at("out.wav"))) << name;
    }
    writeFile(scratch.at("good.acm"), acm);
    for (const char *channels : {"0", "3", "two"})
        EXPECT_EQ(runCli({"acm", scratch.at("good.acm"), scratch.at("out.wav"), "--channels", channels}).exitCode, 2);
    EXPECT_FALSE(fileExists(scratch.at("out.wav")));
}

} // namespace
