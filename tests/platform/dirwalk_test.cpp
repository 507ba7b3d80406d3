// The folder walk behind "import from folder" and the file opening it relies on.

#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "testfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// Leaves the files in the order the walk gave them, which the depth-first test needs; walk below
// sorts them.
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
    // The order of entries within a folder depends on the file system, so the full list is
    // compared as a sorted copy, while the unsorted one serves the check on neighbours below.
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
        (std::vector<std::string>{
            base + "/.hidden", base + "/a.txt", base + "/sub/b.txt", base + "/sub/deeper/c.txt"}));
    // A sub-folder's files stand together, where the sub-folder was met.
    const auto firstSub = std::find_if(
        files.begin(), files.end(), [&](const std::string &f) { return f.rfind(base + "/sub/", 0) == 0; });
    // Two files lie below sub, b.txt and deeper/c.txt, so the first one met and the entry right
    // after it must both start with that path.
    ASSERT_NE(firstSub, files.end());
    EXPECT_TRUE(
        std::all_of(firstSub, firstSub + 2, [&](const std::string &f) { return f.rfind(base + "/sub/", 0) == 0; }));
}

// What the walk took and what it reported, each sorted.
struct Walk {
    // What collectFiles returned: false when keepGoing ended the walk early.
    bool complete = false;
    std::vector<std::string> files;
    std::vector<std::pair<std::string, std::string>> skipped;
    // How often the walk called keepGoing, the refused call included.
    int asked = 0;
};

// The call whose number equals stopAfter is refused: with 5, calls one to four say yes and the
// fifth says no. The default of -1 never matches, as the count starts at 1 and goes up.
Walk walk(const std::string &folder, int stopAfter = -1)
{
    Walk result;
    platform::WalkControl control;
    control.keepGoing = [&] {
        return ++result.asked != stopAfter;
    };
    control.skipped = [&](const std::string &path, const std::string &reason) {
        result.skipped.emplace_back(path, reason);
    };
    result.complete = platform::collectFiles(folder, result.files, control);
    std::sort(result.files.begin(), result.files.end());
    std::sort(result.skipped.begin(), result.skipped.end());
    return result;
}

TEST(FolderWalk, TakesOnlyWhatLiesInTheChosenFolder)
{
    ScratchFolder scratch;
    writeFile(scratch.at("secret/id_rsa"), "key");
    writeFile(scratch.at("mod/sub/b.txt"), "b");
    // A relative link is resolved from the folder it stands in, so this one leads to secret,
    // beside mod.
    std::filesystem::create_directory_symlink("../secret", scratch.at("mod/linkdir"));
    // Leads back up to mod, so a walk that followed it would go round in a circle.
    std::filesystem::create_directory_symlink("..", scratch.at("mod/sub/up"));
    std::filesystem::create_symlink("../secret/id_rsa", scratch.at("mod/key.txt"));
    // Links to files are judged by where they end, not by how they are written: this relative one
    // and the absolute one below both end inside mod and are taken under their own names.
    std::filesystem::create_symlink("sub/b.txt", scratch.at("mod/inside.txt"));
    std::filesystem::create_symlink(scratch.at("mod/sub/b.txt"), scratch.at("mod/absolute.txt"));
    // The text of this link stays inside mod, but linkdir carries it out to secret, so only the
    // fully resolved target shows that it must be skipped.
    std::filesystem::create_symlink("linkdir/id_rsa", scratch.at("mod/through.txt"));
    std::filesystem::create_symlink(scratch.at("nowhere"), scratch.at("mod/broken"));
    ASSERT_EQ(::mkfifo(scratch.at("mod/pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe", scratch.at("mod/pipelink"));

    const std::string mod = scratch.at("mod");
    const Walk done = walk(mod);
    EXPECT_TRUE(done.complete);
    // The pipe itself is in neither list: it is passed over without a report, while the link to it
    // is reported.
    EXPECT_EQ(done.files, (std::vector<std::string>{mod + "/absolute.txt", mod + "/inside.txt", mod + "/sub/b.txt"}));
    EXPECT_EQ(done.skipped,
        (std::vector<std::pair<std::string, std::string>>{
            {mod + "/broken", "a link to nothing that exists"},
            {mod + "/key.txt", "a link to a file outside the chosen folder"},
            {mod + "/linkdir", "a link to a folder"},
            {mod + "/pipelink", "a link to something that is not a file"},
            {mod + "/sub/up", "a link to a folder"},
            {mod + "/through.txt", "a link to a file outside the chosen folder"},
        }));
    // Given as a file, a pipe is refused at once instead of waiting for a writer.
    EXPECT_FALSE(platform::openForReading(scratch.at("mod/pipe")).isOpen());
    EXPECT_TRUE(walk(scratch.at("missing")).files.empty());
}

// Each of 25 folders holds two links to the next: followed, they make 2^24
// paths. The walk asks to go on before every entry, so a walk that followed
// them would be stopped here long before its end instead of ending on its own.
TEST(FolderWalk, ALadderOfLinksToFoldersEndsAtOnce)
{
    ScratchFolder scratch;
    makeLinkLadder(scratch.at("ladder"), 25);
    // The limit lies far above the hundred or so entries of the ladder and far below the 16
    // million paths that following the links would give.
    const Walk done = walk(scratch.at("ladder"), 100000);
    EXPECT_TRUE(done.complete);
    EXPECT_EQ(done.files.size(), 25u);
    // The last folder has no next one to link to, so 24 folders with two links each make 48.
    EXPECT_EQ(done.skipped.size(), 48u);
}

TEST(FolderWalk, StopsWhenToldTo)
{
    ScratchFolder scratch;
    for (int i = 0; i < 20; ++i)
        writeFile(scratch.at("many/sub/f" + std::to_string(i)), "f");
    const Walk stopped = walk(scratch.at("many"), 5);
    EXPECT_FALSE(stopped.complete);
    // Exactly five means that the walk did not ask again after the refusal.
    EXPECT_EQ(stopped.asked, 5);
    // Only four entries were let through, and the folder sub is one of them.
    EXPECT_LT(stopped.files.size(), 5u);
}

// The same folder mounted a second time inside the chosen one.
TEST(FolderWalk, AFolderMetAgainIsWalkedOnce)
{
    ScratchFolder scratch;
    writeFile(scratch.at("tree/real/f.txt"), "f");
    std::filesystem::create_directories(scratch.at("tree/again"));
    // A bind mount is no link, so the walk can tell the second way in only by recognising the
    // folder itself.
    if (::mount(scratch.at("tree/real").c_str(), scratch.at("tree/again").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a folder cannot be mounted twice here (needs root and mount rights): " << std::strerror(errno);
    // Nothing up to the unmount may leave the test early, or the mount would stay behind.
    const Walk done = walk(scratch.at("tree"));
    ::umount(scratch.at("tree/again").c_str());
    // Which of the two paths is met first depends on the order of reading, so only the number of
    // files is checked.
    EXPECT_EQ(done.files.size(), 1u);
}

// Unlike the walk, listFolder follows links: toSub counts as a folder and toFile as a file.
TEST(FolderList, NamesWhatAProgramReachesByNameLinksFollowed)
{
    ScratchFolder scratch;
    writeFile(scratch.at("f/file.txt"), "a");
    writeFile(scratch.at("f/sub/b.txt"), "b");
    std::filesystem::create_symlink(scratch.at("f/sub"), scratch.at("f/toSub"));
    std::filesystem::create_symlink(scratch.at("f/file.txt"), scratch.at("f/toFile"));
    std::filesystem::create_symlink(scratch.at("f/gone"), scratch.at("f/dangling"));
    ASSERT_EQ(::mkfifo(scratch.at("f/pipe").c_str(), 0600), 0);

    auto entries = platform::listFolder(scratch.at("f"));
    ASSERT_TRUE(entries);
    std::sort(entries->begin(), entries->end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    std::vector<std::pair<std::string, bool>> seen;
    for (const platform::FolderEntry &entry : *entries)
        seen.emplace_back(entry.name, entry.isFolder);
    // The dangling link and the pipe are left out, as neither leads to a file or a folder.
    EXPECT_EQ(seen,
        (std::vector<std::pair<std::string, bool>>{
            {"file.txt", false}, {"sub", true}, {"toFile", false}, {"toSub", true}}));
    // A folder that cannot be listed gives no value at all, which keeps it apart from an empty
    // one.
    EXPECT_FALSE(platform::listFolder(scratch.at("none")));
}

} // namespace
