// The folder walk on Windows: reparse points (symbolic links, junctions) are
// the links; a folder is known by its volume and file index.

#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "platform/windows/widepath.h"

#include <set>
#include <utility>

namespace platform {

namespace {

using FolderId = std::pair<std::uint64_t, std::uint64_t>;

// Walks depth first and appends to the caller's vector as it goes, so a walk that is ended leaves
// the files found so far. The vector and the control are held by reference and must outlive the
// walker.
class Walker
{
public:
    Walker(std::vector<std::string> &files, const WalkControl &control, std::string realRoot)
        : m_files(files), m_control(control), m_realRoot(std::move(realRoot))
    { }

    // False when the walk was ended.
    bool walk(const std::string &path)
    {
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileExW((windows::systemPath(path) + L"\\*").c_str(), FindExInfoBasic, &found,
            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        // A folder that cannot be searched is passed over without ending the walk; false is kept
        // for keepGoing's refusal.
        if (search == INVALID_HANDLE_VALUE)
            return true;
        bool going = true;
        do {
            const std::wstring_view wide = found.cFileName;
            if (wide == L"." || wide == L"..")
                continue;
            // Asked before each entry is handled, so a refusal takes effect within a large folder
            // too. The false travels up through the recursion and ends every level's loop.
            if (m_control.keepGoing && !m_control.keepGoing()) {
                going = false;
                break;
            }
            // Always folder + separator + name, so the part below the walked
            // folder starts one character after it, whatever the folder is.
            std::string child = path + '\\' + windows::narrow(wide);
            const DWORD attributes = found.dwFileAttributes;
            // Links come first because one to a folder has the directory bit as well and would
            // otherwise be walked into.
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                takeLink(std::move(child), (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
            } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                if (firstVisit(child))
                    going = walk(child);
            } else {
                m_files.push_back(std::move(child));
            }
        } while (going && FindNextFileW(search, &found));
        // Reached by break as well, so the search handle is closed on every way out of the loop.
        // Each level of the recursion keeps its own search open.
        FindClose(search);
        return going;
    }

    // Records the folder and tells whether it was new. One whose stamp cannot be read counts as
    // not new, so walk does not enter it.
    bool firstVisit(const std::string &folder)
    {
        const auto stamp = stampOf(folder);
        return stamp && m_visited.emplace(stamp->device, stamp->identity).second;
    }

private:
    void takeLink(std::string path, bool toFolder)
    {
        if (toFolder)
            return skip(path, "a link to a folder");
        const auto real = realPath(path);
        if (!real)
            return skip(path, "a link to nothing that exists");
        // The link's own attributes may say file while its target is a folder, so the resolved
        // path is checked too.
        if (isDirectory(*real))
            return skip(path, "a link to a folder");
        if (!inside(*real))
            return skip(path, "a link to a file outside the chosen folder");
        // Listed under the link's own path, not its target's, so it stays below the walked folder.
        m_files.push_back(std::move(path));
    }

    bool inside(const std::string &real) const
    {
        // When the root could not be resolved, no link can be shown to stay inside, so links to
        // files are skipped.
        if (m_realRoot.empty())
            return false;
        const bool rootEnds = m_realRoot.back() == '\\';
        return real.size() > m_realRoot.size() && real.compare(0, m_realRoot.size(), m_realRoot) == 0
            && (rootEnds || real[m_realRoot.size()] == '\\');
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

// True means the walk was not ended early, not that files were found: a path that is no folder
// gives true and adds nothing.
bool collectFiles(const std::string &folder, std::vector<std::string> &files, const WalkControl &control)
{
    if (!isDirectory(folder))
        return true;
    Walker walker(files, control, realPath(folder).value_or(""));
    // The root is recorded first, so that it is not walked a second time if it turns up below
    // itself.
    walker.firstVisit(folder);
    return walker.walk(folder);
}

// Lists one level only, in the order the system gives. No value means the search could not start,
// which differs from an empty list.
std::optional<std::vector<FolderEntry>> listFolder(const std::string &folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((windows::systemPath(folder) + L"\\*").c_str(), FindExInfoBasic, &found,
        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view wide = found.cFileName;
        if (wide == L"." || wide == L"..")
            continue;
        std::string name = windows::narrow(wide);
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A link is what it leads to; a link to nothing is no entry.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            // The link's own directory bit is replaced by what the resolved target is, so a link
            // to a file is listed as a file.
            const auto target = realPath(folder + '\\' + name);
            if (!target)
                continue;
            isFolder = isDirectory(*target);
        }
        entries.push_back({std::move(name), isFolder});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

} // namespace platform
