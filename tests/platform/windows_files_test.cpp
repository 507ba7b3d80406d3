// The Windows platform layer: names it refuses, locks and share modes between
// handles, replacement of an open file, and folders that are reparse points.

#include "platform/directorytree.h"
#include "platform/filecontent.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "testfiles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>
#include <winioctl.h>

using namespace testsupport;

namespace {

TEST(WindowsNames, DevicesTrailingDotsStreamsAndControlsAreRefused)
{
    for (const char *name : {"CON", "con", "Nul.txt", "AUX.tar.gz", "COM1", "lpt9.dat", "PRN ", "a.", "b ", "c:d",
             "tab\there", "q?", "COM\xC2\xB9"})
        EXPECT_TRUE(platform::unholdableName(name)) << name;
    for (const char *name : {"CONSOLE", "COM10", "LPT0", "NULL.txt", "a.b", ".hidden", "x y", "\xC3\xA4.txt"})
        EXPECT_FALSE(platform::unholdableName(name)) << name;
}

TEST(WindowsLocks, SharedLocksShareAndAnExclusiveOneStandsAlone)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("locked.dat");
    writeFile(path, "data");
    bool writable = false;
    platform::File first = platform::openArchive(path, writable);
    ASSERT_TRUE(first.isOpen());
    EXPECT_TRUE(writable);
    platform::File second = platform::openArchive(path, writable);
    ASSERT_TRUE(second.isOpen());

    // A refused upgrade keeps the shared lock, which still keeps writers out.
    EXPECT_FALSE(first.tryLock(platform::File::Lock::Exclusive));
    EXPECT_FALSE(platform::createExclusive(path).isOpen());
    second.close();
    EXPECT_TRUE(first.tryLock(platform::File::Lock::Exclusive));
    EXPECT_FALSE(platform::openArchive(path, writable).isOpen());
    // The lock lies beyond the data: the holder and other readers still read it.
    char bytes[4] = {};
    EXPECT_TRUE(first.readAt(bytes, 4, 0));
    EXPECT_TRUE(first.writeAt("DATA", 4, 0));
    EXPECT_EQ(platform::readWholeFile(path), "DATA");
    EXPECT_TRUE(first.tryLock(platform::File::Lock::Shared));
    EXPECT_TRUE(platform::openArchive(path, writable).isOpen());
}

// Windows 10 and later replace a file that is open elsewhere (POSIX rename
// semantics); Wine and older Windows refuse. Either way the name holds one
// whole file, the reader keeps the bytes it opened, and no temporary is left.
TEST(WindowsFiles, AReplacementOfAFileOpenElsewhereIsWholeOrRefused)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("target.txt");
    writeFile(path, "old");
    const platform::File reader = platform::openForReading(path);
    ASSERT_TRUE(reader.isOpen());
    const bool replaced = platform::replaceFileContent(path, "new", 3, 0666, true);
    EXPECT_EQ(platform::readWholeFile(path), replaced ? "new" : "old");
    char held[3] = {};
    ASSERT_TRUE(reader.readAt(held, 3, 0));
    EXPECT_EQ(std::string(held, 3), "old");
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"target.txt"});
}

TEST(WindowsFiles, ADroppedReplacementLeavesNothingBehind)
{
    ScratchFolder scratch;
    writeFile(scratch.at("keep.txt"), "kept");
    {
        platform::ReplacementFile file = platform::ReplacementFile::create(scratch.at("keep.txt"), 0666);
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("partial", 7));
    }
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(readFile(scratch.at("keep.txt")), "kept");
}

TEST(WindowsFiles, StampsTellFilesAndTheirVersionsApart)
{
    ScratchFolder scratch;
    writeFile(scratch.at("a"), "one");
    writeFile(scratch.at("b"), "one");
    const auto a = platform::stampOf(scratch.at("a"));
    const auto b = platform::stampOf(scratch.at("b"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->device, b->device);
    EXPECT_NE(a->identity, b->identity);
    const platform::File opened = platform::openForReading(scratch.at("a"));
    EXPECT_EQ(opened.stamp(), a);
    writeFile(scratch.at("a"), "longer");
    EXPECT_NE(platform::stampOf(scratch.at("a"))->size, a->size);
}

// A junction to `target` at `link`, as mklink /J makes it; false where the
// file system (or Wine) makes none.
bool makeJunction(const std::string &link, const std::string &target)
{
    if (!CreateDirectoryA(link.c_str(), nullptr))
        return false;
    const HANDLE folder = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring substitute = L"\\??\\" + std::wstring(target.begin(), target.end());
    const auto nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    std::vector<unsigned char> buffer(8 + 8 + nameBytes + 2 * sizeof(wchar_t), 0);
    auto put16 = [&](std::size_t at, WORD value) {
        std::memcpy(buffer.data() + at, &value, 2);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, 4);
    put16(4, static_cast<WORD>(buffer.size() - 8));
    put16(8, 0); // substitute name at 0
    put16(10, nameBytes);
    put16(12, static_cast<WORD>(nameBytes + sizeof(wchar_t))); // print name after it, empty
    put16(14, 0);
    std::memcpy(buffer.data() + 16, substitute.data(), nameBytes);
    DWORD returned = 0;
    const bool made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
        nullptr, 0, &returned, nullptr);
    CloseHandle(folder);
    return made;
}

TEST(WindowsFolders, AJunctionWhereAFolderIsNeededIsNeverEntered)
{
    ScratchFolder scratch;
    ASSERT_TRUE(platform::makeDirectory(scratch.at("dest")));
    ASSERT_TRUE(platform::makeDirectory(scratch.at("outside")));
    if (!makeJunction(scratch.path() + "\\dest\\ART", scratch.path() + "\\outside"))
        GTEST_SKIP() << "this file system makes no junctions (Wine makes none)";
    platform::DirectoryTree tree(scratch.at("dest"), 0777);
    platform::DirectoryTree::Refusal refusal = platform::DirectoryTree::Refusal::None;
    EXPECT_EQ(tree.folder({"ART"}, refusal), platform::NoHandle);
    EXPECT_EQ(refusal, platform::DirectoryTree::Refusal::LinkInTheWay);
    EXPECT_EQ(platform::DirectoryTree::occupant(tree.root(), "ART"), platform::DirectoryTree::Occupant::Link);
}

} // namespace
