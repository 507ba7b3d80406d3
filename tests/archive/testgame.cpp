/*
 * Builds a game folder in which the same few names sit in several sources, so that a test can see
 * which one wins. X.MSG is in master.dat, critter.dat, patch000.dat and the loose Data folder;
 * S.INT is in master.dat, two patches and mods/a.dat. The configuration files and mods_order.txt
 * name folders and archives to search. The game tests expect exact source lists and shadow counts,
 * so an entry added here can change them.
 */
#include "testgame.h"

#include "archivebuilder.h"
#include "testfiles.h"

#include "platform/paths.h"

namespace testsupport {

void writeTestGame(const std::string &folder)
{
    const auto at = [&folder](const std::string &relative) {
        std::string path = folder + platform::PathSeparator + relative;
        for (char &c : path)
            if (c == '/')
                c = platform::PathSeparator;
        return path;
    };
    writeFile(at("fallout2.cfg"), "[system]\nmaster_dat=master.dat\nmaster_patches=data\ncritter_patches=DATA\\\n");
    // The PatchFile line is commented out, while PatchFile0 leads to the extra folder written
    // below once its trailing comment is cut off.
    writeFile(at("ddraw.ini"), "[Misc]\n;PatchFile=other%d.dat\n[ExtraPatches]\nPatchFile0=/extra ; a folder\n");
    ArchiveBuilder()
        .stored("ART\\INTRFACE\\A.FRM", "master")
        .stored("SCRIPTS\\S.INT", "master")
        .stored("TEXT\\ENGLISH\\GAME\\X.MSG", "master")
        .writeTo(at("master.dat"));
    ArchiveBuilder()
        .stored("ART\\CRITTERS\\HMJMPSAA.FRM", "critter")
        .stored("TEXT\\ENGLISH\\GAME\\X.MSG", "critter")
        .writeTo(at("critter.dat"));
    ArchiveBuilder()
        .stored("SCRIPTS\\S.INT", "patch0")
        .stored("TEXT\\ENGLISH\\GAME\\X.MSG", "patch0")
        .writeTo(at("patch000.dat"));
    // ZZ.TXT stands before a name that sorts before it: the game's search misses it.
    ArchiveBuilder().stored("ZZ.TXT", "lost").stored("SCRIPTS\\S.INT", "patch1").writeTo(at("patch001.dat"));
    // There is no patch002.dat, so a search that stopped at the first missing number would not
    // reach this one.
    ArchiveBuilder().stored("PATCH3.TXT", "patch3").writeTo(at("patch003.dat"));
    ArchiveBuilder().stored("SFALL.TXT", "sfall").writeTo(at("sfall.dat"));
    ArchiveBuilder().stored("F2RES.TXT", "hi-res").writeTo(at("f2_res.dat"));
    ArchiveBuilder().stored("CE.TXT", "ce").writeTo(at("ce.dat"));
    ArchiveBuilder().stored("scripts/s.int", "mod a").writeTo(at("mods/a.dat"));
    ArchiveBuilder().stored("ART\\INTRFACE\\A.FRM", "mod b").writeTo(at("mods/b.dat"));
    ArchiveBuilder().stored("C.TXT", "mod c").writeTo(at("mods/c.dat"));
    // The later of two equal lines stays; a line leading out of mods\ and a
    // line naming nothing are skipped.
    writeFile(at("mods/mods_order.txt"), "b.dat\na.dat ; first mod\n..\\outside.dat\nmissing.dat\r\nc.dat\nB.DAT\n");
    writeFile(at("extra/EXTRA.TXT"), "extra");
    // Spelled unlike the archives' TEXT\ENGLISH\GAME\X.MSG, so it shadows them only where case is
    // ignored.
    writeFile(at("Data/Text/English/Game/X.msg"), "loose");
    writeFile(at("Data/Maps/a.map"), "map a");
}

} // namespace testsupport
