// The game's view of a whole install: each profile's sources in order, names
// merged and shadowed as the game compares them, and what the game misses.

#include "archive/gameview.h"

#include "archivebuilder.h"
#include "recordinghost.h"
#include "testfiles.h"
#include "testgame.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;
using gamesources::Profile;

namespace {

// Keeps the order of the list and its duplicates, so a test can compare the whole walk order with
// one plain vector.
std::vector<std::string> labels(const std::vector<gamesources::Source> &sources)
{
    std::vector<std::string> out;
    for (const gamesources::Source &source : sources)
        out.push_back(source.label);
    return out;
}

// The view is moved out of the optional, while the host and the error text end with this call. The
// check is an EXPECT because gtest's ASSERT macros return without a value and so do not compile in
// a function that returns one.
gameview::GameView openView(const std::string &folder, std::optional<Profile> profile)
{
    RecordingHost host;
    std::string error;
    std::optional<gameview::GameView> view = gameview::GameView::open(folder, profile, host, error);
    EXPECT_TRUE(view) << error;
    return std::move(*view);
}

// The sources a game reads, in the order it walks them, by name.
std::vector<std::string> servedBy(const gameview::GameView &view, const std::string &name)
{
    // A name that Find does not know leaves the list empty, so a wrong expectation shows up as a
    // failed comparison and not as a null access. The entry holds indexes into Sources(), which
    // are turned into labels here.
    std::vector<std::string> out;
    if (const gameview::MergedEntry *entry = view.Find(name))
        for (const std::size_t source : entry->sources)
            out.push_back(view.Sources()[source].label);
    return out;
}

// One profile with the labels expected of it, the source asked first at the front. The label "."
// stands for the game folder itself.
struct ProfileCase {
    Profile profile;
    std::vector<std::string> sources;
};

// Empty on purpose: it only hands the ProfileCase to the TEST_P below.
class GameSourcesOrder : public testing::TestWithParam<ProfileCase>
{
};

TEST_P(GameSourcesOrder, FollowsTheProfilesRules)
{
    ScratchFolder scratch;
    writeTestGame(scratch.path());
    // Whole lists are compared, so a source that is missing, surplus or out of place fails the
    // case.
    EXPECT_EQ(labels(gamesources::gameSources(scratch.path(), GetParam().profile)), GetParam().sources);
}

INSTANTIATE_TEST_SUITE_P(EveryProfile, GameSourcesOrder,
    testing::Values(
        // master_patches and critter_patches name one folder; mods_order.txt
        // last line first, the later of two equal lines kept; [ExtraPatches];
        // every patch that exists, the highest first; then sfall's own, the
        // built-in hi-res patch's, critter, master and the game folder.
        ProfileCase{Profile::Sfall,
            {"Data", "mods/b.dat", "mods/c.dat", "mods/a.dat", "extra", "patch003.dat", "patch001.dat", "patch000.dat",
                "sfall.dat", "f2_res.dat", "critter.dat", "master.dat", "."}},
        // The hi-res archive on top, patches across the gap, data before critter.dat.
        ProfileCase{Profile::Ce,
            {"f2_res.dat", "patch003.dat", "patch001.dat", "patch000.dat", "Data", "critter.dat", "master.dat", "."}},
        // Patches from 000 up to the first missing number.
        ProfileCase{Profile::Community,
            {"Data", "mods/b.dat", "mods/c.dat", "mods/a.dat", "patch001.dat", "patch000.dat", "ce.dat", "f2_res.dat",
                "critter.dat", "master.dat", "."}},
        // Only the first patch archive found.
        ProfileCase{Profile::Original, {"patch000.dat", "Data", "critter.dat", "master.dat", "."}},
        // Two chains, no patches and no game folder.
        ProfileCase{Profile::Fallout1, {"Data", "critter.dat", "master.dat"}}),
    [](const testing::TestParamInfo<ProfileCase> &param) {
        // gtest builds the test's name from this, so profileName must give a different name for
        // each profile, made of letters, digits and underscores only.
        return std::string(gamesources::profileName(param.param.profile));
    });

// A plain TEST may share the name GameSourcesOrder with the fixture above, because the
// parameterised tests register under the prefix EveryProfile/ and so form another suite.
TEST(GameSourcesOrder, SettingsRenameArchivesAndSfallWritesTheModsOrderItself)
{
    ScratchFolder scratch;
    writeFile(scratch.at("fallout2.cfg"), "[system]\nmaster_dat=base\\main.dat\ncritter_patches=crit\n");
    // NumberPatchLoop=3 tries the numbers below 3: mypatch_2.dat is listed and mypatch_3.dat,
    // though it exists, is not. HiResMode=0 likewise keeps the existing f2_res.dat out of the
    // list.
    writeFile(scratch.at("ddraw.ini"), "[Misc]\nPatchFile=mypatch_%d.dat\nNumberPatchLoop=3\n[Main]\nHiResMode=0\n");
    for (const char *name :
        {"base/main.dat", "mypatch_2.dat", "mypatch_3.dat", "f2_res.dat", "mods/z.dat", "mods/A.dat", "sfall_ru.dat"})
        ArchiveBuilder().stored("X", "x").writeTo(scratch.at(name));
    // A file inside brings the folder into being; a patches folder that does not exist would not
    // be listed.
    writeFile(scratch.at("crit/x"), "x");
    writeFile(scratch.at("data/x"), "x");
    // No mods_order.txt is written here, so the names in mods decide: z.dat, the last in the
    // alphabet, comes before A.dat. The backslash of base\main.dat in the settings comes back as a
    // slash in the label.
    EXPECT_EQ(labels(gamesources::gameSources(scratch.path(), Profile::Sfall)),
        (std::vector<std::string>{
            "data", "crit", "mods/z.dat", "mods/A.dat", "mypatch_2.dat", "sfall_ru.dat", "base/main.dat", "."}));
}

TEST(GameSourcesOrder, TheSeparateHiResPatchServesBelowCritterAndOnlySfallReadsItsConfigFile)
{
    ScratchFolder scratch;
    writeFile(scratch.at("ddraw.ini"), "[Misc]\nConfigFile=my.cfg\n");
    writeFile(scratch.at("my.cfg"), "[system]\nmaster_dat=m.dat\n");
    // The backslash at the end of the folder name is dropped from the label, which is "hires".
    // Naming hr.dat here also means that the f2_res.dat lying in the folder is not listed.
    writeFile(scratch.at("f2_res.ini"), "[Main]\nf2_res_patches=hires\\\nf2_res_dat=hr.dat\n");
    // Empty files are enough, since the list of sources goes by what exists and not by what an
    // archive holds.
    for (const char *name : {"f2_res.dll", "m.dat", "critter.dat", "hr.dat", "f2_res.dat", "hires/x"})
        writeFile(scratch.at(name), "");
    EXPECT_EQ(labels(gamesources::gameSources(scratch.path(), Profile::Sfall)),
        (std::vector<std::string>{"critter.dat", "hires", "hr.dat", "m.dat", "."}));
    // Without my.cfg the name m.dat is never learnt, and there is no master.dat in the folder, so
    // the list goes from hr.dat straight to the game folder.
    EXPECT_EQ(labels(gamesources::gameSources(scratch.path(), Profile::Original)),
        (std::vector<std::string>{"critter.dat", "hires", "hr.dat", "."}));
}

TEST(GameSourcesGuess, ReadsTheProfileFromTheFolder)
{
    // The pairs fix which sign wins: ddraw.ini turns a fallout2.cfg folder into Sfall, but a
    // fallout2-ce program outranks ddraw.ini, and an archive in mods beside that program makes it
    // Community.
    const struct {
        std::vector<std::string> files;
        Profile expected;
    } cases[] = {
        {{"fallout2.cfg", "master.dat"}, Profile::Original},
        {{"fallout2.cfg", "ddraw.ini"}, Profile::Sfall},
        {{"fallout2-ce", "ddraw.ini"}, Profile::Ce},
        {{"fallout2-ce.exe", "mods/a.dat"}, Profile::Community},
        {{"fallout.cfg", "master.dat"}, Profile::Fallout1},
    };
    for (const auto &test : cases) {
        // A fresh folder for each case, as files left from the case before would change the guess.
        ScratchFolder scratch;
        for (const std::string &file : test.files)
            writeFile(scratch.at(file), "");
        EXPECT_EQ(gamesources::guessProfile(scratch.path()), test.expected) << test.files.front();
    }
}

TEST(GameView, TheTopSourceServesAndShadowsTheRest)
{
    ScratchFolder scratch;
    writeTestGame(scratch.path());
    const gameview::GameView view = openView(scratch.path(), Profile::Sfall);
    // Lookups ignore case and take either slash; the first label is the source that serves and the
    // others are shadowed by it.
    EXPECT_EQ(servedBy(view, "scripts\\S.int"),
        (std::vector<std::string>{"mods/a.dat", "patch001.dat", "patch000.dat", "master.dat"}));
    EXPECT_EQ(servedBy(view, "text/english/game/x.msg"),
        (std::vector<std::string>{"Data", "patch000.dat", "critter.dat", "master.dat"}));
    // An ASSERT, because the lines below use the pointer without looking.
    ASSERT_NE(view.Find("SCRIPTS/S.INT"), nullptr);
    // The name as its serving source spells it, with backslashes.
    EXPECT_EQ(view.Find("SCRIPTS/S.INT")->name, "scripts\\s.int");
    // The serving source is not counted: four sources hold the name, so three are shadowed.
    EXPECT_EQ(view.Find("SCRIPTS/S.INT")->Shadowed(), 3u);
    EXPECT_EQ(view.Find("Text\\English\\Game\\X.msg")->name, "Text\\English\\Game\\X.msg");
    // One file on disk, two names: the Data folder gives it as MAPS\A.MAP, and the game folder,
    // which contains Data, gives it again with the folder in front. The two do not merge.
    EXPECT_EQ(servedBy(view, "MAPS\\A.MAP"), (std::vector<std::string>{"Data"}));
    EXPECT_EQ(servedBy(view, "Data\\Maps\\A.MAP"), (std::vector<std::string>{"."}));
    EXPECT_EQ(view.Find("NOTHING.TXT"), nullptr);
    EXPECT_TRUE(view.Unreadable().empty());

    // The same install under another profile: the patch serves before the data folder.
    const gameview::GameView ce = openView(scratch.path(), Profile::Ce);
    EXPECT_EQ(servedBy(ce, "TEXT\\ENGLISH\\GAME\\X.MSG"),
        (std::vector<std::string>{"patch000.dat", "Data", "critter.dat", "master.dat"}));
}

TEST(GameView, ListsWhatTheGameWillNotFind)
{
    ScratchFolder scratch;
    writeTestGame(scratch.path());
    const gameview::GameView sfall = openView(scratch.path(), Profile::Sfall);
    // An ASSERT, since element 0 is read next.
    ASSERT_EQ(sfall.NotFound().size(), 1u);
    EXPECT_EQ(sfall.NotFound()[0].name, "ZZ.TXT");
    EXPECT_EQ(sfall.Sources()[sfall.NotFound()[0].source].label, "patch001.dat");
    // An entry in NotFound does not take part in the merge, so Find gives null when no other
    // source holds the name.
    EXPECT_EQ(sfall.Find("ZZ.TXT"), nullptr);

    // Fallout 1 reads critter.dat for art\critters\ alone.
    const gameview::GameView fallout1 = openView(scratch.path(), Profile::Fallout1);
    ASSERT_EQ(fallout1.NotFound().size(), 1u);
    EXPECT_EQ(fallout1.NotFound()[0].name, "TEXT\\ENGLISH\\GAME\\X.MSG");
    EXPECT_EQ(fallout1.Sources()[fallout1.NotFound()[0].source].label, "critter.dat");
    // NotFound speaks of one source's entry, not of the name as a whole: critter.dat's copy is
    // missed, yet the same name is still served from Data and master.dat.
    EXPECT_EQ(servedBy(fallout1, "TEXT\\ENGLISH\\GAME\\X.MSG"), (std::vector<std::string>{"Data", "master.dat"}));
    EXPECT_EQ(servedBy(fallout1, "ART\\CRITTERS\\HMJMPSAA.FRM"), (std::vector<std::string>{"critter.dat"}));
}

TEST(GameView, LooseNamesThatMatchInEitherCaseServeOnce)
{
    // GTEST_SKIP returns from the test, so the files below are never written where the second
    // would overwrite the first.
    if (platform::NamesIgnoreCase)
        GTEST_SKIP() << "this system cannot hold two such names";
    ScratchFolder scratch;
    writeFile(scratch.at("data/readme.txt"), "one");
    writeFile(scratch.at("data/README.TXT"), "two");
    writeFile(scratch.at("data/maps/a.map"), "a");
    writeFile(scratch.at("data/MAPS/b.map"), "b");
    const gameview::GameView view = openView(scratch.path(), Profile::Original);
    // Whichever the folder lists first serves; the other is never reached.
    const gameview::MergedEntry *readme = view.Find("README.TXT");
    ASSERT_NE(readme, nullptr);
    // Both files lie in one source, so the twin counts as unreachable and not as shadowed.
    EXPECT_EQ(readme->Shadowed(), 0u);
    const bool aServes = view.Find("maps\\a.map") != nullptr;
    // Comparing the two results for inequality demands that exactly one of the two folders is
    // entered. A file in the other is missed even though no file of its own name competes with it.
    EXPECT_NE(aServes, view.Find("maps\\b.map") != nullptr);
    std::vector<std::string> missed;
    for (const gameview::Unreachable &entry : view.NotFound())
        if (view.Sources()[entry.source].label == "data")
            missed.push_back(entry.name);
    std::sort(missed.begin(), missed.end());
    // If readme.txt serves and maps\a.map is found, the missed ones must be README.TXT and
    // MAPS\b.map. Both lists are sorted because the order in which a folder lists its files is not
    // fixed.
    std::vector<std::string> expected
        = {readme->name == "readme.txt" ? "README.TXT" : "readme.txt", aServes ? "MAPS\\b.map" : "maps\\a.map"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(missed, expected);
}

TEST(GameView, AnUnreadableArchiveIsReportedAndTheRestStillServes)
{
    ScratchFolder scratch;
    writeFile(scratch.at("master.dat"), "not an archive at all");
    writeFile(scratch.at("data/a.txt"), "a");
    const gameview::GameView view = openView(scratch.path(), Profile::Original);
    ASSERT_EQ(view.Unreadable().size(), 1u);
    // The broken archive keeps its place in Sources(), so the index stored with the report still
    // leads to its label.
    EXPECT_EQ(view.Sources()[view.Unreadable()[0].source].label, "master.dat");
    EXPECT_EQ(servedBy(view, "A.TXT"), (std::vector<std::string>{"data"}));
}

TEST(GameView, AMissingFolderIsAnError)
{
    ScratchFolder scratch;
    RecordingHost host;
    std::string error;
    // The folder is never created. With no profile given, open must still return nothing and name
    // the folder in its message.
    EXPECT_FALSE(gameview::GameView::open(scratch.at("none"), std::nullopt, host, error));
    EXPECT_NE(error.find("none"), std::string::npos);
}

} // namespace
