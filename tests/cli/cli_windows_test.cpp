// crateview-cli on Windows: arguments that only UTF-16 can carry, paths past
// the old 260-character limit, and another process holding the archive or a
// file that extraction replaces.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "platform/filecontent.h"
#include "platform/fileio.h"
#include "recordinghost.h"
#include "runcli.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

TEST(CliWindows, NamesOutsideTheCodePageGoInAndComeOutAsUtf8)
{
    ScratchFolder scratch;
    // Greek, Cyrillic and CJK: no single Windows code page holds all three.
    const std::string folder = scratch.at("\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xB1");
    const std::string archive = folder + "\\\xD0\xB0\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2.dat";
    const std::string file = "\xE6\x96\x87\xE5\xAD\x97.txt";
    ASSERT_TRUE(platform::makeDirectory(folder));
    ASSERT_TRUE(platform::replaceFileContent(folder + "\\" + file, "text", 4, 0666, false));

    ASSERT_EQ(runCli({"create", archive}).exitCode, 0);
    ASSERT_EQ(runCli({"add", archive, folder + "\\" + file}).exitCode, 0);
    const CliRun listed = runCli({"list", archive});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out.substr(0, listed.out.find('\t')), file);
    ASSERT_EQ(runCli({"extract", archive, folder + "\\out"}).exitCode, 0);
    EXPECT_EQ(platform::readWholeFile(folder + "\\out\\" + file), "text");
}

TEST(CliWindows, PathsLongerThanTheOldLimitWork)
{
    ScratchFolder scratch;
    std::string deep = scratch.path();
    while (deep.size() < 300) {
        deep += "\\a-folder-name-of-thirty-chars";
        ASSERT_TRUE(platform::makeDirectory(deep)) << deep.size();
    }
    const std::string archive = deep + "\\deep.dat";
    ArchiveBuilder().stored("ART\\A.TXT", "a").compressed("TEXT\\B.MSG", std::string(5000, 'b')).writeTo(archive);
    EXPECT_EQ(runCli({"list", archive}).exitCode, 0);
    ASSERT_EQ(runCli({"extract", archive, deep + "\\out"}).exitCode, 0);
    EXPECT_EQ(platform::readWholeFile(deep + "\\out\\TEXT\\B.MSG"), std::string(5000, 'b'));
    EXPECT_EQ(runCli({"delete", archive, "ART"}).exitCode, 0);
    EXPECT_EQ(runCli({"compact", archive}).exitCode, 0);
    EXPECT_EQ(runCli({"check", archive}).exitCode, 0);
}

TEST(CliWindows, AnExclusiveHolderKeepsEvenReadersOut)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("held.dat");
    ArchiveBuilder().stored("A.TXT", "a").writeTo(archive);
    {
        platform::File holder = platform::createExclusive(archive);
        ASSERT_TRUE(holder.isOpen());
        const CliRun listed = runCli({"list", archive});
        EXPECT_EQ(listed.exitCode, 1);
        EXPECT_EQ(listed.err, "Cannot open file.\n" + archive + ": The archive is in use by another program.\n");
    }
    EXPECT_EQ(runCli({"list", archive}).exitCode, 0);
}

// Windows 10 and later replace it (POSIX rename semantics); Wine and older
// Windows refuse while it is open, and the run says which file.
TEST(CliWindows, AFileAnotherProgramIsReadingIsReplacedWholeOrNamed)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("game.dat");
    ArchiveBuilder().stored("A.TXT", "new").writeTo(archive);
    writeFile(scratch.at("out/A.TXT"), "old");
    const platform::File reader = platform::openForReading(scratch.at("out/A.TXT"));
    ASSERT_TRUE(reader.isOpen());
    const CliRun run = runCli({"extract", archive, scratch.at("out")});
    const bool replaced = run.exitCode == 0;
    EXPECT_EQ(platform::readWholeFile(scratch.at("out/A.TXT")), replaced ? "new" : "old");
    if (!replaced) {
        EXPECT_NE(run.err.find(scratch.at("out/A.TXT") + ": Permission denied"), std::string::npos) << run.err;
    }
    char held[3] = {};
    ASSERT_TRUE(reader.readAt(held, 3, 0));
    EXPECT_EQ(std::string(held, 3), "old");
}

} // namespace
