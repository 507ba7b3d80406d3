// Readers share an archive; a writer has it alone for the length of its
// command, in this process or in another.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "childprocess.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

// Any number of readers side by side; a writer only while nobody else has
// the archive, and never two writers.
TEST(ArchiveLock, ReadersShareAnArchiveAndAWriterNeedsItAlone)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("HELD.DAT");
    const std::string bytes
        = ArchiveBuilder().stored("A.TXT", "abc").compressed("B.BIN", std::string(800, 'b')).bytes();
    writeFile(path, bytes);
    writeFile(scratch.at("in/C.TXT"), "c");
    RecordingHost firstHost;
    auto first = std::make_unique<TDatFile>(path, 1, firstHost);
    ASSERT_FALSE(first->ErrorPending());

    // A second reader, here and in another process, opens and reads.
    RecordingHost secondHost;
    auto second = std::make_unique<TDatFile>(path, 1, secondHost);
    ASSERT_FALSE(second->ErrorPending());
    EXPECT_EQ(second->FileCount(), 2u);
    ChildProcess reader([&](int fd) {
        RecordingHost host;
        TDatFile inOtherProcess(path, 1, host);
        report(fd, inOtherProcess.ErrorPending() ? std::to_string(inOtherProcess.ErrorCode()) : "open");
    });
    EXPECT_EQ(reader.wait().report, "open");

    // No writer while another reads; creating over it is refused as well.
    first->ImportFiles({scratch.at("in/C.TXT")}, "0", "");
    first->ShowError();
    EXPECT_EQ(firstHost.errors, std::vector<std::string>{"Cannot open file."});
    EXPECT_EQ(firstHost.errorDetails, std::vector<std::string>{path + ": The archive is in use by another program."});
    {
        RecordingHost host;
        TDatFile created(path, 0, host);
        EXPECT_TRUE(created.ErrorPending());
        EXPECT_EQ(created.ErrorCode(), 5);
    }
    EXPECT_EQ(readFile(path), bytes);

    // Alone, the first writes, and keeps reading afterwards.
    second.reset();
    first->ImportFiles({scratch.at("in/C.TXT")}, "0", "");
    first->ShowError();
    EXPECT_EQ(first->FileCount(), 3u);
    EXPECT_EQ(firstHost.errors.size(), 1u);

    // While a write runs, nobody else opens the archive at all.
    firstHost.onProcessMessages = [&](int) {
        ChildProcess during([&](int fd) {
            RecordingHost host;
            TDatFile inOtherProcess(path, 1, host);
            inOtherProcess.ShowError();
            report(fd, host.errorDetails.empty() ? "open" : host.errorDetails.front());
        });
        EXPECT_EQ(during.wait().report, path + ": The archive is in use by another program.");
    };
    first->ImportFiles({scratch.at("in/C.TXT")}, "0", "");
    first->ShowError();
    first.reset();
    RecordingHost laterHost;
    TDatFile later(path, 1, laterHost);
    EXPECT_FALSE(later.ErrorPending());
    EXPECT_EQ(later.FileCount(), 3u);
}

// A suspended archive holds no lock, so another program may write it; taking
// it back tells whether it is still the archive that was read.
TEST(ArchiveLock, ASuspendedArchiveLetsOthersWriteAndKnowsWhenTheyDid)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("IDLE.DAT");
    writeFile(path, ArchiveBuilder().stored("A.TXT", "abc").bytes());
    writeFile(scratch.at("in/C.TXT"), "c");
    RecordingHost host;
    TDatFile window(path, 1, host);
    ASSERT_FALSE(window.ErrorPending());

    window.Suspend();
    EXPECT_EQ(window.Resume(), TDatFile::Resumption::Unchanged);
    // Its own writes leave it unchanged in its own eyes.
    window.ImportFiles({scratch.at("in/C.TXT")}, "0", "");
    ASSERT_FALSE(window.ErrorPending());
    window.Suspend();
    EXPECT_EQ(window.Resume(), TDatFile::Resumption::Unchanged);
    EXPECT_EQ(window.ExtractFiles({"A.TXT"}, scratch.at("out")).done, 1u);
    window.Suspend();

    // Another program writes while the archive is suspended.
    {
        RecordingHost otherHost;
        TDatFile other(path, 1, otherHost);
        other.DeleteEntries({"C.TXT"});
        ASSERT_FALSE(other.ErrorPending());
        // A writer holding it makes taking it back fail, without a wait.
        otherHost.onProcessMessages = [&](int) {
            EXPECT_EQ(window.Resume(), TDatFile::Resumption::Failed);
            EXPECT_EQ(window.ErrorDetail(), path + ": The archive is in use by another program.");
        };
        other.Compact();
        ASSERT_FALSE(other.ErrorPending());
    }
    EXPECT_EQ(window.Resume(), TDatFile::Resumption::Changed);

    // Removed or replaced by another file counts as changed too.
    RecordingHost thirdHost;
    TDatFile third(path, 1, thirdHost);
    third.Suspend();
    writeFile(path + ".new", readFile(path));
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_EQ(third.Resume(), TDatFile::Resumption::Changed);
    std::remove(path.c_str());
    EXPECT_EQ(third.Resume(), TDatFile::Resumption::Changed);
}
