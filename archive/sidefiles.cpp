#include "archive/sidefiles.h"

#include <cstdlib>

namespace sidefiles {

std::string realArchivePath(const std::string &archivePath)
{
    char *resolved = ::realpath(archivePath.c_str(), nullptr);
    const std::string real = resolved ? resolved : archivePath;
    std::free(resolved);
    return real;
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
