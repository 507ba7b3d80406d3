// crateview-cli diff and grep: two archives compared as the game pairs names
// and by extracted content, and the lines of text entries that hold words.

#include "archivebuilder.h"
#include "dat1builder.h"
#include "runcli.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Each pair covers one case: equal, equal but packed differently, changed, and equal names with
// different separators; one more name on each side has no partner.
TEST(CliDiff, PairsNamesAsTheGameDoesAndComparesExtractedBytes)
{
    ScratchFolder scratch;
    const std::string a = scratch.at("a.dat");
    const std::string b = scratch.at("b.dat");
    const std::string text(5000, 't');
    ArchiveBuilder()
        .stored("SAME.TXT", "same")
        .compressed("RECOMP.TXT", text)
        .stored("CHANGED.TXT", "one")
        .stored("ONLYA.TXT", "a")
        .stored("OTHER\\X.TXT", "x")
        .writeTo(a);
    ArchiveBuilder()
        .stored("same.txt", "same")
        .stored("recomp.txt", text)
        .stored("CHANGED.TXT", "two")
        .stored("onlyb.txt", "b")
        .stored("OTHER/X.TXT", "y")
        .writeTo(b);

    const CliRun run = runCli({"diff", a, b});
    EXPECT_EQ(run.exitCode, 1);
    // A tilde marks differing contents, a minus a name only in the first archive, a plus one only
    // in the second. Pairs appear in the first archive's spelling, and the order ignores case,
    // which puts onlyb.txt between ONLYA.TXT and OTHER. RECOMP.TXT is absent because its 5000
    // extracted bytes agree.
    EXPECT_EQ(run.out, "~ CHANGED.TXT\n- ONLYA.TXT\n+ onlyb.txt\n~ OTHER\\X.TXT\n");
    EXPECT_EQ(runCli({"diff", a, b, "--same", "s"}).out, "= SAME.TXT\n");
    EXPECT_EQ(runCli({"diff", a, b, "recomp", "--same"}).out, "= RECOMP.TXT\n");
    // The exit status covers only the names under the prefix: SAME.TXT is equal, so the result is
    // 0 although the archives differ elsewhere.
    const CliRun same = runCli({"diff", a, b, "SAME"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_TRUE(same.out.empty());
}

TEST(CliDiff, AFallout1ArchiveComparesWithItsFallout2Copy)
{
    ScratchFolder scratch;
    const std::string content(3000, 'q');
    // The folder applies to both entries that follow it, so B.TXT is also expected below ART. The
    // 3000 bytes are packed with LZSS here and with zlib in the copy, so only extracted contents
    // can match.
    writeFile(scratch.at("f1.dat"), Dat1Builder().folder("ART").lzss("A.FRM", content).stored("B.TXT", "b").bytes());
    ArchiveBuilder().compressed("ART\\A.FRM", content).stored("ART\\B.TXT", "b").writeTo(scratch.at("f2.dat"));
    const CliRun run = runCli({"diff", scratch.at("f1.dat"), scratch.at("f2.dat"), "--same"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "= ART\\A.FRM\n= ART\\B.TXT\n");
}

TEST(CliDiff, ABodyThatCannotBeReadIsADifferenceAndAnError)
{
    ScratchFolder scratch;
    // The claimed size of 4 equals the length of "abcd" in the other archive, so comparing sizes
    // alone would find no difference.
    ArchiveBuilder().add(RecordSpec("A.BIN", "not zlib").withFlag(1).withRealSize(4)).writeTo(scratch.at("a.dat"));
    ArchiveBuilder().stored("A.BIN", "abcd").writeTo(scratch.at("b.dat"));
    const CliRun run = runCli({"diff", scratch.at("a.dat"), scratch.at("b.dat")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "~ A.BIN\n");
    EXPECT_EQ(run.err.rfind("A.BIN: ", 0), 0u) << run.err;
    // Status 1 stands for a difference as well as for an archive that cannot be opened; 2 is kept
    // for a wrong command line.
    EXPECT_EQ(runCli({"diff", scratch.at("a.dat"), scratch.at("none.dat")}).exitCode, 1);
    EXPECT_EQ(runCli({"diff", scratch.at("a.dat")}).exitCode, 2);
}

TEST(CliGrep, FindsLinesInTextEntriesInTheirEncodingIgnoringCase)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("game.dat");
    // "Привет, Мир" in Windows-1251, and the same bytes in an entry that is no text.
    const std::string russian = "{100}{}{\xCF\xF0\xE8\xE2\xE5\xF2, \xCC\xE8\xF0}";
    ArchiveBuilder()
        .compressed("TEXT\\RUSSIAN\\A.MSG", "{99}{}{first}\r\n" + russian + "\r\n{101}{}{\xEC\xE8\xF0}")
        .stored("TEXT\\ENGLISH\\B.TXT", "Hello\nworld MIR\n")
        .stored("ART\\A.FRM", russian)
        .writeTo(archive);

    const CliRun run = runCli({"grep", archive, "мир", "--encoding", "windows-1251"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Each hit gives the entry, the line number counted from 1 and the line as UTF-8, without its
    // carriage return. The lower-case word also finds the capitalised one, the last line counts
    // without a line end, and ART\A.FRM stays out although it holds the same bytes.
    EXPECT_EQ(run.out,
        "TEXT\\RUSSIAN\\A.MSG\t2\t{100}{}{Привет, Мир}\n"
        "TEXT\\RUSSIAN\\A.MSG\t3\t{101}{}{мир}\n");

    const CliRun latin = runCli({"grep", archive, "mir", "text/english"});
    EXPECT_EQ(latin.exitCode, 0) << latin.err;
    EXPECT_EQ(latin.out, "TEXT\\ENGLISH\\B.TXT\t2\tworld MIR\n");

    // No match gives status 1 like a failure does, but leaves stderr empty, which lets a script
    // tell the two apart.
    const CliRun none = runCli({"grep", archive, "absent"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.out.empty());
    EXPECT_TRUE(none.err.empty()) << none.err;

    EXPECT_EQ(runCli({"grep", archive, "x", "--encoding", "Klingon"}).exitCode, 2);
    EXPECT_EQ(runCli({"grep", archive, ""}).exitCode, 2);
    EXPECT_EQ(runCli({"grep", scratch.at("none.dat"), "x"}).exitCode, 1);
}

} // namespace
