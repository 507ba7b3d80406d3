// Delete, rename, compaction and check on real archive files, a kill at any
// moment of the first two, and the game's own search over what they leave.

#include "archive/datcheck.h"
#include "archive/datfile.h"
#include "archive/sidefiles.h"
#include "archivebuilder.h"
#include "archivefixture.h"
#ifndef _WIN32
#include "childprocess.h"
#endif
#include "recordinghost.h"
#include "testfiles.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>

using namespace testsupport;

namespace {

// Works on one archive named E.DAT. Several tests list the scratch folder and expect that name
// alone, which shows that no side file stayed behind.
class EditTest : public ArchiveFixture
{
protected:
    EditTest() : ArchiveFixture("E.DAT") { }

    // Reads the file on disk anew, so it shows what was written and not what the open object
    // believes.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto &[name, content] : archiveContents(readFile(path)))
            result.push_back(name);
        return result;
    }
};

} // namespace

TEST_F(EditTest, DeleteRemovesFilesAndFoldersAndKeepsTheBodiesAsUnusedBytes)
{
    // intrface2 shares its first letters with intrface and has to survive, so a folder must match
    // up to a separator and not as a bare prefix. The request also differs from the records in
    // case and in its slashes. The three files deleted are readme.txt, x.frm and z.frm.
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("readme.txt", "r")
                             .compressed("art\\intrface\\x.frm", std::string(500, 'x'))
                             .stored("art\\intrface2\\y.frm", "y")
                             .stored("ART\\INTRFACE\\sub\\z.frm", "z"));
    const std::string before = readFile(path);
    const DatResult deleted = dat.DeleteEntries({"Art/Intrface", "README.TXT"});
    ASSERT_TRUE(deleted.succeeded());
    EXPECT_EQ(deleted.done, 3u);
    EXPECT_EQ(names(), std::vector<std::string>{"art\\intrface2\\y.frm"});
    EXPECT_EQ(dat.FileCount(), 1u);
    // Only the directory was written: the data area is as it was.
    const std::uint32_t dataEnd = parseArchive(before).directoryStart;
    EXPECT_EQ(readFile(path).substr(0, dataEnd), before.substr(0, dataEnd));
    EXPECT_FALSE(fileExists(sidefiles::recoveryPath(path)));

    // An item that names nothing changes nothing, whatever the other items name.
    const std::string kept = readFile(path);
    const DatResult refused = dat.DeleteEntries({"art\\intrface2", "nothing.txt"});
    // An unmatched name is reported in the result and not as an error, so a caller has to look at
    // `unmatched` as well.
    EXPECT_FALSE(refused.error);
    EXPECT_EQ(refused.unmatched, std::vector<std::string>{"nothing.txt"});
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_EQ(readFile(path), kept);
}

TEST_F(EditTest, RenameRewritesOnlyTheDirectoryInTheGamesOrder)
{
    TDatFile &dat = open(ArchiveBuilder().stored("b.txt", "b").stored("art\\x.frm", "x").stored("art\\y.frm", "y"));
    // Renaming a folder moves the files below it, here into a deeper one. Their new names sort
    // behind b.txt, so the records change places although the bodies stay where they are.
    EXPECT_EQ(dat.RenameEntry("ART", "zz\\gfx").refusal, directoryedit::RenameRefusal::None);
    EXPECT_EQ(names(), (std::vector<std::string>{"b.txt", "zz\\gfx\\x.frm", "zz\\gfx\\y.frm"}));
    // The taken name is recognized in another case too, since the game could not tell the two
    // apart.
    EXPECT_EQ(dat.RenameEntry("b.txt", "ZZ\\GFX\\X.FRM").refusal, directoryedit::RenameRefusal::NameTaken);
    EXPECT_EQ(names(), (std::vector<std::string>{"b.txt", "zz\\gfx\\x.frm", "zz\\gfx\\y.frm"}));
    EXPECT_FALSE(dat.ErrorPending());
    // Extracting through the same object shows that its own records followed the rename and still
    // point to the right bodies.
    dat.ExtractFiles({}, scratch.at("out"));
    EXPECT_EQ(readFile(scratch.at("out/zz/gfx/y.frm")), "y");
}

TEST_F(EditTest, CompactionCopiesBodiesBackToBackInTheGamesOrder)
{
    // The compressed body is made here and given to the record as it is, so that the test can look
    // for the very same bytes after the compaction.
    const std::string packed = zlibCompress(textLikeBytes(3000, 7));
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("z.txt", "zzz")
                             .add(RecordSpec("b.frm", packed).withFlag(1).withRealSize(3000))
                             .stored("a.txt", "aaaa")
                             .stored("gone.txt", std::string(10000, 'g')));
    ASSERT_TRUE(dat.DeleteEntries({"gone.txt"}).succeeded());
    // Taken after the delete and before the compaction: names and contents as a whole must come
    // through unchanged.
    const auto contents = archiveContents(readFile(path));
    const std::string folder = scratch.path();

    ASSERT_TRUE(dat.Compact().succeeded());
    EXPECT_FALSE(dat.ErrorPending());
    const std::string bytes = readFile(path);
    const ParsedArchive parsed = parseArchive(bytes);
    EXPECT_EQ(archiveContents(bytes), contents);
    // Bodies in directory order from offset 0, copied byte for byte, nothing unused.
    ASSERT_EQ(parsed.records.size(), 3u);
    // In the game's order a.txt comes first with four bytes, then b.frm with its packed bytes,
    // then z.txt with three. The second body therefore starts at 4, the third at 4 plus the packed
    // size, and the directory three bytes later.
    EXPECT_EQ(parsed.records[0].offset, 0u);
    EXPECT_EQ(parsed.records[1].offset, 4u);
    EXPECT_EQ(bytes.substr(4, packed.size()), packed);
    EXPECT_EQ(parsed.records[2].offset, 4 + packed.size());
    EXPECT_EQ(parsed.directoryStart, 4 + packed.size() + 3);
    // Has to run before the extraction below, which adds its own folder beside the archive.
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"E.DAT"});
    // The object works on the new file.
    dat.ExtractFiles({}, scratch.at("out"));
    EXPECT_EQ(readFile(scratch.at("out/a.txt")), "aaaa");
}

TEST_F(EditTest, CompactionGathersSmallBodiesAroundLargeOnesWithoutLosingAByte)
{
    // Small bodies are gathered into larger writes, a body of a megabyte or
    // more is copied on its own: every boundary between the two must hold.
    ArchiveBuilder builder;
    // a.bin is a lone small body ahead of a large one. The 700 small ones add up to 1294650 bytes,
    // more than a megabyte in total, and d.bin exceeds 1 << 20 by a single byte. The deleted
    // gone.bin was added ahead of d.bin, so there is something to drop.
    builder.stored("a.bin", textLikeBytes(1000, 1)).stored("b.bin", textLikeBytes(1500000, 2));
    for (int i = 0; i < 700; ++i)
        builder.stored("c" + std::to_string(i) + ".bin", textLikeBytes(1500 + i, i));
    builder.stored("gone.bin", std::string(5000, 'g')).stored("d.bin", textLikeBytes((1 << 20) + 1, 3));
    TDatFile &dat = open(builder);
    ASSERT_TRUE(dat.DeleteEntries({"gone.bin"}).succeeded());
    const auto contents = archiveContents(readFile(path));

    ASSERT_TRUE(dat.Compact().succeeded());
    const std::string bytes = readFile(path);
    EXPECT_EQ(archiveContents(bytes), contents);
    // With the contents already found equal, a directory that starts exactly at the sum of the
    // packed sizes leaves no room for unused bytes between the bodies.
    std::uint64_t used = 0;
    for (const auto &record : parseArchive(bytes).records)
        used += record.packedSize;
    EXPECT_EQ(parseArchive(bytes).directoryStart, used);
}

TEST_F(EditTest, ACancelledCompactionLeavesTheArchiveAsItWas)
{
    ArchiveBuilder builder;
    for (int i = 0; i < 30; ++i)
        builder.stored("f" + std::to_string(i) + ".txt", std::string(100, 'a'));
    TDatFile &dat = open(builder);
    const std::string before = readFile(path);
    // The request comes from inside Compact(), at the third time it lets the host process
    // messages. If the compaction pumped fewer times, the cancel would not happen and the check of
    // `cancelled` would fail.
    host.onProcessMessages = [&](int pump) {
        if (pump == 3)
            dat.RequestCancel();
    };
    const DatResult compacted = dat.Compact();
    EXPECT_TRUE(compacted.cancelled);
    EXPECT_FALSE(compacted.error);
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_EQ(readFile(path), before);
    // The partly written copy must be gone as well.
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"E.DAT"});
}

TEST_F(EditTest, CheckSpeaksForTheGame)
{
    // Out of order as another tool left it, with names the game cannot tell
    // apart and a body that two records share.
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("b.txt", "b")
                             .stored("a.txt", "a")
                             .stored("C.TXT", "c")
                             .stored("c.txt", "c2")
                             .add(RecordSpec("d.txt").withOffset(0).withRealSize(1).withPackedSize(1))
                             .stored("e.txt", "e"));
    const datcheck::Report report = datcheck::checkArchive(dat, {});
    EXPECT_TRUE(report.foundProblems());
    // The records stand out of order, and a search that relies on the order misses names which are
    // there.
    EXPECT_FALSE(report.notFoundByGame.empty());
    EXPECT_EQ(report.indistinct, (std::vector<std::vector<std::string>>{{"C.TXT", "c.txt"}}));
    EXPECT_EQ(report.overlapping, (std::vector<std::string>{"b.txt", "d.txt"}));
    // d.txt points at the byte of b.txt, so the data area holds six bytes and each is in use. The
    // real sizes add up to 7, because that shared byte counts for both records.
    EXPECT_EQ(report.unusedBytes, 0u);
    EXPECT_EQ(report.totalRealSize, 7u);

    // Writing puts it in order; the duplicates stay until one is replaced.
    ASSERT_TRUE(dat.DeleteEntries({"e.txt"}).succeeded());
    const datcheck::Report after = datcheck::checkArchive(dat, {});
    EXPECT_TRUE(after.notFoundByGame.empty());
    // The unused byte is the body of e.txt, whose record is gone while its content stays in the
    // data area.
    EXPECT_EQ(after.unusedBytes, 1u);
    EXPECT_EQ(after.indistinct.size(), 1u);
    // One import replaces both spellings of c.txt. b.txt and d.txt still share a body afterwards,
    // and the report is nevertheless expected to find no problems, so shared bodies and unused
    // bytes do not count as such.
    dat.ImportFiles({diskFile("in/c.txt", "new c")}, "0", "");
    dat.ShowError();
    EXPECT_FALSE(datcheck::checkArchive(dat, {}).foundProblems());
}

// Imports, deletes, renames and a compaction, then every name looked up as the
// game looks it up gives its newest bytes.
TEST_F(EditTest, TheGameFindsEveryNameWithItsNewestBytes)
{
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("Text\\b.msg", "old b")
                             .stored("text\\english\\game\\a.msg", "a")
                             .stored("art\\items\\alpha.frm", "alpha")
                             .stored("ART\\CRITTERS\\HMJMPS.FRM", "critter")
                             .stored("_intro.mve", "intro")
                             .stored("data\\proto\\items\\00000001.pro", "proto"));
    // Keyed by the exact spelling each record should carry at the end. b.msg is left out, because
    // the import below replaces it under another spelling.
    std::map<std::string, std::string> expected = {{"text\\english\\game\\a.msg", "a"},
        {"art\\items\\alpha.frm", "alpha"}, {"ART\\CRITTERS\\HMJMPS.FRM", "critter"}, {"_intro.mve", "intro"},
        {"data\\proto\\items\\00000001.pro", "proto"}};
    // Re-import b.msg under another case, and new files that sort all over.
    const std::string mod = scratch.at("mod");
    diskFile("mod/TEXT/B.MSG", "new b");
    diskFile("mod/art/Items/zeta.frm", "zeta");
    diskFile("mod/1st.txt", "first");
    dat.ImportFiles({mod + "/TEXT/B.MSG", mod + "/art/Items/zeta.frm", mod + "/1st.txt"}, mod, "");
    dat.ShowError();
    ASSERT_FALSE(dat.ErrorPending());
    // The replaced record takes the spelling of the imported file, not that of the old record.
    expected["TEXT\\B.MSG"] = "new b";
    expected["art\\Items\\zeta.frm"] = "zeta";
    expected["1st.txt"] = "first";
    ASSERT_TRUE(dat.DeleteEntries({"_INTRO.MVE"}).succeeded());
    expected.erase("_intro.mve");
    // The folder's part of the name is respelled as given, while the rest, items\00000001.pro,
    // keeps its own spelling.
    ASSERT_EQ(dat.RenameEntry("data\\proto", "Data\\Proto2").refusal, directoryedit::RenameRefusal::None);
    expected.erase("data\\proto\\items\\00000001.pro");
    expected["Data\\Proto2\\items\\00000001.pro"] = "proto";
    // The target folder differs from the existing one just in case, so this has to replace
    // zeta.frm and not add a second one. The expected name moves to the new spelling with it.
    dat.ImportFiles({diskFile("again/zeta.frm", "zeta 2")}, "0", "ART\\ITEMS\\");
    dat.ShowError();
    expected.erase("art\\Items\\zeta.frm");
    expected["ART\\ITEMS\\zeta.frm"] = "zeta 2";
    ASSERT_TRUE(dat.Compact().succeeded());

    const std::string bytes = readFile(path);
    const ParsedArchive parsed = parseArchive(bytes);
    // An exact count rules out stale duplicates, which the lookups below could miss: six files at
    // first, two new ones and one deleted make seven.
    ASSERT_EQ(parsed.records.size(), expected.size());
    for (const auto &[name, content] : expected) {
        // Each name is asked for twice. The string of zero bytes is just a marker of the right
        // length, which the loop below fills with the same name in alternating case: 1st.txt
        // becomes 1St.tXt.
        for (const std::string &asked : {name, std::string(name.size(), '\0')}) {
            std::string lookup = asked;
            if (lookup.front() == '\0') // the same name as the game may spell it
                for (std::size_t i = 0; i < name.size(); ++i)
                    lookup[i] = static_cast<char>(i % 2 ? std::toupper(name[i]) : std::tolower(name[i]));
            const dat2format::DatEntry *found = gameLookup(parsed.records, lookup);
            ASSERT_NE(found, nullptr) << lookup;
            EXPECT_EQ(contentOf(bytes, *found), content) << lookup;
        }
    }
}

namespace {

// Kills `child` after `delay`, then opens the archive as the next `list`
// would: it opens, and no recovery file is left beside it.
#ifndef _WIN32
// POSIX only: a forked child killed at a random moment.
void killThenList(ChildProcess &child, std::chrono::microseconds delay, const std::string &path, int round)
{
    // The child reports once it has opened the archive, so the delay runs from the start of its
    // work and not from the fork.
    child.waitForReport();
    std::this_thread::sleep_for(delay);
    child.kill();
    // The child must be gone before the archive is opened again, or it could still be writing to
    // it.
    child.wait();
    {
        // Opening the archive is what repairs it after a kill. The block closes it again, so the
        // checks that follow see the finished file.
        RecordingHost reopenHost;
        TDatFile listed(path, 1, reopenHost);
        EXPECT_FALSE(listed.ErrorPending()) << "round " << round;
    }
    EXPECT_FALSE(fileExists(sidefiles::recoveryPath(path))) << "round " << round;
}
#endif

} // namespace

// Each rename or delete rewrites the whole directory; a kill at any moment
// must leave, once the next `list` has opened the archive, a file on disk that
// holds the old directory or the new one, read apart from the engine.
#ifndef _WIN32
// POSIX only: a forked child killed at a random moment.
TEST_F(EditTest, RenamesKilledAtAnyMomentLeaveTheOldOrTheNewDirectoryOnDisk)
{
    // 20000 records make the directory large enough that rewriting it takes a while, which gives
    // the kill a fair chance to land in the middle.
    ArchiveBuilder builder;
    for (int i = 0; i < 20000; ++i)
        builder.stored("data\\f" + std::to_string(i) + ".txt", std::to_string(i));
    builder.stored("moving\\one.txt", "one");
    builder.writeTo(path);
    // The seed fixes the delays, but where a kill lands still depends on the machine, so a failing
    // round may not fail again.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delays(0, 400);
    for (int round = 0; round < 8; ++round) {
        ChildProcess child([&](int fd) {
            RecordingHost quiet;
            TDatFile dat(path, 1, quiet);
            report(fd, "started");
            // Renames back and forth until killed. When "moving" is absent the first rename is
            // refused and the second one restores the name. The archive is not reset between
            // rounds, so a child may start from either name.
            for (;;) {
                const bool there = dat.RenameEntry("moving", "moved").refusal == directoryedit::RenameRefusal::None;
                if (!there)
                    dat.RenameEntry("moved", "moving");
            }
        });
        killThenList(child, std::chrono::milliseconds(delays(random)), path, round);
        // Each record has to be there whichever directory survived: the 20000 fillers and the one
        // that moves.
        const auto records = parseArchive(readFile(path)).records;
        EXPECT_EQ(records.size(), 20001u) << "round " << round;
        const bool moving = gameLookup(records, "moving\\one.txt") != nullptr;
        const bool moved = gameLookup(records, "moved\\one.txt") != nullptr;
        // Unequal means exactly one of the two names exists: not both, as in a mixture of the
        // directories, and not neither, as after a loss.
        EXPECT_NE(moving, moved) << "round " << round;
    }
}
#endif

#ifndef _WIN32
// POSIX only: a forked child killed at a random moment.
TEST_F(EditTest, ADeleteKilledAtAnyMomentLeavesTheOldOrTheNewDirectoryOnDisk)
{
    ArchiveBuilder builder;
    for (int i = 0; i < 20000; ++i)
        builder.stored("data\\f" + std::to_string(i) + ".txt", std::to_string(i));
    builder.writeTo(path);
    const std::string old = readFile(path);
    const auto started = std::chrono::steady_clock::now();
    {
        // A full run without a kill serves two ends: it gives the time to scale the delays by, and
        // the bytes a finished delete leaves. The object is closed before either is taken.
        ASSERT_TRUE(reopen().DeleteEntries({"data\\f1.txt"}).succeeded());
        archive.reset();
    }
    const auto span
        = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    const std::string deleted = readFile(path);
    std::mt19937 random(5);
    // Delays reach a quarter beyond the measured time: 8000 microseconds give a range of 0 to
    // 10000. Some kills may thus come after the delete has finished.
    std::uniform_int_distribution<long> delays(0, span + span / 4);
    bool sawOld = false;
    for (int round = 0; round < 8; ++round) {
        // Unlike the renames, a delete cannot be undone by the child, so each round begins from
        // the old bytes again.
        writeFile(path, old);
        ChildProcess child([&](int fd) {
            RecordingHost quiet;
            TDatFile dat(path, 1, quiet);
            report(fd, "started");
            dat.DeleteEntries({"data\\f1.txt"});
        });
        killThenList(child, std::chrono::microseconds(delays(random)), path, round);
        const std::string bytes = readFile(path);
        // Compared byte for byte with the two reference files, which works only if the same delete
        // writes the same bytes each time.
        EXPECT_TRUE(bytes == old || bytes == deleted) << "round " << round;
        sawOld = sawOld || bytes == old;
    }
    // At least one kill has to come early enough to keep the old directory; otherwise the rounds
    // would have tested nothing but finished deletes.
    EXPECT_TRUE(sawOld);
}
#endif

#ifndef _WIN32
// POSIX only: a forked child killed at a random moment.
TEST_F(EditTest, ACompactionKilledAtAnyMomentLeavesTheOldOrTheCompactedArchive)
{
    ArchiveBuilder builder;
    // 40 bodies of 400000 bytes make 16 million bytes. Deleting the 20 odd ones leaves 8 million
    // to copy, enough work for a kill to interrupt.
    for (int i = 0; i < 40; ++i)
        builder.stored("f" + std::to_string(i) + ".bin", randomBytes(400000, static_cast<std::uint32_t>(i)));
    builder.writeTo(path);
    {
        TDatFile &dat = reopen();
        std::vector<std::string> odd;
        for (int i = 1; i < 40; i += 2)
            odd.push_back("f" + std::to_string(i) + ".bin");
        ASSERT_TRUE(dat.DeleteEntries(odd).succeeded());
        archive.reset();
    }
    // Read after the deletes and after closing, so the old state is an archive with gaps between
    // its bodies.
    const std::string old = readFile(path);
    {
        TDatFile &dat = reopen();
        // Here just the compaction is timed, without opening the file, because the child also
        // opens it before it reports.
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(dat.Compact().succeeded());
        const auto took = std::chrono::steady_clock::now() - started;
        // Closes the archive before its result is read and before the rounds overwrite the file.
        // `dat` refers to the closed object from here on and must not be used again.
        archive.reset();
        const std::string compacted = readFile(path);
        std::mt19937 random(11);
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
        std::uniform_int_distribution<long> delays(0, span + span / 4);
        for (int round = 0; round < 8; ++round) {
            writeFile(path, old);
            ChildProcess child([&](int fd) {
                RecordingHost quiet;
                TDatFile inChild(path, 1, quiet);
                report(fd, "started");
                inChild.Compact();
            });
            // Waiting for the report keeps the delay in step with the measured span, and waiting
            // after the kill makes sure nothing writes to the folder any more.
            child.waitForReport();
            std::this_thread::sleep_for(std::chrono::microseconds(delays(random)));
            child.kill();
            child.wait();
            RecordingHost reopenHost;
            {
                // Opened just for its effect: this is where whatever the killed compaction left
                // behind is settled, before the bytes are compared.
                TDatFile next(path, 1, reopenHost);
            }
            const std::string bytes = readFile(path);
            EXPECT_TRUE(bytes == old || bytes == compacted) << "round " << round;
            // The half-written copy must have been removed by that opening too, not just the
            // recovery file.
            EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"E.DAT"}) << "round " << round;
        }
    }
}
#endif
