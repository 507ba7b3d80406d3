// Import: how each disk file is stored, the names its record gets, what
// happens to the records already there, the progress window, errors and
// cancel.

#include "archive/bodydeflate.h"
#include "archive/datfile.h"
#include "archivebuilder.h"
#include "archivefixture.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <iostream>
#include <memory>

using namespace testsupport;

namespace {

// Root may read any file, and permission bits forbid no reading on Windows.
bool readsEveryFile()
{
#ifdef _WIN32
    return true;
#else
    // The effective user id decides what the system lets the process read, so a test run under
    // another account's rights is judged by those rights.
    return ::geteuid() == 0;
#endif
}

} // namespace

namespace {

// Starts from the default settings, so the streaming size and the queue's budget keep their
// defaults and only the number of workers varies. The tests that use it pass 0 and 2 so that the
// same expectations are held against the import with and without worker threads.
ImportSettings withWorkers(unsigned workers)
{
    ImportSettings settings;
    settings.workers = workers;
    return settings;
}

// Shared base of the import tests. They work on one archive on disk, and compare what the import
// left there with what the recording host was shown.
class ImportTest : public ArchiveFixture
{
protected:
    ImportTest() : ArchiveFixture("I.DAT") { }

    // Parses the file on disk afresh instead of asking the open archive, so it shows what was
    // really written. The names come in directory order and duplicates are kept, which lets the
    // tests check order and twins with one comparison.
    std::vector<std::string> namesInArchive() const
    {
        std::vector<std::string> names;
        for (const auto &record : parseArchive(readFile(path)).records)
            names.push_back(record.name);
        return names;
    }
};

} // namespace

TEST_F(ImportTest, AFileIsCompressedOnlyWhenThatMakesItSmaller)
{
    // The two extremes: 200000 equal bytes deflate to a tiny fraction, while 5000 random bytes
    // would only grow and so have to be stored as they are.
    const std::string repeated(200000, 'r');
    const std::string random = randomBytes(5000, 1);
    TDatFile &dat = open();
    dat.ImportFiles({diskFile("in/REPEATED.BIN", repeated), diskFile("in/RANDOM.BIN", random)}, "0", "");
    dat.ShowError();
    EXPECT_TRUE(host.errors.empty());

    const std::string bytes = readFile(path);
    const ParsedArchive parsed = parseArchive(bytes);
    ASSERT_EQ(parsed.records.size(), 2u);
    // The directory is in the game's order; the bodies in the order of adding.
    EXPECT_EQ(parsed.records[0].name, "RANDOM.BIN");
    // REPEATED.BIN was added first, so its body starts at offset 0 although its record comes
    // second in the directory.
    const auto &packed = parsed.records[1];
    EXPECT_EQ(packed.packedFlag, 1);
    EXPECT_EQ(packed.realSize, repeated.size());
    // The bound is 200000 / 50 = 4000 bytes, loose enough not to depend on the exact output of the
    // compressor.
    EXPECT_LT(packed.packedSize, repeated.size() / 50);
    EXPECT_EQ(packed.offset, 0u);
    EXPECT_EQ(contentOf(bytes, packed), repeated);
    const auto &stored = parsed.records[0];
    EXPECT_EQ(stored.packedFlag, 0);
    EXPECT_EQ(stored.realSize, random.size());
    EXPECT_EQ(stored.packedSize, random.size());
    // Bodies lie back to back: the second one starts where the first one's packed bytes end, with
    // no gap between them.
    EXPECT_EQ(stored.offset, packed.packedSize);
    EXPECT_EQ(contentOf(bytes, stored), random);

    // The engine reads back what it wrote.
    dat.ExtractFiles({}, scratch.at("out"));
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_EQ(readFile(scratch.at("out/REPEATED.BIN")), repeated);
    EXPECT_EQ(readFile(scratch.at("out/RANDOM.BIN")), random);
}

// Files of every kind one after another in one import: what one file leaves
// behind (a stream given up half way, a larger buffer) must not reach the next.
TEST_F(ImportTest, EveryFileReadsBackWhateverWasImportedBeforeIt)
{
    // Noise and text alternate, and large files are followed by tiny ones: 200000 random bytes and
    // then 300 equal ones, 300000 bytes of text and then a single byte. Leftover state or a wrong
    // length from the earlier file would show in the later one.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"RANDOM1.BIN", randomBytes(100000, 21)},
        {"TEXT1.TXT", textLikeBytes(50000, 22)},
        {"RANDOM2.BIN", randomBytes(200000, 23)},
        {"SMALL.TXT", std::string(300, 's')},
        {"RANDOM3.BIN", randomBytes(70000, 24)},
        {"TEXT2.TXT", textLikeBytes(300000, 25)},
        {"ONE.TXT", "1"},
        {"TEXT3.TXT", textLikeBytes(1000, 26)},
    };
    std::vector<std::string> paths;
    for (const auto &[name, content] : files)
        paths.push_back(diskFile("in/" + name, content));
    TDatFile &dat = open();
    dat.ImportFiles(paths, "0", "");
    dat.ShowError();
    EXPECT_TRUE(host.errors.empty());
    const auto contents = archiveContents(readFile(path));
    // The archive's contents are read in directory order, so the expected pairs have to be sorted
    // the same way before they can be compared by index.
    const auto expected = inGameOrder(files);
    ASSERT_EQ(contents.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(contents[i].first, expected[i].first);
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not hundreds of
        // kilobytes of content.
        EXPECT_TRUE(contents[i].second == expected[i].second) << expected[i].first << " does not read back";
    }
}

TEST_F(ImportTest, RecordNamesComeFromTheArchiveFolderAndTheBaseFolder)
{
    const std::string deep = diskFile("x/MOD/ART/X.FRM", "x");
    const std::string top = diskFile("x/MOD/TOP.TXT", "t");
    const struct {
        std::string baseFolder;
        std::string archiveFolder;
        std::vector<std::string> names;
    } cases[] = {
        {scratch.at("x/MOD"), "DATA\\", {"DATA\\ART\\X.FRM", "DATA\\TOP.TXT"}},
        {"0", "DATA\\", {"DATA\\TOP.TXT", "DATA\\X.FRM"}},
        {scratch.at("x/MOD"), "", {"ART\\X.FRM", "TOP.TXT"}},
        {"0", "", {"TOP.TXT", "X.FRM"}},
    };
    for (const auto &c : cases) {
        TDatFile &dat = open();
        dat.ImportFiles({deep, top}, c.baseFolder, c.archiveFolder);
        dat.ShowError();
        EXPECT_EQ(namesInArchive(), c.names) << c.baseFolder << " " << c.archiveFolder;
        // Lets go of this case's archive before the next one is opened, so that the names of one
        // case cannot appear in the next.
        archive.reset();
    }
}

TEST_F(ImportTest, AnImportedNameReplacesEveryEntryTheGameWouldTakeForIt)
{
    // Old records as another tool may have left them: odd flags, a duplicate,
    // out of the game's order.
    const ArchiveBuilder old = ArchiveBuilder()
                                   .stored("a.txt", "old a")
                                   .add(RecordSpec("ART\\X.FRM", zlibCompress("xxxxxxxx")).withFlag(2).withRealSize(8))
                                   .stored("A.TXT", "old a again")
                                   .stored("B.TXT", "b")
                                   .stored("B.TXT", "b again")
                                   .add(RecordSpec("ODD.BIN", "12345678").withRealSize(10));
    const std::string before = old.bytes();
    const ParsedArchive oldParsed = parseArchive(before);
    TDatFile &dat = open(old);
    // Both files have the same last name and "0" drops their folders, so they compete for one
    // record. That record also has to take the place of two old entries, a.txt and A.TXT.
    const DatResult imported
        = dat.ImportFiles({diskFile("one/A.TXT", "new a"), diskFile("two/A.TXT", "newer a")}, "0", "");
    dat.ShowError();
    // Both files count as done although only the later one keeps a record. The doubled name is
    // reported once, in the spelling the archive already had.
    EXPECT_EQ(imported.done, 2u);
    EXPECT_EQ(imported.replaced, 2u);
    EXPECT_EQ(imported.namedTwice, std::vector<std::string>{"a.txt"});

    const std::string after = readFile(path);
    const ParsedArchive parsed = parseArchive(after);
    // Old bodies stay where they were; both new ones are appended.
    EXPECT_EQ(after.substr(0, oldParsed.directoryStart), before.substr(0, oldParsed.directoryStart));
    // The 12 bytes are "new a" (5) followed by "newer a" (7). The first body stays in the file
    // even though no record points to it in the end.
    EXPECT_EQ(after.substr(oldParsed.directoryStart, 12), "new anewer a");
    std::vector<std::string> names;
    for (const auto &record : parsed.records)
        names.push_back(record.name);
    // The later file won, under the name of the first entry it replaced;
    // untouched duplicates stay; old records keep their bytes.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "ART\\X.FRM", "B.TXT", "B.TXT", "ODD.BIN"}));
    EXPECT_EQ(contentOf(after, parsed.records[0]), "newer a");
    // The winner lies behind the 5 bytes of "new a", which were appended first.
    EXPECT_EQ(parsed.records[0].offset, oldParsed.directoryStart + 5);
    // The whole record is compared, so the odd flag 2 has to survive as it was and must not be
    // normalised to 1.
    EXPECT_EQ(parsed.records[1], oldParsed.records[1]);
    EXPECT_EQ(contentOf(after, parsed.records[2]), "b");
    EXPECT_EQ(contentOf(after, parsed.records[3]), "b again");
    // The two old entries for a.txt became one, so the sixth old record is now the fifth. Its real
    // size of 10 does not fit its 8 stored bytes, so the record is compared and not its content.
    EXPECT_EQ(parsed.records[4], oldParsed.records[5]);

    // Importing again under another case replaces the entry once more.
    const DatResult importedAgain = dat.ImportFiles({diskFile("three/a.txt", "third a")}, "0", "");
    dat.ShowError();
    const ParsedArchive again = parseArchive(readFile(path));
    ASSERT_EQ(again.records.size(), 5u);
    EXPECT_EQ(again.records[0].name, "a.txt");
    EXPECT_EQ(contentOf(readFile(path), again.records[0]), "third a");
    EXPECT_EQ(importedAgain.replaced, 1u);
}

// A folder imported into an archive that spells its folders otherwise lands
// in those folders: the window would show twins the game takes for one.
TEST_F(ImportTest, AFolderImportKeepsTheArchivesSpellingOfItsFolders)
{
    TDatFile &dat = open(ArchiveBuilder().stored("text\\english\\dialog\\bcbaiker.msg", "old"));
    const std::string base = scratch.at("mod");
    dat.ImportFiles({diskFile("mod/TEXT/ENGLISH/DIALOG/BCBaiker.msg", "new"),
                        diskFile("mod/TEXT/ENGLISH/DIALOG/NEW.MSG", "n"), diskFile("mod/Art/X.FRM", "x")},
        base, "");
    // Three outcomes: a file that matches an entry takes that entry's whole name, a new file in a
    // known folder takes the folder's spelling but keeps its own (NEW.MSG), and a folder the
    // archive does not have yet keeps the spelling from the disk (Art).
    EXPECT_EQ(namesInArchive(),
        (std::vector<std::string>{
            "Art\\X.FRM", "text\\english\\dialog\\bcbaiker.msg", "text\\english\\dialog\\NEW.MSG"}));
    dat.ImportFiles({diskFile("one/B.TXT", "b")}, "0", "ART\\");
    dat.ShowError();
    EXPECT_EQ(namesInArchive().front(), "Art\\B.TXT");
}

// Importing the same folder again writes no body for a file whose bytes equal
// the entry it would replace: the archive does not grow.
TEST_F(ImportTest, AFileEqualToTheEntryItWouldReplaceIsLeftOut)
{
    // The entry is compressed, so equality has to be judged on its unpacked content and not on the
    // stored bytes. The disk file is called packed.txt, so the match must also ignore case.
    TDatFile &dat = open(ArchiveBuilder().compressed("DATA\\PACKED.TXT", textLikeBytes(5000, 1)));
    const std::string base = scratch.at("mod");
    const std::vector<std::string> files
        = {diskFile("mod/DATA/packed.txt", textLikeBytes(5000, 1)), diskFile("mod/DATA/A.TXT", textLikeBytes(3000, 2)),
            diskFile("mod/DATA/EMPTY.TXT", ""), diskFile("mod/DATA/B.BIN", randomBytes(2000, 3))};
    const DatResult imported = dat.ImportFiles(files, base, "");
    dat.ShowError();
    // A.TXT, EMPTY.TXT and B.BIN are new. The unchanged file counts neither as done nor as
    // replaced.
    EXPECT_EQ(imported.done, 3u);
    EXPECT_EQ(imported.unchanged, 1u);
    EXPECT_EQ(imported.replaced, 0u);
    const std::string once = readFile(path);

    // Now all four files have an equal entry, among them the empty one and the incompressible one.
    // The whole archive must stay identical, directory included, with worker threads as well as
    // without.
    for (unsigned workers : {0u, 2u}) {
        dat.SetImportSettings(withWorkers(workers));
        const DatResult importedAgain = dat.ImportFiles(files, base, "");
        dat.ShowError();
        EXPECT_EQ(importedAgain.done, 0u);
        EXPECT_EQ(importedAgain.unchanged, 4u);
        EXPECT_EQ(readFile(path), once) << workers << " workers";
    }

    // One byte changed, or a size that differs: only that file comes in.
    std::string changed = textLikeBytes(3000, 2);
    // Flips one bit in the last of the 3000 bytes. The size stays the same, so only a comparison
    // that runs to the very end can notice the change.
    changed[2999] ^= 1;
    writeFile(files[1], changed);
    // One byte longer than the entry's 2000, so here the size alone tells the two apart.
    writeFile(files[3], randomBytes(2001, 3));
    const DatResult importedOnceMore = dat.ImportFiles(files, base, "");
    dat.ShowError();
    EXPECT_EQ(importedOnceMore.done, 2u);
    EXPECT_EQ(importedOnceMore.unchanged, 2u);
    EXPECT_EQ(importedOnceMore.replaced, 2u);
    const std::string after = readFile(path);
    for (const auto &[name, content] : archiveContents(after)) {
        if (name == "DATA\\A.TXT") {
            EXPECT_EQ(content, changed);
        }
    }
}

// Another tool may leave unused bytes after the last record; the new records
// must follow the old ones directly or the scan would read those bytes as a record.
TEST_F(ImportTest, UnusedDirectoryBytesAreDroppedWhenTheDirectoryIsWrittenAgain)
{
    TDatFile &dat = open(ArchiveBuilder().stored("A.TXT", "a").stored("B.TXT", "b").directoryTail("\x05junkjunk"));
    EXPECT_EQ(dat.FileCount(), 2u);
    dat.ImportFiles({diskFile("in/C.TXT", "c")}, "0", "");
    dat.ShowError();
    EXPECT_TRUE(host.errors.empty());
    const std::string bytes = readFile(path);
    EXPECT_EQ(archiveContents(bytes),
        (std::vector<std::pair<std::string, std::string>>{{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}}));
    // The list in memory is checked as well as the file, since the open archive has to agree with
    // the directory it has just written.
    std::vector<std::string> scanned;
    for (const DatRecord &record : dat.Entries())
        scanned.emplace_back(record.EntryName());
    EXPECT_EQ(scanned, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
}

TEST_F(ImportTest, AnEmptyFileListWritesTheSameBytesBack)
{
    const ArchiveBuilder old = ArchiveBuilder().stored("A.TXT", "a").compressed("B.BIN", std::string(999, 'b'));
    TDatFile &dat = open(old);
    dat.ImportFiles({}, "0", "DATA\\");
    dat.ShowError();
    // The directory is written again even with nothing to import, and the old records are already
    // in the game's order, so the result must equal the input byte for byte.
    EXPECT_EQ(readFile(path), old.bytes());
    // With no files the range is 0 and no step, remaining count or pump appears, yet the window is
    // still opened and closed.
    EXPECT_EQ(host.calls,
        (std::vector<std::string>{
            "begin", "caption Import file(s)", "range 0 1", "status Updating inforamtion ...", "end"}));
}

TEST_F(ImportTest, AFileThatCannotBeOpenedStopsTheImportAndIsNamedInTheError)
{
    const std::string failing = scratch.at("in/FAILING.TXT");
    // Each setUp brings the path `failing` into the state its name tells. The first does nothing,
    // because the folder is removed after each case and so the file is missing by itself.
    const struct {
        const char *what;
        std::function<void()> setUp;
        std::string reason;
    } cases[] = {
        {"missing file", [] {}, "No such file or directory"},
        {"folder given as a file", [&] { std::filesystem::create_directories(failing); }, "not a regular file"},
        {"unreadable file",
            [&] {
                writeFile(failing, "secret");
                std::filesystem::permissions(failing, std::filesystem::perms::none);
            },
            "Permission denied"},
    };
    for (const unsigned workers : {0u, 2u}) {
        for (const auto &c : cases) {
            // Where permission bits do not stop the read, the import would succeed and the
            // expected error would not come, so the case is left out with a note in the output.
            if (std::string(c.what) == "unreadable file" && readsEveryFile()) {
                std::cout << "Not checked where every file may be read: " << c.what << "\n";
                continue;
            }
            TDatFile &dat = open(ArchiveBuilder().stored("OLD.TXT", "old"));
            dat.SetImportSettings(withWorkers(workers));
            // Replaces the recorded state after opening, so that only this case's import is
            // counted below.
            host = RecordingHost();
            const std::string before = diskFile("in/BEFORE.TXT", "before");
            const std::string after = diskFile("in/AFTER.TXT", "after");
            c.setUp();
            dat.ImportFiles({before, failing, after}, "0", "");
            dat.ShowError();
            // The import stops at the failing file but still writes its directory: the file before
            // it is kept, the one after it is not reached, and the old record survives.
            EXPECT_EQ(namesInArchive(), (std::vector<std::string>{"BEFORE.TXT", "OLD.TXT"})) << c.what;
            EXPECT_EQ(host.errors, std::vector<std::string>{"Cannot open file."}) << c.what;
            EXPECT_EQ(host.errorDetails, std::vector<std::string>{failing + ": " + c.reason}) << c.what;
            // ShowError has reported the error by now, so nothing may be left pending that a later
            // operation could take for its own failure.
            EXPECT_EQ(dat.ErrorCode(), 0) << c.what;
            EXPECT_FALSE(dat.ErrorPending()) << c.what;
            EXPECT_EQ(dat.FileCount(), 2u) << c.what;
            EXPECT_EQ(host.ends, 1) << c.what;
            archive.reset();
            // Otherwise the folder or file left at `failing` would still be there for the next
            // case, and the missing file would not be missing in the second round.
            std::filesystem::remove_all(scratch.at("in"));
        }
    }
}

// The file is cut short once its progress has been shown, while the rest of
// it is still to be read: a file held whole to be compressed in one call, and
// a larger one whose first deflated piece has already gone to the archive.
TEST_F(ImportTest, AFileThatShrinksWhileItIsReadStopsTheImportAndIsNamedInTheError)
{
    // 3 MiB for the file held whole, and 1 MiB beyond WholeLargest for the one deflated in pieces.
    for (const std::uint64_t size : {std::uint64_t(3) << 20, bodydeflate::WholeLargest + (1 << 20)}) {
        SCOPED_TRACE(size);
        archive.reset();
        host = RecordingHost();
        TDatFile &dat = open(ArchiveBuilder().stored("OLD.TXT", "old"));
        ImportSettings settings = withWorkers(0);
        // Puts every file with any content above the streaming size, so that the file is read
        // piece by piece and can be shortened between two reads.
        settings.streamAbove = 0;
        dat.SetImportSettings(settings);
        const std::string before = diskFile("in/BEFORE.TXT", "before");
        const std::string shrinking = diskFile("in/SHRINKING.BIN", randomBytes(size, 31));
        const std::string after = diskFile("in/AFTER.TXT", "after");
        // The " [" occurs only in a status that carries a percentage, so the file is not touched
        // at the plain status shown before reading starts. By the first percentage more than 100
        // bytes have been read, so the next read finds nothing. Later calls that match would just
        // set the same size again.
        host.onEveryCall = [&](std::size_t call) {
            if (host.calls[call].rfind("status " + shrinking + " [", 0) == 0)
                std::filesystem::resize_file(shrinking, 100);
        };
        dat.ImportFiles({before, shrinking, after}, "0", "");
        dat.ShowError();
        EXPECT_EQ(host.errors, std::vector<std::string>{"Fatal error."});
        EXPECT_EQ(
            host.errorDetails, std::vector<std::string>{shrinking + ": the file became shorter while it was read"});
        // A piece of the large file may already lie in the archive, but no record may point to it.
        EXPECT_EQ(namesInArchive(), (std::vector<std::string>{"BEFORE.TXT", "OLD.TXT"}));
        // Proves that a percentage was shown and the file was therefore really cut short during
        // the import.
        EXPECT_FALSE(host.percentsFor(shrinking).empty());
    }
}

TEST_F(ImportTest, AnEmptyFileBecomesAStoredRecordOfSizeZero)
{
    TDatFile &dat = open(ArchiveBuilder().stored("OLD.TXT", "old"));
    dat.ImportFiles(
        {diskFile("in/BEFORE.TXT", "before"), diskFile("in/EMPTY.TXT", ""), diskFile("in/AFTER.TXT", "after")}, "0",
        "");
    EXPECT_TRUE(host.errors.empty());
    // No percentage is shown for an empty file: there is no piece to read and no size to divide
    // by.
    EXPECT_EQ(host.percentsFor(scratch.at("in/EMPTY.TXT")), std::vector<int>());
    const std::string bytes = readFile(path);
    const ParsedArchive parsed = parseArchive(bytes);
    ASSERT_EQ(parsed.records.size(), 4u);
    // In directory order the records are AFTER, BEFORE, EMPTY, OLD. The empty body starts behind
    // "old" (3 bytes) and "before" (6 bytes), at offset 9, and takes no room there.
    EXPECT_EQ(parsed.records[2], (dat2format::DatEntry{"EMPTY.TXT", 0, 0, 0, 3 + 6}));
    EXPECT_EQ(contentOf(bytes, parsed.records[0]), "after");

    dat.ExtractFiles({}, scratch.at("out"));
    EXPECT_FALSE(dat.ErrorPending());
    EXPECT_TRUE(fileExists(scratch.at("out/EMPTY.TXT")));
    EXPECT_EQ(readFile(scratch.at("out/EMPTY.TXT")), "");
}

TEST_F(ImportTest, NamesThatExtractionWouldRefuseAreReportedAndTheOtherFilesGoOn)
{
    const std::string base = scratch.at("mod");
    const std::string good = diskFile("mod/art/ok.txt", "ok");
#ifndef _WIN32
    // A backslash in a disk name: on Windows it separates folders.
    const std::string backslash = diskFile("mod/art/sub\\f.txt", "f");
#endif
    // `names` holds what must come in and `skipped` the disk paths that must be reported. In the
    // backslash cases one file is refused and the other goes on; in the remaining cases the
    // archive folder itself makes the name unusable, so the good file is refused too.
    const struct {
        const char *what;
        std::vector<std::string> files;
        std::string baseFolder;
        std::string archiveFolder;
        std::vector<std::string> names;
        std::vector<std::string> skipped;
    } cases[] = {
#ifndef _WIN32
        {"a \\ in a disk name below the folder", {good, backslash}, base, "", {"art\\ok.txt"}, {backslash}},
        {"a \\ in a picked file's name", {good, backslash}, "0", "", {"ok.txt"}, {backslash}},
#endif
        {"a folder that climbs out", {good}, "0", "..\\..\\", {}, {good}},
        {"a . folder", {good}, base, ".\\", {}, {good}},
        {"an empty folder name", {good}, base, "data\\\\", {}, {good}},
        {"a drive", {good}, "0", "C:\\", {}, {good}},
    };
    for (const auto &c : cases) {
        const ArchiveBuilder old = ArchiveBuilder().stored("OLD.TXT", "old");
        TDatFile &dat = open(old);
        host = RecordingHost();
        const DatResult imported = dat.ImportFiles(c.files, c.baseFolder, c.archiveFolder);
        dat.ShowError();
        // A refused name is reported as skipped and does not raise an error, which is why the
        // import can carry on.
        EXPECT_TRUE(host.errors.empty()) << c.what;
        EXPECT_EQ(host.skipped, c.skipped) << c.what;
        std::vector<std::string> expected = c.names;
        expected.push_back("OLD.TXT");
        EXPECT_EQ(namesInArchive(), inGameOrder(expected)) << c.what;
        EXPECT_EQ(imported.done, c.names.size()) << c.what;
        // With every file refused, the archive must come out byte for byte as it was.
        if (c.names.empty()) {
            EXPECT_EQ(readFile(path), old.bytes()) << c.what;
        }
        // A skipped file still counts down, so the window's count ends at 1.
        EXPECT_EQ(host.remaining.back(), "1 item(s) remaining") << c.what;
        archive.reset();
    }
}

TEST_F(ImportTest, ProgressWindowCountsTheFilesDown)
{
    const std::string a = diskFile("in/A.BIN", randomBytes(300, 2));
    const std::string b = diskFile("in/B.TXT", textLikeBytes(200000, 3));
    const std::string c = diskFile("in/C.TXT", std::string(100, 'c'));
    TDatFile &dat = open();
    dat.ImportFiles({a, b, c}, "0", "");
    dat.ShowError();
    // Percentages are left out here because their number depends on the file's size; they are
    // checked below. The remaining count still includes the file just handled, so it runs 3, 2, 1
    // and never shows 0.
    EXPECT_EQ(host.callsWithoutPercents(),
        (std::vector<std::string>{"begin", "caption Import file(s)", "range 3 1", "status " + a, "step",
            "remaining 3 item(s) remaining", "pump", "status " + b, "step", "remaining 2 item(s) remaining", "pump",
            "status " + c, "step", "remaining 1 item(s) remaining", "pump", "status Updating inforamtion ...", "end"}));
    for (const std::string &compressed : {b, c}) {
        const std::vector<int> percents = host.percentsFor(compressed);
        ASSERT_FALSE(percents.empty()) << compressed;
        // Repeated values are allowed, but the percentage must not go back.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << compressed;
        EXPECT_EQ(percents.back(), 100) << compressed;
    }
    // One percentage is shown per 64 KB read, so 200000 bytes give 32, 65, 98 and 100.
    EXPECT_GE(host.percentsFor(b).size(), 3u);
}

TEST_F(ImportTest, TheBarAdvancesFewerThan25Times)
{
    // The step grows with the number of files to keep the count of advances below 25; the values
    // fit files / 25 + 1 in whole numbers. The advances are files / step rounded up: 25 files with
    // a step of 2 give 13, 60 with a step of 3 give 20.
    const struct {
        std::uint32_t files;
        std::uint32_t step;
        int steps;
    } cases[] = {{1, 1, 1}, {24, 1, 24}, {25, 2, 13}, {60, 3, 20}};
    std::vector<std::string> files;
    for (int i = 0; i < 60; ++i)
        files.push_back(diskFile("in/F" + std::to_string(i) + ".TXT", "f"));
    for (const auto &c : cases) {
        TDatFile &dat = open();
        host = RecordingHost();
        dat.ImportFiles(std::vector<std::string>(files.begin(), files.begin() + c.files), "0", "");
        dat.ShowError();
        EXPECT_EQ(host.rangeMax, c.files);
        EXPECT_EQ(host.rangeStep, c.step) << c.files;
        EXPECT_EQ(host.steps, c.steps) << c.files;
        EXPECT_EQ(dat.FileCount(), c.files);
        archive.reset();
    }
}

TEST_F(ImportTest, ACancelTakesEffectAfterTheNextFile)
{
    std::vector<std::string> files;
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
        names.push_back("F" + std::to_string(i) + ".TXT");
        // Each file gets its own seed, so a body stored under the wrong name would be noticed.
        files.push_back(diskFile("in/" + names.back(), textLikeBytes(1000, static_cast<std::uint32_t>(i))));
    }
    // Runs 0 to 3 cancel at the first to fourth file without workers, and runs 4 to 7 repeat that
    // with two workers.
    for (int run = 0; run < 8; ++run) {
        const int cancelAtFile = run % 4;
        TDatFile &dat = open(ArchiveBuilder().stored("OLD.TXT", "old"));
        dat.SetImportSettings(withWorkers(run < 4 ? 0 : 2));
        host = RecordingHost();
        // The host pumps once after each file and counts from 1, so pump 1 belongs to file 0.
        host.onProcessMessages = [&](int pump) {
            if (pump == cancelAtFile + 1)
                dat.RequestCancel();
        };
        dat.ImportFiles(files, "0", "");
        dat.ShowError();
        // A cancel during the pump after file 0 still lets file 1 in, so 2 files are kept. At file
        // 3 that makes all 5, and the cancel comes too late to leave any out.
        const std::size_t kept = std::min<std::size_t>(cancelAtFile + 2, files.size());
        std::vector<std::string> expected = {"OLD.TXT"};
        expected.insert(expected.end(), names.begin(), names.begin() + static_cast<std::ptrdiff_t>(kept));
        EXPECT_EQ(namesInArchive(), inGameOrder(expected)) << cancelAtFile;
        // The request stays readable after the import has ended, and stopping this way is not an
        // error. The directory is still written, as the last status shows.
        EXPECT_TRUE(dat.CancelRequested());
        EXPECT_TRUE(host.errors.empty());
        EXPECT_EQ(host.statuses.back(), "Updating inforamtion ...");

        // The directory on disk is whole: a fresh open reads every file back.
        archive.reset();
        // A host of its own keeps what reopening and extracting report apart from what the import
        // reported.
        RecordingHost reopenHost;
        TDatFile reopened(path, 1, reopenHost);
        ASSERT_FALSE(reopened.ErrorPending());
        EXPECT_EQ(reopened.FileCount(), kept + 1);
        reopened.ExtractFiles({}, scratch.at("out"));
        EXPECT_FALSE(reopened.ErrorPending());
        for (std::size_t i = 0; i < kept; ++i)
            EXPECT_EQ(readFile(scratch.at("out/" + names[i])), textLikeBytes(1000, static_cast<std::uint32_t>(i)));
        // The next run may keep fewer files, as run 4 keeps 2 after run 3 kept 5; files left from
        // an earlier run could then pass for freshly extracted ones.
        std::filesystem::remove_all(scratch.at("out"));
    }
}
