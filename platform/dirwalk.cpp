#include "platform/dirwalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <utility>

namespace platform {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

void walk(const std::string &folder, std::vector<std::string> &files, std::vector<FolderId> &ancestors)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Always folder + separator + name, so the part below the walked
        // folder starts one character after it, whatever the folder is.
        std::string path = folder + '/' + entry->d_name;
        struct stat st {
        };
        const bool found = ::stat(path.c_str(), &st) == 0;
        if (found && S_ISDIR(st.st_mode)) {
            const FolderId id{st.st_dev, st.st_ino};
            bool onPath = false;
            for (const FolderId &a : ancestors)
                onPath = onPath || a == id;
            if (onPath)
                continue;
            ancestors.push_back(id);
            walk(path, files, ancestors);
            ancestors.pop_back();
        } else if (!found || S_ISREG(st.st_mode)) {
            // Every file is taken, whatever its name or mode; a broken link
            // too, so the import says it cannot be opened. Pipes, sockets and
            // devices hold no file to store and are passed over.
            files.push_back(std::move(path));
        }
    }
    ::closedir(dir);
}

} // namespace

void collectFiles(const std::string &folder, std::vector<std::string> &files)
{
    std::vector<FolderId> ancestors;
    struct stat st {
    };
    if (::stat(folder.c_str(), &st) == 0)
        ancestors.emplace_back(st.st_dev, st.st_ino);
    walk(folder, files, ancestors);
}

} // namespace platform
