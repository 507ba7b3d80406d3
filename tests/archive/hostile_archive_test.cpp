// Archives whose fields lie: refused at open when the directory itself cannot
// be true, refused record by record when a body cannot be, never read or
// written outside a buffer.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Returns the builder and not its bytes, so that a case can falsify one field and leave the rest
// of the archive sound.
ArchiveBuilder twoRecords()
{
    return ArchiveBuilder().stored("A.TXT", "alpha").compressed("ART\\B.FRM", std::string(300, 'b'));
}

} // namespace

TEST(HostileArchive, DirectoriesThatCannotBeTrueAreRefusedAtOpen)
{
    // The size of the unaltered archive, from which the false directory sizes are derived.
    const std::uint32_t soundSize = static_cast<std::uint32_t>(twoRecords().bytes().size());
    // Eight bytes are the trailer alone: it claims a directory of 4 bytes, for which the file has
    // no room.
    std::string trailerOnly;
    appendU32(trailerOnly, 4);
    appendU32(trailerOnly, 8);
    // Several cases sit right at a limit. The trailer takes 8 bytes, so a TreeSize of soundSize -
    // 7 overlaps it by one byte; a FileCount of 3 stands against two records; and a name of 256
    // bytes is one longer than the longest the next test reads.
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"TreeSize 0", twoRecords().treeSize(0).bytes()},
        {"TreeSize 3", twoRecords().treeSize(3).bytes()},
        {"TreeSize past the file", twoRecords().treeSize(soundSize).bytes()},
        {"TreeSize reaching into the trailer", twoRecords().treeSize(soundSize - 7).bytes()},
        {"TreeSize 0xFFFFFFFF", twoRecords().treeSize(0xFFFFFFFF).bytes()},
        {"8-byte file with a directory", trailerOnly},
        {"FileCount one more than the records", twoRecords().fileCount(3).bytes()},
        {"FileCount 0xFFFFFFFF", twoRecords().fileCount(0xFFFFFFFF).bytes()},
        {"records running past the directory", twoRecords().add(RecordSpec("C.TXT", "c").withNameLength(200)).bytes()},
        {"NameLength 0xFFFFFFFF", twoRecords().add(RecordSpec("C.TXT").withNameLength(0xFFFFFFFF)).bytes()},
        {"empty name", twoRecords().add(RecordSpec("", "c")).bytes()},
        {"name of 256 bytes", twoRecords().add(RecordSpec(std::string(256, 'N'), "c")).bytes()},
    };
    ScratchFolder scratch;
    for (const auto &c : cases) {
        const std::string path = scratch.at("HOSTILE.DAT");
        writeFile(path, c.bytes);
        // Declared before the archive, which reports to it, so that it is destroyed after it.
        RecordingHost host;
        TDatFile archive(path, 1, host);
        EXPECT_TRUE(archive.ErrorPending()) << c.what;
        EXPECT_EQ(archive.ErrorCode(), 2) << c.what;
        // The constructor only records the error; the message reaches the host when ShowError is
        // called.
        archive.ShowError();
        EXPECT_EQ(host.errors, std::vector<std::string>{"This file not supported."}) << c.what;
        // A refused directory must leave no entries behind, not even the sound ones read before
        // the bad field.
        EXPECT_EQ(archive.Entries().begin(), archive.Entries().end()) << c.what;
    }
}

// The accepted ends of the range whose refused neighbours, 0 and 256 bytes, are in the test above.
TEST(HostileArchive, NamesOfOneAnd255BytesAreRead)
{
    ScratchFolder scratch;
    const std::string longest(255, 'L');
    ArchiveBuilder().stored("A", "a").stored(longest, "l").writeTo(scratch.at("EDGE.DAT"));
    RecordingHost host;
    TDatFile archive(scratch.at("EDGE.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    auto record = archive.Entries().begin();
    ASSERT_EQ(archive.Entries().size(), 2u);
    EXPECT_EQ(record->EntryName(), "A");
    EXPECT_EQ((++record)->EntryName(), longest);
}

// Each bad record stands between two good ones: the one before is written,
// the bad one is refused with "Fatal error." and nothing is written for it
// (an existing file of its name stays untouched), and the run stops there.
TEST(HostileArchive, BodiesThatCannotBeTrueAreRefusedWhenExtracted)
{
    // Offset 0xFFFFFFF0 plus 0x20 is 0x100000010, which 32 bits cut to 0x10, a place that looks
    // valid; the sum needs more than 32 bits. In the directory case the bodies come to 4 + 3 + 5 =
    // 12 bytes, so a claim of 60 must run on past them.
    const struct {
        const char *what;
        RecordSpec bad;
    } cases[] = {
        {"stored body past the data area", RecordSpec("BAD.BIN").withRealSize(5).withPackedSize(5).withOffset(4000)},
        {"stored body running into the directory", RecordSpec("BAD.BIN", "abc").withRealSize(60).withPackedSize(60)},
        {"offset wrapping around",
            RecordSpec("BAD.BIN").withRealSize(0x20).withPackedSize(0x20).withOffset(0xFFFFFFF0)},
        {"compressed body past the data area",
            RecordSpec("BAD.BIN").withFlag(1).withRealSize(100).withPackedSize(20).withOffset(4000)},
        {"real size no body could give",
            RecordSpec("BAD.BIN", zlibCompress("hello")).withFlag(1).withRealSize(0xFFFFFFFF)},
        {"compressed, packed size 0, real size 5", RecordSpec("BAD.BIN").withFlag(1).withRealSize(5).withPackedSize(0)},
    };
    for (const auto &c : cases) {
        ScratchFolder scratch;
        ArchiveBuilder()
            .stored("GOOD.TXT", "good")
            .add(c.bad)
            .stored("AFTER.TXT", "after")
            .writeTo(scratch.at("H.DAT"));
        RecordingHost host;
        TDatFile archive(scratch.at("H.DAT"), 1, host);
        // The directory itself is well formed, so the archive opens and the false body comes to
        // light only when it is read.
        ASSERT_FALSE(archive.ErrorPending()) << c.what;

        // A file of the bad record's name is left as it was.
        writeFile(scratch.at("out/BAD.BIN"), "keep");
        // An empty list of names extracts everything. AFTER.TXT is missing below because the run
        // has stopped by then.
        archive.ExtractFiles({}, scratch.at("out"));
        EXPECT_TRUE(archive.ErrorPending()) << c.what;
        EXPECT_EQ(archive.ErrorCode(), 7) << c.what;
        EXPECT_EQ(filesBelow(scratch.at("out")), (std::vector<std::string>{"BAD.BIN", "GOOD.TXT"})) << c.what;
        EXPECT_EQ(readFile(scratch.at("out/BAD.BIN")), "keep") << c.what;
        // The host is told of the end of the run even when the run fails.
        EXPECT_EQ(host.ends, 1) << c.what;

        for (const DatRecord &record : archive.Entries()) {
            if (record.EntryName() == "BAD.BIN") {
                // VerifyEntry answers with a message, and an empty one means the body is sound. It
                // still judges a record after the failed extraction.
                EXPECT_NE(archive.VerifyEntry(record), "") << c.what;
            }
        }
    }
}

// Every single-byte corruption of a small archive either is refused or reads
// back within bounds; AddressSanitizer turns any stray access into a failure.
TEST(HostileArchive, NoSingleByteCorruptionMakesTheEngineStray)
{
    // A stored, a compressed and an empty body, so the changed bytes reach the record fields and
    // data of each kind.
    const std::string sound = ArchiveBuilder()
                                  .stored("A.TXT", "alpha")
                                  .compressed("ART\\B.FRM", textLikeBytes(300, 7))
                                  .stored("EMPTY", "")
                                  .bytes();
    ScratchFolder scratch;
    const std::string path = scratch.at("FLIP.DAT");
    for (std::size_t at = 0; at < sound.size(); ++at) {
        // The lowest bit, the highest bit and all bits. A length of 5 becomes 4 with 0x01 in its
        // low byte, and 0xFF000005 with 0xFF in its high byte.
        for (const int mask : {0x01, 0x80, 0xFF}) {
            std::string bytes = sound;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            writeFile(path, bytes);
            RecordingHost host;
            TDatFile archive(path, 1, host);
            // Refusal at open is a valid outcome; only archives that still open go on to be read.
            if (archive.ErrorPending())
                continue;
            // The answers are ignored, since a changed body may be sound or not; what counts is
            // that reading it stays within bounds.
            for (const DatRecord &record : archive.Entries())
                archive.VerifyEntry(record);
            archive.ExtractFiles({}, scratch.at("out"));
            EXPECT_EQ(host.begins, host.ends);
            // A changed byte may fall in a name, so this also checks that extraction creates
            // nothing in the scratch folder outside out.
            for (const std::string &file : filesBelow(scratch.path()))
                EXPECT_TRUE(file == "FLIP.DAT" || file.rfind("out/", 0) == 0) << file;
            // Clears what this round wrote before the next one. If nothing was extracted the
            // folder may be absent, which remove_all accepts.
            std::filesystem::remove_all(scratch.at("out"));
        }
    }
}
