// crateview-cli: the archive engine for scripted mod builds.

#include "cli/commands.h"
#include "cli/terminalhost.h"
#include "cli/viewercommands.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const char Usage[] = R"(Usage: crateview-cli COMMAND ARGUMENTS

Commands:
  create ARCHIVE                         create an empty archive (replaces a file of that name)
  list ARCHIVE [PREFIX]                  name, type, real size, packed size and offset of each
                                         entry whose name begins with PREFIX, tab-separated
  extract [--force] ARCHIVE DEST [ITEM...]
                                         extract the items (all entries when none) below DEST;
                                         an ITEM takes every entry whose name begins with it
                                         (DATA\A1 also takes DATA\A10), so end a folder with \;
                                         --force extracts even when DEST seems to lack the room
  add ARCHIVE [--to FOLDER] FILE...      add files into FOLDER (the root when omitted)
  add ARCHIVE [--to FOLDER] --from DIR   add every file below DIR, keeping its path below DIR
  add ARCHIVE [--to FOLDER] --from-archive OTHER
                                         add every entry of the archive OTHER (Fallout 2 or 1),
                                         keeping its folders; OTHER is only read
  delete ARCHIVE ITEM...                 remove the entries named (files, or folders with all below them)
  rename ARCHIVE FROM TO                 rename an entry, or move every entry below folder FROM to TO
  compact ARCHIVE                        rewrite the archive without the bytes no entry uses
  check ARCHIVE                          read every entry back, search the directory as the game does,
                                         and print each problem found
  msg FILE [--table Levaja|Fargus | --encoding NAME | --encoding guess]
                                         print the rows of a .msg file: value, value 2 and text,
                                         tab-separated, as UTF-8 (code table Levaja when omitted);
                                         NAME: Windows-1250, Windows-1251, Windows-1252, CP866, Big5,
                                         GBK or UTF-8; guess picks one from the file's bytes
  frm FILE OUT [--direction D] [--frame N] [--sheet] [--palette PAL] [--transparent]
                                         write a frame of a .frm (or .fr0-.fr5) file as OUT.bmp or
                                         OUT.png: without options the first frame as it follows the
                                         header; D 0-5 and N from 0 choose another; --sheet writes every
                                         frame of every direction, a row per direction; PAL is a .pal
                                         file instead of the built-in palette; --transparent makes
                                         colour 0 transparent (PNG only)
  --help                                 show this help

Archive paths (PREFIX, ITEM, FOLDER, FROM, TO) may be written with / or \.
Archives are written in the game's order, and a file added under a name the
archive already holds (in either case) replaces that entry. delete, rename and
compact match names as the game does: letters in either case, / or \.
Exit status: 0 done, 1 an error or a problem found, 2 a usage error, 130 interrupted.
)";

int usageError()
{
    std::fputs(Usage, stderr);
    return cli::ExitUsage;
}

std::optional<int> parseNumber(const std::string &text, int max)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    return value <= max ? std::optional<int>(value) : std::nullopt;
}

int runMsg(const std::vector<std::string> &args)
{
    if (args.size() == 1)
        return cli::printMsg(args[0], crateview::TextEncoding::Levaja);
    if (args.size() != 3)
        return usageError();
    const auto encoding = crateview::EncodingByName(args[2]);
    if (args[1] == "--table" && encoding && crateview::IsCodeTable(*encoding))
        return cli::printMsg(args[0], *encoding);
    if (args[1] == "--encoding" && encoding && !crateview::IsCodeTable(*encoding))
        return cli::printMsg(args[0], *encoding);
    return usageError();
}

int runFrm(const std::vector<std::string> &args)
{
    if (args.size() < 2 || cli::pictureKindOf(args[1]) == cli::PictureKind::None)
        return usageError();
    cli::FrmOptions options;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string &option = args[i];
        const bool takesValue = option == "--direction" || option == "--frame" || option == "--palette";
        if (takesValue && i + 1 >= args.size())
            return usageError();
        if (option == "--direction") {
            options.direction = parseNumber(args[++i], 5);
            if (!options.direction)
                return usageError();
        } else if (option == "--frame") {
            options.frame = parseNumber(args[++i], 65535);
            if (!options.frame)
                return usageError();
        } else if (option == "--palette") {
            options.palette = args[++i];
            if (options.palette.empty())
                return usageError();
        } else if (option == "--sheet") {
            options.sheet = true;
        } else if (option == "--transparent") {
            options.transparent = true;
        } else {
            return usageError();
        }
    }
    // A sheet holds every frame; a BMP has no transparency.
    if ((options.sheet && (options.direction || options.frame))
        || (options.transparent && cli::pictureKindOf(args[1]) != cli::PictureKind::Png))
        return usageError();
    return cli::convertFrm(args[0], args[1], options);
}

int runAdd(const std::vector<std::string> &args)
{
    std::string toFolder;
    std::string fromFolder;
    std::string fromArchive;
    std::vector<std::string> files;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--to" || args[i] == "--from" || args[i] == "--from-archive") {
            if (i + 1 >= args.size() || (args[i] != "--to" && args[i + 1].empty()))
                return usageError();
            (args[i] == "--to" ? toFolder : args[i] == "--from" ? fromFolder : fromArchive) = args[i + 1];
            ++i;
        } else {
            files.push_back(args[i]);
        }
    }
    // Exactly one kind of source: files, a folder or an archive.
    if (int(!files.empty()) + int(!fromFolder.empty()) + int(!fromArchive.empty()) != 1)
        return usageError();
    if (!fromArchive.empty())
        return cli::addFromArchive(args[0], toFolder, fromArchive);
    return cli::addToArchive(args[0], toFolder, fromFolder, files);
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.size() == 1 && (all[0] == "--help" || all[0] == "-h")) {
        std::fputs(Usage, stdout);
        return cli::ExitOk;
    }
    if (all.size() < 2)
        return usageError();
    const std::string &command = all[0];
    const std::vector<std::string> args(all.begin() + 1, all.end());
    TerminalHost::installInterruptHandlers();

    if (command == "create" && args.size() == 1)
        return cli::createArchive(args[0]);
    if (command == "list" && args.size() <= 2)
        return cli::listArchive(args[0], args.size() == 2 ? args[1] : std::string());
    if (command == "extract") {
        std::vector<std::string> rest;
        bool force = false;
        for (const std::string &arg : args) {
            if (arg == "--force")
                force = true;
            else
                rest.push_back(arg);
        }
        if (rest.size() >= 2)
            return cli::extractArchive(rest[0], rest[1], {rest.begin() + 2, rest.end()}, force);
    }
    if (command == "add")
        return runAdd(args);
    if (command == "check" && args.size() == 1)
        return cli::checkArchive(args[0]);
    if (command == "delete" && args.size() >= 2)
        return cli::deleteEntries(args[0], {args.begin() + 1, args.end()});
    if (command == "rename" && args.size() == 3)
        return cli::renameEntry(args[0], args[1], args[2]);
    if (command == "compact" && args.size() == 1)
        return cli::compactArchive(args[0]);
    if (command == "msg")
        return runMsg(args);
    if (command == "frm")
        return runFrm(args);
    return usageError();
}
