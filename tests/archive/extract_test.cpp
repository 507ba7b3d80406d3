// Extraction: which records a selection takes, where their files land, what
// the progress window shows, cancel, unsafe names and damaged bodies.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "archivefixture.h"
#include "platform/paths.h"
#ifndef _WIN32
#include "childprocess.h"
#endif
#include "recordinghost.h"
#include "testfiles.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <thread>

using namespace testsupport;

namespace {

// Where names that differ only in case name one file, the folders of a run
// keep the spelling of the first entry that made them.
std::vector<std::string> foldedWhereNamesIgnoreCase(std::vector<std::string> paths)
{
    if (platform::NamesIgnoreCase)
        for (std::string &path : paths)
            std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    return paths;
}

class ExtractTest : public ArchiveFixture
{
protected:
    ExtractTest() : ArchiveFixture("X.DAT") { }

    std::string out(const std::string &relative = {}) const
    {
        return relative.empty() ? scratch.at("out") : scratch.at("out/" + relative);
    }
};

ArchiveBuilder numbered(int count)
{
    ArchiveBuilder builder;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        builder.stored(name, name);
    }
    return builder;
}

} // namespace

TEST_F(ExtractTest, EmptySelectionWritesEveryRecordAndTheLaterDuplicateWins)
{
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("A.TXT", "first")
                             .compressed("ART\\CRITTERS\\X.FRM", textLikeBytes(3000, 1))
                             .stored("EMPTY.TXT", "")
                             .stored("A.TXT", "second"));
    // The message pump runs once before each record is written, in directory order.
    std::vector<std::size_t> writtenAtPump;
    host.onProcessMessages = [&](int) {
        writtenAtPump.push_back(filesBelow(out()).size());
    };
    EXPECT_EQ(dat.ExtractFiles({}, out()).lastPath, "");
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_EQ(writtenAtPump, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(filesBelow(out()), (std::vector<std::string>{"A.TXT", "ART/CRITTERS/X.FRM", "EMPTY.TXT"}));
    EXPECT_EQ(readFile(out("A.TXT")), "second");
    EXPECT_EQ(readFile(out("ART/CRITTERS/X.FRM")), textLikeBytes(3000, 1));
    EXPECT_EQ(readFile(out("EMPTY.TXT")), "");
}

TEST_F(ExtractTest, OnlyFilesThatWereThereBeforeTheRunAreAskedAbout)
{
    std::filesystem::create_directories(out("OLD"));
    writeFile(out("OLD/A.TXT"), "edited");
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("OLD\\A.TXT", "a")
                             .stored("OLD\\B.TXT", "b")
                             .stored("NEW\\C.TXT", "first")
                             .stored("NEW\\C.TXT", "second"));
    dat.ExtractFiles({}, out());
    EXPECT_FALSE(dat.ErrorPending());
    // A folder this run made holds only this run's files: the duplicate replaces its twin unasked.
    EXPECT_EQ(host.replaceQuestions, std::vector<std::string>{out("OLD/A.TXT")});
    EXPECT_EQ(readFile(out("OLD/A.TXT")), "a");
    EXPECT_EQ(readFile(out("NEW/C.TXT")), "second");
}

TEST_F(ExtractTest, AFileItemIsTakenAtItsFirstMatch)
{
    TDatFile &dat = open(ArchiveBuilder().stored("A.TXT", "first").stored("B.TXT", "b").stored("A.TXT", "second"));
    const DatResult result = dat.ExtractFiles({"A.TXT"}, out());
    EXPECT_EQ(result.lastPath, out("A.TXT"));
    EXPECT_TRUE(result.unmatched.empty());
    EXPECT_EQ(filesBelow(out()), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(readFile(out("A.TXT")), "first");
}

TEST_F(ExtractTest, SelectionItemsPickTheirRecords)
{
    const ArchiveBuilder archiveBuilder = ArchiveBuilder()
                                              .stored("ROOT.TXT", "r")
                                              .stored("ART\\X.FRM", "x")
                                              .stored("ART\\CRITTERS\\Y.FRM", "y")
                                              .stored("ART\\CRITTERS2\\A.FRM", "a")
                                              .stored("ART\\CRITTERSX.FRM", "cx")
                                              .stored("ART\\V1.0\\P.FRM", "p")
                                              .stored("ART\\V1.0\\Q.FRM", "q")
                                              .stored("art\\critters\\z.frm", "z");
    const struct {
        const char *what;
        std::vector<std::string> selection;
        std::vector<std::string> written;
        std::vector<std::string> unmatched;
        std::string result;
    } cases[] = {
        {"folder item without its backslash", {"ART\\CRITTERS"},
            {"ART/CRITTERS/Y.FRM", "ART/CRITTERS2/A.FRM", "ART/CRITTERSX.FRM"}, {}, "ART/CRITTERSX.FRM"},
        {"folder item with a dot is a file item", {"ART\\V1.0"}, {"ART/V1.0/P.FRM"}, {}, "ART/V1.0/P.FRM"},
        {"file item and folder item", {"ROOT.TXT", "ART\\CRITTERS\\"}, {"ART/CRITTERS/Y.FRM", "ROOT.TXT"}, {},
            "ART/CRITTERS/Y.FRM"},
        {"an item spelled as a name takes only names spelled so", {"art\\critters"}, {"art/critters/z.frm"}, {},
            "art/critters/z.frm"},
        {"a file item in another case, with /", {"art/v1.0/q.frm"}, {"ART/V1.0/Q.FRM"}, {}, "ART/V1.0/Q.FRM"},
        {"a folder item in another case takes every name the game takes for it", {"Art/Critters\\"},
            {"ART/CRITTERS/Y.FRM", "art/critters/z.frm"}, {}, "art/critters/z.frm"},
        {"the first item that matches takes the record, in either case", {"root.TXT", "ROOT"}, {"ROOT.TXT"}, {"ROOT"},
            "ROOT.TXT"},
        {"matching nothing", {"NOPE.TXT", "NOPE"}, {}, {"NOPE.TXT", "NOPE"}, ""},
    };
    for (const auto &c : cases) {
        ScratchFolder caseScratch;
        archiveBuilder.writeTo(caseScratch.at("S.DAT"));
        RecordingHost caseHost;
        TDatFile dat(caseScratch.at("S.DAT"), 1, caseHost);
        ASSERT_FALSE(dat.ErrorPending()) << c.what;
        const std::string dest = caseScratch.at("out");
        const DatResult result = dat.ExtractFiles(c.selection, dest);
        EXPECT_EQ(result.lastPath, c.result.empty() ? "" : caseScratch.at("out/" + c.result)) << c.what;
        EXPECT_FALSE(result.error) << c.what;
        EXPECT_EQ(foldedWhereNamesIgnoreCase(filesBelow(dest)), foldedWhereNamesIgnoreCase(c.written)) << c.what;
        EXPECT_EQ(result.unmatched, c.unmatched) << c.what;
        EXPECT_EQ(caseHost.begins, 1) << c.what;
        EXPECT_EQ(caseHost.ends, 1) << c.what;
    }
}

TEST_F(ExtractTest, ASelectionMatchingNothingShowsAndFreesTheProgressWindowOnly)
{
    TDatFile &dat = open(ArchiveBuilder().stored("A.TXT", "a"));
    EXPECT_EQ(dat.ExtractFiles({"B.TXT"}, out()).lastPath, "");
    EXPECT_EQ(host.calls,
        (std::vector<std::string>{
            "begin", "caption Extract file(s)", "status Preparing to extract ...", "range 0 1", "end"}));
    EXPECT_FALSE(fileExists(out()));
}

TEST_F(ExtractTest, ProgressWindowFollowsTheSelectedRecords)
{
    TDatFile &dat = open(ArchiveBuilder()
                             .stored("ROOT.TXT", "r")
                             .stored("ART\\X.FRM", "x")
                             .stored("DATA\\A.TXT", "a")
                             .stored("DATA\\B.TXT", "b"));
    EXPECT_EQ(dat.ExtractFiles({"ART\\X.FRM", "DATA"}, out()).lastPath, out("DATA/B.TXT"));
    EXPECT_EQ(host.calls,
        (std::vector<std::string>{"begin", "caption Extract file(s)", "status Preparing to extract ...", "range 3 1",
            "status ART\\X.FRM", "step", "pump", "status DATA\\A.TXT", "step", "pump", "status DATA\\B.TXT", "step",
            "pump", "end"}));
}

TEST_F(ExtractTest, TheBarAdvancesFewerThan25Times)
{
    const struct {
        int records;
        std::uint32_t step;
        int steps;
    } cases[] = {{1, 1, 1}, {24, 1, 24}, {25, 2, 12}, {100, 5, 20}};
    for (const auto &c : cases) {
        ScratchFolder caseScratch;
        numbered(c.records).writeTo(caseScratch.at("N.DAT"));
        RecordingHost caseHost;
        TDatFile dat(caseScratch.at("N.DAT"), 1, caseHost);
        ASSERT_FALSE(dat.ErrorPending());
        dat.ExtractFiles({}, caseScratch.at("out"));
        EXPECT_EQ(caseHost.rangeMax, static_cast<std::uint32_t>(c.records)) << c.records;
        EXPECT_EQ(caseHost.rangeStep, c.step) << c.records;
        EXPECT_EQ(caseHost.steps, c.steps) << c.records;
        EXPECT_EQ(filesBelow(caseScratch.at("out")).size(), static_cast<std::size_t>(c.records));
    }
}

TEST_F(ExtractTest, PercentagesOfALargeCompressedEntryRunUpTo100)
{
    const std::string content = textLikeBytes(400000, 2);
    ASSERT_GT(zlibCompress(content).size(), 2 * 65536u) << "the body must take several chunks";
    TDatFile &dat = open(ArchiveBuilder().compressed("BIG.BIN", content));
    dat.ExtractFiles({}, out());
    const std::vector<int> percents = host.percentsFor(out("BIG.BIN"));
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GE(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(host.statuses.back(), out("BIG.BIN") + " [100%]");
    EXPECT_EQ(readFile(out("BIG.BIN")), content);
}

TEST_F(ExtractTest, ACancelStopsAfterTheRecordWhosePumpSawIt)
{
    const std::string big = textLikeBytes(100000, 3);
    for (int cancelAt = 1; cancelAt <= 4; ++cancelAt) {
        ScratchFolder caseScratch;
        ArchiveBuilder()
            .stored("A.TXT", "a")
            .compressed("B.BIN", big)
            .stored("C.TXT", "c")
            .compressed("D.BIN", big)
            .writeTo(caseScratch.at("C.DAT"));
        RecordingHost caseHost;
        TDatFile dat(caseScratch.at("C.DAT"), 1, caseHost);
        ASSERT_FALSE(dat.ErrorPending());
        caseHost.onProcessMessages = [&](int pump) {
            if (pump == cancelAt)
                dat.RequestCancel();
        };
        dat.ExtractFiles({}, caseScratch.at("out"));
        const std::vector<std::string> all = {"A.TXT", "B.BIN", "C.TXT", "D.BIN"};
        EXPECT_EQ(filesBelow(caseScratch.at("out")), std::vector<std::string>(all.begin(), all.begin() + cancelAt))
            << cancelAt;
        for (int i = 0; i < cancelAt; ++i)
            EXPECT_EQ(readFile(caseScratch.at("out/" + all[i])).size(), i % 2 ? big.size() : 1u);
        EXPECT_EQ(caseHost.pumps, cancelAt);
        EXPECT_TRUE(dat.CancelRequested());
        EXPECT_FALSE(dat.ErrorPending());
        EXPECT_EQ(caseHost.ends, 1);

        // The next run starts with the flag cleared.
        caseHost.onProcessMessages = nullptr;
        dat.ExtractFiles({}, caseScratch.at("again"));
        EXPECT_EQ(filesBelow(caseScratch.at("again")).size(), all.size());
    }
}

TEST_F(ExtractTest, NamesLeadingOutsideTheDestinationAreSkippedAndReported)
{
    const std::string absolute = "/crateview-extract-test-" + std::to_string(::getpid()) + ".txt";
    const std::vector<std::string> unsafe = {
        "..\\EVIL1.TXT", "\\LEAD.TXT", absolute, "C:\\EVIL2.TXT", "A/../../EVIL3.TXT", "A\\..\\..\\EVIL4.TXT", "ART\\"};
    ArchiveBuilder builder;
    builder.stored("SAFE1.TXT", "1");
    for (const std::string &name : unsafe)
        builder.stored(name, "evil");
    builder.stored("ART\\SAFE2.TXT", "2");
    TDatFile &dat = open(builder);

    const std::string dest = scratch.at("out/inner");
    dat.ExtractFiles({}, dest);
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_EQ(host.skipped, unsafe);
    EXPECT_EQ(filesBelow(scratch.path()),
        (std::vector<std::string>{"X.DAT", "out/inner/ART/SAFE2.TXT", "out/inner/SAFE1.TXT"}));
    EXPECT_FALSE(fileExists(absolute));
    std::remove(absolute.c_str());
}

TEST_F(ExtractTest, DamagedBodiesGiveWhatInflatedAndAreReported)
{
    const std::string content = textLikeBytes(100000, 4);
    const std::string stream = zlibCompress(content);
    std::string badChecksum = stream;
    badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
    // First deflate block marked final with the reserved block type 3.
    const std::string invalidBlock = std::string("\x78\x01\xff", 3) + std::string(200, '\x55');
    const std::string truncated = stream.substr(0, stream.size() / 2);

    enum class CameOut { Nothing, Part, All };
    const struct {
        const char *what;
        std::string body;
        CameOut cameOut;
    } cases[] = {
        {"corrupt deflate data", invalidBlock, CameOut::Nothing},
        {"truncated stream", truncated, CameOut::Part},
        {"wrong Adler-32", badChecksum, CameOut::All},
    };
    for (const auto &c : cases) {
        ScratchFolder caseScratch;
        ArchiveBuilder()
            .stored("FIRST.TXT", "first")
            .add(RecordSpec("BAD.BIN", c.body).withFlag(1).withRealSize(static_cast<std::uint32_t>(content.size())))
            // Shares FIRST.TXT's body, so the damaged body ends the data area.
            .add(RecordSpec("NEXT.TXT").withRealSize(5).withPackedSize(5).withOffset(0))
            .writeTo(caseScratch.at("D.DAT"));
        RecordingHost caseHost;
        TDatFile dat(caseScratch.at("D.DAT"), 1, caseHost);
        ASSERT_FALSE(dat.ErrorPending());
        dat.ExtractFiles({}, caseScratch.at("out"));
        EXPECT_TRUE(dat.ErrorPending()) << c.what;
        EXPECT_EQ(dat.ErrorCode(), 7) << c.what;
        EXPECT_EQ(filesBelow(caseScratch.at("out")), (std::vector<std::string>{"BAD.BIN", "FIRST.TXT"})) << c.what;

        // What came out is the content's beginning, and nothing is made up after it.
        const std::string written = readFile(caseScratch.at("out/BAD.BIN"));
        ASSERT_LE(written.size(), content.size()) << c.what;
        EXPECT_EQ(written, content.substr(0, written.size())) << c.what;
        const std::size_t produced = written.size();
        const CameOut cameOut = produced == 0 ? CameOut::Nothing
            : produced == content.size()      ? CameOut::All
                                              : CameOut::Part;
        EXPECT_EQ(cameOut, c.cameOut) << c.what << ": " << produced << " bytes came out";

        for (const DatRecord &record : dat.Entries()) {
            if (record.EntryName() == "BAD.BIN") {
                EXPECT_NE(dat.VerifyEntry(record), "") << c.what;
            }
        }
    }
}

TEST_F(ExtractTest, AZeroChecksumMeansNoneWasStored)
{
    const std::string content = textLikeBytes(70000, 5);
    TDatFile &dat = open(ArchiveBuilder()
                             .add(RecordSpec("ZERO.BIN", zlibWithZeroTrailer(content))
                                      .withFlag(1)
                                      .withRealSize(static_cast<std::uint32_t>(content.size())))
                             .compressed("SOUND.BIN", content)
                             .stored("PLAIN.TXT", "plain"));
    dat.ExtractFiles({}, out());
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_EQ(readFile(out("ZERO.BIN")), content);
    for (const DatRecord &record : dat.Entries())
        EXPECT_EQ(dat.VerifyEntry(record), "") << record.EntryName();
}

#ifndef _WIN32
// POSIX only: permission bits and the umask, a forked child under resource limits, a mounted small disk.
TEST_F(ExtractTest, OnlyViewingCopiesArePrivate)
{
    const mode_t previous = ::umask(022);
    TDatFile &dat = open(ArchiveBuilder().stored("A.TXT", "a").compressed("B.BIN", std::string(500, 'b')));
    host.temp = scratch.at("viewing");
    dat.ExtractFiles({}, scratch.at("viewing"));
    dat.ExtractFiles({}, out());
    ::umask(previous);
    for (const char *name : {"A.TXT", "B.BIN"}) {
        struct stat viewing {
        };
        struct stat normal {
        };
        ASSERT_EQ(::stat(scratch.at(std::string("viewing/") + name).c_str(), &viewing), 0);
        ASSERT_EQ(::stat(out(name).c_str(), &normal), 0);
        EXPECT_EQ(viewing.st_mode & 0077, 0u) << name;
        EXPECT_EQ(normal.st_mode & 0777, 0644u) << name;
    }
}
#endif

// A folder at a file's name stops the run; anything but a folder where a
// folder is needed is left alone and reported, and the run goes on.
#ifndef _WIN32
// POSIX only: permission bits and the umask, a forked child under resource limits, a mounted small disk.
TEST_F(ExtractTest, WhatStandsInTheWayIsNeverWrittenThrough)
{
    const struct {
        const char *what;
        std::function<void(const std::string &dest)> place;
        std::vector<std::string> written;
        std::vector<std::string> skipped;
        bool stopped;
    } cases[] = {
        {"a folder where the file goes",
            [](const std::string &dest) { std::filesystem::create_directories(dest + "/B.TXT"); }, {"A.TXT"}, {}, true},
        {"a file where a folder goes", [](const std::string &dest) { writeFile(dest + "/ART", "in the way"); },
            {"A.TXT", "ART", "B.TXT", "C.TXT"}, {"ART\\X.FRM"}, false},
        {"a link to a folder outside",
            [](const std::string &dest) {
                std::filesystem::create_directories(dest + "/../outside");
                std::filesystem::create_directory_symlink("../outside", dest + "/ART");
            },
            {"A.TXT", "B.TXT", "C.TXT"}, {"ART\\X.FRM"}, false},
        {"a pipe at a file's name", [](const std::string &dest) { ::mkfifo((dest + "/B.TXT").c_str(), 0600); },
            {"A.TXT", "ART/X.FRM", "C.TXT"}, {"B.TXT"}, false},
    };
    for (const auto &c : cases) {
        ScratchFolder caseScratch;
        ArchiveBuilder()
            .stored("A.TXT", "a")
            .stored("B.TXT", "b")
            .stored("ART\\X.FRM", "x")
            .stored("C.TXT", "c")
            .writeTo(caseScratch.at("O.DAT"));
        const std::string dest = caseScratch.at("out");
        std::filesystem::create_directories(dest);
        c.place(dest);
        RecordingHost caseHost;
        TDatFile dat(caseScratch.at("O.DAT"), 1, caseHost);
        ASSERT_FALSE(dat.ErrorPending());
        dat.ExtractFiles({}, dest);
        EXPECT_EQ(dat.ErrorPending(), c.stopped) << c.what;
        EXPECT_EQ(caseHost.skipped, c.skipped) << c.what;
        EXPECT_EQ(foldedWhereNamesIgnoreCase(filesBelow(dest)), foldedWhereNamesIgnoreCase(c.written)) << c.what;
        if (c.stopped) {
            EXPECT_EQ(dat.ErrorCode(), 5) << c.what;
            dat.ShowError();
            EXPECT_EQ(caseHost.errors, std::vector<std::string>{"Cannot create output file."}) << c.what;
        }
        EXPECT_FALSE(fileExists(caseScratch.at("outside/X.FRM"))) << c.what;
    }
}
#endif

#ifndef _WIN32
// POSIX only: permission bits and the umask, a forked child under resource limits, a mounted small disk.
TEST_F(ExtractTest, AWriteThatFailsStopsTheRunAndLeavesTheOldFileAsItWas)
{
    const std::string content = textLikeBytes(100000, 6);
    open(ArchiveBuilder().compressed("BIG.BIN", content).stored("AFTER.TXT", "after"));
    archive.reset(); // the child opens the archive itself
    writeFile(out("BIG.BIN"), "the user's own file");
    ChildProcess child([&](int fd) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{40000, 40000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            report(fd, "setrlimit failed");
            return;
        }
        RecordingHost childHost;
        TDatFile dat(scratch.at("X.DAT"), 1, childHost);
        dat.ExtractFiles({}, out());
        dat.ShowError();
        for (const std::string &error : childHost.errors)
            report(fd, error);
    });
    EXPECT_EQ(child.wait().report, "Cannot write to output file. Disk full?");
    EXPECT_EQ(readFile(out("BIG.BIN")), "the user's own file");
    EXPECT_EQ(namesIn(out()), std::vector<std::string>{"BIG.BIN"});
}
#endif

#ifndef _WIN32
// POSIX only: Windows has no unnamed files, so nothing is written ahead there.
// While the writer is behind, the reading thread writes the files ahead and
// the writer only names them. A writer held up at its first file lets the
// reader get that far ahead.
namespace {
void holdUpAtFirstFile(RecordingHost &host)
{
    host.onProcessMessages = [](int pump) {
        if (pump == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
}
} // namespace
#endif

// Files written ahead keep every rule of a file written by name: a link at
// the name is replaced, not followed, an old file is replaced whole, and no
// temporary name is left.
#ifndef _WIN32
// POSIX only: permission bits and the umask, a forked child under resource limits, a mounted small disk.
TEST_F(ExtractTest, FilesWrittenAheadReplaceWhatStandsAtTheirNames)
{
    const std::string big = textLikeBytes(300000, 8);
    ArchiveBuilder builder = numbered(40);
    TDatFile &dat
        = open(builder.compressed("OLD.TXT", big).stored("YLINK.TXT", "new y").compressed("ZART\\X.FRM", big));
    writeFile(scratch.at("victim.txt"), "victim");
    writeFile(out("OLD.TXT"), "the old file");
    std::filesystem::create_symlink("../victim.txt", out("YLINK.TXT"));
    holdUpAtFirstFile(host);
    dat.ExtractFiles({}, out());
    EXPECT_FALSE(dat.ErrorPending()) << dat.ErrorDetail();
    EXPECT_EQ(readFile(out("OLD.TXT")), big);
    EXPECT_FALSE(std::filesystem::is_symlink(out("YLINK.TXT")));
    EXPECT_EQ(readFile(out("YLINK.TXT")), "new y");
    EXPECT_EQ(readFile(scratch.at("victim.txt")), "victim");
    EXPECT_EQ(readFile(out("ZART/X.FRM")), big);
    EXPECT_EQ(readFile(out("F039.TXT")), "F039.TXT");
    EXPECT_EQ(namesIn(out()).size(), 43u);
    EXPECT_EQ(filesBelow(out()).size(), 43u);
}
#endif

// Files written ahead of a cancel never take their names: the run keeps the
// files up to the record whose pump saw it, and nothing else shows.
#ifndef _WIN32
// POSIX only: permission bits and the umask, a forked child under resource limits, a mounted small disk.
TEST_F(ExtractTest, ACancelLeavesNoFileWrittenAhead)
{
    TDatFile &dat = open(numbered(100));
    host.onProcessMessages = [&](int pump) {
        if (pump == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (pump == 40)
            dat.RequestCancel();
    };
    dat.ExtractFiles({}, out());
    EXPECT_TRUE(dat.CancelRequested());
    const std::vector<std::string> names = namesIn(out());
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names.front(), "F000.TXT");
    EXPECT_EQ(names.back(), "F039.TXT");
}
#endif

// A folder below the destination on a file system of its own: files made
// ahead on the destination's cannot take their names there, and are written
// there by name instead, as are the files after them.
#ifndef _WIN32
// POSIX only: permission bits and the umask, a forked child under resource limits, a mounted small disk.
TEST_F(ExtractTest, AFolderOnAnotherFileSystemBelowTheDestinationGetsItsFiles)
{
    const std::string big = textLikeBytes(300000, 7);
    ArchiveBuilder builder;
    builder.stored("A.TXT", "a");
    std::vector<std::string> expected{"A.TXT"};
    for (int i = 0; i < 40; ++i) {
        const std::string name = "ART\\F" + std::to_string(100 + i) + ".FRM";
        builder.compressed(name, big.substr(0, 1000 * (i + 1)));
        expected.push_back("ART/F" + std::to_string(100 + i) + ".FRM");
    }
    TDatFile &dat = open(builder.stored("C.TXT", "c"));
    expected.push_back("C.TXT");
    SmallDisk disk(out("ART"), 4 << 20);
    if (!disk.isMounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    holdUpAtFirstFile(host);
    dat.ExtractFiles({}, out());
    EXPECT_FALSE(dat.ErrorPending()) << dat.ErrorDetail();
    EXPECT_EQ(filesBelow(out()), expected);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(readFile(out("ART/F" + std::to_string(100 + i) + ".FRM")), big.substr(0, 1000 * (i + 1))) << i;
    EXPECT_EQ(readFile(out("C.TXT")), "c");
    EXPECT_EQ(namesIn(out("ART")).size(), 40u);
}
#endif

// A file made ahead holds a descriptor until it is named: a run of many small
// files stays well below what a process may open.
#ifndef _WIN32
// POSIX only: permission bits and the umask, a forked child under resource limits, a mounted small disk.
TEST_F(ExtractTest, ManySmallFilesNeverRunOutOfDescriptors)
{
    open(numbered(2000));
    archive.reset(); // the child opens the archive itself
    ChildProcess child([&](int fd) {
        const rlimit limit{256, 256};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            report(fd, "setrlimit failed");
            return;
        }
        RecordingHost childHost;
        holdUpAtFirstFile(childHost);
        TDatFile dat(scratch.at("X.DAT"), 1, childHost);
        dat.ExtractFiles({}, out());
        dat.ShowError();
        for (const std::string &error : childHost.errors)
            report(fd, error + ": " + dat.ErrorDetail());
    });
    EXPECT_EQ(child.wait().report, "");
    EXPECT_EQ(filesBelow(out()).size(), 2000u);
}
#endif
