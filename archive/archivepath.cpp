#include "archive/archivepath.h"

#include <cctype>
#include <vector>

namespace archivepath {

namespace {

bool isSeparator(char c)
{
    return c == ArchiveSeparator || c == '/';
}

bool hasDrive(const std::string &name)
{
    return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// Splits `name` into its safe components; nothing when it must not be written.
std::optional<std::vector<std::string>> safeComponents(const std::string &name)
{
    if (name.empty() || isSeparator(name.front()) || hasDrive(name))
        return std::nullopt;
    std::vector<std::string> parts;
    std::string current;
    auto flush = [&]() -> bool {
        if (current == "..")
            return false;
        if (!current.empty() && current != ".")
            parts.push_back(current);
        current.clear();
        return true;
    };
    for (char c : name) {
        if (isSeparator(c)) {
            if (!flush())
                return std::nullopt;
        } else {
            current.push_back(c);
        }
    }
    if (!flush())
        return std::nullopt;
    return parts;
}

std::string join(const std::string &destFolder, const std::vector<std::string> &parts, std::size_t count)
{
    std::string path = destFolder;
    for (std::size_t i = 0; i < count; ++i) {
        // An empty destination means the current folder, not the root.
        if (!path.empty() && platform::PathSeparators.find(path.back()) == std::string_view::npos)
            path.push_back(DiskSeparator);
        path += parts[i];
    }
    return path;
}

} // namespace

std::string fromDisk(std::string path)
{
    for (char &c : path)
        if (c == '/')
            c = ArchiveSeparator;
    return path;
}

std::string asFolder(std::string folder)
{
    folder = fromDisk(std::move(folder));
    // Archive paths have no leading separator: "/" and "\\" name the root.
    folder.erase(0, folder.find_first_not_of(ArchiveSeparator));
    if (!folder.empty() && folder.back() != ArchiveSeparator)
        folder.push_back(ArchiveSeparator);
    return folder;
}

std::optional<std::vector<std::string>> fileComponents(const std::string &name)
{
    if (!name.empty() && isSeparator(name.back()))
        return std::nullopt; // a folder, not a file
    auto parts = safeComponents(name);
    if (!parts || parts->empty())
        return std::nullopt;
    return parts;
}

std::optional<std::string> diskPathBelow(const std::string &destFolder, const std::string &name)
{
    const auto parts = fileComponents(name);
    if (!parts)
        return std::nullopt;
    return join(destFolder, *parts, parts->size());
}

std::optional<std::string> diskFolderBelow(const std::string &destFolder, const std::string &name)
{
    const auto parts = safeComponents(name);
    if (!parts || parts->empty())
        return std::nullopt;
    return join(destFolder, *parts, parts->size() - 1);
}

std::string diskFileName(const std::string &path)
{
    const auto slash = path.find_last_of(platform::PathSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace archivepath
