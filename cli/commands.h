#pragma once
// The commands of crateview-cli. Each returns the process exit code: 0 done,
// 1 an engine error or a problem found, 2 a usage error, 130 interrupted.

#include "archive/gamesources.h"
#include "viewers/textencoding.h"

#include <optional>

#include <string>
#include <vector>

namespace cli {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitInterrupted = 130 };

// `force`: replace a file of that name; without it such a file is refused.
int createArchive(const std::string &archive, bool force);
// Tab-separated lines, or one JSON object per line.
enum class ListFormat { Tabs, Json };
// Every entry whose name begins with `prefix` (all when empty); a prefix
// that no name begins with is a failure.
int listArchive(const std::string &archive, const std::string &prefix, ListFormat format = ListFormat::Tabs);
// `force`: extract even when the destination seems to lack the room.
int extractArchive(
    const std::string &archive, const std::string &dest, const std::vector<std::string> &items, bool force);
// `fromFolder` empty: import `files` with no base folder.
int addToArchive(const std::string &archive, const std::string &toFolder, const std::string &fromFolder,
    const std::vector<std::string> &files);
// Every entry of the archive `other`, below `toFolder`.
int addFromArchive(const std::string &archive, const std::string &toFolder, const std::string &other);
int checkArchive(const std::string &archive);
int deleteEntries(const std::string &archive, const std::vector<std::string> &items);
int renameEntry(const std::string &archive, const std::string &from, const std::string &to);
int compactArchive(const std::string &archive);
// Prints the names only in `first` (-), only in `second` (+), in both with
// different content (~) and, with `showSame`, the same (=); fails when any differ.
int diffArchives(const std::string &first, const std::string &second, const std::string &prefix, bool showSame);
// Prints name, line number and line of each line of the text entries below
// `prefix` that contains `words` (UTF-8), ignoring case; fails when none does.
int grepArchive(
    const std::string &archive, const std::string &words, const std::string &prefix, crateview::TextEncoding encoding);
// Writes the entry's content to stdout, byte for byte.
int catEntry(const std::string &archive, const std::string &name);

struct SyncOptions {
    std::string archive;
    std::string folder;
    std::string toFolder;
    // Remove the entries below toFolder that no file of the folder stands for.
    bool deleteMissing = false;
    // Say what would change and write nothing.
    bool dryRun = false;
    // Compact afterwards when a quarter of the archive's bytes are unused.
    bool compact = false;
};
// Brings the entries below toFolder in line with the files below folder.
int syncFolder(const SyncOptions &options);

enum class GameAction {
    // Every name the game reads below the argument (a prefix), its source and
    // how many lower sources it shadows.
    List,
    // Every source holding the argument (a name), the serving one first.
    Which,
    // The profile and its sources, the top one first.
    Sources,
    // The entries the game will not find, with why.
    Unfound,
};
struct GameOptions {
    std::string gameFolder;
    GameAction action = GameAction::List;
    std::string argument;
    // Nothing: the one the folder suggests.
    std::optional<gamesources::Profile> profile;
};
// A game install as the game sees it.
int gameCommand(const GameOptions &options);

} // namespace cli
