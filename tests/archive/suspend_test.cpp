// An archive the window keeps suspended between commands: its own writes of
// every kind leave it unchanged in its own eyes, so the window does not take
// them for another program's.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "recordinghost.h"
#include "testfiles.h"
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(ArchiveSuspend, ItsOwnWritesLeaveItUnchanged)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("OWN.DAT");
    writeFile(path, ArchiveBuilder().stored("A.TXT", "abc").stored("B.TXT", "bcd").bytes());
    writeFile(scratch.at("in/C.TXT"), "c");
    RecordingHost host;
    TDatFile archive(path, 1, host);
    ASSERT_FALSE(archive.ErrorPending());

    const struct {
        const char *write;
        std::function<void()> run;
    } writes[] = {
        {"import",
            [&] {
                archive.ImportFiles({scratch.at("in/C.TXT")}, "0", "");
            }},
        {"delete",
            [&] {
                archive.DeleteEntries(std::vector<std::string>{"B.TXT"});
            }},
        {"compact",
            [&] {
                archive.Compact();
            }},
    };
    for (const auto &write : writes) {
        SCOPED_TRACE(write.write);
        archive.Suspend();
        ASSERT_EQ(archive.Resume(), TDatFile::Resumption::Unchanged);
        write.run();
        ASSERT_FALSE(archive.ErrorPending()) << archive.ErrorDetail();
        archive.Suspend();
        EXPECT_EQ(archive.Resume(), TDatFile::Resumption::Unchanged);
    }
}
