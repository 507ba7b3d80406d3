#pragma once
// The folders below a destination, opened and created through folder handles
// and never through a link. A link, a file or anything else that stands where
// a folder is needed stops the walk, so nothing is written outside the
// destination through something that was already there.

#include <cstddef>
#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/nativehandle.h"

namespace platform {

class DirectoryTree
{
public:
    // Below `root`, which is created with its missing parents when the first
    // folder is asked for (the user chose it, so links on the way to it are
    // followed). New folders get `folderMode` before the umask.
    DirectoryTree(const std::string &root, unsigned folderMode);
    ~DirectoryTree();
    DirectoryTree(const DirectoryTree &) = delete;
    DirectoryTree &operator=(const DirectoryTree &) = delete;

    // The handle of the root, opened (and made) at the first call, or
    // NoHandle. It stays valid as long as the tree, and may be used on
    // another thread.
    NativeHandle root();
    // The errno of opening the root, 0 when it opened or was not needed yet.
    int error() const { return m_error; }

    enum class Refusal { None, LinkInTheWay, NotAFolder, Failed };
    // The handle of the folder `components` below the root, every missing
    // level created; NoHandle and the reason when it cannot be had. The
    // handle stays valid until the next call.
    NativeHandle folder(const std::vector<std::string> &components, Refusal &refusal);
    // The folder the last call to folder() gave was created by this tree:
    // whatever stands in it was put there by this run.
    bool lastFolderIsNew() const { return m_lastFolderIsNew; }

    enum class Occupant { Nothing, File, Link, Folder, Special };
    // What stands at `name` inside the folder `directory`, links not followed.
    static Occupant occupant(NativeHandle directory, const std::string &name);

private:
    struct Open {
        std::string key;
        NativeHandle handle;
        bool isNew;
    };
    bool openRoot();

    std::string m_rootPath;
    NativeHandle m_root = NoHandle;
    int m_error = 0;
    unsigned m_folderMode;
    // The folders used last, most recent first: entries of one folder mostly
    // stand together, so most files find their folder here.
    std::list<Open> m_recent;
    // Every folder this tree created, also those no longer among the recent.
    std::unordered_set<std::string> m_created;
    bool m_lastFolderIsNew = false;
};

} // namespace platform
