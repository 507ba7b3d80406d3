// Creating and opening archives: the empty archive, the trailer check, the
// worked example of an import into a new archive.

#include "archive/datfile.h"
#include "archivebuilder.h"
#ifndef _WIN32
#include "childprocess.h"
#endif
#include "dat1builder.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace testsupport;

namespace {

// Checks what TDatFile writes when it creates an archive (second argument 0) and what it accepts
// or rejects when it opens one (1). Most tests write prepared or altered bytes to a scratch
// folder, open them and compare the error code, the message and the detail line that ShowError
// hands to the recording host. The last two tests go on to commands: a file without write
// permission must refuse changes, and an import must give an exact byte sequence. The length 12 is
// explicit because a plain C string would end at the first zero byte.
const std::string EmptyArchive("\x00\x00\x00\x00\x04\x00\x00\x00\x0c\x00\x00\x00", 12);

// Opens `path` and gives back the code and the table's message of a failed
// open, or "open"; the detail line must name the file.
std::string openOutcome(const std::string &path)
{
    RecordingHost host;
    TDatFile archive(path, 1, host);
    if (!archive.ErrorPending())
        return "open";
    // The code is read before ShowError, so the result does not depend on what showing does to the
    // pending error.
    const std::int32_t code = archive.ErrorCode();
    archive.ShowError();
    if (host.errors.empty())
        return "nothing shown";
    // A failure here marks the calling test as failed but does not stop it; the outcome string is
    // still returned and compared.
    EXPECT_EQ(host.errorDetails.front().substr(0, path.size()), path);
    return std::to_string(code) + " " + host.errors.front();
}

} // namespace

TEST(FormatOpen, NewArchiveIsTheTwelveByteEmptyArchive)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("NEW.DAT");
    RecordingHost host;
    TDatFile archive(path, 0, host);
    ASSERT_FALSE(archive.ErrorPending());
    // The archive object is still alive here, so the empty archive must reach the disk on creation
    // and not only on closing.
    EXPECT_EQ(readFile(path), EmptyArchive);
    EXPECT_EQ(archive.FileName(), path);
    EXPECT_EQ(archive.FileCount(), 0u);
    EXPECT_EQ(archive.Entries().begin(), archive.Entries().end());
}

TEST(FormatOpen, CreatingOverAnExistingFileReplacesIt)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("OLD.DAT");
    // The old file holds real entries, so any remains of it would show in the count or in the
    // bytes.
    ArchiveBuilder().stored("A.TXT", "abc").compressed("B.TXT", std::string(5000, 'b')).writeTo(path);
    RecordingHost host;
    TDatFile archive(path, 0, host);
    ASSERT_FALSE(archive.ErrorPending());
    EXPECT_EQ(archive.FileCount(), 0u);
    EXPECT_EQ(readFile(path), EmptyArchive);
}

TEST(FormatOpen, CreatingInAMissingFolderFails)
{
    ScratchFolder scratch;
    RecordingHost host;
    // Creating an archive does not create its folders. The name stays empty after the failure,
    // while a successful creation reports the path.
    TDatFile archive(scratch.at("NO/SUCH/NEW.DAT"), 0, host);
    EXPECT_TRUE(archive.ErrorPending());
    EXPECT_EQ(archive.ErrorCode(), 5);
    EXPECT_EQ(archive.FileName(), "");
}

TEST(FormatOpen, FilesShorterThanTheTrailerAreTruncated)
{
    ScratchFolder scratch;
    // Sizes 0 to 7 are all below the 8 bytes of the trailer, which gives code 1; a file long
    // enough but with a wrong size gives code 2.
    for (std::size_t size = 0; size < 8; ++size) {
        const std::string path = scratch.at("SHORT" + std::to_string(size) + ".DAT");
        writeFile(path, EmptyArchive.substr(0, size));
        EXPECT_EQ(openOutcome(path), "1 File invalid or truncated.") << size << " bytes";
    }
}

TEST(FormatOpen, ArchiveSizeMustEqualTheFileLength)
{
    ScratchFolder scratch;
    const std::string sound = ArchiveBuilder().stored("A.TXT", "abc").stored("B.TXT", "defg").bytes();
    std::string lastChanged = sound;
    // The archive size is the last field, stored low byte first, so the final byte is its highest
    // one: changing 0 to 1 adds 16777216.
    lastChanged.back() = '\x01';
    std::string lastOneMore = sound;
    // Four bytes from the end is the lowest byte of the same field, so the size is wrong by just
    // one.
    lastOneMore[lastOneMore.size() - 4] = static_cast<char>(lastOneMore[lastOneMore.size() - 4] + 1);
    const struct {
        const char *what;
        std::string bytes;
        const char *expected;
    } cases[] = {
        {"sound", sound, "open"},
        {"one byte appended", sound + "X", "2 This file not supported."},
        {"one byte cut", sound.substr(0, sound.size() - 1), "2 This file not supported."},
        {"ArchiveSize field changed", lastChanged, "2 This file not supported."},
        {"ArchiveSize field one more", lastOneMore, "2 This file not supported."},
        {"empty archive", EmptyArchive, "open"},
        {"empty archive with a byte in front", "X" + EmptyArchive, "2 This file not supported."},
    };
    // The size must match exactly in both directions. With a byte in front of the empty archive
    // the trailer is still intact at the end, but it says 12 while the file holds 13.
    for (const auto &c : cases) {
        const std::string path = scratch.at("CASE.DAT");
        writeFile(path, c.bytes);
        EXPECT_EQ(openOutcome(path), c.expected) << c.what;
    }
}

// A file that opens as neither layout says on its detail line what did not
// add up: first as a Fallout 2 archive, then as a Fallout 1 one.
TEST(FormatOpen, TheDetailLineSaysWhyAFileIsNoArchive)
{
    // Each row below alters a copy of this builder, so one row's false field does not reach the
    // next.
    const ArchiveBuilder one = ArchiveBuilder().stored("A.TXT", "alpha");
    // 5 body bytes, a 4-byte count, one 22-byte record and the 8-byte trailer make 39, which
    // leaves 31 before the trailer.
    const std::size_t size = one.bytes().size();
    // The body of B.FRM ends the file and is one byte long, so cutting the last byte damages that
    // body alone.
    const std::string master
        = Dat1Builder().folder(".").stored("A.TXT", "alpha").folder("ART").stored("B.FRM", "b").bytes();
    // The parts are fragments that must each occur in the detail line; their order is not checked.
    const struct {
        const char *what;
        std::string bytes;
        std::vector<std::string> parts;
    } cases[] = {
        {"seven bytes", EmptyArchive.substr(0, 7),
            {": the file holds 7 bytes, too few for the trailer; no Fallout 1 directory either: the file is shorter "
             "than a Fallout 1 header"}},
        {"archive size lies", ArchiveBuilder(one).archiveSize(static_cast<std::uint32_t>(size + 100)).bytes(),
            {": the trailer's archive size is " + std::to_string(size + 100) + " but the file holds "
                    + std::to_string(size) + " bytes; ",
                "; no Fallout 1 directory either: "}},
        {"directory size past the file", ArchiveBuilder(one).treeSize(static_cast<std::uint32_t>(size)).bytes(),
            {"the trailer's directory size is " + std::to_string(size) + ", more than the " + std::to_string(size - 8)
                + " bytes before the trailer"}},
        {"directory size below its count", ArchiveBuilder(one).treeSize(3).bytes(),
            {"the trailer's directory size is 3, too small for its file count"}},
        {"file count past the records", ArchiveBuilder(one).fileCount(0xFFFFFFFF).bytes(),
            {"the directory counts 4294967295 files, more than its 22 bytes of records can hold"}},
        {"record past the directory", ArchiveBuilder().add(RecordSpec("A.TXT", "alpha").withNameLength(200)).bytes(),
            {"a record of the directory runs past its end"}},
        {"Fallout 1 archive cut in its directory", master.substr(0, 70),
            {"; no Fallout 1 directory either: the directory runs past the end of the file"}},
        {"Fallout 1 archive cut in a body", master.substr(0, master.size() - 1),
            {"; no Fallout 1 directory either: the body of ART\\B.FRM runs past the end of the file"}},
    };
    ScratchFolder scratch;
    for (const auto &c : cases) {
        const std::string path = scratch.at("CASE.DAT");
        writeFile(path, c.bytes);
        RecordingHost host;
        TDatFile archive(path, 1, host);
        ASSERT_TRUE(archive.ErrorPending()) << c.what;
        archive.ShowError();
        // Exactly one detail is required before front() is used on the list.
        ASSERT_EQ(host.errorDetails.size(), 1u) << c.what;
        const std::string &detail = host.errorDetails.front();
        // A search from the right limited to position 0 can match only at the start, so this tests
        // for a prefix.
        EXPECT_EQ(detail.rfind(path + ": ", 0), 0u) << c.what << ": " << detail;
        for (const std::string &part : c.parts)
            EXPECT_NE(detail.find(part), std::string::npos) << c.what << ": " << detail;
    }
}

TEST(FormatOpen, MissingArchiveCannotBeOpened)
{
    ScratchFolder scratch;
    EXPECT_EQ(openOutcome(scratch.at("MISSING.DAT")), "0 Cannot open file.");
    // A failed open must not leave a new file behind.
    EXPECT_FALSE(fileExists(scratch.at("MISSING.DAT")));
}

// A game installed by root, a read-only medium, a file of mode 444: it is
// browsed, listed and extracted, and every command that writes says why not.
#ifndef _WIN32
// POSIX only: mode 0444 and a forked child running as another user.
TEST(FormatOpen, AnArchiveThatCannotBeWrittenOpensReadOnly)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("READONLY.DAT");
    const std::string bytes = ArchiveBuilder().stored("A.TXT", "abc").bytes();
    writeFile(path, bytes);
    writeFile(scratch.at("in/B.TXT"), "b");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Root may write any file whatever its mode: try as an ordinary user.
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0777), 0);
    // Expectations that fail in a forked child would not reach the parent's test result, so the
    // child sends one line of text and the parent checks it. The scratch folder was opened to
    // everyone so that the other user can create the output there.
    ChildProcess child([&](int fd) {
        // The group must change first: once the user is no longer root, setgid would be refused. A
        // test already run as an ordinary user skips both calls.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            report(fd, "cannot drop root");
            return;
        }
        RecordingHost host;
        TDatFile archive(path, 1, host);
        archive.ExtractFiles({}, scratch.at("out"));
        const bool extracted = !archive.ErrorPending() && readFile(scratch.at("out/A.TXT")) == "abc";
        // The import and the deletion each show their error, so index 0 below belongs to the
        // import and index 1 to the deletion.
        archive.ImportFiles({scratch.at("in/B.TXT")}, "0", "");
        archive.ShowError();
        const bool deleted = archive.DeleteEntries({"A.TXT"}).succeeded();
        archive.ShowError();
        report(fd,
            std::string(archive.IsReadOnly() ? "read-only" : "writable") + (extracted ? " extracted" : "")
                + (deleted ? " deleted" : "") + " | " + host.errors.at(0) + " | " + host.errorDetails.at(0) + " | "
                + host.errors.at(1));
    });
    const auto outcome = child.wait();
    if (outcome.report == "cannot drop root")
        GTEST_SKIP() << "running as root and unable to become an ordinary user";
    // The absence of " deleted" is part of the check. Both commands show the same message; the
    // detail line gives the actual reason.
    EXPECT_EQ(outcome.report,
        "read-only extracted | Cannot open file. | " + path + ": This archive is read-only. | Cannot open file.");
    EXPECT_EQ(readFile(path), bytes);
}
#endif

TEST(FormatOpen, ImportingAbcIntoANewArchiveGivesTheWorkedExample)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("NEW.DAT");
    writeFile(scratch.at("in/A.TXT"), "abc");
    RecordingHost host;
    {
        // The inner scope destroys the archive before the file is compared, while the host
        // outlives it.
        TDatFile archive(path, 0, host);
        ASSERT_FALSE(archive.ErrorPending());
        archive.ImportFiles({scratch.at("in/A.TXT")}, "0", "");
        archive.ShowError();
        EXPECT_EQ(archive.FileCount(), 1u);
    }
    // 3 body bytes, a 4-byte count, a 22-byte record and 8 trailer bytes make 37 (0x25); the
    // directory size 26 (0x1a) is the count plus the record. The literals are split because a hex
    // escape takes in every hex digit that follows: joined to the zero byte before it, the A of
    // A.TXT would be swallowed.
    const std::string expected("abc"
                               "\x01\x00\x00\x00"
                               "\x05\x00\x00\x00"
                               "A.TXT"
                               "\x00"
                               "\x03\x00\x00\x00"
                               "\x03\x00\x00\x00"
                               "\x00\x00\x00\x00"
                               "\x1a\x00\x00\x00"
                               "\x25\x00\x00\x00",
        37);
    EXPECT_EQ(readFile(path), expected);
    // ShowError was called after the import, so an empty list proves that it had nothing to
    // report.
    EXPECT_TRUE(host.errors.empty());
}
