// Extraction on Windows: names the system cannot hold, or would take for a
// device or another file, are refused with the entry named; two entries
// whose names differ only in case land on one file, the later one's.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "archivefixture.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class WindowsNamesTest : public ArchiveFixture
{
protected:
    WindowsNamesTest() : ArchiveFixture("names.dat") { }
};

TEST_F(WindowsNamesTest, NamesWindowsCannotHoldAreSkippedWithTheEntryNamed)
{
    const std::vector<std::string> refused = {"CON", "ART\\nul.txt", "Com1.msg", "LPT9", "aux.frm.bak", "TEXT\\ENDS.",
        "TEXT\\ENDS ", "DATA\\A:B.TXT", "DATA\\TAB\tNAME", "PRN\\INSIDE.TXT", "Q?.TXT"};
    ArchiveBuilder builder;
    builder.stored("SAFE.TXT", "safe");
    for (const std::string &name : refused)
        builder.stored(name, "refused");
    builder.stored("ART\\CONSOLE.TXT", "not a device");
    TDatFile &dat = open(builder);

    dat.ExtractFiles({}, scratch.at("out"));
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_EQ(host.skipped, refused);
    EXPECT_EQ(filesBelow(scratch.at("out")), (std::vector<std::string>{"ART/CONSOLE.TXT", "SAFE.TXT"}));
}

TEST_F(WindowsNamesTest, TheLaterOfTwoNamesThatDifferInCaseWinsAndTheRunSaysSo)
{
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("ART\\CRITTERS\\HERO.FRM", "older")
                             .stored("art\\critters\\hero.frm", "newer")
                             .stored("ART\\OTHER.FRM", "other"));
    dat.ExtractFiles({}, scratch.at("out"));
    EXPECT_FALSE(dat.ErrorPending());
    ASSERT_EQ(host.skipped, std::vector<std::string>{"ART\\CRITTERS\\HERO.FRM"});
    EXPECT_NE(host.skipReasons.front().find("art\\critters\\hero.frm"), std::string::npos);
    EXPECT_TRUE(host.replaceQuestions.empty());
    EXPECT_EQ(filesBelow(scratch.at("out")).size(), 2u);
    EXPECT_EQ(readFile(scratch.at("out/ART/CRITTERS/HERO.FRM")), "newer");
}

} // namespace
