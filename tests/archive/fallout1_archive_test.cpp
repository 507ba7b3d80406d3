// A Fallout 1 archive through the archive object: it opens read-only, lists,
// extracts and checks like any other, and refuses every command that writes.

#include "archive/datcheck.h"
#include "archive/datfile.h"
#include "dat1builder.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Builds Fallout 1 archives in memory, writes them to a scratch folder and opens them through
// TDatFile, then compares listing, extraction and datcheck results with the bytes that went in.
// The host records what ShowError passes to it, so refusals can be read back as text. Two tests
// share the archive of gameLike(); the other two prepare their own bodies to reach unusual or
// damaged layouts. The fixed seed matters: critter() is called again for each comparison and must
// give the same bytes.
std::string critter()
{
    return textLikeBytes(20000, 31);
}

Dat1Builder gameLike()
{
    // Folder "." is the root, so README.TXT is listed without a prefix. The mix covers packed,
    // stored and empty files.
    Dat1Builder builder;
    builder.folder(".").stored("README.TXT", "read me");
    builder.folder("ART\\CRITTERS").lzss("HMJMPSAA.FRM", critter()).stored("EMPTY.FRM", "");
    builder.folder("TEXT\\ENGLISH\\GAME").lzss("MISC.MSG", "{100}{}{Hello}\n").stored("RAW.MSG", "{1}{}{raw}");
    return builder;
}

std::vector<std::string> scanned(TDatFile &archive, const std::string &pattern)
{
    // Directory order is kept, because the expected lists are compared element by element. An
    // empty pattern is a prefix of every name and so keeps all entries.
    std::vector<std::string> names;
    for (const DatRecord &record : archive.Entries())
        if (record.EntryName().starts_with(pattern))
            names.push_back(std::string(record.EntryName()) + (record.EntryPacked() ? " packed" : " stored"));
    return names;
}

} // namespace

TEST(Fallout1Archive, OpensReadOnlyAndExtractsLikeAnyArchive)
{
    ScratchFolder scratch;
    writeFile(scratch.at("MASTER.DAT"), gameLike().bytes());
    RecordingHost host;
    TDatFile archive(scratch.at("MASTER.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    // The constructor was told nothing about the format: the layout is found from the file itself.
    EXPECT_EQ(archive.Layout(), ArchiveLayout::Fallout1);
    EXPECT_TRUE(archive.IsReadOnly());
    EXPECT_EQ(scanned(archive, ""),
        (std::vector<std::string>{"README.TXT stored", "ART\\CRITTERS\\HMJMPSAA.FRM packed",
            "ART\\CRITTERS\\EMPTY.FRM stored", "TEXT\\ENGLISH\\GAME\\MISC.MSG packed",
            "TEXT\\ENGLISH\\GAME\\RAW.MSG stored"}));
    EXPECT_EQ(archive.CountMatches("ART\\"), 2u);

    // An empty selection extracts the whole archive, and the backslashes in the names become
    // folders below the target.
    archive.ExtractFiles({}, scratch.at("all"));
    EXPECT_FALSE(archive.ErrorPending());
    EXPECT_EQ(readFile(scratch.at("all/ART/CRITTERS/HMJMPSAA.FRM")), critter());
    EXPECT_EQ(readFile(scratch.at("all/ART/CRITTERS/EMPTY.FRM")), "");
    EXPECT_EQ(readFile(scratch.at("all/TEXT/ENGLISH/GAME/MISC.MSG")), "{100}{}{Hello}\n");
    EXPECT_EQ(readFile(scratch.at("all/README.TXT")), "read me");
    std::vector<std::string> selection = {"TEXT\\ENGLISH\\GAME\\RAW.MSG"};
    archive.ExtractFiles(selection, scratch.at("one"));
    EXPECT_EQ(filesBelow(scratch.at("one")), std::vector<std::string>{"TEXT/ENGLISH/GAME/RAW.MSG"});

    const datcheck::Report report = datcheck::checkArchive(archive, {});
    EXPECT_FALSE(report.foundProblems());
    // README.TXT gives 7 bytes, MISC.MSG 15 with its newline and RAW.MSG 10; EMPTY.FRM adds
    // nothing.
    EXPECT_EQ(report.totalRealSize, 7 + critter().size() + 15 + 10);
}

// Bodies as the game lays them out beyond the common case: a short stored
// last block, an empty block between blocks, blocks followed by bytes the
// game never reads, and attribute 0x10 and 0, one stream without block words.
TEST(Fallout1Archive, EveryLayoutTheGameReadsExtractsAndChecksSound)
{
    const std::string text = textLikeBytes(16384, 32);
    const std::string noise = randomBytes(100, 33);
    const std::string message = textLikeBytes(30000, 34);
    // The real size is passed separately because the blocks alone do not settle it: ENDS.MSG has
    // the same body as SHORT.FRM but a real size 100 bytes smaller.
    const auto blocks = [](const std::string &name, const std::string &body, std::size_t realSize) {
        return Dat1FileSpec(name, body, dat1format::AttributeLzssBlocks)
            .withRealSize(static_cast<std::uint32_t>(realSize));
    };
    Dat1Builder builder;
    // 16384 bytes from the packed block and 100 from the stored one make 16484.
    builder.folder("ART\\CRITTERS").add(blocks("SHORT.FRM", lzssBlock(text) + storedBlock(noise), 16484));
    // A zero block word must not end the file: the 100 bytes after it still count. In ENDS.MSG the
    // first block already fills the 16384 bytes, so the stored block behind it must stay out of
    // the result.
    builder.folder("TEXT\\ENGLISH\\GAME")
        .add(blocks("ZERO.MSG", lzssBlock(text) + blockWord(0) + storedBlock(noise), 16484))
        .add(blocks("ENDS.MSG", lzssBlock(text) + storedBlock(noise), 16384))
        .add(lzssStreamFile("STREAM.MSG", message))
        .add(lzssStreamFile("ZERO_ATTRIBUTE.MSG", message, 0));
    ScratchFolder scratch;
    writeFile(scratch.at("CRITTER.DAT"), builder.bytes());
    RecordingHost host;
    TDatFile archive(scratch.at("CRITTER.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    EXPECT_EQ(scanned(archive, ""),
        (std::vector<std::string>{"ART\\CRITTERS\\SHORT.FRM packed", "TEXT\\ENGLISH\\GAME\\ZERO.MSG packed",
            "TEXT\\ENGLISH\\GAME\\ENDS.MSG packed", "TEXT\\ENGLISH\\GAME\\STREAM.MSG packed",
            "TEXT\\ENGLISH\\GAME\\ZERO_ATTRIBUTE.MSG packed"}));
    for (const DatRecord &record : archive.Entries()) {
        if (record.EntryName() == "TEXT\\ENGLISH\\GAME\\STREAM.MSG") {
            EXPECT_EQ(record.EntryPackedSize(), lzssEncodeStream(message).size());
        }
    }

    const datcheck::Report report = datcheck::checkArchive(archive, {});
    // The streamed front() is evaluated only when the expectation fails, that is, when the list
    // has an element.
    EXPECT_TRUE(report.damaged.empty()) << report.damaged.front().name;
    archive.ExtractFiles({}, scratch.at("out"));
    EXPECT_FALSE(archive.ErrorPending());
    EXPECT_TRUE(readFile(scratch.at("out/ART/CRITTERS/SHORT.FRM")) == text + noise);
    EXPECT_TRUE(readFile(scratch.at("out/TEXT/ENGLISH/GAME/ZERO.MSG")) == text + noise);
    EXPECT_TRUE(readFile(scratch.at("out/TEXT/ENGLISH/GAME/ENDS.MSG")) == text);
    EXPECT_TRUE(readFile(scratch.at("out/TEXT/ENGLISH/GAME/STREAM.MSG")) == message);
    EXPECT_TRUE(readFile(scratch.at("out/TEXT/ENGLISH/GAME/ZERO_ATTRIBUTE.MSG")) == message);
}

TEST(Fallout1Archive, RefusesEveryCommandThatWrites)
{
    ScratchFolder scratch;
    const std::string bytes = gameLike().bytes();
    writeFile(scratch.at("MASTER.DAT"), bytes);
    writeFile(scratch.at("in/NEW.TXT"), "new");
    RecordingHost host;
    TDatFile archive(scratch.at("MASTER.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    // ShowError follows each command to hand its error to the host, so that every refusal leaves
    // its own detail line.
    archive.ImportFiles({scratch.at("in/NEW.TXT")}, "0", "");
    archive.ShowError();
    EXPECT_FALSE(archive.DeleteEntries({"README.TXT"}).succeeded());
    archive.ShowError();
    archive.RenameEntry("README.TXT", "X.TXT");
    archive.ShowError();
    EXPECT_FALSE(archive.Compact().succeeded());
    archive.ShowError();
    const std::string refusal = scratch.at("MASTER.DAT") + ": Fallout 1 archives are read-only.";
    // One equal detail each for import, delete, rename and compact; a further message would fail
    // the comparison too.
    EXPECT_EQ(host.errorDetails, std::vector<std::string>(4, refusal));
    EXPECT_EQ(readFile(scratch.at("MASTER.DAT")), bytes);
}

TEST(Fallout1Archive, ADamagedLzssBodyIsReportedLikeADamagedZlibBody)
{
    ScratchFolder scratch;
    std::string body = lzssEncode(critter());
    body.resize(body.size() / 2); // a block word runs past the packed size
    const std::string message = "{1}{}{good}";
    Dat1Builder builder;
    // GOOD.MSG is the control and must not be reported. BAD.FRM keeps the full real size over half
    // a body. SHORT.MSG has an intact stream of 11 bytes but claims 12.
    builder.folder(".")
        .add(lzssFile("GOOD.MSG", message))
        .add(Dat1FileSpec("BAD.FRM", body, 0x40).withRealSize(static_cast<std::uint32_t>(critter().size())))
        .add(lzssStreamFile("SHORT.MSG", message).withRealSize(static_cast<std::uint32_t>(message.size()) + 1));
    writeFile(scratch.at("D.DAT"), builder.bytes());
    RecordingHost host;
    TDatFile archive(scratch.at("D.DAT"), 1, host);
    // Opening succeeds, since the damage lies in the bodies and not in the directory.
    ASSERT_FALSE(archive.ErrorPending());
    const datcheck::Report report = datcheck::checkArchive(archive, {});
    ASSERT_EQ(report.damaged.size(), 2u);
    EXPECT_EQ(report.damaged[0].name, "BAD.FRM");
    EXPECT_EQ(report.damaged[1].name, "SHORT.MSG");

    archive.ExtractFiles({}, scratch.at("out"));
    EXPECT_EQ(archive.ErrorCode(), 7);
    // What was written of BAD.FRM must be shorter than the original and match its start byte for
    // byte.
    const std::string written = readFile(scratch.at("out/BAD.FRM"));
    EXPECT_LT(written.size(), critter().size());
    EXPECT_EQ(written, critter().substr(0, written.size()));
}
