#pragma once
// The commands of crateview-cli. Each returns the process exit code: 0 done,
// 1 an engine error or a problem found, 2 a usage error, 130 interrupted.

#include <string>
#include <vector>

namespace cli {

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitInterrupted = 130 };

// `force`: replace a file of that name; without it such a file is refused.
int createArchive(const std::string &archive, bool force);
// Every entry whose name begins with `prefix` (all when empty); a prefix
// that no name begins with is a failure.
int listArchive(const std::string &archive, const std::string &prefix);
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

} // namespace cli
