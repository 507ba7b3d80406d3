// crateview-cli as a script sees it: exit codes, what goes to stdout and
// stderr, and the archive it leaves.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "cli/terminaltext.h"
#include "dat1builder.h"
#include "recordinghost.h"
#include "runcli.h"
#include "testfiles.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace testsupport;

namespace {

// Replaces the first occurrence of `from` in the file with `to` (same length).
void patchFile(const std::string &path, const std::string &from, const std::string &to)
{
    std::string bytes = readFile(path);
    const auto at = bytes.find(from);
    // ASSERT_NE returns from this helper only: if `from` is not found the file stays as it was and
    // the test is marked failed, but the caller goes on.
    ASSERT_NE(at, std::string::npos);
    // Equal lengths matter because the archive stores offsets and sizes; a longer or shorter name
    // would shift everything after it.
    bytes.replace(at, from.size(), to);
    writeFile(path, bytes);
}

// Gives each test its own scratch folder with an empty archive made by the tool's own create
// command. Tests put source files below src with addFile and import them with add, so the paths
// under src become the names in the archive when --from is used.
class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archive = scratch.at("game.dat");
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // its archive.
        ASSERT_EQ(runCli({"create", archive}).exitCode, 0);
    }

    void addFile(const std::string &relative, const std::string &content)
    {
        writeFile(scratch.at("src/" + relative), content);
    }

    ScratchFolder scratch;
    std::string archive;
};

TEST_F(CliTest, AddAndListShowRecordsInDirectoryOrder)
{
    addFile("A.TXT", "abc");
    addFile("art/ZEROS.BIN", std::string(100000, '\0'));
    ASSERT_EQ(runCli({"add", archive, scratch.at("src/A.TXT")}).exitCode, 0);
    // A file named on the command line keeps only its last part, giving data\ZEROS.BIN, while
    // --from on the next line keeps the folders below src, giving mod\x\art\ZEROS.BIN. The
    // separators after data and src are there to show that a trailing one adds no empty part.
    ASSERT_EQ(runCli({"add", archive, "--to", "data/", scratch.at("src/art/ZEROS.BIN")}).exitCode, 0);
    ASSERT_EQ(runCli({"add", archive, "--to", "mod\\x", "--from", scratch.at("src/")}).exitCode, 0);

    const CliRun all = runCli({"list", archive});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.err.empty()) << all.err;
    // Packed size of the zeros depends on zlib; read it back from the listing.
    const std::string zerosHead = "data\\ZEROS.BIN\tPacked\t100000\t";
    const auto zerosLine = all.out.find(zerosHead);
    ASSERT_NE(zerosLine, std::string::npos) << all.out;
    const auto packedAt = zerosLine + zerosHead.size();
    const std::string zerosPacked = all.out.substr(packedAt, all.out.find('\t', packedAt) - packedAt);
    // Bodies lie one after another from offset 0: A.TXT takes 3 bytes, so the zeros start at 3 and
    // end at 3 plus their packed size. With a packed size of 120, the next body, mod\x\A.TXT,
    // would start at 123.
    const unsigned long zerosEnd = 3 + std::stoul(zerosPacked);
    const std::string expected = "A.TXT\tNormal\t3\t3\t0\n"
                                 "data\\ZEROS.BIN\tPacked\t100000\t"
        + zerosPacked + "\t3\n";
    EXPECT_EQ(all.out.substr(0, expected.size()), expected);
    EXPECT_NE(all.out.find("mod\\x\\A.TXT\tNormal\t3\t3\t" + std::to_string(zerosEnd) + "\n"), std::string::npos);
    EXPECT_NE(all.out.find("mod\\x\\art\\ZEROS.BIN\tPacked\t100000\t"), std::string::npos);

    const CliRun prefixed = runCli({"list", archive, "mod/x/art"});
    EXPECT_EQ(prefixed.out.rfind("mod\\x\\art\\ZEROS.BIN\tPacked\t100000\t", 0), 0u) << prefixed.out;
    // One newline means one row, so the prefix has filtered out mod\x\A.TXT as well as the entries
    // outside mod.
    EXPECT_EQ(std::count(prefixed.out.begin(), prefixed.out.end(), '\n'), 1);
}

TEST_F(CliTest, ExtractWritesEverythingOrTheNamedItems)
{
    addFile("A.TXT", "abc");
    addFile("art/critters/X.FRM", std::string(70000, 'x'));
    addFile("art/critters2/Y.FRM", "y");
    ASSERT_EQ(runCli({"add", archive, "--from", scratch.at("src")}).exitCode, 0);

    ASSERT_EQ(runCli({"extract", archive, scratch.at("all")}).exitCode, 0);
    EXPECT_EQ(readFile(scratch.at("all/A.TXT")), "abc");
    EXPECT_EQ(readFile(scratch.at("all/art/critters/X.FRM")), std::string(70000, 'x'));
    EXPECT_EQ(readFile(scratch.at("all/art/critters2/Y.FRM")), "y");

    // A folder item without a trailing separator also takes folders that begin alike.
    ASSERT_EQ(runCli({"extract", archive, scratch.at("some/"), "art/critters", "A.TXT"}).exitCode, 0);
    EXPECT_TRUE(fileExists(scratch.at("some/art/critters/X.FRM")));
    EXPECT_TRUE(fileExists(scratch.at("some/art/critters2/Y.FRM")));
    EXPECT_TRUE(fileExists(scratch.at("some/A.TXT")));

    // With the separator at its end the item can match only inside that folder, so critters2 is
    // left out this time.
    ASSERT_EQ(runCli({"extract", archive, scratch.at("one"), "art\\critters\\"}).exitCode, 0);
    EXPECT_TRUE(fileExists(scratch.at("one/art/critters/X.FRM")));
    EXPECT_FALSE(fileExists(scratch.at("one/art/critters2")));
}

TEST_F(CliTest, EngineErrorsGoToStderrWithExitOne)
{
    writeFile(scratch.at("short.dat"), "1234567");
    writeFile(scratch.at("other.dat"), "this is not an archive at all");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The numbers in the third message come from the text itself. Its last four bytes, " all",
    // read as a little-endian integer are 0x6C6C6120 = 1819042080, the supposed archive size. Its
    // first four, "this", read big-endian are 0x74686973 = 1952999795, the supposed folder count.
    // Changing the text of other.dat therefore changes the expected message.
    const Case cases[] = {
        {{"list", scratch.at("missing.dat")},
            "Cannot open file.\n" + scratch.at("missing.dat") + ": No such file or directory\n"},
        {{"list", scratch.at("short.dat")},
            "File invalid or truncated.\n" + scratch.at("short.dat")
                + ": the file holds 7 bytes, too few for the trailer; no Fallout 1 directory either: the file is "
                  "shorter than a Fallout 1 header\n"},
        {{"check", scratch.at("other.dat")},
            "This file not supported.\n" + scratch.at("other.dat")
                + ": the trailer's archive size is 1819042080 but the file holds 29 bytes; no Fallout 1 directory "
                  "either: its header counts 1952999795 folders, more than the file can hold\n"},
        {{"list", scratch.path()}, "Cannot open file.\n" + scratch.path() + ": Is a directory\n"},
        {{"create", scratch.at("no-such-folder/new.dat")},
            "Cannot create output file.\n" + scratch.at("no-such-folder/new.dat") + ": No such file or directory\n"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.message) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(run.out.empty());
    }
}

// Readers share an archive; a command that writes needs it alone, and an
// archive that cannot be written is still read.
TEST_F(CliTest, ReadersShareAndWritersNeedTheArchiveAlone)
{
    addFile("A.TXT", "a");
    ASSERT_EQ(runCli({"add", archive, scratch.at("src/A.TXT")}).exitCode, 0);
    RecordingHost host;
    // Opens the archive through the engine inside the test and keeps it open, playing the other
    // program while the commands run.
    auto holder = std::make_unique<TDatFile>(archive, 1, host);
    ASSERT_FALSE(holder->ErrorPending());
    EXPECT_EQ(runCli({"list", archive}).exitCode, 0);
    EXPECT_EQ(runCli({"check", archive}).exitCode, 0);
    const std::string busy = "Cannot open file.\n" + archive + ": The archive is in use by another program.\n";
    for (const std::vector<std::string> &args :
        std::vector<std::vector<std::string>>{{"add", archive, scratch.at("src/A.TXT")}, {"delete", archive, "A.TXT"},
            {"rename", archive, "A.TXT", "B.TXT"}, {"compact", archive}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, busy) << args[0];
    }
    // Closing the holder lets the same delete through, which shows that the open archive was the
    // only cause of the refusals.
    holder.reset();
    EXPECT_EQ(runCli({"delete", archive, "A.TXT"}).exitCode, 0);
}

#ifndef _WIN32
// POSIX only: mode 0444 and running as another user; links, hard links and pipes in the destination.
TEST_F(CliTest, AnArchiveThatCannotBeWrittenIsReadButNotChanged)
{
    addFile("A.TXT", "a");
    ASSERT_EQ(runCli({"add", archive, scratch.at("src/A.TXT")}).exitCode, 0);
    ASSERT_EQ(::chmod(archive.c_str(), 0444), 0);
    // The folder is opened to everyone so that the ordinary user can create the extraction folder
    // in it, and so that the refusals below come from the mode of the archive file, not from that
    // of its folder.
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0777), 0);
    const std::string before = readFile(archive);
    // The second argument runs the command as an ordinary user; root would ignore mode 0444 and
    // write to the archive regardless. Exit code 126 means the switch of user did not work, and
    // the test is then skipped.
    const CliRun listed = runCli({"list", archive}, true);
    if (listed.exitCode == 126)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(runCli({"extract", archive, scratch.at("out")}, true).exitCode, 0);
    for (const std::vector<std::string> &args :
        std::vector<std::vector<std::string>>{{"add", archive, scratch.at("src/A.TXT")}, {"delete", archive, "A.TXT"},
            {"rename", archive, "A.TXT", "B.TXT"}, {"compact", archive}}) {
        const CliRun run = runCli(args, true);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "This archive is read-only.\n" + archive + "\n") << args[0];
    }
    EXPECT_EQ(readFile(archive), before);
}
#endif

TEST_F(CliTest, CheckFindsDamagedBodiesAndAcceptsAMissingChecksum)
{
    addFile("GOOD.TXT", std::string(5000, 'g'));
    addFile("BAD.TXT", std::string(5000, 'b'));
    ASSERT_EQ(runCli({"add", archive, scratch.at("src/GOOD.TXT"), scratch.at("src/BAD.TXT")}).exitCode, 0);
    const CliRun clean = runCli({"check", archive});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out.find(".TXT"), std::string::npos) << clean.out;
    EXPECT_EQ(clean.out.rfind("0 bytes of the data area are used by no entry\n", 0), 0u) << clean.out;

    // Both bodies end in their Adler-32 trailer: zero GOOD's (no checksum
    // stored, as real patch archives do) and flip one bit of BAD's.
    std::string bytes = readFile(archive);
    const std::string listing = runCli({"list", archive}).out;
    // Finds where a body ends by splitting its listing row into name, type, size, packed size and
    // offset: a body of 40 packed bytes at offset 100 ends at 140, so its checksum is in bytes 136
    // to 139. Splitting at white space works because these names contain none. The listing was
    // taken before the patches, which keep every length, so its offsets stay valid.
    auto bodyEnd = [&](const std::string &name) {
        std::istringstream line(listing.substr(listing.find(name)));
        std::string n, type, real, packed, offset;
        line >> n >> type >> real >> packed >> offset;
        return std::stoul(offset) + std::stoul(packed);
    };
    bytes.replace(bodyEnd("GOOD.TXT") - 4, 4, std::string(4, '\0'));
    // The end is exclusive, so the last byte of the checksum is at end - 1. One flipped bit leaves
    // a checksum that is neither right nor zero.
    bytes[bodyEnd("BAD.TXT") - 1] ^= 1;
    writeFile(archive, bytes);

    const CliRun damaged = runCli({"check", archive});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.out.find("GOOD.TXT"), std::string::npos) << damaged.out;
    // The report has to begin with BAD.TXT, and GOOD.TXT may not appear anywhere: an all-zero
    // checksum counts as none given, not as a mismatch.
    EXPECT_EQ(damaged.out.rfind("BAD.TXT: ", 0), 0u) << damaged.out;

    const CliRun good = runCli({"extract", archive, scratch.at("good"), "GOOD.TXT"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(readFile(scratch.at("good/GOOD.TXT")), std::string(5000, 'g'));
    const CliRun bad = runCli({"extract", archive, scratch.at("bad"), "BAD.TXT"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err,
        "Fatal error.\nBAD.TXT: its compressed body is damaged; the file holds the 5000 bytes that could be read\n");
    // Only the checksum was altered, so all 5000 bytes still decompress. Extraction keeps them on
    // disk although the run reports damage and exits with 1.
    EXPECT_EQ(readFile(scratch.at("bad/BAD.TXT")).size(), 5000u);
}

TEST_F(CliTest, EntriesLeadingOutsideTheDestinationAreReportedNotWritten)
{
    addFile("AB.TXT", "evil");
    addFile("OK.TXT", "fine");
    ASSERT_EQ(runCli({"add", archive, scratch.at("src/AB.TXT"), scratch.at("src/OK.TXT")}).exitCode, 0);
    // Both names are six bytes long, as patchFile requires. The name is written straight into the
    // directory because the tool's rename refuses ".." parts.
    patchFile(archive, "AB.TXT", "..\\ESC");
    const CliRun run = runCli({"extract", archive, scratch.at("dest")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("..\\ESC"), std::string::npos) << run.err;
    // From dest, ..\ESC would land directly in the scratch folder, so that is the place to look
    // for an escaped file.
    EXPECT_FALSE(fileExists(scratch.at("ESC")));
    EXPECT_EQ(readFile(scratch.at("dest/OK.TXT")), "fine");
}

} // namespace

// Checks that a refused delete or rename leaves the archive byte for byte as it was, then follows
// accepted ones through listing, unused space, compaction and extraction. The refusals must come
// first because each is compared with the same saved bytes.
TEST_F(CliTest, DeleteRenameAndCompactChangeAllOrNothing)
{
    addFile("art/intrface/a.frm", "a");
    addFile("art/intrface2/b.frm", "b");
    addFile("text/c.msg", std::string(3000, 'c'));
    addFile("readme.txt", "r");
    ASSERT_EQ(runCli({"add", archive, "--from", scratch.at("src")}).exitCode, 0);
    const std::string before = readFile(archive);

    // The delete names readme.txt, which exists, beside two that do not, so a command that removed
    // what it could would be caught. ART\INTR is only the beginning of a folder's name: delete
    // wants a whole entry or folder, where extract accepts any prefix. TEXT/C.MSG collides with
    // text\c.msg because names are compared without regard to case and with either separator.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"delete", archive, "readme.txt", "nothing", "ART\\INTR"},
            "Nothing in the archive is named nothing.\nNothing in the archive is named ART\\INTR.\n"},
        {{"rename", archive, "gone", "x"}, "Nothing in the archive is named gone.\n"},
        {{"rename", archive, "readme.txt", "TEXT/C.MSG"},
            "TEXT\\C.MSG is already in the archive; the game could not tell the two apart.\n"},
        {{"rename", archive, "readme.txt", "../up.txt"},
            "../up.txt cannot be a name in the archive: it must not be empty, begin with a drive or a separator, or "
            "have empty, \".\" or \"..\" parts.\n"},
    };
    for (const auto &c : refused) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args[2];
        EXPECT_EQ(run.err, c.err) << c.args[2];
        EXPECT_EQ(readFile(archive), before) << c.args[2];
    }

    // Naming the folder removes what is below art\intrface and leaves art\intrface2 alone,
    // although the names begin alike.
    ASSERT_EQ(runCli({"delete", archive, "ART/INTRFACE", "README.TXT"}).exitCode, 0);
    // Renaming a folder renames the entries below it, so text\c.msg becomes Text2\c.msg in the
    // next listing.
    ASSERT_EQ(runCli({"rename", archive, "text", "Text2"}).exitCode, 0);
    std::vector<std::string> listed;
    std::istringstream listing(runCli({"list", archive}).out);
    for (std::string line; std::getline(listing, line);)
        listed.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(listed, (std::vector<std::string>{"art\\intrface2\\b.frm", "Text2\\c.msg"}));
    const CliRun unused = runCli({"check", archive});
    EXPECT_EQ(unused.exitCode, 0);
    // Delete drops only directory entries. The bodies of a.frm and readme.txt, one byte each, stay
    // in the data area until compact removes them, hence 2 bytes here and 0 afterwards.
    EXPECT_EQ(unused.out.rfind("2 bytes of the data area are used by no entry\n", 0), 0u) << unused.out;

    ASSERT_EQ(runCli({"compact", archive}).exitCode, 0);
    EXPECT_EQ(runCli({"check", archive}).out.rfind("0 bytes of the data area are used by no entry", 0), 0u);
    ASSERT_EQ(runCli({"extract", archive, scratch.at("out")}).exitCode, 0);
    // This list is in byte order, where 'T' comes before 'a'; the archive's listing above ignores
    // case and puts art first.
    EXPECT_EQ(filesBelow(scratch.at("out")), (std::vector<std::string>{"Text2/c.msg", "art/intrface2/b.frm"}));
    EXPECT_EQ(readFile(scratch.at("out/Text2/c.msg")), std::string(3000, 'c'));
}

// The two names differ only in case, so they are one entry to the archive. The later file supplies
// both spelling and content, and since an entry was imported the run gives a notice on stderr but
// still exits with 0.
TEST_F(CliTest, AddNamesFilesThatOneImportGaveTheSameName)
{
    addFile("one/A.TXT", "first");
    addFile("two/a.txt", "second");
    const CliRun run = runCli({"add", archive, scratch.at("src/one/A.TXT"), scratch.at("src/two/a.txt")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "Two files were imported as a.txt; the later one was kept.\n");
    ASSERT_EQ(runCli({"extract", archive, scratch.at("out")}).exitCode, 0);
    EXPECT_EQ(readFile(scratch.at("out/a.txt")), "second");
}

// Links, hard links and pipes already in the destination: nothing is written
// through them, and the run says what it left alone.
#ifndef _WIN32
// POSIX only: mode 0444 and running as another user; links, hard links and pipes in the destination.
TEST_F(CliTest, ExtractionNeverWritesThroughWhatIsInTheDestination)
{
    addFile("ART/X.TXT", "x");
    addFile("Y.TXT", "new y");
    addFile("Z.TXT", "new z");
    addFile("P.TXT", "new p");
    ASSERT_EQ(runCli({"add", archive, "--from", scratch.at("src")}).exitCode, 0);
    const std::string dest = scratch.at("dest");
    std::filesystem::create_directories(dest);
    std::filesystem::create_directories(scratch.at("outside"));
    writeFile(scratch.at("victim.txt"), "victim");
    writeFile(scratch.at("other.txt"), "other");
    // Each entry meets another obstacle: a linked folder on the way to X.TXT, a symbolic link at
    // Y.TXT, a second hard link at Z.TXT and a pipe at P.TXT. The relative link targets are
    // resolved from dest, so they point at the outside folder and victim.txt beside it.
    std::filesystem::create_directory_symlink("../outside", dest + "/ART");
    std::filesystem::create_symlink("../victim.txt", dest + "/Y.TXT");
    std::filesystem::create_hard_link(scratch.at("other.txt"), dest + "/Z.TXT");
    // Nobody reads from this pipe, and opening such a pipe for writing normally blocks, so an
    // extraction that simply opened its target could hang the test.
    ASSERT_EQ(::mkfifo((dest + "/P.TXT").c_str(), 0600), 0);

    const CliRun run = runCli({"extract", archive, dest});
    EXPECT_EQ(run.exitCode, 1);
    // Only X.TXT and P.TXT are reported. Links at Y.TXT and Z.TXT are no reason to skip: the new
    // file takes over the name.
    EXPECT_EQ(run.err,
        "Skipped (a link or a file stands where a folder is needed): ART\\X.TXT\n"
        "Skipped (a pipe, socket or device stands at its name): P.TXT\n");
    EXPECT_FALSE(fileExists(scratch.at("outside/X.TXT")));
    EXPECT_EQ(readFile(scratch.at("victim.txt")), "victim");
    // Both names shared one file, so writing into Z.TXT in place would have changed other.txt too;
    // unchanged content shows that the name was given to a new file.
    EXPECT_EQ(readFile(scratch.at("other.txt")), "other");
    EXPECT_FALSE(std::filesystem::is_symlink(dest + "/Y.TXT"));
    EXPECT_EQ(readFile(dest + "/Y.TXT"), "new y");
    EXPECT_EQ(readFile(dest + "/Z.TXT"), "new z");
}
#endif

// A disk that cannot take the files: refused before anything is written, or,
// forced, every file that does not fit leaves the old one as it was.
TEST_F(CliTest, ExtractionOnAFullDiskKeepsTheOldFile)
{
    // 3 << 20 is 3145728 bytes, the size the refusal below quotes.
    const std::string big = randomBytes(3 << 20, 5);
    addFile("BIG.BIN", big);
    ASSERT_EQ(runCli({"add", archive, scratch.at("src/BIG.BIN")}).exitCode, 0);
    const std::string dest = scratch.at("small");
    SmallDisk disk(dest, 4 << 20);
    if (!disk.isMounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    // The old file and the filler take 2 MiB of the 4 MiB disk, leaving at most 2 MiB free for a 3
    // MiB file. The old content differs from the new, so a partly overwritten file would show.
    writeFile(dest + "/BIG.BIN", std::string(1 << 20, 'o'));
    writeFile(dest + "/filler", std::string(1 << 20, 'f'));

    const CliRun refused = runCli({"extract", archive, dest});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.rfind(
                  "Cannot write to output file. Disk full?\n" + dest + ": the files need 3145728 bytes, and only ", 0),
        0u)
        << refused.err;
    EXPECT_EQ(readFile(dest + "/BIG.BIN"), std::string(1 << 20, 'o'));

    // --force passes over the free-space check, so the same lack of room now appears as a failed
    // write partway through the file.
    const CliRun forced = runCli({"extract", "--force", archive, dest});
    EXPECT_EQ(forced.exitCode, 1);
    EXPECT_EQ(
        forced.err.rfind("Cannot write to output file. Disk full?\n" + dest + "/BIG.BIN: No space left on device", 0),
        0u)
        << forced.err;
    EXPECT_EQ(readFile(dest + "/BIG.BIN"), std::string(1 << 20, 'o'));
    // Nothing but the two original files may remain, so the unfinished output has to be removed
    // after the failure.
    EXPECT_EQ(namesIn(dest), (std::vector<std::string>{"BIG.BIN", "filler"}));
}

TEST_F(CliTest, ExtractNamesItemsThatMatchNothingAfterExtractingTheRest)
{
    addFile("A.TXT", "a");
    ASSERT_EQ(runCli({"add", archive, scratch.at("src/A.TXT")}).exitCode, 0);
    // The one good item stands between two bad ones, so stopping at the first miss would leave
    // A.TXT unextracted. The misses are reported in the order given, and they alone make the exit
    // code 1.
    const CliRun run = runCli({"extract", archive, scratch.at("out"), "NOPE", "A.TXT", "DATA\\"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Nothing in the archive begins with NOPE.\nNothing in the archive begins with DATA\\.\n");
    EXPECT_EQ(readFile(scratch.at("out/A.TXT")), "a");
}

TEST_F(CliTest, Fallout1ArchivesListExtractAndCheckButAreNeverWritten)
{
    Dat1Builder builder;
    // Entries of the folder "." belong to the root and are listed without a folder in front:
    // README.TXT, not .\README.TXT.
    builder.folder(".").stored("README.TXT", "read me");
    builder.folder("ART\\ITEMS").lzss("ROCK.FRM", std::string(3000, 'r'));
    const std::string master = scratch.at("master.dat");
    writeFile(master, builder.bytes());

    const CliRun listed = runCli({"list", master});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out.rfind("README.TXT\tNormal\t7\t7\t", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("ART\\ITEMS\\ROCK.FRM\tPacked\t3000\t"), std::string::npos) << listed.out;
    EXPECT_EQ(runCli({"check", master}).exitCode, 0);
    ASSERT_EQ(runCli({"extract", master, scratch.at("out")}).exitCode, 0);
    EXPECT_EQ(readFile(scratch.at("out/ART/ITEMS/ROCK.FRM")), std::string(3000, 'r'));

    const std::string before = readFile(master);
    // Every source exists: out/README.TXT was extracted just above and `archive` came from SetUp.
    // The refusal can therefore only be about the target being a Fallout 1 archive.
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"add", master, scratch.at("out/README.TXT")}, {"add", master, "--from-archive", archive},
             {"delete", master, "README.TXT"}, {"rename", master, "README.TXT", "X.TXT"}, {"compact", master}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(run.err, "Fallout 1 archives are read-only.\n" + master + "\n") << args[0];
    }
    EXPECT_EQ(readFile(master), before);
}

// Entry names are bytes anybody wrote: a name must not retitle the terminal,
// clear it, overprint a line or forge a row of the listing.
TEST_F(CliTest, NamesWithControlBytesAreEscapedWhereverTheyArePrinted)
{
    // The builder writes the names as raw bytes. The second one carries four tabs and a newline,
    // so printed as it stands it would pass for a full row of five columns followed by the start
    // of another.
    const std::string hostile = ArchiveBuilder()
                                    .stored("A\x1b]0;owned\x07.TXT", "a")
                                    .stored("B\tforged\t1\t1\t0\nC.TXT", "b")
                                    .stored("D\r.TXT", "d")
                                    .stored("E\x7f\x08.TXT", "e")
                                    .stored("caf\xc3\xa9\xff.txt", "f")
                                    .stored("..\\\x1b[2J.TXT", "evil")
                                    .bytes();
    writeFile(archive, hostile);
    const CliRun listed = runCli({"list", archive});
    EXPECT_EQ(listed.exitCode, 0);
    std::vector<std::string> names;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        // Five columns need exactly four tabs; a raw tab from a name would raise the count, and a
        // raw newline would split the row into pieces with too few.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4) << line;
        names.push_back(line.substr(0, line.find('\t')));
    }
    // Control bytes come out as \x and two hex digits, while the bytes of caf\xc3\xa9\xff.txt pass
    // unchanged, even the \xff that is not valid UTF-8, because this output does not go to a
    // terminal.
    EXPECT_EQ(names,
        (std::vector<std::string>{"A\\x1B]0;owned\\x07.TXT", "B\\x09forged\\x091\\x091\\x090\\x0AC.TXT", "D\\x0D.TXT",
            "E\\x7F\\x08.TXT", "caf\xc3\xa9\xff.txt", "..\\\\x1B[2J.TXT"}));

    const CliRun extracted = runCli({"extract", archive, scratch.at("out")});
#ifdef _WIN32
    // Windows holds no file whose name has a control character.
    const std::string control = "Skipped (a control character in its name): ";
    EXPECT_EQ(extracted.err,
        control + "A\\x1B]0;owned\\x07.TXT\n" + control + "B\\x09forged\\x091\\x091\\x090\\x0AC.TXT\n" + control
            + "D\\x0D.TXT\n" + control
            + "E\\x7F\\x08.TXT\nSkipped (leads outside the destination): ..\\\\x1B[2J.TXT\n");
#else
    // Here control bytes are allowed in file names, so only the entry with the ".." part is
    // skipped. The message shows its name escaped as well.
    EXPECT_EQ(extracted.err, "Skipped (leads outside the destination): ..\\\\x1B[2J.TXT\n");
#endif
    // Text from the command line is echoed in messages too, so it gets the same escaping as names
    // from the archive.
    const CliRun deleted = runCli({"delete", archive, "\x1b[2J"});
    EXPECT_EQ(deleted.err, "Nothing in the archive is named \\x1B[2J.\n");
}

TEST(TerminalText, ControlBytesAlwaysAndBrokenUtf8OnATerminalComeOutAsHex)
{
    // Each row gives a text, its form for any output and its stricter form for a terminal. The
    // first escapes just the ASCII controls and DEL. The second also escapes bytes that do not
    // form valid UTF-8: \xe4 opens a three-byte character, so with \xb8 alone after it both bytes
    // become hex, while \xe4\xb8\xad passes. \xc0\xaf is an overlong slash and \xed\xa0\x80
    // encodes the surrogate U+D800; neither is valid. \xc2\x9b is well formed, but it is the
    // control U+009B and is escaped all the same.
    const struct {
        std::string text;
        std::string anywhere;
        std::string onTerminal;
    } cases[] = {
        {"plain\\path.txt", "plain\\path.txt", "plain\\path.txt"},
        {"bell\x07 esc\x1b del\x7f", "bell\\x07 esc\\x1B del\\x7F", "bell\\x07 esc\\x1B del\\x7F"},
        {"caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad"},
        {"cp1251 \xcf\xf0\xe8", "cp1251 \xcf\xf0\xe8", "cp1251 \\xCF\\xF0\\xE8"},
        {"cut \xe4\xb8", "cut \xe4\xb8", "cut \\xE4\\xB8"},
        {"overlong \xc0\xaf surrogate \xed\xa0\x80", "overlong \xc0\xaf surrogate \xed\xa0\x80",
            "overlong \\xC0\\xAF surrogate \\xED\\xA0\\x80"},
        // C1 controls act on terminals as ESC does, as a lone byte or as UTF-8.
        {"c1 \x9b \xc2\x9b", "c1 \x9b \xc2\x9b", "c1 \\x9B \\xC2\\x9B"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cli::escapeControls(c.text), c.anywhere);
        EXPECT_EQ(cli::escapeForTerminal(c.text), c.onTerminal);
    }
}
