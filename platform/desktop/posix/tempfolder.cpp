#include "platform/desktop/tempfolder.h"

#include "platform/fileio.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace desktop {

namespace {

constexpr mode_t PrivateMode = 0700;

bool isPrivateDirectory(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == PrivateMode;
}

// Nobody else can rename or replace what `folder` holds: it belongs to this
// user or to root, and others cannot write there, or only as in the system's
// temporary folder, where the sticky bit lets each remove only their own.
bool othersCannotReplaceIn(const std::string &folder)
{
    struct stat st {
    };
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const bool oursOrRoots = st.st_uid == ::geteuid() || st.st_uid == 0;
    return oursOrRoots && ((st.st_mode & S_IWOTH) == 0 || (st.st_mode & S_ISVTX) != 0);
}

std::string parentOf(const std::string &folder)
{
    const std::string::size_type slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

} // namespace

bool ensurePrivateFolder(const std::string &folder)
{
    struct stat st {
    };
    if (::lstat(folder.c_str(), &st) != 0) {
        // A folder made where others write could be moved away and replaced after this check.
        if (errno != ENOENT || !othersCannotReplaceIn(parentOf(folder)) || ::mkdir(folder.c_str(), PrivateMode) != 0)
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

RunTempFolder::RunTempFolder(const std::string &privateFolder)
{
    if (!ensurePrivateFolder(privateFolder))
        return;
    // mkdtemp makes the folder with mode 0700.
    std::string fresh = privateFolder + "/run-XXXXXX";
    if (::mkdtemp(fresh.data()) != nullptr)
        m_path = std::move(fresh);
}

RunTempFolder::~RunTempFolder()
{
    if (m_path.empty())
        return;
    // Links inside, or a link put in the folder's place, are removed, never followed.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace desktop
