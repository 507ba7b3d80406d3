// crateview-cli as a script sees it: exit codes, what goes to stdout and
// stderr, and the archive it leaves.

#include "runcli.h"

#include <gtest/gtest.h>

#include "archive/archivehost.h"
#include "archive/datfile.h"

namespace {

class SilentHost : public ArchiveHost
{
public:
    void beginProgress() override { }
    void setCaption(const std::string &) override { }
    void setStatus(const std::string &) override { }
    void setRemaining(const std::string &) override { }
    void setProgressRange(std::uint32_t, std::uint32_t) override { }
    void stepProgress() override { }
    void endProgress() override { }
    void processMessages() override { }
    void showError(const std::string &) override { }
    void reportSkipped(const std::string &) override { }
};

// Replaces the first occurrence of `from` in the file with `to` (same length).
void patchFile(const std::string &path, const std::string &from, const std::string &to)
{
    std::string bytes = readFile(path);
    const auto at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    writeFile(path, bytes);
}

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        archive = scratch / "game.dat";
        ASSERT_EQ(runCli({"create", archive}).exitCode, 0);
    }

    void addFile(const std::string &relative, const std::string &content)
    {
        writeFile(scratch.path() / "src" / relative, content);
    }

    ScratchFolder scratch;
    std::string archive;
};

TEST(CliUsage, HelpAndUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"list"}, 2},
        {{"frobnicate", "x.dat"}, 2},
        {{"create", "a.dat", "b.dat"}, 2},
        {{"extract", "a.dat"}, 2},
        {{"add", "a.dat"}, 2},
        {{"add", "a.dat", "--to"}, 2},
        {{"add", "a.dat", "--from", "dir", "file"}, 2},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.args);
        const std::string &usageStream = c.exitCode == 0 ? run.out : run.err;
        EXPECT_NE(usageStream.find("Usage: crateview-cli"), std::string::npos) << ::testing::PrintToString(c.args);
    }
}

TEST_F(CliTest, CreateWritesTheEmptyArchive)
{
    writeFile(archive, "something else entirely");
    ASSERT_EQ(runCli({"create", archive}).exitCode, 0);
    EXPECT_EQ(readFile(archive), std::string("\0\0\0\0\x04\0\0\0\x0c\0\0\0", 12));
}

TEST_F(CliTest, AddAndListShowRecordsInDirectoryOrder)
{
    addFile("A.TXT", "abc");
    addFile("art/ZEROS.BIN", std::string(100000, '\0'));
    ASSERT_EQ(runCli({"add", archive, scratch / "src/A.TXT"}).exitCode, 0);
    ASSERT_EQ(runCli({"add", archive, "--to", "data/", scratch / "src/art/ZEROS.BIN"}).exitCode, 0);
    ASSERT_EQ(runCli({"add", archive, "--to", "mod\\x", "--from", scratch / "src/"}).exitCode, 0);

    const CliRun all = runCli({"list", archive});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.err.empty()) << all.err;
    // Packed size of the zeros depends on zlib; read it back from the listing.
    const std::string zerosHead = "data\\ZEROS.BIN\tPacked\t100000\t";
    const auto zerosLine = all.out.find(zerosHead);
    ASSERT_NE(zerosLine, std::string::npos) << all.out;
    const auto packedAt = zerosLine + zerosHead.size();
    const std::string zerosPacked = all.out.substr(packedAt, all.out.find('\t', packedAt) - packedAt);
    const unsigned long zerosEnd = 3 + std::stoul(zerosPacked);
    const std::string expected = "A.TXT\tNormal\t3\t3\t0\n"
                                 "data\\ZEROS.BIN\tPacked\t100000\t"
        + zerosPacked + "\t3\n";
    EXPECT_EQ(all.out.substr(0, expected.size()), expected);
    EXPECT_NE(all.out.find("mod\\x\\A.TXT\tNormal\t3\t3\t" + std::to_string(zerosEnd) + "\n"), std::string::npos);
    EXPECT_NE(all.out.find("mod\\x\\art\\ZEROS.BIN\tPacked\t100000\t"), std::string::npos);

    const CliRun prefixed = runCli({"list", archive, "mod/x/art"});
    EXPECT_EQ(prefixed.out.rfind("mod\\x\\art\\ZEROS.BIN\tPacked\t100000\t", 0), 0u) << prefixed.out;
    EXPECT_EQ(std::count(prefixed.out.begin(), prefixed.out.end(), '\n'), 1);
}

TEST_F(CliTest, ExtractWritesEverythingOrTheNamedItems)
{
    addFile("A.TXT", "abc");
    addFile("art/critters/X.FRM", std::string(70000, 'x'));
    addFile("art/critters2/Y.FRM", "y");
    ASSERT_EQ(runCli({"add", archive, "--from", scratch / "src"}).exitCode, 0);

    ASSERT_EQ(runCli({"extract", archive, scratch / "all"}).exitCode, 0);
    EXPECT_EQ(readFile(scratch.path() / "all/A.TXT"), "abc");
    EXPECT_EQ(readFile(scratch.path() / "all/art/critters/X.FRM"), std::string(70000, 'x'));
    EXPECT_EQ(readFile(scratch.path() / "all/art/critters2/Y.FRM"), "y");

    // A folder item without a trailing separator also takes folders that begin alike.
    ASSERT_EQ(runCli({"extract", archive, scratch / "some/", "art/critters", "A.TXT"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "some/art/critters/X.FRM"));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "some/art/critters2/Y.FRM"));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "some/A.TXT"));

    ASSERT_EQ(runCli({"extract", archive, scratch / "one", "art\\critters\\"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "one/art/critters/X.FRM"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "one/art/critters2"));
}

TEST_F(CliTest, EngineErrorsGoToStderrWithExitOne)
{
    writeFile(scratch / "short.dat", "1234567");
    writeFile(scratch / "other.dat", "this is not an archive at all");
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case cases[] = {
        {{"list", scratch / "missing.dat"}, "Cannot open file.\n"},
        {{"list", scratch / "short.dat"}, "File invalid or truncated.\n"},
        {{"check", scratch / "other.dat"}, "This file not supported.\n"},
        {{"add", archive, scratch / "no-such-file"}, "Cannot open file.\n"},
        {{"create", scratch / "no-such-folder/new.dat"}, "Cannot create output file.\n"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(c.args);
        EXPECT_EQ(run.err, c.message) << ::testing::PrintToString(c.args);
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(CliTest, ArchiveHeldByAnotherCrateviewCannotBeOpened)
{
    SilentHost host;
    auto holder = std::make_unique<TDatFile>(archive, 1, host);
    ASSERT_FALSE(holder->ErrorPending);
    const CliRun run = runCli({"list", archive});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot open file.\n");
    holder.reset();
    EXPECT_EQ(runCli({"list", archive}).exitCode, 0);
}

TEST_F(CliTest, CheckFindsDamagedBodiesAndAcceptsAMissingChecksum)
{
    addFile("GOOD.TXT", std::string(5000, 'g'));
    addFile("BAD.TXT", std::string(5000, 'b'));
    ASSERT_EQ(runCli({"add", archive, scratch / "src/GOOD.TXT", scratch / "src/BAD.TXT"}).exitCode, 0);
    const CliRun clean = runCli({"check", archive});
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_EQ(clean.out, "");

    // Both bodies end in their Adler-32 trailer: zero GOOD's (no checksum
    // stored, as real patch archives do) and flip one bit of BAD's.
    std::string bytes = readFile(archive);
    const std::string listing = runCli({"list", archive}).out;
    auto bodyEnd = [&](const std::string &name) {
        std::istringstream line(listing.substr(listing.find(name)));
        std::string n, type, real, packed, offset;
        line >> n >> type >> real >> packed >> offset;
        return std::stoul(offset) + std::stoul(packed);
    };
    bytes.replace(bodyEnd("GOOD.TXT") - 4, 4, std::string(4, '\0'));
    bytes[bodyEnd("BAD.TXT") - 1] ^= 1;
    writeFile(archive, bytes);

    const CliRun damaged = runCli({"check", archive});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(damaged.out.find("GOOD.TXT"), std::string::npos) << damaged.out;
    EXPECT_EQ(damaged.out.rfind("BAD.TXT: ", 0), 0u) << damaged.out;

    const CliRun good = runCli({"extract", archive, scratch / "good", "GOOD.TXT"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(readFile(scratch.path() / "good/GOOD.TXT"), std::string(5000, 'g'));
    const CliRun bad = runCli({"extract", archive, scratch / "bad", "BAD.TXT"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "Fatal error.\n");
    EXPECT_EQ(std::filesystem::file_size(scratch.path() / "bad/BAD.TXT"), 5000u);
}

TEST_F(CliTest, EntriesLeadingOutsideTheDestinationAreReportedNotWritten)
{
    addFile("AB.TXT", "evil");
    addFile("OK.TXT", "fine");
    ASSERT_EQ(runCli({"add", archive, scratch / "src/AB.TXT", scratch / "src/OK.TXT"}).exitCode, 0);
    patchFile(archive, "AB.TXT", "..\\ESC");
    const CliRun run = runCli({"extract", archive, scratch / "dest"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("..\\ESC"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "ESC"));
    EXPECT_EQ(readFile(scratch.path() / "dest/OK.TXT"), "fine");
}

} // namespace
