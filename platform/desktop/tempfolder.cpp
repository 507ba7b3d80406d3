#include "platform/desktop/tempfolder.h"

#include "platform/fileio.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

constexpr mode_t PrivateMode = 0700;

bool isPrivateDirectory(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == PrivateMode;
}

} // namespace

bool ensurePrivateFolder(const std::string &folder)
{
    struct stat st {
    };
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(folder.c_str(), PrivateMode) != 0)
            return false;
        // The umask may have taken bits away; it never adds any.
        if (::chmod(folder.c_str(), PrivateMode) != 0 || ::lstat(folder.c_str(), &st) != 0)
            return false;
    }
    return isPrivateDirectory(st);
}

std::string privateTempFolder()
{
    const std::string base = platform::systemTempFolder() + "/crateview-" + std::to_string(::geteuid());
    if (ensurePrivateFolder(base))
        return base;
    std::string fresh = base + "-XXXXXX";
    if (::mkdtemp(fresh.data()) != nullptr)
        return fresh;
    // Nothing usable: every later check of this path fails, so nothing is written there.
    return base;
}

} // namespace desktop
