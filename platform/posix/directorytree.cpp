// Folders below a destination on POSIX systems: openat with O_NOFOLLOW, so a
// link where a folder is needed fails with ELOOP instead of being followed.

#include "platform/directorytree.h"
#include "platform/folderaccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace folderaccess {

NativeHandle openRoot(const std::string &path, unsigned mode, int &error)
{
    // Every missing level from the top down; a failure shows when the root is opened.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            break;
        if (slash == std::string::npos)
            break;
    }
    const int root = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    error = root < 0 ? errno : 0;
    return root;
}

NativeHandle openBelow(NativeHandle folder, const std::string &name, Outcome &outcome)
{
    int fd;
    do {
        fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    outcome = fd >= 0      ? Outcome::Opened
        : errno == ENOENT  ? Outcome::Missing
        : errno == ELOOP   ? Outcome::Link
        : errno == ENOTDIR ? Outcome::NotAFolder
                           : Outcome::Failed;
    return fd;
}

bool makeBelow(NativeHandle folder, const std::string &name, unsigned mode)
{
    return ::mkdirat(folder, name.c_str(), static_cast<mode_t>(mode)) == 0;
}

void close(NativeHandle handle)
{
    ::close(handle);
}

} // namespace folderaccess

DirectoryTree::Occupant DirectoryTree::occupant(NativeHandle directory, const std::string &name)
{
    struct stat st {
    };
    if (::fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Occupant::Nothing;
    if (S_ISREG(st.st_mode))
        return Occupant::File;
    if (S_ISLNK(st.st_mode))
        return Occupant::Link;
    if (S_ISDIR(st.st_mode))
        return Occupant::Folder;
    return Occupant::Special;
}

} // namespace platform
