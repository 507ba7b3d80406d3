#pragma once
// Lists every file below a disk folder, depth first, in the order the file
// system returns the entries: a sub-folder's files are appended where the
// sub-folder was met. The walk takes only what lies in the chosen folder:
// links to folders are not followed, a link to a file is taken only when its
// target lies inside the chosen folder, and every other link is passed over
// and reported. A folder met again (the same device and inode) is not walked
// twice.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WalkControl {
    // Asked before each entry; false ends the walk at once. None: never ends early.
    std::function<bool()> keepGoing;
    // Hears each link left out, with the reason.
    std::function<void(const std::string &path, const std::string &reason)> skipped;
};

// Appends `folder` + "/" + the path below it of every file; import keeps what
// follows that separator. Pipes, sockets and devices are passed over; a
// folder that cannot be listed adds nothing. False when keepGoing ended it.
bool collectFiles(const std::string &folder, std::vector<std::string> &files, const WalkControl &control = {});

// One name directly inside a folder.
struct FolderEntry {
    std::string name;
    // A folder, or a link to one; otherwise a file or a link to one.
    bool isFolder = false;
};

// The files and folders directly inside `folder`, in the order the file
// system returns them, as a program that opens them by name reaches them:
// links are followed, and a link to nothing is left out, as are pipes,
// sockets and devices. Nothing when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> listFolder(const std::string &folder);

} // namespace platform
