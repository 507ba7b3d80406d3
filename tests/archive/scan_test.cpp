// Reading the records: each reader's own walk in directory order, prefix
// counts, the parts of a name, the detail fields, and ShowError.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "archivefixture.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <optional>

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

    std::vector<std::string> namesBeginningWith(const std::string &pattern) const
    {
        std::vector<std::string> found;
        for (const DatRecord &record : archive->Entries())
            if (record.EntryName().starts_with(pattern))
                found.emplace_back(record.EntryName());
        return found;
    }

    std::optional<DatRecord> find(std::string_view name) const
    {
        for (const DatRecord &record : archive->Entries())
            if (record.EntryName() == name)
                return record;
        return std::nullopt;
    }
};

} // namespace

// Walks do not share a position: one inside another sees every record too.
TEST_F(ScanTest, EveryWalkVisitsEveryRecordInOrderWhateverOtherWalksDo)
{
    EXPECT_EQ(namesBeginningWith(""), Names);
    std::uint32_t index = 0;
    for (const DatRecord &outer : archive->Entries()) {
        EXPECT_EQ(outer.ScanIndex(), ++index);
        EXPECT_EQ(namesBeginningWith(""), Names) << outer.EntryName();
        EXPECT_EQ(archive->CountMatches("ART\\"), 4u);
    }
    EXPECT_EQ(index, Names.size());
}

TEST_F(ScanTest, PatternsCountNamesThatBeginWithThem)
{
    const struct {
        std::string pattern;
        std::uint32_t count;
    } cases[] = {
        {"ART\\", 4},
        {"ART\\CRITTERS", 3},
        {"ART\\CRITTERS\\", 1},
        {"art\\", 1},
        {"ART\\X.FRM", 1},
        {"ART\\X.FRM2", 0},
        {"Art\\", 0},
        {"", 7},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(archive->CountMatches(c.pattern), c.count) << c.pattern;
        EXPECT_EQ(namesBeginningWith(c.pattern).size(), c.count) << c.pattern;
    }
}

TEST_F(ScanTest, ChildNameAndTheNamesParts)
{
    const struct {
        std::string name;
        std::string folder;
        std::string child;
        std::string entryFolder;
        std::string entryFileName;
    } cases[] = {
        {"ART\\X.FRM", "ART\\", "X.FRM", "ART\\", "X.FRM"},
        {"ART\\CRITTERS\\Y.FRM", "ART\\", "CRITTERS\\", "ART\\CRITTERS\\", "Y.FRM"},
        {"ART\\CRITTERS2\\A.FRM", "ART\\", "CRITTERS2\\", "ART\\CRITTERS2\\", "A.FRM"},
        {"DATA\\ART\\Z.FRM", "", "DATA\\", "DATA\\ART\\", "Z.FRM"},
        {"ROOT.TXT", "", "ROOT.TXT", "", "ROOT.TXT"},
    };
    for (const auto &c : cases) {
        const std::optional<DatRecord> record = find(c.name);
        ASSERT_TRUE(record) << c.name;
        EXPECT_EQ(record->ChildName(c.folder), c.child) << c.name;
        EXPECT_EQ(record->EntryFolder(), c.entryFolder) << c.name;
        EXPECT_EQ(record->EntryFileName(), c.entryFileName) << c.name;
    }
}

TEST(Scan, DetailsFollowTheReadingRule)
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
    auto record = archive.Entries().begin();
    for (const auto &c : cases) {
        ASSERT_EQ(record->EntryName(), c.name);
        EXPECT_EQ(record->EntryPacked() != 0, c.packed) << c.name;
        EXPECT_EQ(record->EntryRealSize(), c.realSize) << c.name;
        EXPECT_EQ(record->EntryPackedSize(), c.packedSize) << c.name;
        EXPECT_EQ(record->EntryOffset(), c.offset) << c.name;
        EXPECT_EQ(record->NameLength(), std::string(c.name).size()) << c.name;
        ++record;
    }
    EXPECT_EQ(record, archive.Entries().end());
}

TEST(Scan, ANameHoldingAZeroByteEndsThere)
{
    ScratchFolder scratch;
    ArchiveBuilder().stored(std::string("A.TXT\0JUNK", 10), "abc").writeTo(scratch.at("Z.DAT"));
    RecordingHost host;
    TDatFile archive(scratch.at("Z.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    ASSERT_EQ(archive.Entries().size(), 1u);
    EXPECT_EQ(archive.Entries().begin()->EntryName(), "A.TXT");
    EXPECT_EQ(archive.Entries().begin()->NameLength(), 10u);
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
