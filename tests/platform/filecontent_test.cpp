// Whole-file reads and files that replace their name only when complete.

#include "childprocess.h"
#include "platform/filecontent.h"
#include "testfiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace testsupport;

namespace {

TEST(WholeFile, ReadsRegularFilesOnlyAndWithinTheLimit)
{
    ScratchFolder scratch;
    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // after "a".
    writeFile(scratch.at("a.bin"), std::string("a\0b", 3));
    EXPECT_EQ(platform::readWholeFile(scratch.at("a.bin")), std::string("a\0b", 3));
    // The file has three bytes, so a limit of two refuses it as a whole instead of returning its
    // first two.
    EXPECT_FALSE(platform::readWholeFile(scratch.at("a.bin"), 2));
    EXPECT_FALSE(platform::readWholeFile(scratch.at("missing")));
    EXPECT_FALSE(platform::readWholeFile(scratch.path()));
    ASSERT_EQ(::mkfifo(scratch.at("pipe").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // blocking open would hang the test.
    EXPECT_FALSE(platform::readWholeFile(scratch.at("pipe")));
}

TEST(WholeFile, ALargeFileIsReadInPiecesThatKeepGoingCanStop)
{
    ScratchFolder scratch;
    std::string large(9 << 20, '\0');
    // The second term moves the pattern on by one for each block of 4096 bytes, so neighbouring
    // blocks differ and one that is lost or read twice shows in the comparison.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 13 + i / 4096);
    writeFile(scratch.at("large.bin"), large);
    int asked = 0;
    // This callback always says yes and only counts; the limit of UINT64_MAX is beyond any file
    // size.
    EXPECT_EQ(platform::readWholeFile(scratch.at("large.bin"), UINT64_MAX, [&asked] { return ++asked > 0; }), large);
    EXPECT_GE(asked, 2);
    asked = 0;
    // Says yes once and no the second time. The pieces read by then must not come back as if they
    // were the file.
    EXPECT_FALSE(platform::readWholeFile(scratch.at("large.bin"), UINT64_MAX, [&asked] { return ++asked < 2; }));
    // After the refusal the callback is not called again.
    EXPECT_EQ(asked, 2);
}

TEST(ReplacementFile, ReplacesLinksAndHardLinksInsteadOfWritingThroughThem)
{
    ScratchFolder scratch;
    writeFile(scratch.at("victim.txt"), "victim");
    writeFile(scratch.at("other.txt"), "other");
    std::filesystem::create_directory(scratch.at("out"));
    // The link is resolved from out, so it leads to victim.txt in the folder above.
    std::filesystem::create_symlink("../victim.txt", scratch.at("out/soft.txt"));
    std::filesystem::create_hard_link(scratch.at("other.txt"), scratch.at("out/hard.txt"));

    for (const char *name : {"out/soft.txt", "out/hard.txt"})
        ASSERT_TRUE(platform::replaceFileContent(scratch.at(name), "new", 3, 0666, false)) << name;

    // Writing into the existing files would have changed victim.txt through the link and other.txt
    // through the shared inode. Both keep their text because the name is given to a new file
    // instead.
    EXPECT_EQ(readFile(scratch.at("victim.txt")), "victim");
    EXPECT_EQ(readFile(scratch.at("other.txt")), "other");
    EXPECT_FALSE(std::filesystem::is_symlink(scratch.at("out/soft.txt")));
    EXPECT_EQ(readFile(scratch.at("out/soft.txt")), "new");
    EXPECT_EQ(readFile(scratch.at("out/hard.txt")), "new");
    // Also shows that no temporary file was left beside the two.
    EXPECT_EQ(namesIn(scratch.at("out")), (std::vector<std::string>{"hard.txt", "soft.txt"}));
}

TEST(ReplacementFile, ADroppedReplacementLeavesTheOldFileAndNoTemporary)
{
    ScratchFolder scratch;
    writeFile(scratch.at("keep.txt"), "old content");
    {
        // The block ends without a commit, so the destructor has to clear up what was written.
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
    // The reason is kept in the object, so the caller need not read errno before another call
    // changes it.
    EXPECT_EQ(file.error(), ENOENT);
}

// An unnamed file takes its name only when placed, whatever stands there:
// nothing, a file, a link to a file outside, or a hard link, told or not.
TEST(ReplacementFile, AnUnnamedFileTakesItsNameWithoutWritingThroughWhatStandsThere)
{
    // nameTaken is what commitAt is told about the name. Two cases tell it wrongly, one each way,
    // since the folder can change between the look and the commit.
    const struct {
        const char *what;
        std::function<void(const std::string &at)> place;
        bool nameTaken;
    } cases[] = {
        {"nothing", [](const std::string &) {}, false},
        {"nothing, though told otherwise", [](const std::string &) {}, true},
        {"an old file", [](const std::string &at) { writeFile(at, "old"); }, true},
        {"an old file, not told", [](const std::string &at) { writeFile(at, "old"); }, false},
        {"a link to a file outside",
            [](const std::string &at) { std::filesystem::create_symlink("../../victim.txt", at); }, true},
        {"a hard link",
            [](const std::string &at) {
                // A hard link is made from a path the process itself can reach, so the target is
                // built from the folder of the new name: out/sub and two levels up is the scratch
                // folder. The symbolic link above just stores its relative text.
                std::filesystem::create_hard_link(std::filesystem::path(at).parent_path() / "../../victim.txt", at);
            },
            true},
    };
    for (const auto &c : cases) {
        // Each case gets its own folder, so what one leaves cannot stand in the way of the next.
        ScratchFolder scratch;
        writeFile(scratch.at("victim.txt"), "victim");
        std::filesystem::create_directories(scratch.at("out/sub"));
        c.place(scratch.at("out/sub/new.txt"));
        // createUnnamed and commitAt take open folder descriptors instead of paths, and the two
        // differ here to show that the file can be named away from where it was made.
        const int out = ::open(scratch.at("out").c_str(), O_RDONLY | O_DIRECTORY);
        const int sub = ::open(scratch.at("out/sub").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(out, 0);
        ASSERT_GE(sub, 0);
        {
            // Made in one folder, named in another of the same file system.
            platform::ReplacementFile file = platform::ReplacementFile::createUnnamed(out, 0640);
            if (!file.isOpen())
                GTEST_SKIP() << "this file system makes no unnamed files";
            ASSERT_TRUE(file.write("new", 3));
            // An EXPECT, unlike an ASSERT, lets the test go on to close both descriptors when the
            // commit fails.
            EXPECT_TRUE(file.commitAt(sub, "new.txt", c.nameTaken)) << c.what << ": " << std::strerror(file.error());
        }
        ::close(sub);
        ::close(out);
        EXPECT_EQ(readFile(scratch.at("out/sub/new.txt")), "new") << c.what;
        EXPECT_FALSE(std::filesystem::is_symlink(scratch.at("out/sub/new.txt"))) << c.what;
        EXPECT_EQ(readFile(scratch.at("victim.txt")), "victim") << c.what;
        // The folder the file was made in holds only sub, so making it left no name there.
        EXPECT_EQ(namesIn(scratch.at("out")), std::vector<std::string>{"sub"}) << c.what;
        EXPECT_EQ(namesIn(scratch.at("out/sub")), std::vector<std::string>{"new.txt"}) << c.what;
    }
}

// Older kernels let only privileged processes link a descriptor itself: a
// filter stands in for such a kernel, and the files are linked through /proc.
TEST(ReplacementFile, AnUnnamedFileIsNamedWhereLinkingADescriptorIsRefused)
{
    ScratchFolder scratch;
    // A seccomp filter cannot be taken off again and would stay on for the tests that follow, so
    // it is installed in a child process that sends back only a line of text.
    ChildProcess child([&](int fd) {
        // The first jump sends every call but linkat three steps on, to the allow at the end. For
        // linkat the flags in args[4] are loaded: with AT_EMPTY_PATH set the next step fails the
        // call with ENOENT, otherwise one step is jumped and the call is allowed. Linking through
        // a /proc path therefore still works.
        sock_filter refuseEmptyPathLinks[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program{static_cast<unsigned short>(std::size(refuseEmptyPathLinks)), refuseEmptyPathLinks};
        // Without extra privileges the kernel accepts a filter only from a process that has given
        // up gaining new ones, so this order matters.
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            return report(fd, std::string("no filter: ") + std::strerror(errno));
        const int folder = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
        // Two files, so that naming has to work again after the first refusal. Each holds its own
        // name as content, which would show a mix-up.
        for (const char *name : {"first.txt", "second.txt"}) {
            platform::ReplacementFile file = platform::ReplacementFile::createUnnamed(folder, 0666);
            if (!file.isOpen())
                return report(fd, "no unnamed files");
            if (!file.write(name, std::strlen(name)) || !file.commitAt(folder, name, false))
                return report(fd, std::string(name) + ": " + std::strerror(file.error()));
        }
        report(fd, "named");
    });
    const std::string outcome = child.wait().report;
    // These two reports mean that the system cannot run the test, so it is skipped; any other text
    // fails the comparison below and is shown there.
    if (outcome == "no unnamed files" || outcome.rfind("no filter", 0) == 0)
        GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "named");
    EXPECT_EQ(readFile(scratch.at("first.txt")), "first.txt");
    EXPECT_EQ(readFile(scratch.at("second.txt")), "second.txt");
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"first.txt", "second.txt"}));
}

TEST(ReplacementFile, AnUnnamedFileThatIsDroppedLeavesNothing)
{
    ScratchFolder scratch;
    const int folder = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    {
        platform::ReplacementFile file = platform::ReplacementFile::createUnnamed(folder, 0666);
        if (!file.isOpen())
            GTEST_SKIP() << "this file system makes no unnamed files";
        ASSERT_TRUE(file.write("partial", 7));
    }
    ::close(folder);
    // The file never had a name, so dropping it without a commit must leave the folder empty.
    EXPECT_TRUE(namesIn(scratch.path()).empty());
}

} // namespace
