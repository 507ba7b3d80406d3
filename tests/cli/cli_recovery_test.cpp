// A write killed with SIGKILL is put right by the next command that opens the
// archive, even one that only reads: the game reads the file on disk, never
// our recovery file.

#include "archive/recoveryfile.h"
#include "archivebuilder.h"
#include "runcli.h"
#include "testfiles.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace testsupport;

// Runs the command-line tool against archives left half-written and checks that the next command
// restores them. The first test kills a running add at varied moments, then lists: the disk must
// hold either the old bytes or the complete new archive, with no recovery file left over. The
// second builds the broken state by hand, saving the directory to a recovery file and then cutting
// it off the archive, and compares a command that may not write with one that may.
TEST(CliRecovery, ListAfterAKilledAddLeavesTheOldArchiveOnDiskForTheGame)
{
    ScratchFolder scratch;
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i)
        writeFile(
            scratch.at("src/F" + std::to_string(i) + ".BIN"), randomBytes(32 * 1024, static_cast<std::uint32_t>(i)));
    const std::string archive = scratch.at("mod.dat");
    const std::string old = ArchiveBuilder().compressed("ART\\A.FRM", "frame").stored("KEEP.TXT", "kept").bytes();
    std::uniform_int_distribution<int> delays(0, 20);
    for (int round = 0; round < 4; ++round) {
        writeFile(archive, old);
        const int adder = startCli({"add", archive, "--from", scratch.at("src")});
        ASSERT_TRUE(waitFor([&] { return fileExists(recoveryfile::pathFor(archive)); }));
        // One generator serves all four rounds, so each kill follows its own pause of 0 to 20 ms
        // after the recovery file appears and lands at a different stage of the write.
        std::this_thread::sleep_for(std::chrono::milliseconds(delays(random)));
        ::kill(adder, SIGKILL);
        waitCli(adder);

        const CliRun listing = runCli({"list", archive});
        EXPECT_EQ(listing.exitCode, 0) << listing.err;
        EXPECT_FALSE(fileExists(recoveryfile::pathFor(archive))) << "round " << round;
        const std::string onDisk = readFile(archive);
        if (onDisk != old) {
            // The kill came after the new directory was on disk: all of it.
            EXPECT_EQ(parseArchive(onDisk).records.size(), 302u) << "round " << round;
        }
        EXPECT_EQ(runCli({"check", archive}).exitCode, 0) << "round " << round;
    }
}

TEST(CliRecovery, CheckSaysWhenTheDirectoryIsOnlyInTheRecoveryFile)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("mod.dat");
    const std::string old = ArchiveBuilder().stored("KEEP.TXT", "kept").bytes();
    // Everything before `cut` is file bodies; the directory and what follows it run from there to
    // the end.
    const std::uint32_t cut = parseArchive(old).directoryStart;
    writeFile(archive, old);
    {
        bool writable = false;
        const platform::File file = platform::openArchive(archive, writable);
        ASSERT_TRUE(recoveryfile::save(
            archive, file, cut, reinterpret_cast<const unsigned char *>(old.data()) + cut, old.size() - cut));
    }
    const std::string cutArchive = old.substr(0, cut);
    // The save above needed the whole archive on disk, and its handle closed with that block, so
    // the directory is cut off only now.
    writeFile(archive, cutArchive);
    {
        // Another program reads the archive, so this check cannot repair it.
        bool writable = false;
        const platform::File otherReader = platform::openArchive(archive, writable);
        const CliRun checked = runCli({"check", archive});
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_NE(checked.err.find("the archive on disk has lost its directory"), std::string::npos) << checked.err;
        EXPECT_NE(checked.err.find(recoveryfile::pathFor(archive)), std::string::npos) << checked.err;
        EXPECT_EQ(readFile(archive), cutArchive);
        const CliRun listing = runCli({"list", archive});
        EXPECT_EQ(listing.exitCode, 0);
        EXPECT_NE(listing.out.find("KEEP.TXT"), std::string::npos);
    }
    // The other reader closed with its block, so the same check now gets the archive for writing
    // and puts the directory back, byte for byte.
    const CliRun checked = runCli({"check", archive});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(readFile(archive), old);
}
