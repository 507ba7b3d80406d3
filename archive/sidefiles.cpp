#include "archive/sidefiles.h"

#include "platform/fileio.h"

namespace sidefiles {

std::string realArchivePath(const std::string &archivePath)
{
    return platform::realPath(archivePath).value_or(archivePath);
}

std::string recoveryPath(const std::string &archivePath)
{
    return realArchivePath(archivePath) + ".crateview-recovery";
}

std::string compactionPath(const std::string &archivePath)
{
    return realArchivePath(archivePath) + ".crateview-compact";
}

} // namespace sidefiles
