// crateview-cli around single entries: cat writes an entry's bytes as they
// extract, and list --json gives every name back to a script byte for byte.

#include "archivebuilder.h"
#include "runcli.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace std::string_literals;
using namespace testsupport;

namespace {

TEST(CliCat, WritesTheEntrysBytesWhateverTheyHold)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("game.dat");
    // The s suffix keeps the leading zero byte; as a plain C string the literal would end there
    // and be empty. The line feed and carriage return would expose output written in text mode,
    // which Windows translates.
    const std::string binary = "\0\n\r\xFF\x1B"s + randomBytes(70000, 3);
    ArchiveBuilder()
        .compressed("ART\\PACKED.BIN", binary)
        .stored("TEXT\\A.TXT", "stored")
        .add(RecordSpec("BROKEN.BIN", "not zlib").withFlag(1).withRealSize(100))
        .writeTo(archive);

    // Names as the game matches them: either case, either separator.
    const CliRun packed = runCli({"cat", archive, "art/packed.bin"});
    EXPECT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.out, binary);
    EXPECT_EQ(runCli({"cat", archive, "TEXT\\A.TXT"}).out, "stored");

    const CliRun missing = runCli({"cat", archive, "ART\\NONE.BIN"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Nothing in the archive is named ART\\NONE.BIN.\n");
    EXPECT_TRUE(missing.out.empty());

    // The record is flagged as packed but its body is no zlib stream, so the entry is found and
    // fails only on extraction. The rfind at position 0 tests that the message starts with the
    // entry's name.
    const CliRun broken = runCli({"cat", archive, "BROKEN.BIN"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err.rfind("BROKEN.BIN: ", 0), 0u) << broken.err;

    EXPECT_EQ(runCli({"cat", scratch.at("none.dat"), "A"}).exitCode, 1);
    EXPECT_EQ(runCli({"cat", archive}).exitCode, 2);
}

TEST(CliListJson, EscapesNamesSoEveryByteComesBack)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("game.dat");
    ArchiveBuilder()
        .stored("A\"Q.TXT", "abc")
        .stored("DIR\\B.TXT", "")
        .stored("C\x01\x7F.TXT", "c")
        .stored("D\xFF\xC3.TXT", "d")
        .stored("\xC3\xA9T\xC3\xA9.TXT", "e")
        .compressed("Z.BIN", std::string(1000, 'z'))
        .writeTo(archive);
    const ParsedArchive parsed = parseArchive(readFile(archive));
    const CliRun run = runCli({"list", "--json", archive});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The packed size depends on the zlib in use, so it is read from the archive instead of being
    // written into the expected text. Z.BIN is the last record. The offsets add up the bodies
    // before each entry: 3, 0, 1, 1 and 1 bytes bring it to 6.
    const std::uint32_t zPacked = parsed.records.back().packedSize;
    EXPECT_EQ(run.out,
        "{\"name\":\"A\\\"Q.TXT\",\"type\":\"Normal\",\"realSize\":3,\"packedSize\":3,\"offset\":0}\n"
        "{\"name\":\"DIR\\\\B.TXT\",\"type\":\"Normal\",\"realSize\":0,\"packedSize\":0,\"offset\":3}\n"
        "{\"name\":\"C\\u0001\\u007f.TXT\",\"type\":\"Normal\",\"realSize\":1,\"packedSize\":1,\"offset\":3}\n"
        "{\"name\":\"D\\udcff\\udcc3.TXT\",\"type\":\"Normal\",\"realSize\":1,\"packedSize\":1,\"offset\":4}\n"
        "{\"name\":\"\xC3\xA9T\xC3\xA9.TXT\",\"type\":\"Normal\",\"realSize\":1,\"packedSize\":1,\"offset\":5}\n"
        "{\"name\":\"Z.BIN\",\"type\":\"Packed\",\"realSize\":1000,\"packedSize\":"
            + std::to_string(zPacked) + ",\"offset\":6}\n");
    // The prefix works as it does for the tab-separated list.
    EXPECT_EQ(runCli({"list", archive, "dir/", "--json"}).out,
        "{\"name\":\"DIR\\\\B.TXT\",\"type\":\"Normal\",\"realSize\":0,\"packedSize\":0,\"offset\":3}\n");
}

} // namespace
