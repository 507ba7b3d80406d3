// The viewing folders on Windows. The user's temporary folder is the user's
// own (the system's access lists keep other users out of it), so what is
// asked of a folder here is that it be a real folder, never a junction or a
// link that would send the copies elsewhere.

#include "platform/desktop/tempfolder.h"

#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/windows/widepath.h"

namespace desktop {

namespace {

bool isRealFolder(const std::wstring &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
        && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Removes what `folder` holds and the folder itself. A junction or link met
// on the way is removed as itself, never entered, so nothing outside the
// folder is touched.
void removeTree(const std::wstring &folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L'\\' + name;
            const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                ::SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
            if (isFolder && !isLink)
                removeTree(path);
            else if (isFolder)
                ::RemoveDirectoryW(path.c_str());
            else
                ::DeleteFileW(path.c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace

bool ensurePrivateFolder(const std::string &folder)
{
    const std::wstring path = platform::windows::systemPath(folder);
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES
        && (::GetLastError() != ERROR_FILE_NOT_FOUND || !::CreateDirectoryW(path.c_str(), nullptr)))
        return false;
    return isRealFolder(path);
}

std::string privateTempFolder()
{
    return platform::systemTempFolder() + platform::PathSeparator + "crateview";
}

RunTempFolder::RunTempFolder(const std::string &privateFolder)
{
    if (!ensurePrivateFolder(privateFolder))
        return;
    const std::string stem = privateFolder + platform::PathSeparator + "run-" + std::to_string(::GetCurrentProcessId());
    // CreateDirectoryW refuses a name that exists, so the folder is this run's own.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string fresh = stem + '-' + std::to_string(attempt);
        if (::CreateDirectoryW(platform::windows::systemPath(fresh).c_str(), nullptr)) {
            m_path = std::move(fresh);
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

RunTempFolder::~RunTempFolder()
{
    if (m_path.empty())
        return;
    const std::wstring path = platform::windows::systemPath(m_path);
    // A junction put in the folder's place goes by itself; what it points at stays.
    if (isRealFolder(path))
        removeTree(path);
    else
        ::RemoveDirectoryW(path.c_str());
}

} // namespace desktop
