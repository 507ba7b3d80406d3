/*
 * Checks how names stored in an archive turn into disk paths below a destination, and how disk
 * paths turn into archive names. Expected paths are written with '/' and most go through disk(),
 * so the same table holds whichever separator the system uses.
 */
#include "archive/archivepath.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A disk path written with '/' below the destination "/out", in the system's separators.
std::string disk(std::string path)
{
    // Skips the four characters of "/out", so the destination keeps its own slash: with '\' as
    // separator, "/out/A.TXT" becomes "/out\A.TXT".
    std::replace(path.begin() + (path.starts_with("/out") ? 4 : 0), path.end(), '/', archivepath::DiskSeparator);
    return path;
}

} // namespace

TEST(ArchivePath, DiskPathsStayBelowTheDestination)
{
    struct Case {
        const char *name;
        const char *expected; // nullptr: skipped
    };
    // Either slash separates, and empty or "." parts inside a name drop out. A ".." part refuses
    // the whole name, even in "A/../EVIL.TXT", which would still end below "/out"; "..." and
    // "A..B" are ordinary names.
    const Case cases[] = {
        {"A.TXT", "/out/A.TXT"},
        {"ART\\CRITTERS\\X.FRM", "/out/ART/CRITTERS/X.FRM"},
        {"ART/X.FRM", "/out/ART/X.FRM"},
        {"A\\\\B.TXT", "/out/A/B.TXT"},
        {"A\\.\\B.TXT", "/out/A/B.TXT"},
        {"..\\EVIL.TXT", nullptr},
        {"A\\..\\..\\EVIL.TXT", nullptr},
        {"A/../EVIL.TXT", nullptr},
        {"\\ROOT.TXT", nullptr},
        {"/etc/passwd", nullptr},
        {"C:\\WINDOWS\\X.DLL", nullptr},
        {"C:X.DLL", nullptr},
        {"A\\", nullptr},
        {".", nullptr},
        {"...", "/out/..."},
        {"A..B\\C", "/out/A..B/C"},
    };
    for (const Case &c : cases) {
        const auto path = archivepath::diskPathBelow("/out", c.name);
        if (c.expected)
            EXPECT_EQ(path.value_or("<skipped>"), disk(c.expected)) << c.name;
        else
            EXPECT_FALSE(path.has_value()) << c.name << " -> " << path.value_or("");
    }
}

TEST(ArchivePath, FoldersAndSeparators)
{
    EXPECT_EQ(archivepath::diskFolderBelow("/out", "A.TXT").value(), "/out");
    // An empty destination is the current folder, never the root.
    EXPECT_EQ(archivepath::diskPathBelow("", "ART\\X.FRM").value(), disk("ART/X.FRM"));
    EXPECT_EQ(archivepath::diskFolderBelow("/out", "ART\\CRITTERS\\X.FRM").value(), disk("/out/ART/CRITTERS"));
    EXPECT_EQ(archivepath::fromDisk("art/critters/x.frm"), "art\\critters\\x.frm");
    EXPECT_EQ(archivepath::asFolder(""), "");
    EXPECT_EQ(archivepath::asFolder("data"), "data\\");
    EXPECT_EQ(archivepath::asFolder("data/"), "data\\");
    EXPECT_EQ(archivepath::asFolder("data\\art"), "data\\art\\");
    // A lone separator names no folder, so it gives the same empty result as empty input.
    EXPECT_EQ(archivepath::asFolder("/"), "");
    EXPECT_EQ(archivepath::asFolder("\\data/"), "data\\");
    EXPECT_EQ(archivepath::diskFileName("/a/b/c.txt"), "c.txt");
}
