#include "platform/directorytree.h"

#include "platform/folderaccess.h"

namespace platform {

namespace {

constexpr std::size_t RecentFolders = 16;

} // namespace

DirectoryTree::DirectoryTree(const std::string &root, unsigned folderMode)
    : m_rootPath(root.empty() ? std::string(".") : root), m_folderMode(folderMode)
{ }

DirectoryTree::~DirectoryTree()
{
    for (const Open &open : m_recent)
        folderaccess::close(open.handle);
    if (m_root != NoHandle)
        folderaccess::close(m_root);
}

bool DirectoryTree::openRoot()
{
    if (m_root != NoHandle)
        return true;
    m_root = folderaccess::openRoot(m_rootPath, m_folderMode, m_error);
    return m_root != NoHandle;
}

NativeHandle DirectoryTree::root()
{
    return openRoot() ? m_root : NoHandle;
}

NativeHandle DirectoryTree::folder(const std::vector<std::string> &components, Refusal &refusal)
{
    refusal = Refusal::None;
    if (!openRoot()) {
        refusal = Refusal::Failed;
        return NoHandle;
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
            return at->handle;
        }
    }

    NativeHandle current = m_root;
    bool created = false;
    for (const std::string &part : components) {
        using folderaccess::Outcome;
        Outcome outcome = Outcome::Failed;
        NativeHandle next = folderaccess::openBelow(current, part, outcome);
        created = false;
        if (outcome == Outcome::Missing) {
            created = folderaccess::makeBelow(current, part, m_folderMode);
            next = folderaccess::openBelow(current, part, outcome);
        }
        if (current != m_root)
            folderaccess::close(current);
        if (next == NoHandle) {
            refusal = outcome == Outcome::Link   ? Refusal::LinkInTheWay
                : outcome == Outcome::NotAFolder ? Refusal::NotAFolder
                                                 : Refusal::Failed;
            return NoHandle;
        }
        current = next;
    }
    if (created)
        m_created.insert(key);
    const bool isNew = created || m_created.count(key) != 0;
    m_lastFolderIsNew = isNew;
    m_recent.push_front({key, current, isNew});
    if (m_recent.size() > RecentFolders) {
        folderaccess::close(m_recent.back().handle);
        m_recent.pop_back();
    }
    return current;
}

} // namespace platform
