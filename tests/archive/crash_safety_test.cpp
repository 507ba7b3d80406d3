// An import never leaves the archive unreadable: a write that fails part-way,
// a process killed at any moment, a recovery file found at the next open, and
// files the format cannot describe.

#include "archive/datfile.h"
#include "archive/recoveryfile.h"
#include "archivebuilder.h"
#include "childprocess.h"
#include "dat1builder.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

const char DiskFull[] = "Cannot write to output file. Disk full?";

const ArchiveBuilder &oldArchive()
{
    static const ArchiveBuilder old = ArchiveBuilder()
                                          .stored("OLD1.TXT", "old one")
                                          .compressed("ART\\OLD2.FRM", textLikeBytes(2000, 1))
                                          .stored("OLD1.TXT", "old one again");
    return old;
}

// Imports `files` into the archive at `path` in this process and gives the
// archive's bytes afterwards.
std::string importHere(const std::string &path, const std::vector<std::string> &files, RecordingHost &host)
{
    {
        TDatFile archive(path, 1, host);
        EXPECT_FALSE(archive.ErrorPending());
        archive.ImportFiles(files, "0", "NEW\\");
        archive.ShowError();
        EXPECT_TRUE(host.errors.empty());
    }
    return readFile(path);
}

std::vector<dat2format::DatEntry> recordsOf(const std::string &bytes)
{
    return parseArchive(bytes).records;
}

// Opens the archive as the next `list` would and tells whether the file on
// disk, read apart from the engine, holds the old files or all new files: the
// game reads only that file, so the open must have put a directory that an
// interrupted write took away back on disk, and what it shows must be that.
std::string stateAfterReopen(const std::string &path, const std::string &old, const std::string &complete)
{
    std::vector<dat2format::DatEntry> seen;
    {
        RecordingHost host;
        TDatFile reader(path, 1, host);
        if (reader.ErrorPending())
            return "refused with code " + std::to_string(reader.ErrorCode());
        if (!reader.RecoveryNotice().empty())
            return "read through the recovery file";
        seen = reader.Records();
    }
    if (fileExists(recoveryfile::pathFor(path)))
        return "recovery file left";
    const std::string bytes = readFile(path);
    const std::string onDisk = bytes == old ? "old" : bytes == complete ? "complete" : "mixed";
    return seen == recordsOf(bytes) ? onDisk : "shown other than written, on disk " + onDisk;
}

// Saves the recovery file an interrupted write of `old` at `cut` leaves.
bool saveFor(const std::string &path, const std::string &old, std::uint32_t cut)
{
    bool writable = false;
    platform::File archive = platform::openArchive(path, writable);
    return archive.isOpen()
        && recoveryfile::save(
            path, archive, cut, reinterpret_cast<const unsigned char *>(old.data()) + cut, old.size() - cut);
}

// Runs `operation` in a child killed at each host call that a full run made
// (`calls`), and expects the archive at `path` to reopen as the old one or the
// complete one, each at least once; `check` runs after every kill.
void expectEveryKillLeavesOldOrComplete(const std::string &path, const std::string &old, const std::string &complete,
    const std::vector<std::string> &calls, const std::function<void(TDatFile &)> &operation,
    const std::function<void()> &check = {})
{
    bool sawOld = false;
    bool sawComplete = false;
    for (std::size_t k = 0; k < calls.size(); ++k) {
        writeFile(path, old);
        ChildProcess child([&](int) {
            RecordingHost host;
            host.onEveryCall = [k](std::size_t call) {
                if (call == k)
                    std::raise(SIGKILL);
            };
            TDatFile archive(path, 1, host);
            operation(archive);
        });
        const auto outcome = child.wait();
        EXPECT_EQ(outcome.signal, SIGKILL) << "at " << calls[k];
        const std::string state = stateAfterReopen(path, old, complete);
        EXPECT_TRUE(state == "old" || state == "complete") << state << " after a kill at " << calls[k];
        sawOld = sawOld || state == "old";
        sawComplete = sawComplete || state == "complete";
        if (check)
            check();
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawComplete);
}

} // namespace

TEST(CrashSafety, AWriteFailingPartWayKeepsTheFilesImportedBeforeIt)
{
    const std::string old = oldArchive().bytes();
    ScratchFolder scratch;
    const std::vector<std::pair<std::string, std::string>> files = {
        {scratch.at("in/ONE.BIN"), randomBytes(4000, 2)},
        {scratch.at("in/TWO.BIN"), randomBytes(4000, 3)},
        {scratch.at("in/BIG.BIN"), randomBytes(200000, 4)},
        {scratch.at("in/FOUR.BIN"), randomBytes(100, 5)},
    };
    std::vector<std::string> paths;
    for (const auto &[diskPath, content] : files) {
        writeFile(diskPath, content);
        paths.push_back(diskPath);
    }
    const std::uint32_t cut = parseArchive(old).directoryStart;
    const struct {
        const char *what;
        rlim_t sizeLimit;
        std::size_t filesOffered;
        std::size_t filesKept;
    } cases[] = {
        {"the first body fails", old.size() + 1000, 4, 0},
        {"the third body fails", old.size() + 8000 + 16384, 4, 2},
        // Rolled back from the recovery file: the old directory still fits.
        {"the new directory does not fit", cut + 4000 + 20, 1, 0},
    };
    for (const auto &c : cases) {
        const std::string path = scratch.at("LIMIT.DAT");
        writeFile(path, old);
        ChildProcess child([&](int fd) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.sizeLimit, c.sizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                report(fd, "setrlimit failed");
                return;
            }
            RecordingHost host;
            TDatFile archive(path, 1, host);
            archive.ImportFiles(std::vector<std::string>(paths.begin(), paths.begin() + c.filesOffered), "0", "");
            archive.ShowError();
            for (std::size_t i = 0; i < host.errors.size(); ++i)
                report(fd, host.errors[i] + "\n" + host.errorDetails[i] + "\n");
        });
        const auto outcome = child.wait();
        EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << c.what;
        // One message, naming the archive.
        EXPECT_EQ(outcome.report.rfind(std::string(DiskFull) + "\n" + path, 0), 0u) << outcome.report;
        EXPECT_EQ(std::count(outcome.report.begin(), outcome.report.end(), '\n'), 2) << outcome.report;

        RecordingHost host;
        TDatFile archive(path, 1, host);
        ASSERT_FALSE(archive.ErrorPending()) << c.what;
        EXPECT_FALSE(fileExists(recoveryfile::pathFor(path))) << c.what;
        auto expected = archiveContents(old);
        for (std::size_t i = 0; i < c.filesKept; ++i)
            expected.emplace_back(std::filesystem::path(files[i].first).filename().string(), files[i].second);
        const std::string bytes = readFile(path);
        EXPECT_EQ(archiveContents(bytes), c.filesKept == 0 ? expected : inGameOrder(expected)) << c.what;
        if (c.filesKept == 0) {
            EXPECT_EQ(bytes, old) << c.what;
        }
    }
}

// The worst case: the new directory does not fit and the recovery file is gone
// (removed by someone else), so the archive cannot be put back. The object
// must still be safe to scan, and the failure shown.
TEST(CrashSafety, AnImportThatCanNeitherFinishNorRecoverLeavesAScanSafeObject)
{
    ScratchFolder scratch;
    const std::string old = oldArchive().bytes();
    const std::uint32_t cut = parseArchive(old).directoryStart;
    const std::string path = scratch.at("LOST.DAT");
    writeFile(path, old);
    writeFile(scratch.at("in/ONE.BIN"), randomBytes(4000, 11));
    ChildProcess child([&](int fd) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t room = cut + 4000 + 20; // the body fits, the directory does not
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            report(fd, "setrlimit failed");
            return;
        }
        RecordingHost host;
        TDatFile archive(path, 1, host);
        host.onProcessMessages = [&](int) {
            std::filesystem::remove(recoveryfile::pathFor(path));
        };
        archive.ImportFiles({scratch.at("in/ONE.BIN")}, "0", "");
        archive.ShowError();
        int found = 0;
        for ([[maybe_unused]] const DatRecord &record : archive.Entries())
            ++found;
        // Nothing more may be done with it: a later import would write a
        // directory of only its own records, and every older entry would be lost.
        const std::string left = readFile(path);
        const bool usable = archive.IsUsable();
        archive.ImportFiles({scratch.at("in/ONE.BIN")}, "0", "");
        archive.ShowError();
        archive.DeleteEntries({"OLD1.TXT"});
        archive.ShowError();
        report(fd,
            std::to_string(host.errors.size()) + " error(s), " + std::to_string(found) + " record(s), "
                + (usable ? "usable" : "unusable") + ", " + host.errors.back()
                + (readFile(path) == left ? ", untouched" : ", written"));
    });
    const auto outcome = child.wait();
    EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.report, "3 error(s), 0 record(s), unusable, Fatal error., untouched");
}

// The child dies at every moment it hands to its host, one after another.
TEST(CrashSafety, AnImportKilledAtAnyHostCallLeavesTheOldOrTheCompleteArchive)
{
    ScratchFolder scratch;
    const std::vector<std::string> files = {scratch.at("in/A.TXT"), scratch.at("in/B.BIN"), scratch.at("in/C.TXT")};
    writeFile(files[0], textLikeBytes(150000, 6));
    writeFile(files[1], randomBytes(300, 7));
    writeFile(files[2], "c");
    const std::string old = oldArchive().bytes();
    const std::string path = scratch.at("KILLED.DAT");
    writeFile(path, old);
    RecordingHost reference;
    const std::string complete = importHere(path, files, reference);
    ASSERT_NE(complete, old);
    expectEveryKillLeavesOldOrComplete(
        path, old, complete, reference.calls, [&](TDatFile &archive) { archive.ImportFiles(files, "0", "NEW\\"); });
}

// The same for an import from another archive, of either layout: the other
// archive is never touched.
TEST(CrashSafety, AnImportFromAnotherArchiveKilledAtAnyHostCallLeavesTheOldOrTheCompleteArchive)
{
    ScratchFolder scratch;
    Dat1Builder fallout1;
    fallout1.folder(".").lzss("ROOT.TXT", textLikeBytes(150000, 11));
    fallout1.folder("ART\\CRITTERS").stored("A.FRM", randomBytes(300, 12)).lzss("B.FRM", "b");
    const std::vector<std::string> others = {ArchiveBuilder()
                                                 .compressed("TEXT\\A.MSG", textLikeBytes(150000, 13))
                                                 .stored("B.BIN", randomBytes(300, 14))
                                                 .stored("OLD1.TXT", "replaces")
                                                 .bytes(),
        fallout1.bytes()};
    const std::string old = oldArchive().bytes();
    const std::string path = scratch.at("KILLED.DAT");
    const std::string otherPath = scratch.at("OTHER.DAT");
    for (const std::string &other : others) {
        writeFile(otherPath, other);
        writeFile(path, old);
        RecordingHost reference;
        {
            TDatFile archive(path, 1, reference);
            archive.ImportArchive(otherPath, "");
            archive.ShowError();
            ASSERT_TRUE(reference.errors.empty());
        }
        const std::string complete = readFile(path);
        ASSERT_NE(complete, old);
        expectEveryKillLeavesOldOrComplete(
            path, old, complete, reference.calls, [&](TDatFile &archive) { archive.ImportArchive(otherPath, ""); },
            [&] { EXPECT_EQ(readFile(otherPath), other); });
    }
}

// The child is killed from outside at random instants while it compresses a
// large file, whatever it is doing at that moment.
TEST(CrashSafety, AnImportKilledWhileCompressingLeavesTheOldOrTheCompleteArchive)
{
    ScratchFolder scratch;
    const std::string block = textLikeBytes(1 << 20, 8);
    std::string large;
    for (int i = 0; i < 30; ++i)
        large += block;
    const std::vector<std::string> files = {scratch.at("in/LARGE.BIN"), scratch.at("in/AFTER.TXT")};
    writeFile(files[0], large);
    writeFile(files[1], "after");
    large.clear();
    const std::string old = oldArchive().bytes();
    const std::string path = scratch.at("KILLED.DAT");
    writeFile(path, old);
    RecordingHost reference;
    const auto started = std::chrono::steady_clock::now();
    const std::string complete = importHere(path, files, reference);
    const auto duration
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);

    std::mt19937 random(2024);
    std::uniform_int_distribution<long> delays(0, duration.count() + duration.count() / 5);
    for (int round = 0; round < 6; ++round) {
        const std::chrono::milliseconds delay(delays(random));
        writeFile(path, old);
        ChildProcess child([&](int fd) {
            RecordingHost host;
            host.onEveryCall = [fd](std::size_t call) {
                if (call == 0)
                    report(fd, "started");
            };
            TDatFile archive(path, 1, host);
            archive.ImportFiles(files, "0", "NEW\\");
            archive.ShowError();
        });
        child.waitForReport();
        std::this_thread::sleep_for(delay);
        child.kill();
        child.wait();
        const std::string state = stateAfterReopen(path, old, complete);
        EXPECT_TRUE(state == "old" || state == "complete") << state << " after a kill at " << delay.count() << " ms";
    }
}

TEST(CrashSafety, TheRecoveryFileGivesTheOldDirectoryOnlyToAnArchiveThatLacksOne)
{
    ScratchFolder scratch;
    const std::string old = oldArchive().bytes();
    const std::uint32_t cut = parseArchive(old).directoryStart;
    const std::string path = scratch.at("RECOVER.DAT");
    writeFile(path, old);
    writeFile(scratch.at("in/NEW.TXT"), textLikeBytes(5000, 9));
    RecordingHost importHost;
    const std::string finished = importHere(path, {scratch.at("in/NEW.TXT")}, importHost);

    const struct {
        const char *what;
        std::string archive;
        // What the archive holds afterwards: the old directory, or itself.
        bool recovered;
    } cases[] = {
        {"not yet cut", old, false},
        {"cut at the directory", old.substr(0, cut), true},
        {"cut, part of a body written", old.substr(0, cut) + randomBytes(3000, 10), true},
        {"new directory already written", finished, false},
    };
    for (const auto &c : cases) {
        writeFile(path, old);
        ASSERT_TRUE(saveFor(path, old, cut)) << c.what;
        writeFile(path, c.archive);
        {
            // While another program reads the archive, an open cannot put the
            // directory back: it reads through the recovery file, writes
            // nothing, and says so.
            bool writable = false;
            const platform::File otherReader = platform::openArchive(path, writable);
            ASSERT_TRUE(otherReader.isOpen()) << c.what;
            RecordingHost host;
            TDatFile reader(path, 1, host);
            ASSERT_FALSE(reader.ErrorPending()) << c.what;
            EXPECT_EQ(reader.Records(), recordsOf(c.recovered ? old : c.archive)) << c.what;
            EXPECT_EQ(reader.RecoveryNotice().empty(), !c.recovered) << c.what;
            reader.ExtractFiles({}, scratch.at("out"));
            EXPECT_EQ(readFile(scratch.at("out/OLD1.TXT")), "old one again") << c.what;
            std::filesystem::remove_all(scratch.at("out"));
        }
        EXPECT_EQ(readFile(path), c.archive) << c.what;
        // A recovery file the archive does not need is gone; one it needs waits.
        EXPECT_EQ(fileExists(recoveryfile::pathFor(path)), c.recovered) << c.what;
        {
            // The next open that has the archive alone puts it on disk.
            RecordingHost host;
            TDatFile next(path, 1, host);
            ASSERT_FALSE(next.ErrorPending()) << c.what;
            EXPECT_EQ(next.RecoveryNotice(), "") << c.what;
        }
        EXPECT_EQ(readFile(path), c.recovered ? old : c.archive) << c.what;
        EXPECT_FALSE(fileExists(recoveryfile::pathFor(path))) << c.what;
    }
}

TEST(CrashSafety, ARecoveryFileThatCannotBeUsedIsNamedAndNothingIsWritten)
{
    ScratchFolder scratch;
    const std::string old = oldArchive().bytes();
    const std::uint32_t cut = parseArchive(old).directoryStart;
    const std::string path = scratch.at("RECOVER.DAT");
    const std::string recovery = recoveryfile::pathFor(path);
    const std::string cutArchive = old.substr(0, cut);
    const std::string expected = "A recovery file of an interrupted import is beside the archive but cannot be used: "
        + recovery + ". Move it away to open the archive as it is.";

    const struct {
        const char *what;
        std::function<void()> spoil;
    } cases[] = {
        {"damaged",
            [&] {
                std::string damaged = readFile(recovery);
                damaged.back() = static_cast<char>(damaged.back() ^ 0x40);
                writeFile(recovery, damaged);
            }},
        {"cut short",
            [&] {
                std::filesystem::resize_file(recovery, 30);
            }},
        // Written for the same bytes in another file that then took this name.
        {"another file",
            [&] {
                std::filesystem::copy_file(path, path + ".copy");
                std::filesystem::rename(path + ".copy", path);
            }},
        {"bytes before the cut changed",
            [&] {
                writeFile(path, "X" + cutArchive.substr(1));
            }},
        {"a link",
            [&] {
                std::filesystem::rename(recovery, recovery + ".real");
                std::filesystem::create_symlink(recovery + ".real", recovery);
            }},
    };
    for (const auto &c : cases) {
        std::filesystem::remove(recovery);
        std::filesystem::remove(recovery + ".real");
        writeFile(path, old);
        ASSERT_TRUE(saveFor(path, old, cut)) << c.what;
        writeFile(path, cutArchive);
        c.spoil();
        const std::string before = readFile(path);
        RecordingHost host;
        TDatFile archive(path, 1, host);
        ASSERT_TRUE(archive.ErrorPending()) << c.what;
        archive.ShowError();
        EXPECT_EQ(host.errors, std::vector<std::string>{"Cannot open file."}) << c.what;
        EXPECT_EQ(host.errorDetails, std::vector<std::string>{expected}) << c.what;
        EXPECT_EQ(readFile(path), before) << c.what;
        EXPECT_TRUE(fileExists(recovery)) << c.what;
    }
}

TEST(CrashSafety, ARecoveryFileNeverEmptiesAnArchiveItWasNotWrittenFor)
{
    ScratchFolder scratch;
    const std::string path = scratch.at("v.dat");
    const std::string other = [] {
        ArchiveBuilder builder;
        for (int i = 0; i < 50; ++i)
            builder.stored("F" + std::to_string(i) + ".TXT", "content " + std::to_string(i));
        return builder.bytes();
    }();

    // The first import into a new archive was killed after the cut at 0; then
    // a 50-entry archive is copied over it. It opens as it is, and stays.
    writeFile(path, std::string(reinterpret_cast<const char *>(dat2format::EmptyArchive), 12));
    ASSERT_TRUE(saveFor(path, readFile(path), 0));
    writeFile(path, other);
    {
        RecordingHost host;
        TDatFile archive(path, 1, host);
        ASSERT_FALSE(archive.ErrorPending());
        EXPECT_EQ(archive.FileCount(), 50u);
        archive.ImportFiles({}, "0", "");
        archive.ShowError();
    }
    EXPECT_EQ(readFile(path), other);
    EXPECT_FALSE(fileExists(recoveryfile::pathFor(path)));

    // A link planted at the name of the unfinished recovery file is not written through.
    const std::string victim = scratch.at("victim.txt");
    writeFile(victim, "victim");
    std::filesystem::create_symlink(victim, recoveryfile::pathFor(path) + ".part");
    {
        RecordingHost host;
        TDatFile archive(path, 1, host);
        archive.ImportFiles({}, "0", "");
        archive.ShowError();
        EXPECT_EQ(host.errors.size(), 1u);
    }
    EXPECT_EQ(readFile(victim), "victim");
    EXPECT_EQ(readFile(path), other);
    std::filesystem::remove(recoveryfile::pathFor(path) + ".part");

    // Reached through a link, the archive keeps its recovery file beside the real file.
    const std::string old = oldArchive().bytes();
    const std::uint32_t cut = parseArchive(old).directoryStart;
    writeFile(path, old);
    const std::string link = scratch.at("elsewhere/LINK.DAT");
    std::filesystem::create_directories(scratch.at("elsewhere"));
    std::filesystem::create_symlink(path, link);
    EXPECT_EQ(recoveryfile::pathFor(link), recoveryfile::pathFor(path));
    ASSERT_TRUE(saveFor(link, old, cut));
    writeFile(path, old.substr(0, cut));
    {
        RecordingHost host;
        TDatFile archive(link, 1, host);
        EXPECT_FALSE(archive.ErrorPending());
        archive.ImportFiles({}, "0", "");
        archive.ShowError();
    }
    EXPECT_EQ(readFile(path), old);
}

// Another local user plants a recovery file in a shared sticky folder such as
// /tmp. It is not ours: it never applies, and it cannot be removed.
TEST(CrashSafety, ARecoveryFileOfAnotherUserIsNeverApplied)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to plant a file of another user";
    ScratchFolder scratch;
    const std::string folder = scratch.at("shared");
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 01777);
    const std::string path = folder + "/v.dat";
    const std::string old = oldArchive().bytes();
    writeFile(path, std::string(reinterpret_cast<const char *>(dat2format::EmptyArchive), 12));
    ASSERT_TRUE(saveFor(path, readFile(path), 0));
    ASSERT_EQ(::chown(recoveryfile::pathFor(path).c_str(), 65534, 65534), 0);
    writeFile(path, old);
    for (int open = 0; open < 2; ++open) {
        RecordingHost host;
        TDatFile archive(path, 1, host);
        ASSERT_FALSE(archive.ErrorPending());
        EXPECT_EQ(archive.FileCount(), 3u);
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_TRUE(fileExists(recoveryfile::pathFor(path)));
}

TEST(CrashSafety, FilesTheFormatCannotDescribeAreRefusedBeforeAnythingIsWritten)
{
    ScratchFolder scratch;
    const std::string old = oldArchive().bytes();
    const std::string huge = scratch.at("in/HUGE.BIN");
    const std::string folder251 = std::string(251, 'D') + "\\";
    writeFile(scratch.at("in/ABC"), "abc");
    writeFile(scratch.at("in/ABCD"), "abcd");
    const struct {
        const char *what;
        std::uintmax_t hugeSize; // 0: no huge file
        std::string file;
        std::string archiveFolder;
        bool accepted;
    } cases[] = {
        {"archive would pass 4 GiB", 0xFFFFFFFFu - 100, huge, "", false},
        {"file larger than 4 GiB", 0x100000001u, huge, "", false},
        {"name of 255 bytes", 0, scratch.at("in/ABC"), folder251, true},
        {"name of 256 bytes", 0, scratch.at("in/ABCD"), folder251, false},
    };
    for (const auto &c : cases) {
        if (c.hugeSize != 0) {
            writeFile(huge, "");
            std::filesystem::resize_file(huge, c.hugeSize); // sparse: takes no room on disk
        }
        const std::string path = scratch.at("LIMITS.DAT");
        writeFile(path, old);
        RecordingHost host;
        TDatFile archive(path, 1, host);
        ASSERT_FALSE(archive.ErrorPending());
        archive.ImportFiles({c.file}, "0", c.archiveFolder);
        archive.ShowError();
        if (c.accepted) {
            EXPECT_TRUE(host.errors.empty()) << c.what;
            EXPECT_EQ(archive.FileCount(), 4u) << c.what;
            continue;
        }
        EXPECT_EQ(host.errors, std::vector<std::string>{DiskFull}) << c.what;
        // The message names the file and why the format cannot take it.
        EXPECT_EQ(host.errorDetails.at(0).rfind(c.file + ": ", 0), 0u) << host.errorDetails.at(0);
        EXPECT_EQ(archive.ErrorCode(), 6) << c.what;
        EXPECT_EQ(readFile(path), old) << c.what;
    }
}
