// crateview-cli game: a test install listed, followed through its sources,
// and the errors of the command.

#include "runcli.h"
#include "testfiles.h"
#include "testgame.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The columns are the name as the serving source spells it, that source, and the number of sources
// it hides. For X.msg the loose file hides patch000.dat, critter.dat and master.dat, hence 3.
// Under the ce profile mods/a.dat does not take part, so patch001.dat serves S.INT and hides 2.
TEST(CliGame, ListsWhichSourceServesEachNameAndHowManyItShadows)
{
    ScratchFolder scratch;
    writeTestGame(scratch.path());
    const CliRun run = runCli({"game", scratch.path(), "list", "text/", "--profile", "sfall"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Text\\English\\Game\\X.msg\tData\t3\n");
    EXPECT_EQ(runCli({"game", scratch.path(), "list", "scripts", "--profile", "ce"}).out,
        "SCRIPTS\\S.INT\tpatch001.dat\t2\n");

    const CliRun none = runCli({"game", scratch.path(), "list", "NOTHING\\"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.empty());
}

TEST(CliGame, WhichFollowsANameThroughItsSourcesServingFirst)
{
    ScratchFolder scratch;
    writeTestGame(scratch.path());
    // Without --profile the sfall profile is guessed from the folder, so the mod archive comes
    // first, then the patches from the highest number down. Its entry is stored as scripts/s.int
    // and still pairs with SCRIPTS\S.INT.
    const CliRun run = runCli({"game", scratch.path(), "which", "Scripts/S.int"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "mods/a.dat\npatch001.dat\npatch000.dat\nmaster.dat\n");

    const CliRun none = runCli({"game", scratch.path(), "which", "NOTHING.TXT"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.empty());
    // A name that is there but out of the game's reach says where.
    const CliRun lost = runCli({"game", scratch.path(), "which", "zz.txt"});
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_NE(lost.err.find("patch001.dat holds it"), std::string::npos) << lost.err;
}

TEST(CliGame, SourcesAndWhatTheGameWillNotFind)
{
    ScratchFolder scratch;
    writeTestGame(scratch.path());
    const CliRun sources = runCli({"game", scratch.path(), "sources"});
    EXPECT_EQ(sources.exitCode, 0) << sources.err;
    // The mods stand in reverse of mods_order.txt, later lines first. Its usable lines are b, a, c
    // and B.DAT; the second b replaces the first, leaving a, c, b, which is listed as b, c, a.
    // patch003.dat is there despite the missing number 2, and the game folder itself comes last.
    EXPECT_EQ(sources.out,
        "profile: sfall, guessed from the "
        "folder\nData\tfolder\nmods/b.dat\tarchive\nmods/c.dat\tarchive\nmods/a.dat\tarchive\n"
        "extra\tfolder\npatch003.dat\tarchive\npatch001.dat\tarchive\npatch000.dat\tarchive\nsfall.dat\tarchive\n"
        "f2_res.dat\tarchive\ncritter.dat\tarchive\nmaster.dat\tarchive\n.\tfolder\n");
    EXPECT_EQ(runCli({"game", scratch.path(), "sources", "--profile", "fallout1"}).out,
        "profile: fallout1\nData\tfolder\ncritter.dat\tarchive\tart\\critters\\ only\n"
        "master.dat\tarchive\tall but art\\critters\\\n");

    const CliRun unfound = runCli({"game", scratch.path(), "unfound", "--profile", "fallout1"});
    EXPECT_EQ(unfound.exitCode, 0) << unfound.err;
    EXPECT_EQ(unfound.out,
        "TEXT\\ENGLISH\\GAME\\X.MSG\tcritter.dat\toutside art\\critters\\: the game reads this source for critters "
        "only\n");
}

// No install is written here, so the scratch folder is empty and the four cases with status 2 must
// fail on their arguments. The last one has valid arguments but no folder, which gives 1. Expected
// messages are compared as beginnings only, leaving room for text after them.
TEST(CliGame, RefusesWhatItCannotDo)
{
    ScratchFolder scratch;
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"game", scratch.path(), "show"}, 2, "show: unknown action"},
        {{"game", scratch.path(), "which"}, 2, "missing NAME"},
        {{"game", scratch.path(), "sources", "extra"}, 2, "extra: unexpected argument"},
        {{"game", scratch.path(), "list", "--profile", "fallout3"}, 2, "--profile fallout3: unknown profile"},
        {{"game", scratch.at("none"), "sources"}, 1, "Cannot open folder.\n"},
    };
    for (const auto &test : cases) {
        const CliRun run = runCli(test.args);
        EXPECT_EQ(run.exitCode, test.exitCode) << test.err;
        EXPECT_EQ(run.err.rfind(test.err, 0), 0u) << run.err;
    }
}

} // namespace
