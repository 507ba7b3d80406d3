#include "archive/importnames.h"

#include "archive/archivepath.h"
#include "archive/dat2format.h"
#include "archive/directoryedit.h"

#include <algorithm>

namespace importnames {

ImportName nameFor(const std::string &sourcePath, const std::string &baseFolder, const std::string &archiveFolder)
{
    ImportName result;
    // The part of the disk path that becomes part of the archive name.
    const std::string relative = baseFolder == "0"
        ? archivepath::diskFileName(sourcePath)
        : sourcePath.substr(std::min(sourcePath.size(), baseFolder.size() + 1));
    // Where a backslash separates folders on disk it stands in no name.
    const bool backslashInName = platform::PathSeparators.find(archivepath::ArchiveSeparator) == std::string_view::npos
        && relative.find(archivepath::ArchiveSeparator) != std::string::npos;
    if (backslashInName) {
        result.skipReason = "a \\ in its name would make folders of it in the archive";
        return result;
    }
    const std::string relativeFolder
        = archivepath::fromDisk(relative.substr(0, relative.find_last_of(platform::PathSeparators) + 1));
    result.archiveName
        = archiveFolder + relativeFolder + archivepath::diskFileName(sourcePath).substr(0, dat2format::MaxNameLength);
    // A name over 255 bytes stops the import with an error of its own.
    if (result.archiveName.size() <= dat2format::MaxNameLength && !directoryedit::isStorableName(result.archiveName))
        result.skipReason = "extraction would refuse its name in the archive, " + result.archiveName;
    return result;
}

} // namespace importnames
