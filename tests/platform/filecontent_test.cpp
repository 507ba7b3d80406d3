// Whole-file reads and files that replace their name only when complete.

#include "platform/filecontent.h"
#include "testfiles.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

TEST(WholeFile, ReadsRegularFilesOnlyAndWithinTheLimit)
{
    ScratchFolder scratch;
    writeFile(scratch.at("a.bin"), std::string("a\0b", 3));
    EXPECT_EQ(platform::readWholeFile(scratch.at("a.bin")), std::string("a\0b", 3));
    EXPECT_FALSE(platform::readWholeFile(scratch.at("a.bin"), 2));
    EXPECT_FALSE(platform::readWholeFile(scratch.at("missing")));
    EXPECT_FALSE(platform::readWholeFile(scratch.path()));
    ASSERT_EQ(::mkfifo(scratch.at("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(platform::readWholeFile(scratch.at("pipe")));
}

TEST(ReplacementFile, ReplacesLinksAndHardLinksInsteadOfWritingThroughThem)
{
    ScratchFolder scratch;
    writeFile(scratch.at("victim.txt"), "victim");
    writeFile(scratch.at("other.txt"), "other");
    std::filesystem::create_directory(scratch.at("out"));
    std::filesystem::create_symlink("../victim.txt", scratch.at("out/soft.txt"));
    std::filesystem::create_hard_link(scratch.at("other.txt"), scratch.at("out/hard.txt"));

    for (const char *name : {"out/soft.txt", "out/hard.txt"})
        ASSERT_TRUE(platform::replaceFileContent(scratch.at(name), "new", 3, 0666, false)) << name;

    EXPECT_EQ(readFile(scratch.at("victim.txt")), "victim");
    EXPECT_EQ(readFile(scratch.at("other.txt")), "other");
    EXPECT_FALSE(std::filesystem::is_symlink(scratch.at("out/soft.txt")));
    EXPECT_EQ(readFile(scratch.at("out/soft.txt")), "new");
    EXPECT_EQ(readFile(scratch.at("out/hard.txt")), "new");
    EXPECT_EQ(namesIn(scratch.at("out")), (std::vector<std::string>{"hard.txt", "soft.txt"}));
}

TEST(ReplacementFile, ADroppedReplacementLeavesTheOldFileAndNoTemporary)
{
    ScratchFolder scratch;
    writeFile(scratch.at("keep.txt"), "old content");
    {
        platform::ReplacementFile file = platform::ReplacementFile::create(scratch.at("keep.txt"), 0666);
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("partial", 7));
    }
    EXPECT_EQ(readFile(scratch.at("keep.txt")), "old content");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"keep.txt"});
}

TEST(ReplacementFile, AMissingFolderGivesTheReasonAndNoFile)
{
    ScratchFolder scratch;
    platform::ReplacementFile file = platform::ReplacementFile::create(scratch.at("missing/x"), 0666);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.error(), ENOENT);
}

} // namespace
