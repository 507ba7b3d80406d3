// The directory scan: one cursor over the records, prefix patterns, the parts
// of the current name, the detail fields, and ShowError.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "archivefixture.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const std::vector<std::string> Names = {
    "ART\\X.FRM",
    "ART\\CRITTERS\\Y.FRM",
    "DATA\\ART\\Z.FRM",
    "ART\\CRITTERS2\\A.FRM",
    "ART\\CRITTERSX.FRM",
    "art\\x.frm",
    "ROOT.TXT",
};

class ScanTest : public ArchiveFixture
{
protected:
    ScanTest() : ArchiveFixture("SCAN.DAT") { }

    void SetUp() override
    {
        ArchiveBuilder builder;
        for (const std::string &name : Names)
            builder.stored(name, name);
        open(builder);
        ASSERT_FALSE(archive->ErrorPending());
    }

    std::vector<std::string> scan(const std::string &pattern)
    {
        std::vector<std::string> found;
        while (archive->FindNext(pattern, false))
            found.push_back(archive->EntryName());
        return found;
    }
};

} // namespace

TEST_F(ScanTest, EmptyPatternVisitsEveryRecordInOrderThenStaysAtTheEnd)
{
    archive->ResetScan();
    EXPECT_EQ(scan(""), Names);
    EXPECT_FALSE(archive->FindNext("", true));
    EXPECT_FALSE(archive->FindNext("", false));
    EXPECT_FALSE(archive->FindNext("ROOT", false));
    archive->ResetScan();
    ASSERT_TRUE(archive->FindNext("", false));
    EXPECT_EQ(archive->EntryName(), Names.front());
}

TEST_F(ScanTest, PatternsMatchNamesThatBeginWithThem)
{
    const struct {
        std::string pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {"ART\\", {"ART\\X.FRM", "ART\\CRITTERS\\Y.FRM", "ART\\CRITTERS2\\A.FRM", "ART\\CRITTERSX.FRM"}},
        {"ART\\CRITTERS", {"ART\\CRITTERS\\Y.FRM", "ART\\CRITTERS2\\A.FRM", "ART\\CRITTERSX.FRM"}},
        {"ART\\CRITTERS\\", {"ART\\CRITTERS\\Y.FRM"}},
        {"art\\", {"art\\x.frm"}},
        {"ART\\X.FRM", {"ART\\X.FRM"}},
        {"ART\\X.FRM2", {}},
        {"Art\\", {}},
    };
    for (const auto &c : cases) {
        archive->ResetScan();
        EXPECT_EQ(scan(c.pattern), c.expected) << c.pattern;
        EXPECT_EQ(archive->CountMatches(c.pattern), c.expected.size()) << c.pattern;
        // CountMatches leaves the scan at its end.
        EXPECT_FALSE(archive->FindNext("", false)) << c.pattern;
    }
}

TEST_F(ScanTest, ChildNameAndTheNamesParts)
{
    const struct {
        std::string pattern;
        std::string folder;
        std::string child;
        std::string entryFolder;
        std::string entryFileName;
    } cases[] = {
        {"ART\\X.FRM", "ART\\", "X.FRM", "ART\\", "X.FRM"},
        {"ART\\CRITTERS\\", "ART\\", "CRITTERS\\", "ART\\CRITTERS\\", "Y.FRM"},
        {"ART\\CRITTERS2\\", "ART\\", "CRITTERS2\\", "ART\\CRITTERS2\\", "A.FRM"},
        {"DATA\\", "", "DATA\\", "DATA\\ART\\", "Z.FRM"},
        {"ROOT.TXT", "", "ROOT.TXT", "", "ROOT.TXT"},
    };
    for (const auto &c : cases) {
        archive->ResetScan();
        ASSERT_TRUE(archive->FindNext(c.pattern, false)) << c.pattern;
        EXPECT_EQ(archive->ChildName(c.folder), c.child) << c.pattern;
        EXPECT_EQ(archive->EntryFolder(), c.entryFolder) << c.pattern;
        EXPECT_EQ(archive->EntryFileName(), c.entryFileName) << c.pattern;
    }
}

TEST(Scan, DetailsFollowTheReadingRuleAndKeepTheirLastValues)
{
    ScratchFolder scratch;
    ArchiveBuilder()
        .stored("STORED.TXT", "0123456789")
        .add(RecordSpec("SIZES.BIN", "12345678").withRealSize(10))
        .add(RecordSpec("FLAG2.BIN", "abcd").withFlag(2))
        .compressed("PACKED.BIN", std::string(1000, 'p'))
        .writeTo(scratch.at("D.DAT"));
    RecordingHost host;
    TDatFile archive(scratch.at("D.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());

    const struct {
        const char *name;
        bool packed;
        std::uint32_t realSize;
        std::uint32_t packedSize;
        std::uint32_t offset;
    } cases[] = {
        {"STORED.TXT", false, 10, 10, 0},
        {"SIZES.BIN", true, 10, 8, 10},
        {"FLAG2.BIN", true, 4, 4, 18},
        {"PACKED.BIN", true, 1000, static_cast<std::uint32_t>(zlibCompress(std::string(1000, 'p')).size()), 22},
    };
    for (const auto &c : cases) {
        archive.ResetScan();
        ASSERT_TRUE(archive.FindNext(c.name, true)) << c.name;
        EXPECT_EQ(archive.EntryPacked() != 0, c.packed) << c.name;
        EXPECT_EQ(archive.EntryRealSize(), c.realSize) << c.name;
        EXPECT_EQ(archive.EntryPackedSize(), c.packedSize) << c.name;
        EXPECT_EQ(archive.EntryOffset(), c.offset) << c.name;
        EXPECT_EQ(archive.NameLength(), std::string(c.name).size()) << c.name;
    }

    // A scan without details leaves the fields of the last detailed match.
    archive.ResetScan();
    ASSERT_TRUE(archive.FindNext("SIZES.BIN", true));
    ASSERT_TRUE(archive.FindNext("PACKED.BIN", false));
    EXPECT_EQ(archive.EntryName(), "PACKED.BIN");
    EXPECT_EQ(archive.EntryRealSize(), 10u);
    EXPECT_EQ(archive.EntryPackedSize(), 8u);
}

TEST(Scan, ANameHoldingAZeroByteEndsThere)
{
    ScratchFolder scratch;
    ArchiveBuilder().stored(std::string("A.TXT\0JUNK", 10), "abc").writeTo(scratch.at("Z.DAT"));
    RecordingHost host;
    TDatFile archive(scratch.at("Z.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    archive.ResetScan();
    ASSERT_TRUE(archive.FindNext("", true));
    EXPECT_EQ(archive.EntryName(), "A.TXT");
    EXPECT_FALSE(archive.FindNext("", true));
}

TEST(Scan, ShowErrorShowsAPendingErrorOnce)
{
    ScratchFolder scratch;
    ArchiveBuilder().stored("A.TXT", "abc").writeTo(scratch.at("GOOD.DAT"));
    writeFile(scratch.at("BAD.DAT"), ArchiveBuilder().stored("A.TXT", "abc").bytes() + "X");

    RecordingHost goodHost;
    TDatFile good(scratch.at("GOOD.DAT"), 1, goodHost);
    ASSERT_FALSE(good.ErrorPending());
    good.ShowError();
    EXPECT_TRUE(goodHost.errors.empty());

    RecordingHost badHost;
    TDatFile bad(scratch.at("BAD.DAT"), 1, badHost);
    ASSERT_TRUE(bad.ErrorPending());
    bad.ShowError();
    EXPECT_EQ(badHost.errors, std::vector<std::string>{"This file not supported."});
    EXPECT_FALSE(bad.ErrorPending());
    EXPECT_EQ(bad.ErrorCode(), 2);
    bad.ShowError();
    EXPECT_EQ(badHost.errors.size(), 1u);
}
