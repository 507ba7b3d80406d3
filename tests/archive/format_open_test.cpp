// Creating and opening archives: the empty archive, the trailer check, the
// worked example of an import into a new archive.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "childprocess.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

const std::string EmptyArchive("\x00\x00\x00\x00\x04\x00\x00\x00\x0c\x00\x00\x00", 12);

// Opens `path` and gives back the code and message of a failed open, or "open".
std::string openOutcome(const std::string &path)
{
    RecordingHost host;
    TDatFile archive(path, 1, host);
    if (!archive.ErrorPending())
        return "open";
    const std::int32_t code = archive.ErrorCode();
    archive.ShowError();
    return std::to_string(code) + " " + (host.errors.empty() ? std::string() : host.errors.front());
}

} // namespace

TEST(FormatOpen, NewArchiveIsTheTwelveByteEmptyArchive)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("NEW.DAT");
    RecordingHost host;
    TDatFile archive(path, 0, host);
    ASSERT_FALSE(archive.ErrorPending());
    EXPECT_EQ(readFile(path), EmptyArchive);
    EXPECT_EQ(archive.FileName(), path);
    EXPECT_EQ(archive.FileCount(), 0u);
    archive.ResetScan();
    EXPECT_FALSE(archive.FindNext("", true));
}

TEST(FormatOpen, CreatingOverAnExistingFileReplacesIt)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("OLD.DAT");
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
    TDatFile archive(scratch.at("NO/SUCH/NEW.DAT"), 0, host);
    EXPECT_TRUE(archive.ErrorPending());
    EXPECT_EQ(archive.ErrorCode(), 5);
    EXPECT_EQ(archive.FileName(), "");
}

TEST(FormatOpen, FilesShorterThanTheTrailerAreTruncated)
{
    ScratchFolder scratch;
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
    lastChanged.back() = '\x01';
    std::string lastOneMore = sound;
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
    for (const auto &c : cases) {
        const std::string path = scratch.at("CASE.DAT");
        writeFile(path, c.bytes);
        EXPECT_EQ(openOutcome(path), c.expected) << c.what;
    }
}

TEST(FormatOpen, MissingArchiveCannotBeOpened)
{
    ScratchFolder scratch;
    EXPECT_EQ(openOutcome(scratch.at("MISSING.DAT")), "0 Cannot open file.");
    EXPECT_FALSE(fileExists(scratch.at("MISSING.DAT")));
}

TEST(FormatOpen, ReadOnlyArchiveCannotBeOpened)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("READONLY.DAT");
    ArchiveBuilder().stored("A.TXT", "abc").writeTo(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    if (::geteuid() != 0) {
        EXPECT_EQ(openOutcome(path), "0 Cannot open file.");
        return;
    }
    // Root may write any file whatever its mode: try as an ordinary user instead.
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    ChildProcess child([&](int fd) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            report(fd, "cannot drop root");
            return;
        }
        report(fd, openOutcome(path));
    });
    const auto outcome = child.wait();
    if (outcome.report == "cannot drop root")
        GTEST_SKIP() << "running as root and unable to become an ordinary user";
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0);
    EXPECT_EQ(outcome.report, "0 Cannot open file.");
}

TEST(FormatOpen, ImportingAbcIntoANewArchiveGivesTheWorkedExample)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("NEW.DAT");
    writeFile(scratch.at("in/A.TXT"), "abc");
    RecordingHost host;
    {
        TDatFile archive(path, 0, host);
        ASSERT_FALSE(archive.ErrorPending());
        archive.ImportFiles({scratch.at("in/A.TXT")}, "0", "");
        EXPECT_EQ(archive.FileCount(), 1u);
    }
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
    EXPECT_TRUE(host.errors.empty());
}
