#pragma once
// Lists every file below a disk folder, depth first, in the order the file
// system returns the entries: a sub-folder's files are appended where the
// sub-folder was met. Links are followed, but a folder already on the path
// being walked is not entered again, so a link back to an ancestor ends.

#include <string>
#include <vector>

namespace platform {

// Appends `folder` + "/" + the path below it of every file; import keeps what
// follows that separator. Pipes, sockets and devices are passed over; a
// folder that cannot be listed adds nothing.
void collectFiles(const std::string &folder, std::vector<std::string> &files);

} // namespace platform
