/*
 * Gathers the regular files below a folder by walking open descriptors, and lists the entries of a
 * single folder. collectFiles opens the root, records its identity and hands the descriptor to a
 * Walker, which goes depth first and appends paths to the caller's vector. Subfolders are opened
 * relative to their parent and not through links, while a linked file counts only if it resolves
 * to a place inside the root. The caller's control can end the walk and hear of skipped links; a
 * folder that cannot be opened adds nothing.
 */
#include "platform/dirwalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace platform {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// Keeps references to the caller's vector and control, so it must not outlive either.
class Walker
{
public:
    Walker(std::vector<std::string> &files, const WalkControl &control, std::string realRoot)
        : m_files(files), m_control(control), m_realRoot(std::move(realRoot))
    { }

    // Takes an open folder descriptor and closes it; false when the walk was ended.
    bool walk(int folder, const std::string &path)
    {
        // On success the stream owns the descriptor and closedir() closes it; on failure it is
        // still ours to close.
        DIR *dir = ::fdopendir(folder);
        if (!dir) {
            ::close(folder);
            // An unreadable folder does not end the walk; false is kept for a stop asked for by
            // keepGoing.
            return true;
        }
        bool going = true;
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (m_control.keepGoing && !m_control.keepGoing()) {
                going = false;
                break;
            }
            // Always folder + separator + name, so the part below the walked
            // folder starts one character after it, whatever the folder is.
            std::string child = path + '/' + name;
            unsigned char type = entry->d_type;
            // Some file systems leave the type out of the entry, so it is looked up, without
            // following a link.
            if (type == DT_UNKNOWN) {
                struct stat st {
                };
                if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = static_cast<unsigned char>(IFTODT(st.st_mode));
            }
            if (type == DT_REG) {
                m_files.push_back(std::move(child));
            } else if (type == DT_DIR) {
                // O_NOFOLLOW also covers an entry that was replaced by a link after readdir()
                // reported it as a folder.
                const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0 && firstVisit(sub))
                    going = walk(sub, child);
                else if (sub >= 0)
                    ::close(sub);
                if (!going)
                    break;
            } else if (type == DT_LNK) {
                takeLink(::dirfd(dir), name, std::move(child));
            }
            // Pipes, sockets and devices hold no file to store.
        }
        ::closedir(dir);
        return going;
    }

    // Device and inode identify a folder whatever its path, so one that appears twice, as through
    // a bind mount, is walked once and a cycle ends.
    bool firstVisit(int folder)
    {
        struct stat st {
        };
        return ::fstat(folder, &st) == 0 && m_visited.emplace(st.st_dev, st.st_ino).second;
    }

private:
    void takeLink(int folder, const char *name, std::string path)
    {
        struct stat target {
        };
        // Flags of 0 follow the link, so this describes the target; failure means a dangling or
        // unreachable one.
        if (::fstatat(folder, name, &target, 0) != 0)
            return skip(path, "a link to nothing that exists");
        if (S_ISDIR(target.st_mode))
            return skip(path, "a link to a folder");
        if (!S_ISREG(target.st_mode))
            return skip(path, "a link to something that is not a file");
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (!real || !inside(real.get()))
            return skip(path, "a link to a file outside the chosen folder");
        m_files.push_back(std::move(path));
    }

    bool inside(const std::string &real) const
    {
        // The root could not be resolved, so no linked file can be shown to lie inside it.
        if (m_realRoot.empty())
            return false;
        if (m_realRoot == "/")
            return true;
        // The separator check keeps siblings out: with root /data/a, /data/ab/x shares the first 7
        // characters but has 'b' at index 7.
        return real.size() > m_realRoot.size() && real.compare(0, m_realRoot.size(), m_realRoot) == 0
            && real[m_realRoot.size()] == '/';
    }

    void skip(const std::string &path, const char *reason) const
    {
        if (m_control.skipped)
            m_control.skipped(path, reason);
    }

    std::vector<std::string> &m_files;
    const WalkControl &m_control;
    const std::string m_realRoot;
    std::set<FolderId> m_visited;
};

} // namespace

bool collectFiles(const std::string &folder, std::vector<std::string> &files, const WalkControl &control)
{
    const int root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return true;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
    Walker walker(files, control, real ? real.get() : "");
    // Recorded before the walk, so that meeting the root again further down does not restart it.
    walker.firstVisit(root);
    return walker.walk(root, folder);
}

std::optional<std::vector<FolderEntry>> listFolder(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        // Links are resolved here, so a link to a folder is listed as a folder and a dangling one
        // is left out.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {
            };
            if (::fstatat(::dirfd(dir), name, &st, 0) != 0)
                continue;
            type = static_cast<unsigned char>(IFTODT(st.st_mode));
        }
        if (type == DT_REG || type == DT_DIR)
            entries.push_back({name, type == DT_DIR});
    }
    ::closedir(dir);
    return entries;
}

} // namespace platform
