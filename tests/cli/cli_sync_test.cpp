// crateview-cli sync as a mod's build step: only files whose bytes differ
// are written, a second run changes nothing, --delete removes what the
// folder no longer holds, and --dry-run writes nothing at all.

#include "archivebuilder.h"
#include "dat1builder.h"
#include "runcli.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Runs the sync command on a small archive and a folder of loose files, then compares its printed
// lines, its exit code and the archive's contents. Each test fills the archive with a builder and
// the folder through inFolder, in either order, but both before the first run. A later run in the
// same test starts from what the earlier one left, which is how repeated runs, a dry run followed
// by a real one, and a growing unused share are tested.
class CliSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archive = scratch.at("game.dat");
        folder = scratch.at("mod");
    }

    void inFolder(const std::string &relative, const std::string &content)
    {
        writeFile(folder + "/" + relative, content);
    }

    ScratchFolder scratch;
    std::string archive;
    std::string folder;
};

TEST_F(CliSyncTest, ASecondRunChangesNothingAndSaysSo)
{
    ArchiveBuilder().compressed("TEXT\\A.MSG", "{1}{}{old}").stored("TEXT\\SAME.MSG", "same").writeTo(archive);
    inFolder("text/a.msg", "{1}{}{new}");
    inFolder("text/same.msg", "same");
    inFolder("art/b.frm", "frame");

    const CliRun first = runCli({"sync", archive, folder});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    // The lines come in name order without regard to case, so art sorts before TEXT, and a
    // replaced entry is shown under the archive's own spelling. The unchanged file is only
    // counted.
    EXPECT_EQ(first.out, "+ art\\b.frm\n~ TEXT\\A.MSG\n1 added, 1 replaced, 0 deleted, 1 unchanged.\n");
    // The names differ from the entries only in case: they replaced them, which keep their spelling.
    EXPECT_EQ(archiveContents(readFile(archive)),
        inGameOrder(std::vector<std::pair<std::string, std::string>>{
            {"art\\b.frm", "frame"}, {"TEXT\\A.MSG", "{1}{}{new}"}, {"TEXT\\SAME.MSG", "same"}}));

    const std::string before = readFile(archive);
    const CliRun second = runCli({"sync", archive, folder});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "Nothing to change: 3 files unchanged.\n");
    EXPECT_EQ(readFile(archive), before);
}

TEST_F(CliSyncTest, DeleteRemovesOnlyEntriesBelowTheFolderThatNoFileStandsFor)
{
    ArchiveBuilder()
        .stored("MOD\\KEEP.TXT", "keep")
        .stored("MOD\\GONE.TXT", "gone")
        .stored("OTHER\\GONE.TXT", "not ours")
        .writeTo(archive);
    inFolder("keep.txt", "keep");

    const CliRun kept = runCli({"sync", archive, folder, "--to", "mod"});
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    // GONE.TXT has no file in the folder, but without --delete that is no difference to act on.
    EXPECT_EQ(kept.out, "Nothing to change: 1 file unchanged.\n");

    const CliRun run = runCli({"sync", archive, folder, "--to", "mod", "--delete"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // --to mod limits the deletion to entries below MOD, so OTHER\GONE.TXT stays although the
    // folder has no such file either.
    EXPECT_EQ(run.out, "- MOD\\GONE.TXT\n0 added, 0 replaced, 1 deleted, 1 unchanged.\n");
    EXPECT_EQ(archiveContents(readFile(archive)),
        (std::vector<std::pair<std::string, std::string>>{{"MOD\\KEEP.TXT", "keep"}, {"OTHER\\GONE.TXT", "not ours"}}));
}

TEST_F(CliSyncTest, DryRunPrintsTheSameLinesAndWritesNothing)
{
    ArchiveBuilder().stored("A.TXT", "old").stored("OLD.TXT", "old").writeTo(archive);
    inFolder("a.txt", "new");
    inFolder("b.txt", "b");
    const std::string before = readFile(archive);

    // The dry run has to come first: the real run then starts from the same archive, and the two
    // outputs can be compared line by line.
    const CliRun dry = runCli({"sync", "--dry-run", archive, folder, "--delete"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_EQ(readFile(archive), before);

    const CliRun real = runCli({"sync", archive, folder, "--delete"});
    EXPECT_EQ(real.exitCode, 0) << real.err;
    const std::string lines = "~ A.TXT\n+ b.txt\n- OLD.TXT\n";
    EXPECT_EQ(dry.out, lines + "1 added, 1 replaced, 1 deleted, 0 unchanged (dry run: nothing written).\n");
    EXPECT_EQ(real.out, lines + "1 added, 1 replaced, 1 deleted, 0 unchanged.\n");
}

TEST_F(CliSyncTest, CompactRunsOnlyWhenAQuarterOfTheArchiveIsUnused)
{
    // Random bytes do not compress, so BIG.BIN takes about 4000 bytes whichever way it is kept,
    // and the unused share can be reckoned from the sizes.
    ArchiveBuilder().stored("BIG.BIN", randomBytes(4000, 1)).stored("SMALL.TXT", "s").writeTo(archive);
    inFolder("small.txt", "t");
    inFolder("big.bin", randomBytes(4000, 1));
    // Only SMALL.TXT differs, so its old one-byte body is all that falls out of use, far below a
    // quarter of some 4000 bytes.
    const CliRun few = runCli({"sync", archive, folder, "--compact"});
    EXPECT_EQ(few.exitCode, 0) << few.err;
    EXPECT_EQ(few.out.find("Compacted"), std::string::npos) << few.out;

    // Other content of the same size leaves the old 4000-byte body unused beside the new one,
    // about half of the archive.
    inFolder("big.bin", randomBytes(4000, 2));
    const CliRun many = runCli({"sync", archive, folder, "--compact"});
    EXPECT_EQ(many.exitCode, 0) << many.err;
    EXPECT_NE(many.out.find("Compacted: "), std::string::npos) << many.out;
    // Two bodies of 4001 bytes together plus a short directory fit below 5000; with the old body
    // still inside, the file would exceed 8000.
    EXPECT_LT(readFile(archive).size(), 5000u);
    EXPECT_EQ(archiveContents(readFile(archive)).size(), 2u);
}

TEST_F(CliSyncTest, ErrorsExitOneWithALineOnStderr)
{
    ArchiveBuilder().stored("A.TXT", "a").writeTo(archive);
    writeFile(scratch.at("f1.dat"), Dat1Builder().stored("A.TXT", "a").bytes());
    inFolder("a.txt", "b");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"sync", archive, scratch.at("missing")}, "Cannot open folder."},
        {{"sync", scratch.at("missing.dat"), folder}, "Cannot open"},
        {{"sync", scratch.at("f1.dat"), folder}, "Fallout 1 archives are read-only."},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args[1] << c.args[2];
        // rfind with position 0 tests for a prefix, so whatever detail follows the message is left
        // open.
        EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // A command line without its folder is a usage error and exits with 2, apart from the 1 of a
    // run that failed.
    EXPECT_EQ(runCli({"sync", archive}).exitCode, 2);
}

} // namespace
