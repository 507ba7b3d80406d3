#pragma once
// The files Crateview keeps beside an archive while it writes it: the
// recovery file of an import or an edit, and the new archive a compaction
// builds. Both lie beside the archive's real file (links resolved), so every
// path that reaches the archive finds them.

#include <string>

namespace sidefiles {

std::string recoveryPath(const std::string &archivePath);
std::string compactionPath(const std::string &archivePath);
// The archive's real file, links resolved; the path as given when it cannot be resolved.
std::string realArchivePath(const std::string &archivePath);

} // namespace sidefiles
