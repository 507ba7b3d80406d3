#pragma once
// The name each imported file gets in the archive, and the files that must
// not come in because extraction could not give them back under that name.

#include <string>

namespace importnames {

struct ImportName {
    // The archive folder, the file's folder below the base folder and its name.
    std::string archiveName;
    // Why the file is not imported; empty when it is.
    std::string skipReason;
};

// `baseFolder` "0" puts the file straight into `archiveFolder`; otherwise the
// file lies below that disk folder and keeps its path below it.
ImportName nameFor(const std::string &sourcePath, const std::string &baseFolder, const std::string &archiveFolder);

} // namespace importnames
