// crateview-cli add takes only what the user pointed at and writes only names
// the archive can give back: links leading out of the folder, names that
// extraction would refuse and names holding a backslash are reported on
// stderr and make the exit status 1, while the other files still go in. The
// same holds for the entries of another archive.

#include "archivebuilder.h"
#include "dat1builder.h"
#include "runcli.h"
#include "testfiles.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace testsupport;

namespace {

class CliImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archive = scratch.at("game.dat");
        ASSERT_EQ(runCli({"create", archive}).exitCode, 0);
    }

    // The names `list` gives, in its order.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        std::istringstream listing(runCli({"list", archive}).out);
        for (std::string line; std::getline(listing, line);)
            names.push_back(line.substr(0, line.find('\t')));
        return names;
    }

    ScratchFolder scratch;
    std::string archive;
};

#ifndef _WIN32
// POSIX only here: making a link on Windows takes a privilege, and Wine makes none.
TEST_F(CliImportTest, ALinkToAFolderOutsideIsReportedAndNotFollowed)
{
    writeFile(scratch.at("secret/id_rsa"), "key");
    writeFile(scratch.at("mod/art/a.frm"), "a");
    std::filesystem::create_directory_symlink("../secret", scratch.at("mod/linkdir"));
    const CliRun run = runCli({"add", archive, "--from", scratch.at("mod")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Skipped (a link to a folder): " + scratch.at("mod/linkdir") + "\n");
    EXPECT_EQ(listed(), std::vector<std::string>{"art\\a.frm"});
}
#endif

#ifndef _WIN32
// POSIX only here: making a link on Windows takes a privilege, and Wine makes none.
TEST_F(CliImportTest, ALadderOfLinksToFoldersIsWalkedOnce)
{
    makeLinkLadder(scratch.at("ladder"), 25);
    const CliRun run = runCli({"add", archive, "--from", scratch.at("ladder")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 48) << run.err;
    EXPECT_EQ(listed().size(), 25u);
}
#endif

TEST_F(CliImportTest, NamesThatExtractionWouldRefuseAreReportedAndNotStored)
{
    writeFile(scratch.at("src/art/ok.txt"), "ok");
    writeFile(scratch.at("y.txt"), "y");

    const CliRun climbing = runCli({"add", archive, "--to", "../..", scratch.at("y.txt")});
    EXPECT_EQ(climbing.exitCode, 1);
    EXPECT_EQ(climbing.err,
        "Skipped (extraction would refuse its name in the archive, ..\\..\\y.txt): " + scratch.at("y.txt") + "\n");
    EXPECT_TRUE(listed().empty());

#ifndef _WIN32
    // A backslash in a disk name: on Windows it separates folders.
    writeFile(scratch.at("src/art/sub\\f.txt"), "f");
    const CliRun backslash = runCli({"add", archive, "--from", scratch.at("src")});
    EXPECT_EQ(backslash.exitCode, 1);
    EXPECT_EQ(backslash.err,
        "Skipped (a \\ in its name would make folders of it in the archive): " + scratch.at("src/art/sub\\f.txt")
            + "\n");
    EXPECT_EQ(listed(), std::vector<std::string>{"art\\ok.txt"});
    ASSERT_EQ(runCli({"extract", archive, scratch.at("out")}).exitCode, 0);
    EXPECT_EQ(filesBelow(scratch.at("out")), std::vector<std::string>{"art/ok.txt"});
#endif
}

TEST_F(CliImportTest, AnEmptyFileIsAddedAndAMissingOneIsNamed)
{
    writeFile(scratch.at("src/EMPTY.TXT"), "");
    writeFile(scratch.at("src/FULL.TXT"), "full");
    const CliRun added = runCli({"add", archive, scratch.at("src/EMPTY.TXT"), scratch.at("src/FULL.TXT")});
    EXPECT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(runCli({"list", archive}).out, "EMPTY.TXT\tNormal\t0\t0\t0\nFULL.TXT\tNormal\t4\t4\t0\n");

    const CliRun missing = runCli({"add", archive, scratch.at("src/GONE.TXT")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Cannot open file.\n" + scratch.at("src/GONE.TXT") + ": No such file or directory\n");
}

} // namespace

// A Fallout 1 archive becomes a Fallout 2 one in one command; a damaged body
// of another archive is named and fails the run, while the rest still goes in.
TEST_F(CliImportTest, AnotherArchiveIsAddedBelowTheFolderAndADamagedBodyIsNamed)
{
    Dat1Builder master;
    master.folder(".").stored("README.TXT", "read me");
    master.folder("ART\\ITEMS").lzss("ROCK.FRM", std::string(3000, 'r'));
    writeFile(scratch.at("master.dat"), master.bytes());
    const CliRun converted = runCli({"add", archive, "--from-archive", scratch.at("master.dat")});
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(listed(), (std::vector<std::string>{"ART\\ITEMS\\ROCK.FRM", "README.TXT"}));
    EXPECT_EQ(runCli({"check", archive}).exitCode, 0);

    std::string broken = zlibCompress(std::string(2000, 'b'));
    broken[broken.size() / 2] = static_cast<char>(broken[broken.size() / 2] ^ 0x55);
    writeFile(scratch.at("mod.dat"),
        ArchiveBuilder()
            .add(RecordSpec("SCRIPTS\\BROKEN.INT", broken).withFlag(1).withRealSize(2000))
            .stored("SCRIPTS\\GOOD.INT", "good")
            .bytes());
    const CliRun partly = runCli({"add", archive, "--to", "mods/x", "--from-archive", scratch.at("mod.dat")});
    EXPECT_EQ(partly.exitCode, 1);
    EXPECT_NE(partly.err.find("SCRIPTS\\BROKEN.INT"), std::string::npos) << partly.err;
    EXPECT_EQ(listed(), (std::vector<std::string>{"ART\\ITEMS\\ROCK.FRM", "mods\\x\\SCRIPTS\\GOOD.INT", "README.TXT"}));

    const CliRun itself = runCli({"add", archive, "--from-archive", archive});
    EXPECT_EQ(itself.exitCode, 1);
    EXPECT_NE(itself.err.find("it cannot be imported into itself"), std::string::npos) << itself.err;
}
