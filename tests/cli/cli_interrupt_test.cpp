// Ctrl+C raises the engine's cancel flag: an interrupted add keeps what it
// added and a valid directory, an interrupted extract leaves no partial file,
// and msg and frm stop reading and decoding a large file at once.

#include "runcli.h"
#include "testfiles.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace testsupport;

namespace {

constexpr int FileCount = 400;

std::string noise(std::mt19937 &random, std::size_t size)
{
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

TEST(CliInterrupt, InterruptedAddKeepsFilesAddedSoFarAndExtractLeavesNoPartialFile)
{
    ScratchFolder scratch;
    std::mt19937 random(7);
    for (int i = 0; i < FileCount; ++i)
        writeFile(scratch.at("src/F" + std::to_string(1000 + i) + ".BIN"), noise(random, 32 * 1024));
    const std::string archive = scratch.at("game.dat");
    ASSERT_EQ(runCli({"create", archive}).exitCode, 0);

    const int adder = startCli({"add", archive, "--from", scratch.at("src")});
    // The recovery file appears once the import is under way.
    ASSERT_TRUE(waitFor([&] { return fileExists(archive + ".crateview-recovery"); }));
    ::kill(adder, SIGINT);
    ASSERT_EQ(waitCli(adder), 130);
    EXPECT_FALSE(fileExists(archive + ".crateview-recovery"));

    const CliRun listing = runCli({"list", archive});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    const auto kept = std::count(listing.out.begin(), listing.out.end(), '\n');
    EXPECT_GE(kept, 1);
    EXPECT_LT(kept, FileCount) << "the import ran to its end before the interrupt";
    ASSERT_EQ(runCli({"check", archive}).exitCode, 0);

    const int extractor = startCli({"extract", archive, scratch.at("out")});
    ASSERT_TRUE(waitFor([&] { return fileExists(scratch.at("out")); }));
    ::kill(extractor, SIGINT);
    const int extractExit = waitCli(extractor);
    EXPECT_TRUE(extractExit == 130 || extractExit == 0) << extractExit;
    for (const std::string &name : filesBelow(scratch.at("out")))
        EXPECT_EQ(readFile(scratch.at("out/" + name)), readFile(scratch.at("src/" + name))) << name;
}

TEST(CliInterrupt, InterruptedCompactionLeavesTheArchiveAsItWas)
{
    ScratchFolder scratch;
    std::mt19937 random(9);
    for (int i = 0; i < FileCount; ++i)
        writeFile(scratch.at("src/F" + std::to_string(1000 + i) + ".BIN"), noise(random, 32 * 1024));
    const std::string archive = scratch.at("game.dat");
    ASSERT_EQ(runCli({"create", archive}).exitCode, 0);
    ASSERT_EQ(runCli({"add", archive, "--from", scratch.at("src")}).exitCode, 0);
    ASSERT_EQ(runCli({"delete", archive, "F1000.BIN"}).exitCode, 0);
    const std::string before = readFile(archive);

    const int compactor = startCli({"compact", archive});
    ASSERT_TRUE(waitFor([&] { return fileExists(archive + ".crateview-compact"); }));
    ::kill(compactor, SIGINT);
    const int exitCode = waitCli(compactor);
    if (exitCode == 0)
        GTEST_SKIP() << "the compaction ended before the interrupt reached it";
    EXPECT_EQ(exitCode, 130);
    EXPECT_EQ(readFile(archive), before);
    EXPECT_FALSE(fileExists(archive + ".crateview-compact"));
}

// Seconds from Ctrl+C to the end of a run, which must be "Interrupted." with
// exit status 130 and no file written at `out`.
double secondsToStop(const std::vector<std::string> &args, const ScratchFolder &scratch, const std::string &out)
{
    const int pid = startCli(args, scratch.at("err"));
    // Long enough to be reading or decoding, far shorter than the whole run.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto interrupted = std::chrono::steady_clock::now();
    ::kill(pid, SIGINT);
    EXPECT_EQ(waitCli(pid), 130) << args[0];
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - interrupted;
    EXPECT_EQ(readFile(scratch.at("err")), "Interrupted.\n") << args[0];
    EXPECT_FALSE(fileExists(out)) << args[0];
    return taken.count();
}

// An interrupt is heard within a few megabytes of work, not once the whole
// file has been read and converted.
TEST(CliInterrupt, MsgAndFrmStopSoonAfterAnInterruptOnALargeFile)
{
    ScratchFolder scratch;
    // Its rows take tens of seconds to read, convert and print.
    std::string msg;
    for (int i = 0; msg.size() < (std::size_t(48) << 20); ++i)
        msg += "{" + std::to_string(i) + "}{}{The quick brown fox jumps over the lazy dog, again and again.}\r\n";
    writeFile(scratch.at("big.msg"), msg);
    EXPECT_LT(secondsToStop({"msg", scratch.at("big.msg")}, scratch, scratch.at("none")), 3.0);
    // Guessing its encoding reads a sample, not the whole file.
    EXPECT_LT(secondsToStop({"msg", scratch.at("big.msg"), "--encoding", "guess"}, scratch, scratch.at("none")), 3.0);

    // One frame of 8192 x 8192 pixels of noise, which compresses slowly: the
    // whole conversion sets the scale.
    std::string frm(62, '\0');
    frm += {'\x20', '\0', '\x20', '\0', '\x04', '\0', '\0', '\0', '\0', '\0', '\0', '\0'};
    std::mt19937 random(11);
    frm += noise(random, std::size_t(8192) * 8192);
    writeFile(scratch.at("big.frm"), frm);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runCli({"frm", scratch.at("big.frm"), scratch.at("whole.png")}).exitCode, 0);
    const std::chrono::duration<double> whole = std::chrono::steady_clock::now() - start;
    EXPECT_LT(secondsToStop({"frm", scratch.at("big.frm"), scratch.at("big.png")}, scratch, scratch.at("big.png")),
        whole.count() / 4);
}

} // namespace
