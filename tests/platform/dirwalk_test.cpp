// The folder walk behind "import from folder" and the file opening it relies on.

#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "testfiles.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testsupport;

namespace {

std::vector<std::string> walked(const std::string &folder)
{
    std::vector<std::string> files;
    platform::collectFiles(folder, files);
    return files;
}

TEST(FolderWalk, TakesEveryFileDepthFirstWithPathsBelowTheFolder)
{
    ScratchFolder scratch;
    writeFile(scratch.at("src/a.txt"), "a");
    writeFile(scratch.at("src/.hidden"), "h");
    writeFile(scratch.at("src/sub/b.txt"), "b");
    writeFile(scratch.at("src/sub/deeper/c.txt"), "c");
    std::filesystem::create_directories(scratch.at("src/empty"));
    const std::string base = scratch.at("src");

    const auto files = walked(base);
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
        (std::vector<std::string>{
            base + "/.hidden", base + "/a.txt", base + "/sub/b.txt", base + "/sub/deeper/c.txt"}));
    // A sub-folder's files stand together, where the sub-folder was met.
    const auto firstSub = std::find_if(
        files.begin(), files.end(), [&](const std::string &f) { return f.rfind(base + "/sub/", 0) == 0; });
    ASSERT_NE(firstSub, files.end());
    EXPECT_TRUE(
        std::all_of(firstSub, firstSub + 2, [&](const std::string &f) { return f.rfind(base + "/sub/", 0) == 0; }));
}

TEST(FolderWalk, EndsOnLinksToAncestorsAndPassesOverPipes)
{
    ScratchFolder scratch;
    writeFile(scratch.at("src/sub/b.txt"), "b");
    std::filesystem::create_directory_symlink(scratch.at("src"), scratch.at("src/sub/loop"));
    std::filesystem::create_symlink(scratch.at("src/sub/b.txt"), scratch.at("src/linked.txt"));
    std::filesystem::create_symlink(scratch.at("nowhere"), scratch.at("src/broken"));
    ASSERT_EQ(::mkfifo(scratch.at("src/pipe").c_str(), 0600), 0);

    auto files = walked(scratch.at("src"));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
        (std::vector<std::string>{
            scratch.at("src/broken"), scratch.at("src/linked.txt"), scratch.at("src/sub/b.txt")}));
    // Given as a file, a pipe is refused at once instead of waiting for a writer.
    EXPECT_FALSE(platform::openForReading(scratch.at("src/pipe")).isOpen());
    EXPECT_TRUE(walked(scratch.at("missing")).empty());
}

} // namespace
