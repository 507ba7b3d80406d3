#pragma once
// The one place where archive paths (backslash-separated) and disk paths (the
// platform's separator) are turned into each other.

#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace archivepath {

inline constexpr char ArchiveSeparator = '\\';
inline constexpr char DiskSeparator = platform::PathSeparator;

// A path typed by a user or found on disk, written with archive separators
// ('/' counts as a separator on every system).
std::string fromDisk(std::string path);

// A folder as the engine keeps it: "" for the root, else ending in a backslash
// and without a leading one.
std::string asFolder(std::string folder);

// The disk path below `destFolder` at which the archive entry `name` is written,
// or nothing when the name would lead outside `destFolder` (a drive, a leading
// separator, a ".." component) or names no file. Empty and "." components are
// dropped. Both separators count.
std::optional<std::string> diskPathBelow(const std::string &destFolder, const std::string &name);

// The components of the disk path of entry `name` below a destination: its
// folders and its file name. Nothing under the same rules as diskPathBelow.
std::optional<std::vector<std::string>> fileComponents(const std::string &name);

// `destFolder` joined with the folder part of `name` (ending without separator).
std::optional<std::string> diskFolderBelow(const std::string &destFolder, const std::string &name);

// The last component of a disk path.
std::string diskFileName(const std::string &path);

} // namespace archivepath
