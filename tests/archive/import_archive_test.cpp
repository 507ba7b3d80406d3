// Import from another archive: Fallout 2 bodies copied byte for byte below a
// folder, Fallout 1 bodies decoded and compressed as disk files are, damaged
// bodies left out, the archive itself refused, and a cancel that keeps what
// was written.

#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "archive/recoveryfile.h"
#include "archivebuilder.h"
#include "archivefixture.h"
#include "dat1builder.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace testsupport;

namespace {

class ImportArchiveTest : public ArchiveFixture
{
protected:
    ImportArchiveTest() : ArchiveFixture("TARGET.DAT") { }

    // The packed bytes of each record, by name.
    static std::map<std::string, std::pair<dat2format::DatEntry, std::string>> bodies(const std::string &bytes)
    {
        std::map<std::string, std::pair<dat2format::DatEntry, std::string>> result;
        for (const dat2format::DatEntry &record : parseArchive(bytes).records)
            result[record.name] = {record, bytes.substr(record.offset, record.packedSize)};
        return result;
    }

    const std::string otherPath = scratch.at("OTHER.DAT");
};

} // namespace

// The other archive is out of the game's order and holds a checksum-less
// stream; what comes in is in the game's order, below the folder, with the
// very bytes of the other archive, and replaces the entry of the same name.
TEST_F(ImportArchiveTest, Fallout2BodiesAreCopiedByteForByteBelowTheFolder)
{
    const std::string text = textLikeBytes(70000, 3);
    const std::string other
        = ArchiveBuilder()
              .compressed("text\\english\\game\\misc.msg", text)
              .stored("art\\items\\zeta.frm", randomBytes(500, 4))
              .add(RecordSpec("Art\\Items\\alpha.frm", zlibWithZeroTrailer("alpha")).withFlag(1).withRealSize(5))
              .stored("_intro.mve", "")
              .stored("1st.txt", "first")
              .bytes();
    writeFile(otherPath, other);
    TDatFile &dat
        = open(ArchiveBuilder().stored("MOD\\ART\\ITEMS\\ZETA.FRM", "old zeta").stored("readme.txt", "stays"));

    const DatResult imported = dat.ImportArchive(otherPath, "MOD\\");
    dat.ShowError();

    ASSERT_TRUE(host.errors.empty()) << host.errorDetails.front();
    EXPECT_TRUE(host.skipped.empty());
    EXPECT_EQ(imported.done, 5u);
    EXPECT_EQ(imported.replaced, 1u);
    EXPECT_EQ(readFile(otherPath), other);
    const std::string bytes = readFile(path);
    std::map<std::string, std::pair<dat2format::DatEntry, std::string>> copied;
    for (auto &[name, copy] : bodies(bytes))
        copied[gameorder::matchKey(name)] = std::move(copy);
    for (const auto &[name, source] : bodies(other)) {
        // Below the archive's own spelling of the folders.
        const auto found = copied.find(gameorder::matchKey("MOD\\" + name));
        ASSERT_NE(found, copied.end()) << name;
        const auto &[record, body] = found->second;
        EXPECT_EQ(body, source.second) << name;
        EXPECT_EQ(record.packedFlag, source.first.packedFlag) << name;
        EXPECT_EQ(record.realSize, source.first.realSize) << name;
    }
    const std::vector<dat2format::DatEntry> records = parseArchive(bytes).records;
    ASSERT_EQ(records.size(), 6u);
    for (const dat2format::DatEntry &record : records) {
        const dat2format::DatEntry *found = gameLookup(records, record.name);
        ASSERT_NE(found, nullptr) << record.name;
        EXPECT_EQ(found->offset, record.offset) << record.name;
    }
    EXPECT_EQ(contentOf(bytes, *gameLookup(records, "MOD\\TEXT\\ENGLISH\\GAME\\MISC.MSG")), text);
    EXPECT_EQ(gameLookup(records, "MOD\\ART\\ITEMS\\ALPHA.FRM")->name, "MOD\\ART\\ITEMS\\alpha.frm");
    EXPECT_EQ(contentOf(bytes, *gameLookup(records, "readme.txt")), "stays");
}

TEST_F(ImportArchiveTest, ABodyThatDoesNotReadBackWholeIsLeftOutAndReported)
{
    std::string broken = zlibCompress(textLikeBytes(3000, 5));
    broken[broken.size() / 2] = static_cast<char>(broken[broken.size() / 2] ^ 0x55);
    writeFile(otherPath,
        ArchiveBuilder()
            .stored("A.TXT", "a")
            .add(RecordSpec("BROKEN.MSG", broken).withFlag(1).withRealSize(3000))
            .add(RecordSpec("LONGER.MSG", zlibCompress("short")).withFlag(1).withRealSize(6))
            .add(RecordSpec("OUTSIDE.FRM", "x").withOffset(1u << 30))
            .stored("Z.TXT", "z")
            .bytes());
    TDatFile &dat = open(ArchiveBuilder());

    const DatResult imported = dat.ImportArchive(otherPath, "");
    dat.ShowError();

    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.skipped, (std::vector<std::string>{"BROKEN.MSG", "LONGER.MSG", "OUTSIDE.FRM"}));
    EXPECT_EQ(imported.done, 2u);
    EXPECT_EQ(archiveContents(readFile(path)),
        (std::vector<std::pair<std::string, std::string>>{{"A.TXT", "a"}, {"Z.TXT", "z"}}));
}

// Stored and LZSS bodies in the root and in folders, one large enough to be
// read in several blocks, one that does not compress (its last block stored
// and short), and LZSS streams under attributes 0x10 and 0: extracted, they
// give the original bytes, and each body is what a disk import of the same
// file writes.
TEST_F(ImportArchiveTest, Fallout1EntriesComeBackAsTheyWereAndAreCompressedAsDiskFiles)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {"README.TXT", "read me"},
        {"ART\\CRITTERS\\HMJMPSAA.FRM", textLikeBytes(1500000, 6)},
        {"ART\\CRITTERS\\EMPTY.FRM", ""},
        {"ART\\CRITTERS\\NOISE.FRM", randomBytes(1200000, 7)},
        {"TEXT\\ENGLISH\\GAME\\MISC.MSG", "{100}{}{Hello}\n"},
        {"TEXT\\ENGLISH\\GAME\\RAW.MSG", textLikeBytes(90000, 8)},
        {"TEXT\\ENGLISH\\GAME\\STREAM.MSG", textLikeBytes(70000, 10)},
        {"MAPS\\ZERO.MAP", textLikeBytes(5000, 11)},
    };
    Dat1Builder builder;
    builder.folder(".").lzss("README.TXT", files[0].second);
    builder.folder("ART\\CRITTERS")
        .lzss("HMJMPSAA.FRM", files[1].second)
        .stored("EMPTY.FRM", "")
        .lzss("NOISE.FRM", files[3].second);
    builder.folder("TEXT\\ENGLISH\\GAME")
        .lzss("MISC.MSG", files[4].second)
        .stored("RAW.MSG", files[5].second)
        .add(lzssStreamFile("STREAM.MSG", files[6].second));
    builder.folder("MAPS").add(lzssStreamFile("ZERO.MAP", files[7].second, 0));
    writeFile(otherPath, builder.bytes());
    TDatFile &dat = open(ArchiveBuilder());

    dat.ImportArchive(otherPath, "");
    dat.ShowError();

    ASSERT_TRUE(host.errors.empty()) << host.errorDetails.front();
    EXPECT_TRUE(host.skipped.empty());
    dat.ExtractFiles({}, scratch.at("out"));
    ASSERT_FALSE(dat.ErrorPending());
    for (const auto &[name, content] : files) {
        std::string diskName = name;
        std::replace(diskName.begin(), diskName.end(), '\\', '/');
        EXPECT_EQ(readFile(scratch.at("out/" + diskName)), content) << name;
        writeFile(scratch.at("disk/" + diskName), content);
    }

    const std::string reference = scratch.at("REFERENCE.DAT");
    {
        RecordingHost referenceHost;
        TDatFile disk(reference, 0, referenceHost);
        std::vector<std::string> paths;
        for (const std::string &file : filesBelow(scratch.at("disk")))
            paths.push_back(scratch.at("disk/" + file));
        disk.ImportFiles(paths, scratch.at("disk"), "");
        disk.ShowError();
        ASSERT_TRUE(referenceHost.errors.empty());
    }
    const auto imported = bodies(readFile(path));
    for (const auto &[name, expected] : bodies(readFile(reference))) {
        ASSERT_EQ(imported.count(name), 1u) << name;
        const auto &[record, body] = imported.at(name);
        EXPECT_EQ(record.packedFlag, expected.first.packedFlag) << name;
        EXPECT_EQ(body, expected.second) << name;
    }
    EXPECT_EQ(imported.at("ART\\CRITTERS\\NOISE.FRM").first.packedFlag, 0);
    EXPECT_EQ(imported.at("ART\\CRITTERS\\HMJMPSAA.FRM").first.packedFlag, 1);
}

// A hard link, a symbolic link and another spelling of the path name the
// archive itself: each is refused before anything is written.
TEST_F(ImportArchiveTest, TheArchiveItselfIsRefusedByAnyPath)
{
    TDatFile &dat = open(ArchiveBuilder().stored("A.TXT", "a").compressed("B.MSG", textLikeBytes(5000, 9)));
    const std::string before = readFile(path);
    std::filesystem::create_hard_link(path, scratch.at("HARD.DAT"));
    // Wine makes no symbolic links: the link is left out there.
    std::error_code noLink;
    std::filesystem::create_symlink(path, scratch.at("SOFT.DAT"), noLink);
    std::filesystem::create_directory(scratch.at("sub"));
    std::vector<std::string> others = {path, scratch.at("HARD.DAT"), scratch.at("sub/../TARGET.DAT")};
    if (!noLink)
        others.push_back(scratch.at("SOFT.DAT"));
    for (const std::string &other : others) {
        host = RecordingHost();
        dat.ImportArchive(other, "COPY\\");
        dat.ShowError();
        ASSERT_EQ(host.errorDetails.size(), 1u) << other;
        EXPECT_EQ(host.errorDetails.front(),
            other + ": this is the archive being imported into; it cannot be imported into itself.");
        EXPECT_EQ(host.begins, 0) << other;
        EXPECT_EQ(readFile(path), before) << other;
        EXPECT_FALSE(fileExists(recoveryfile::pathFor(path))) << other;
        EXPECT_EQ(dat.FileCount(), 2u);
    }
}

TEST_F(ImportArchiveTest, ACancelKeepsTheEntriesWrittenBeforeIt)
{
    ArchiveBuilder other;
    for (int i = 0; i < 5; ++i)
        other.compressed("F" + std::to_string(i) + ".TXT", textLikeBytes(1000, static_cast<std::uint32_t>(i)));
    writeFile(otherPath, other.bytes());
    TDatFile &dat = open(ArchiveBuilder().stored("OLD.TXT", "old"));
    host.onProcessMessages = [&](int pump) {
        if (pump == 2)
            dat.RequestCancel();
    };

    dat.ImportArchive(otherPath, "");
    dat.ShowError();

    EXPECT_TRUE(dat.CancelRequested());
    EXPECT_TRUE(host.errors.empty());
    archive.reset();
    RecordingHost reopenHost;
    TDatFile reopened(path, 1, reopenHost);
    ASSERT_FALSE(reopened.ErrorPending());
    EXPECT_EQ(archiveContents(readFile(path)),
        (std::vector<std::pair<std::string, std::string>>{{"F0.TXT", textLikeBytes(1000, 0)},
            {"F1.TXT", textLikeBytes(1000, 1)}, {"F2.TXT", textLikeBytes(1000, 2)}, {"OLD.TXT", "old"}}));
}

// What the format cannot hold, or a target that may not be written, stops
// the import before anything is written.
TEST_F(ImportArchiveTest, NamesThatCannotBeStoredAreSkippedAndAFallout1TargetIsRefused)
{
    writeFile(otherPath,
        ArchiveBuilder()
            .stored("A.TXT", "a")
            .stored("..\\ESCAPE.TXT", "out")
            .stored(std::string(250, 'N') + ".TXT", "long")
            .bytes());
    TDatFile &dat = open(ArchiveBuilder());
    dat.ImportArchive(otherPath, "DEEP\\");
    dat.ShowError();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.skipped, (std::vector<std::string>{"..\\ESCAPE.TXT", std::string(250, 'N') + ".TXT"}));
    EXPECT_EQ(
        archiveContents(readFile(path)), (std::vector<std::pair<std::string, std::string>>{{"DEEP\\A.TXT", "a"}}));

    Dat1Builder fallout1;
    fallout1.folder(".").stored("A.TXT", "a");
    const std::string master = scratch.at("MASTER.DAT");
    writeFile(master, fallout1.bytes());
    RecordingHost masterHost;
    TDatFile readOnly(master, 1, masterHost);
    readOnly.ImportArchive(otherPath, "");
    readOnly.ShowError();
    ASSERT_EQ(masterHost.errorDetails.size(), 1u);
    EXPECT_EQ(masterHost.errorDetails.front(), master + ": Fallout 1 archives are read-only.");
    EXPECT_EQ(readFile(master), fallout1.bytes());
}
