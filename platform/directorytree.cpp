#include "platform/directorytree.h"

#include "platform/fileio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t RecentFolders = 16;

int openFolderAt(int directory, const std::string &name)
{
    int fd;
    do {
        fd = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

DirectoryTree::DirectoryTree(const std::string &root, unsigned folderMode)
    : m_rootPath(root.empty() ? std::string(".") : root), m_folderMode(folderMode)
{ }

bool DirectoryTree::openRoot()
{
    if (m_root >= 0)
        return true;
    // Every missing level from the top down; a failure shows when the root is opened.
    for (std::size_t slash = m_rootPath.find('/', 1);; slash = m_rootPath.find('/', slash + 1)) {
        const std::string level = m_rootPath.substr(0, slash);
        if (::mkdir(level.c_str(), static_cast<mode_t>(m_folderMode)) != 0 && errno != EEXIST)
            break;
        if (slash == std::string::npos)
            break;
    }
    m_root = ::open(m_rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_error = m_root < 0 ? errno : 0;
    return m_root >= 0;
}

int DirectoryTree::root()
{
    return openRoot() ? m_root : -1;
}

DirectoryTree::~DirectoryTree()
{
    for (const Open &open : m_recent)
        ::close(open.fd);
    if (m_root >= 0)
        ::close(m_root);
}

int DirectoryTree::folder(const std::vector<std::string> &components, Refusal &refusal)
{
    refusal = Refusal::None;
    if (!openRoot()) {
        refusal = Refusal::Failed;
        return -1;
    }
    m_lastFolderIsNew = false;
    if (components.empty())
        return m_root;
    std::string key;
    for (const std::string &part : components)
        key += part + '/';
    for (auto at = m_recent.begin(); at != m_recent.end(); ++at) {
        if (at->key == key) {
            m_recent.splice(m_recent.begin(), m_recent, at);
            m_lastFolderIsNew = at->isNew;
            return at->fd;
        }
    }

    int current = m_root;
    bool created = false;
    for (const std::string &part : components) {
        int next = openFolderAt(current, part);
        created = false;
        if (next < 0 && errno == ENOENT) {
            created = ::mkdirat(current, part.c_str(), static_cast<mode_t>(m_folderMode)) == 0;
            next = openFolderAt(current, part);
        }
        const int error = errno;
        if (current != m_root)
            ::close(current);
        if (next < 0) {
            refusal = error == ELOOP ? Refusal::LinkInTheWay : error == ENOTDIR ? Refusal::NotAFolder : Refusal::Failed;
            return -1;
        }
        current = next;
    }
    if (created)
        m_created.insert(key);
    const bool isNew = created || m_created.count(key) != 0;
    m_lastFolderIsNew = isNew;
    m_recent.push_front({key, current, isNew});
    if (m_recent.size() > RecentFolders) {
        ::close(m_recent.back().fd);
        m_recent.pop_back();
    }
    return current;
}

DirectoryTree::Occupant DirectoryTree::occupant(int directory, const std::string &name)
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
