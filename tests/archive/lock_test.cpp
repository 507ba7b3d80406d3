// One Crateview at a time per archive: a second open, in this process or in
// another, is refused until the first lets go.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "childprocess.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

TEST(ArchiveLock, AHeldArchiveCannotBeOpenedOrCreatedAgain)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("HELD.DAT");
    const std::string bytes
        = ArchiveBuilder().stored("A.TXT", "abc").compressed("B.BIN", std::string(800, 'b')).bytes();
    writeFile(path, bytes);
    RecordingHost firstHost;
    auto first = std::make_unique<TDatFile>(path, 1, firstHost);
    ASSERT_FALSE(first->ErrorPending());

    RecordingHost secondHost;
    {
        TDatFile second(path, 1, secondHost);
        EXPECT_TRUE(second.ErrorPending());
        EXPECT_EQ(second.ErrorCode(), 0);
        second.ShowError();
        EXPECT_EQ(secondHost.errors, std::vector<std::string>{"Cannot open file."});
    }
    {
        TDatFile created(path, 0, secondHost);
        EXPECT_TRUE(created.ErrorPending());
        EXPECT_EQ(created.ErrorCode(), 5);
    }
    EXPECT_EQ(readFile(path), bytes);

    ChildProcess other([&](int fd) {
        RecordingHost host;
        TDatFile inOtherProcess(path, 1, host);
        report(fd, inOtherProcess.ErrorPending() ? std::to_string(inOtherProcess.ErrorCode()) : "open");
    });
    EXPECT_EQ(other.wait().report, "0");

    // The first holder still works, and once it is gone the archive opens.
    first->ImportFiles({}, "0", "");
    EXPECT_TRUE(firstHost.errors.empty());
    first.reset();
    TDatFile later(path, 1, secondHost);
    EXPECT_FALSE(later.ErrorPending());
    EXPECT_EQ(later.FileCount(), 2u);
}
