// The command line as a script meets it: what each command line exits with
// and what it says. A usage error names what was wrong in one line and points
// to --help; nothing that starts with '-' is taken for a file; a failure is
// never reported as success.

#include "archivebuilder.h"
#include "runcli.h"
#include "testfiles.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Runs command lines through runCli and checks the exit status, the text on stdout or stderr and
// the files left on disk. The table test expands placeholders in each row, runs the rows in order
// against one scratch folder, and compares the archive and the text file with their first contents
// only after the last row, so no row may alter either. The other two tests cover the help of
// single commands and the rule that create leaves an existing file alone without --force. Status 1
// is a failed operation, 2 a command line wrong in itself.
enum class Stream { Out, Err };

// The fragment may stand anywhere in the chosen stream. The arguments leave out the program name,
// so an empty list is the bare command, which must answer that COMMAND is missing.
struct Case {
    std::vector<std::string> args;
    int exitCode;
    Stream stream;
    std::string fragment;
};

// "@dat", "@txt" and "@dir" in an argument or fragment stand for the
// fixture's archive, its text file and its folder.
std::string expanded(std::string text, const ScratchFolder &scratch)
{
    for (const auto &[mark, path] : {std::pair<std::string, std::string>{"@dat", scratch.at("game.dat")},
             {"@txt", scratch.at("notes.txt")}, {"@dir", scratch.path()}}) {
        // The search goes on behind the inserted path, so a path that holds its own mark cannot
        // keep the loop running for ever. With the folder at /tmp/s, "@dir/new.dat" becomes
        // "/tmp/s/new.dat" and the next search starts at index 6.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + path.size()))
            text.replace(at, mark.size(), path);
    }
    return text;
}

TEST(CliCommandLine, ExitStatusAndMessageOfEachCommandLine)
{
    ScratchFolder scratch;
    // "items" is five bytes and stored as it is, which gives the two 5s in the expected list line.
    ArchiveBuilder()
        .stored("PROTO\\ITEMS\\ITEMS.LST", "items")
        .stored("TEXT\\ENGLISH\\DIALOG\\BCBaiker.msg", "{100}{}{Hi.}")
        .writeTo(scratch.at("game.dat"));
    writeFile(scratch.at("notes.txt"), "notes");
    const std::string archiveBefore = readFile(scratch.at("game.dat"));

    // Rows share the folder, so one that wrote where it should not could disturb those after it.
    // Only the last row makes out/, which the check after the loop reads; the earlier extract to
    // the same place is refused for its doubled --force.
    const Case cases[] = {
        // Help, version and usage errors.
        {{"--help"}, 0, Stream::Out, "Usage: crateview-cli COMMAND ARGUMENTS\n"},
        {{"--version"}, 0, Stream::Out, "crateview-cli " CRATEVIEW_VERSION "\n"},
        {{"create", "--help"}, 0, Stream::Out, "Usage: crateview-cli create [--force] ARCHIVE\n"},
        {{"create", "-h"}, 0, Stream::Out, "Usage: crateview-cli create [--force] ARCHIVE\n"},
        {{"list", "@dat", "--help"}, 0, Stream::Out, "Usage: crateview-cli list [--json] ARCHIVE [PREFIX]\n"},
        {{}, 2, Stream::Err, "missing COMMAND\nTry 'crateview-cli --help'.\n"},
        {{"bogus", "@dat"}, 2, Stream::Err, "bogus: no such command\nTry 'crateview-cli --help'.\n"},
        {{"--verbose"}, 2, Stream::Err, "--verbose: no such option\nTry 'crateview-cli --help'.\n"},
        {{"list"}, 2, Stream::Err, "missing ARCHIVE\nTry 'crateview-cli list --help'.\n"},
        {{"sync", "@dat"}, 2, Stream::Err, "missing DIR\nTry 'crateview-cli sync --help'.\n"},
        {{"sync", "@dat", "d", "--to"}, 2, Stream::Err, "--to: FOLDER missing\nTry 'crateview-cli sync --help'.\n"},
        {{"diff", "@dat"}, 2, Stream::Err, "missing B\nTry 'crateview-cli diff --help'.\n"},
        {{"diff", "@dat", "@dat", "P", "extra"}, 2, Stream::Err, "extra: unexpected argument\n"},
        {{"grep", "@dat", "x", "--encoding"}, 2, Stream::Err, "--encoding: NAME missing\n"},
        {{"cat", "@dat", "NOPE"}, 1, Stream::Err, "Nothing in the archive is named NOPE.\n"},
        {{"list", "--json", "@dat", "NOPE"}, 1, Stream::Err, "Nothing in the archive begins with NOPE.\n"},
        {{"create", "-x", "@dir/new.dat"}, 2, Stream::Err, "-x: no such option\nTry 'crateview-cli create --help'.\n"},
        {{"check", "--force", "@dat"}, 2, Stream::Err, "--force: no such option\n"},
        {{"compact", "@dat", "-v"}, 2, Stream::Err, "-v: no such option\n"},
        {{"create", "@dir/a.dat", "@dir/b.dat"}, 2, Stream::Err, "@dir/b.dat: unexpected argument\n"},
        {{"extract", "@dat"}, 2, Stream::Err, "missing DEST\nTry 'crateview-cli extract --help'.\n"},
        {{"extract", "--force", "--force", "@dat", "@dir/out"}, 2, Stream::Err, "--force: given twice\n"},
        {{"add", "@dat"}, 2, Stream::Err, "missing FILE, --from DIR or --from-archive OTHER\n"},
        {{"add", "@dat", "--to"}, 2, Stream::Err, "--to: FOLDER missing\n"},
        {{"add", "@dat", "--from-archive"}, 2, Stream::Err, "--from-archive: OTHER missing\n"},
        {{"add", "@dat", "--from-archive", ""}, 2, Stream::Err, "--from-archive: OTHER missing\n"},
        {{"add", "@dat", "--from", "@dir", "@txt"}, 2, Stream::Err, "give one of them\n"},
        {{"add", "@dat", "--from-archive", "@dat", "@txt"}, 2, Stream::Err, "give one of them\n"},
        {{"add", "@dat", "--from-archive", "@dat", "--from", "@dir"}, 2, Stream::Err, "give one of them\n"},
        {{"delete", "@dat"}, 2, Stream::Err, "missing ITEM\n"},
        {{"rename", "@dat", "x"}, 2, Stream::Err, "missing TO\n"},
        {{"rename", "@dat", "x", "y", "z"}, 2, Stream::Err, "z: unexpected argument\n"},
        {{"compact"}, 2, Stream::Err, "missing ARCHIVE\n"},
        {{"msg", "@txt", "--encoding", "cp1250"}, 2, Stream::Err,
            "--encoding cp1250: unknown encoding; one of Windows-1250, Windows-1251, Windows-1252, CP866, Big5, GBK, "
            "UTF-8, guess\nTry 'crateview-cli msg --help'.\n"},
        {{"msg", "@txt", "--encoding", "Levaja"}, 2, Stream::Err, "--encoding Levaja: a code table; give --table"},
        {{"msg", "@txt", "--table", "Big5"}, 2, Stream::Err, "--table Big5: no code table; one of Levaja, Fargus\n"},
        {{"frm", "@txt", "out.gif"}, 2, Stream::Err, "out.gif: OUT must end in .bmp or .png\n"},
        {{"frm", "@txt", "@dir/o.png", "--direction", "7"}, 2, Stream::Err, "--direction 7: 0 to 5\n"},
        {{"frm", "@txt", "@dir/o.png", "--frame", "x"}, 2, Stream::Err, "--frame x: 0 to 65535\n"},
        // `--` ends the options: what follows is an operand, whatever it begins with.
        {{"list", "--", "-x.dat"}, 1, Stream::Err, "-x.dat: No such file or directory\n"},
        // Failures that used to pass for success.
        {{"create", "@dat"}, 1, Stream::Err, "@dat exists; --force replaces it\n"},
        {{"create", "@txt"}, 1, Stream::Err, "@txt exists; --force replaces it\n"},
        {{"add", "@dat", "--from", "@dir/no/such/dir"}, 1, Stream::Err,
            "Cannot open folder.\n@dir/no/such/dir: No such file or directory\n"},
        {{"add", "@dat", "--from", "@txt"}, 1, Stream::Err, "Cannot open folder.\n@txt: Not a directory\n"},
        {{"list", "@dat", "NOPE"}, 1, Stream::Err, "Nothing in the archive begins with NOPE.\n"},
        // Names are matched as the game matches them.
        {{"list", "@dat", "proto"}, 0, Stream::Out, "PROTO\\ITEMS\\ITEMS.LST\tNormal\t5\t5\t0\n"},
        {{"list", "@dat", "text/english/dialog/bcbaiker"}, 0, Stream::Out, "TEXT\\ENGLISH\\DIALOG\\BCBaiker.msg\t"},
        {{"extract", "@dat", "@dir/out", "text/english/dialog/bcbaiker.msg"}, 0, Stream::Err, ""},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args;
        for (const std::string &arg : c.args)
            args.push_back(expanded(arg, scratch));
        const CliRun run = runCli(args);
        const std::string what = ::testing::PrintToString(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.err;
        const std::string &stream = c.stream == Stream::Out ? run.out : run.err;
        // Messages name real paths, so the fragment needs the same expansion as the arguments:
        // "@txt exists" is matched with the full path of notes.txt.
        EXPECT_NE(stream.find(expanded(c.fragment, scratch)), std::string::npos) << what << "\n" << stream;
        // A usage error says what was wrong, not the whole help.
        if (c.exitCode == 2) {
            // The two line ends belong to the message and the --help hint. Rows whose fragment
            // gives only the message are held to the second line here as well.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << what << "\n" << run.err;
        }
    }
    EXPECT_EQ(readFile(scratch.at("game.dat")), archiveBefore);
    EXPECT_EQ(readFile(scratch.at("notes.txt")), "notes");
    // The request was in lower case with slashes, yet the file must appear under the stored
    // spelling, with each backslash of the name turned into a folder.
    EXPECT_EQ(readFile(scratch.at("out/TEXT/ENGLISH/DIALOG/BCBaiker.msg")), "{100}{}{Hi.}");
    // A wrong parse would create these: create taking --help, -h or -x for the archive, or acting
    // on its first operand before it refuses the rest. A bare name would land in the working
    // directory, so that is looked at besides the scratch folder.
    for (const char *stray : {"--help", "-h", "-x", "new.dat", "a.dat"}) {
        EXPECT_FALSE(fileExists(stray)) << stray;
        EXPECT_FALSE(fileExists(scratch.at(stray))) << stray;
    }
}

TEST(CliCommandLine, EveryCommandTakesHelp)
{
    for (const char *command : {"create", "list", "cat", "extract", "add", "delete", "rename", "compact", "sync",
             "diff", "check", "msg", "grep", "frm"}) {
        const CliRun run = runCli({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // space after the command keeps a longer name from passing for it.
        EXPECT_EQ(run.out.rfind(std::string("Usage: crateview-cli ") + command + " ", 0), 0u) << run.out;
        EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), 12) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

TEST(CliCommandLine, CreateReplacesAFileOnlyWhenForced)
{
    ScratchFolder scratch;
    const std::string archive = scratch.at("full.dat");
    ArchiveBuilder().stored("A.TXT", "a").stored("B.TXT", "b").writeTo(archive);
    const std::string before = readFile(archive);
    // Wine makes no symbolic links: the link's part is left out there.
    std::error_code noLink;
    // The link's target does not exist. The overload with an error code reports failure instead of
    // throwing, and noLink then switches the link's checks off.
    std::filesystem::create_symlink(scratch.at("nowhere.dat"), scratch.at("link.dat"), noLink);

    EXPECT_EQ(runCli({"create", archive}).exitCode, 1);
    EXPECT_EQ(readFile(archive), before);
    if (!noLink) {
        // An existence test that follows the link finds nothing there, and create would then write
        // through it and make nowhere.dat. The link itself has to count as an existing file.
        EXPECT_EQ(runCli({"create", scratch.at("link.dat")}).exitCode, 1);
        EXPECT_FALSE(fileExists(scratch.at("nowhere.dat")));
    }

    EXPECT_EQ(runCli({"create", "--force", archive}).exitCode, 0);
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string. Equality also shows that nothing of the old archive is left behind these 12
    // bytes.
    EXPECT_EQ(readFile(archive), std::string("\0\0\0\0\x04\0\0\0\x0c\0\0\0", 12));
    EXPECT_EQ(runCli({"create", "--", scratch.at("new.dat")}).exitCode, 0);
    EXPECT_TRUE(fileExists(scratch.at("new.dat")));
}

} // namespace
