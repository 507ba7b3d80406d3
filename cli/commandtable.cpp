/*
 * Turns the words after a command's name into a call of the function that does the work. One table
 * describes each command: its help text, options, operand names, the number of operands needed and
 * a runner. runCommand parses and counts against that table entry, then calls the runner, which
 * checks what the table cannot express, such as options that exclude each other, and passes plain
 * values on. The help texts are built from the same table, and each refusal goes through
 * usageError, so it ends with exit code 2.
 */
#include "cli/commandtable.h"

#include "cli/commands.h"
#include "cli/terminaltext.h"
#include "cli/viewercommands.h"
#include "viewers/textencoding.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace cli {

namespace {

// The text starts right after the opening parenthesis, so the help has no blank first line, and it
// ends in a newline so that programHelp can append the first synopsis directly.
const char ProgramUsage[] = R"(Usage: crateview-cli COMMAND ARGUMENTS
       crateview-cli COMMAND --help
       crateview-cli --version

Commands:
)";

// Begins with a newline, which leaves a blank line between the last command's description and
// these rules.
const char CommonRules[] = R"(
Every command takes --help. Options may come before, between or after the
operands; -- ends the options, so an operand after it may begin with -.
Archive paths (PREFIX, ITEM, FOLDER, FROM, TO) may be written with / or \.
Names are matched as the game matches them: letters in either case, / or \.
Where an archive holds names that differ only in case, a PREFIX or ITEM
spelled as one of them is matched as spelled.
Archives are written in the game's order, and a file added under a name the
archive already holds (in either case) replaces that entry.
Exit status: 0 done, 1 an error or a problem found, 2 a usage error, 130
interrupted.
)";

// The name of the operand at `index`, for saying that it is missing.
std::string operandName(const Command &command, std::size_t index)
{
    // Needs a command with at least one operand name, since size() - 1 would wrap around for none.
    // The index is held to the last name, so a missing repeat is called by the repeating operand's
    // name.
    std::string_view name = command.operands[std::min(index, command.operands.size() - 1)];
    // The dots only mark repetition and are not part of the name: "delete a.dat" has one operand,
    // index 1 is "ITEM...", and the user reads "missing ITEM".
    if (name.ends_with("..."))
        name.remove_suffix(3);
    return std::string(name);
}

bool repeatsLast(const Command &command)
{
    // The empty test comes first because back() must not be called on an empty vector.
    return !command.operands.empty() && command.operands.back().ends_with("...");
}

// Gives a whole number from 0 to `max`, or nothing for any other text. Signs, spaces and trailing
// letters are refused, not skipped.
std::optional<int> parseNumber(const std::string &text, int max)
{
    // At most nine digits are let through, so the largest value is 999999999. That fits a 32-bit
    // int, and std::stoi below cannot throw. Leading zeros count as digits: "007" gives 7, but ten
    // zeros are refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    return value <= max ? std::optional<int>(value) : std::nullopt;
}

// An option as the user gave it, for the error about its value.
std::string withValue(std::string_view option, const std::string &value)
{
    return std::string(option) + " " + value;
}

int runCreate(const Command &, const Arguments &arguments)
{
    return createArchive(arguments.operands[0], arguments.has("--force"));
}

int runList(const Command &, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    // Only the archive is required, so the second operand is looked at only when it was given. An
    // empty prefix stands for every entry.
    return listArchive(operands[0], operands.size() > 1 ? operands[1] : std::string(),
        arguments.has("--json") ? ListFormat::Json : ListFormat::Tabs);
}

int runCat(const Command &, const Arguments &arguments)
{
    return catEntry(arguments.operands[0], arguments.operands[1]);
}

int runDiff(const Command &, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    // The table requires two operands and allows three, so the first two can be indexed directly
    // and only the prefix needs a test.
    return diffArchives(
        operands[0], operands[1], operands.size() > 2 ? operands[2] : std::string(), arguments.has("--same"));
}

int runExtract(const Command &, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    // Everything after the archive and the destination is an item. The two required operands keep
    // begin() + 2 within the vector; with exactly two the list is empty, which asks for all
    // entries.
    return extractArchive(operands[0], operands[1], {operands.begin() + 2, operands.end()}, arguments.has("--force"));
}

int runAdd(const Command &command, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    // The table requires only ARCHIVE, as FILE may be replaced by an option. This list may
    // therefore be empty, and the count of sources below decides whether that is an error.
    const std::vector<std::string> files(operands.begin() + 1, operands.end());
    // Exactly one kind of source: files, a folder or an archive.
    const int sources = int(!files.empty()) + int(arguments.has("--from")) + int(arguments.has("--from-archive"));
    // Neither case can be caught by counting operands in runCommand: "add a.dat" gives 0 sources,
    // and "add a.dat x.txt --from dir" gives 2.
    if (sources == 0)
        return usageError(command.name, "missing FILE, --from DIR or --from-archive OTHER");
    if (sources > 1)
        return usageError(command.name, "FILE, --from DIR and --from-archive OTHER: give one of them");
    const std::string toFolder = arguments.value("--to");
    if (arguments.has("--from-archive"))
        return addFromArchive(operands[0], toFolder, arguments.value("--from-archive"));
    // Reached with either files or --from, never both. addToArchive tells them apart by whether
    // the folder is empty.
    return addToArchive(operands[0], toFolder, arguments.value("--from"), files);
}

int runDelete(const Command &, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    // The list holds at least one item here, because the table requires two operands for this
    // command.
    return deleteEntries(operands[0], {operands.begin() + 1, operands.end()});
}

int runRename(const Command &, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    return renameEntry(operands[0], operands[1], operands[2]);
}

int runCompact(const Command &, const Arguments &arguments)
{
    return compactArchive(arguments.operands[0]);
}

int runSync(const Command &, const Arguments &arguments)
{
    // The options are copied over without checking one against another; how --dry-run, --delete
    // and --compact act together is up to syncFolder.
    SyncOptions options;
    options.archive = arguments.operands[0];
    options.folder = arguments.operands[1];
    options.toFolder = arguments.value("--to");
    options.deleteMissing = arguments.has("--delete");
    options.dryRun = arguments.has("--dry-run");
    options.compact = arguments.has("--compact");
    return syncFolder(options);
}

int runCheck(const Command &, const Arguments &arguments)
{
    return checkArchive(arguments.operands[0]);
}

int runGame(const Command &command, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    GameOptions options;
    options.gameFolder = operands[0];
    const std::string &action = operands[1];
    // The actions that read a third operand. The table allows ARG for the command as a whole, so
    // the difference between actions has to be settled here.
    const bool takesArgument = action == "list" || action == "which";
    if (action == "list")
        options.action = GameAction::List;
    else if (action == "which")
        options.action = GameAction::Which;
    else if (action == "sources")
        options.action = GameAction::Sources;
    else if (action == "unfound")
        options.action = GameAction::Unfound;
    else
        return usageError(command.name, action + ": unknown action; one of list, which, sources, unfound");
    // Tested after the action is known to be valid, so "game dir foo bar" complains about foo and
    // not about bar.
    if (operands.size() > 2 && !takesArgument)
        return usageError(command.name, operands[2] + ": unexpected argument");
    // A name is essential to which, while list does without: its argument then stays empty and,
    // being a prefix, covers every name.
    if (action == "which" && operands.size() < 3)
        return usageError(command.name, "missing NAME");
    if (operands.size() > 2)
        options.argument = operands[2];
    // Without the option the profile stays unset, which gameCommand takes as a request to use the
    // one the folder suggests. An unknown name is refused and does not fall back to that
    // suggestion.
    if (arguments.has("--profile")) {
        const std::string name = arguments.value("--profile");
        options.profile = gamesources::profileByName(name);
        if (!options.profile)
            return usageError(command.name,
                withValue("--profile", name) + ": unknown profile; one of sfall, ce, community, original, fallout1");
    }
    return gameCommand(options);
}

// The names --encoding takes, as its error lists them.
std::string encodingNames()
{
    std::string names;
    // Relies on the enumerators running from 0 to TextEncodingCount - 1 without gaps. A new
    // encoding that is no code table then shows up in the error texts by itself.
    for (int i = 0; i < crateview::TextEncodingCount; ++i) {
        const auto encoding = static_cast<crateview::TextEncoding>(i);
        // Code tables are left out because msg takes them through --table; runGrep, which accepts
        // them, puts their names in front itself. Guess is held back so that it closes the list
        // without a trailing comma.
        if (!crateview::isCodeTable(encoding) && encoding != crateview::TextEncoding::Guess)
            names += std::string(crateview::encodingName(encoding)) + ", ";
    }
    return names + "guess";
}

// A code table and an encoding end up as the same type, but each option accepts only its own sort.
// With neither option the file is read with the Levaja table.
int runMsg(const Command &command, const Arguments &arguments)
{
    const std::string &file = arguments.operands[0];
    if (arguments.has("--table") && arguments.has("--encoding"))
        return usageError(command.name, "--table and --encoding: give one of them");
    if (arguments.has("--table")) {
        const std::string name = arguments.value("--table");
        const auto table = crateview::encodingByName(name);
        // The first half catches names that are unknown, the second names that are known but
        // belong to --encoding, such as CP866. Both get the same message.
        if (!table || !crateview::isCodeTable(*table))
            return usageError(command.name, withValue("--table", name) + ": no code table; one of Levaja, Fargus");
        return printMsg(file, *table);
    }
    if (arguments.has("--encoding")) {
        const std::string name = arguments.value("--encoding");
        const auto encoding = crateview::encodingByName(name);
        // Asked before the test for unknown names, so that a table's name given to the wrong
        // option is answered with the option to use: "--encoding Fargus: a code table; give
        // --table Fargus".
        if (encoding && crateview::isCodeTable(*encoding))
            return usageError(command.name, withValue("--encoding", name) + ": a code table; give --table " + name);
        if (!encoding)
            return usageError(
                command.name, withValue("--encoding", name) + ": unknown encoding; one of " + encodingNames());
        return printMsg(file, *encoding);
    }
    return printMsg(file, crateview::TextEncoding::Levaja);
}

int runGrep(const Command &command, const Arguments &arguments)
{
    const auto &operands = arguments.operands;
    // runCommand counts an empty string as a given operand, so a TEXT of "" gets this far and has
    // to be refused here.
    if (operands[1].empty())
        return usageError(command.name, "TEXT must not be empty");
    // The starting value differs from msg: without --encoding the lines are decoded by guess, not
    // with Levaja. Code tables are accepted here too, as this command has no --table.
    auto encoding = crateview::TextEncoding::Guess;
    if (arguments.has("--encoding")) {
        const std::string name = arguments.value("--encoding");
        const auto named = crateview::encodingByName(name);
        if (!named)
            return usageError(command.name,
                withValue("--encoding", name) + ": unknown encoding; one of Levaja, Fargus, " + encodingNames());
        encoding = *named;
    }
    return grepArchive(operands[0], operands[1], operands.size() > 2 ? operands[2] : std::string(), encoding);
}

int runFrm(const Command &command, const Arguments &arguments)
{
    const std::string &out = arguments.operands[1];
    // The ending of OUT selects the picture format, so it is settled before any option is looked
    // at. The kind is needed again below for --transparent.
    const PictureKind kind = pictureKindOf(out);
    if (kind == PictureKind::None)
        return usageError(command.name, out + ": OUT must end in .bmp or .png");
    FrmOptions options;
    if (arguments.has("--direction")) {
        // `direction` and `frame` stay empty when their option is absent, which is not the same as
        // 0. After parsing, empty can only mean a refused value: "--direction 5" gives 5,
        // "--direction 6" gives nothing and ends in the error.
        options.direction = parseNumber(arguments.value("--direction"), 5);
        if (!options.direction)
            return usageError(command.name, withValue("--direction", arguments.value("--direction")) + ": 0 to 5");
    }
    if (arguments.has("--frame")) {
        options.frame = parseNumber(arguments.value("--frame"), 65535);
        if (!options.frame)
            return usageError(command.name, withValue("--frame", arguments.value("--frame")) + ": 0 to 65535");
    }
    options.palette = arguments.value("--palette");
    options.sheet = arguments.has("--sheet");
    options.transparent = arguments.has("--transparent");
    // Works on the parsed values, so an invalid --direction next to --sheet is reported for its
    // value first.
    if (options.sheet && (options.direction || options.frame))
        return usageError(command.name, "--sheet holds every frame: it takes no --direction or --frame");
    if (options.transparent && kind != PictureKind::Png)
        return usageError(command.name, "--transparent: a BMP has no transparency; OUT must end in .png");
    return convertFrm(arguments.operands[0], out, options);
}

int runAcm(const Command &command, const Arguments &arguments)
{
    const std::string &out = arguments.operands[1];
    // Left empty without --channels, so that convertAcm can tell "not said" from a choice of 1 or
    // 2.
    std::optional<int> channels;
    if (arguments.has("--channels")) {
        channels = parseNumber(arguments.value("--channels"), 2);
        // parseNumber only has an upper limit and lets 0 through, so zero channels is refused
        // separately.
        if (!channels || *channels == 0)
            return usageError(command.name, withValue("--channels", arguments.value("--channels")) + ": 1 or 2");
    }
    return convertAcm(arguments.operands[0], out, channels);
}

} // namespace

// Each entry fills Command's fields in their declared order: name, synopses, about, options,
// operands, required, run. The runners index their operands on the strength of `required`, so
// lowering it needs a matching test in the runner. The order of the entries is the order of the
// program's help.
const std::vector<Command> &commandTable()
{
    // Built on the first call and kept until the program ends. That is why findCommand may hand
    // out pointers into it, and the string_views may point at the literals.
    static const std::vector<Command> commands = {
        {"create", {"create [--force] ARCHIVE"},
            "create an empty archive; an existing file of that name is refused\n"
            "unless --force replaces it",
            {{"--force"}}, {"ARCHIVE"}, 1, runCreate},
        {"list", {"list [--json] ARCHIVE [PREFIX]"},
            "name, type, real size, packed size and offset of each entry whose name\n"
            "begins with PREFIX, tab-separated; a PREFIX that no name begins with\n"
            "exits 1; --json prints one object per line instead: {\"name\", \"type\",\n"
            "\"realSize\", \"packedSize\", \"offset\"}, a name's bytes that are no\n"
            "valid UTF-8 written as \\udcXX (Python's surrogateescape)",
            {{"--json"}}, {"ARCHIVE", "PREFIX"}, 1, runList},
        {"cat", {"cat ARCHIVE NAME"}, "write the content of the entry NAME to standard output", {}, {"ARCHIVE", "NAME"},
            2, runCat},
        {"extract", {"extract [--force] ARCHIVE DEST [ITEM...]"},
            "extract the items (all entries when none) below DEST; an ITEM takes\n"
            "every entry whose name begins with it (DATA\\A1 also takes DATA\\A10),\n"
            "so end a folder with \\; an ITEM that no name begins with exits 1;\n"
            "--force extracts even when DEST seems to lack the room",
            {{"--force"}}, {"ARCHIVE", "DEST", "ITEM..."}, 2, runExtract},
        {"add",
            {"add ARCHIVE [--to FOLDER] FILE...", "add ARCHIVE [--to FOLDER] --from DIR",
                "add ARCHIVE [--to FOLDER] --from-archive OTHER"},
            "add files into FOLDER (the root when omitted); --from adds every file\n"
            "below DIR, keeping its path below DIR; --from-archive adds every entry\n"
            "of the archive OTHER (Fallout 2 or 1), keeping its folders, and only\n"
            "reads OTHER",
            {{"--to", "FOLDER", true}, {"--from", "DIR"}, {"--from-archive", "OTHER"}}, {"ARCHIVE", "FILE..."}, 1,
            runAdd},
        {"delete", {"delete ARCHIVE ITEM..."}, "remove the entries named: files, or folders with all below them", {},
            {"ARCHIVE", "ITEM..."}, 2, runDelete},
        {"rename", {"rename ARCHIVE FROM TO"}, "rename an entry, or move every entry below folder FROM to TO", {},
            {"ARCHIVE", "FROM", "TO"}, 3, runRename},
        {"compact", {"compact ARCHIVE"}, "rewrite the archive without the bytes no entry uses", {}, {"ARCHIVE"}, 1,
            runCompact},
        {"sync", {"sync ARCHIVE DIR [--to FOLDER] [--delete] [--dry-run] [--compact]"},
            "import every file below DIR whose bytes differ from the entry of the\n"
            "same path below FOLDER (the root when omitted), or that has none;\n"
            "files equal to their entry are only read; --delete also removes the\n"
            "entries below FOLDER that no file stands for; prints + added,\n"
            "~ replaced and - deleted, one line each, and a summary; --dry-run\n"
            "prints the same and writes nothing; --compact compacts afterwards\n"
            "when at least a quarter of the archive's bytes are unused",
            {{"--to", "FOLDER", true}, {"--delete"}, {"--dry-run"}, {"--compact"}}, {"ARCHIVE", "DIR"}, 2, runSync},
        {"diff", {"diff A B [PREFIX] [--same]"},
            "compare the entries whose names begin with PREFIX: - only in A, + only\n"
            "in B, ~ in both with different content, and with --same = in both\n"
            "with the same content; content is compared once extracted, so a body\n"
            "compressed anew is the same; A and B may be Fallout 2 or 1 archives;\n"
            "exits 1 when anything differs",
            {{"--same"}}, {"A", "B", "PREFIX"}, 2, runDiff},
        {"game",
            {"game GAMEDIR list [PREFIX] [--profile P]", "game GAMEDIR which NAME [--profile P]",
                "game GAMEDIR sources [--profile P]", "game GAMEDIR unfound [--profile P]"},
            "read a game install as the game does: its archives and folders in\n"
            "the order the profile P walks them (sfall, ce, community, original,\n"
            "fallout1; guessed from the folder when omitted), names compared as the\n"
            "game compares them and loose files matched in either case; list prints\n"
            "name, serving source and how many lower sources hold the name too,\n"
            "tab-separated; which prints every source holding NAME, the serving one\n"
            "first, and exits 1 when none does; sources prints the profile and its\n"
            "sources, the top one first; unfound prints name, source and why, for\n"
            "each entry that is there but that the game will not find",
            {{"--profile", "P"}}, {"GAMEDIR", "ACTION", "ARG"}, 2, runGame},
        {"check", {"check ARCHIVE"},
            "read every entry back, search the directory as the game does, and\n"
            "print each problem found",
            {}, {"ARCHIVE"}, 1, runCheck},
        {"msg", {"msg FILE [--table Levaja|Fargus | --encoding NAME | --encoding guess]"},
            "print the rows of a .msg file: value, value 2 and text, tab-separated,\n"
            "as UTF-8 (code table Levaja when omitted); NAME: Windows-1250,\n"
            "Windows-1251, Windows-1252, CP866, Big5, GBK or UTF-8; guess picks one\n"
            "from the file's bytes; FILE may be ARCHIVE::NAME, an entry of ARCHIVE",
            {{"--table", "NAME"}, {"--encoding", "NAME"}}, {"FILE"}, 1, runMsg},
        {"grep", {"grep ARCHIVE TEXT [PREFIX] [--encoding NAME]"},
            "print name, line number and line, tab-separated, of every line that\n"
            "holds TEXT, in any case, in the text entries (.msg, .txt, .lst, .ssl,\n"
            ".cfg, .ini, .gam, .sve, .h) whose names begin with PREFIX; the lines\n"
            "are decoded with NAME (as msg takes it, or Levaja or Fargus), or with\n"
            "the guess when omitted; exits 1 when no line matched",
            {{"--encoding", "NAME"}}, {"ARCHIVE", "TEXT", "PREFIX"}, 2, runGrep},
        {"frm", {"frm FILE OUT [--direction D] [--frame N] [--sheet] [--palette PAL] [--transparent]"},
            "write a frame of a .frm (or .fr0-.fr5) file as OUT.bmp or OUT.png:\n"
            "without options the first frame as it follows the header; D 0-5 and N\n"
            "from 0 choose another; --sheet writes every frame of every direction, a\n"
            "row per direction; PAL is a .pal file instead of the built-in palette;\n"
            "--transparent makes colour 0 transparent (PNG only); FILE and PAL may\n"
            "be ARCHIVE::NAME, an entry of ARCHIVE",
            {{"--direction", "D"}, {"--frame", "N"}, {"--sheet"}, {"--palette", "PAL"}, {"--transparent"}},
            {"FILE", "OUT"}, 2, runFrm},
        {"acm", {"acm INPUT OUT.wav [--channels 1|2]"},
            "write the ACM audio INPUT as a 16-bit PCM WAV file and print its\n"
            "duration, channels and rate; the header's channel count is known to\n"
            "lie, so music (sound\\music\\) is written in stereo and speech and\n"
            "effects in mono unless --channels says otherwise; INPUT may be\n"
            "ARCHIVE::NAME, an entry of ARCHIVE",
            {{"--channels", "N"}}, {"INPUT", "OUT"}, 2, runAcm},
    };
    return commands;
}

const Command *findCommand(std::string_view name)
{
    // Names must match exactly, in lower case and in full. The loop variable has to be a
    // reference, as the address of a copy would be dead on return.
    for (const Command &command : commandTable())
        if (command.name == name)
            return &command;
    return nullptr;
}

std::string programHelp()
{
    std::string help = ProgramUsage;
    for (const Command &command : commandTable()) {
        for (std::string_view synopsis : command.synopses)
            help += "  " + std::string(synopsis) + "\n";
        std::string_view about = command.about;
        // Takes one line of `about` per round to indent it. For "ab\ncd" the first round prints
        // "ab" and removes 3 characters, the second prints "cd" and removes the rest.
        while (!about.empty()) {
            // find gives npos on the last line, which has no newline; the minimum turns that into
            // the remaining length.
            const std::size_t lineEnd = std::min(about.find('\n'), about.size());
            help += "      " + std::string(about.substr(0, lineEnd)) + "\n";
            // Skips the newline as well, but never more than is left, since remove_prefix past the
            // end is undefined.
            about.remove_prefix(std::min(lineEnd + 1, about.size()));
        }
    }
    return help + CommonRules;
}

std::string commandHelp(const Command &command)
{
    std::string help;
    for (std::string_view synopsis : command.synopses)
        help += (help.empty() ? "Usage: crateview-cli " : "       crateview-cli ") + std::string(synopsis) + "\n";
    return help + "\n" + std::string(command.about) + "\n";
}

int usageError(std::string_view command, std::string_view what)
{
    // `what` often quotes the user's own words, so it is escaped before it reaches the terminal.
    // An empty command leaves out both its name and the space before it: 'crateview-cli --help'
    // against 'crateview-cli list --help'.
    std::fprintf(stderr, "%s\nTry 'crateview-cli%s%s --help'.\n", escapeFor(stderr, what).c_str(),
        command.empty() ? "" : " ", std::string(command).c_str());
    return ExitUsage;
}

int runCommand(const Command &command, const std::vector<std::string> &args)
{
    std::string error;
    const std::optional<Arguments> arguments = parseArguments(args, command.options, error);
    if (!arguments)
        return usageError(command.name, error);
    // Answered before the operands are counted, so that "extract --help" works without an archive.
    // Help that was asked for goes to stdout and ends with 0.
    if (arguments->help) {
        std::fputs(commandHelp(command).c_str(), stdout);
        return ExitOk;
    }
    const std::size_t given = arguments->operands.size();
    // The count given is also the index of the first missing operand: "extract a.dat" has 1 of 2,
    // and index 1 names DEST.
    if (given < command.required)
        return usageError(command.name, "missing " + operandName(command, given));
    // operands.size() is the index of the first word too many: "check a.dat b.dat" has one operand
    // name, so index 1, b.dat, is reported. A command whose last operand repeats has no upper
    // limit.
    if (given > command.operands.size() && !repeatsLast(command))
        return usageError(command.name, arguments->operands[command.operands.size()] + ": unexpected argument");
    // From here on the runner can count on at least `required` operands and, unless the last one
    // repeats, no more than the table names.
    return command.run(command, *arguments);
}

} // namespace cli
