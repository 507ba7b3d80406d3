// Ctrl+C raises the engine's cancel flag: an interrupted add keeps what it
// added and a valid directory, an interrupted extract leaves no partial file.

#include "runcli.h"
#include "testfiles.h"

#include <chrono>
#include <csignal>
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

// Waits until `condition` holds; false after ten seconds.
template <typename Condition> bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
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

} // namespace
