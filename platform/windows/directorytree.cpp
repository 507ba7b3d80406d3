// Folders below a destination on Windows: each level is opened below its
// parent's handle without following a reparse point (a symbolic link or a
// junction), and held without delete sharing, so it cannot be moved or
// replaced while files are written into it.

#include "platform/directorytree.h"
#include "platform/folderaccess.h"
#include "platform/windows/widepath.h"

#include <cerrno>
#include <optional>
#include <winternl.h>

namespace platform {

namespace {

// Folders are reached one name at a time, each through the handle of the folder above it, so a
// path is resolved as a whole only for the root. The handle from openRoot is where openBelow and
// makeBelow start; makeBelow keeps no handle, so a new folder must still be opened with openBelow.
// What a name holds is judged by the attributes of an opened handle, both in openBelow and in
// occupant, so the answer belongs to the very object that was opened.
constexpr ACCESS_MASK FolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr ULONG FolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

std::optional<DWORD> attributesOf(HANDLE handle)
{
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
        return std::nullopt;
    return info.FileAttributes;
}

} // namespace

namespace folderaccess {

NativeHandle openRoot(const std::string &path, unsigned, int &error)
{
    // Every missing level from the top down; a failure shows when the root is opened.
    const std::wstring full = windows::systemPath(path);
    // The search starts after the four-character prefix of a system path. For \\?\C:\a\b it tries
    // \\?\C: and \\?\C:\a, and the call after the loop makes the last level. Levels that exist
    // already just fail, which is why the results are ignored.
    for (std::size_t slash = full.find(L'\\', 4); slash != std::wstring::npos; slash = full.find(L'\\', slash + 1))
        CreateDirectoryW(full.substr(0, slash).c_str(), nullptr);
    CreateDirectoryW(full.c_str(), nullptr);
    // A folder can be opened with CreateFileW only with FILE_FLAG_BACKUP_SEMANTICS. Unlike the
    // levels below, the root also shares deletion, and a link given as the root is followed.
    const HANDLE root = CreateFileW(full.c_str(), FolderAccess, FolderShare | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root == INVALID_HANDLE_VALUE) {
        error = windows::errnoOf(GetLastError());
        return NoHandle;
    }
    error = 0;
    return root;
}

NativeHandle openBelow(NativeHandle folder, const std::string &name, Outcome &outcome)
{
    DWORD error = 0;
    const HANDLE handle = windows::openBelow(
        static_cast<HANDLE>(folder), name, FolderAccess, FolderShare, FILE_OPEN, FILE_DIRECTORY_FILE, error);
    if (handle == INVALID_HANDLE_VALUE) {
        // Only a missing name is reported as Missing; a caller can thus tell it from a name held
        // by something other than a folder, and from other failures.
        outcome = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Outcome::Missing
            : error == ERROR_DIRECTORY                                           ? Outcome::NotAFolder
                                                                                 : Outcome::Failed;
        return NoHandle;
    }
    // Checked on the open handle rather than by name, so the folder cannot be swapped for a link
    // between the check and its use.
    const auto attributes = attributesOf(handle);
    if (!attributes || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        CloseHandle(handle);
        outcome = attributes ? Outcome::Link : Outcome::Failed;
        errno = attributes ? ELOOP : EIO;
        return NoHandle;
    }
    outcome = Outcome::Opened;
    return handle;
}

bool makeBelow(NativeHandle folder, const std::string &name, unsigned)
{
    // FILE_CREATE fails when the name exists in whatever form, so true means that this call made
    // the folder.
    DWORD error = 0;
    const HANDLE handle = windows::openBelow(
        static_cast<HANDLE>(folder), name, FolderAccess, FolderShare, FILE_CREATE, FILE_DIRECTORY_FILE, error);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

void close(NativeHandle handle)
{
    CloseHandle(static_cast<HANDLE>(handle));
}

} // namespace folderaccess

DirectoryTree::Occupant DirectoryTree::occupant(NativeHandle directory, const std::string &name)
{
    DWORD error = 0;
    const HANDLE handle = windows::openBelow(static_cast<HANDLE>(directory), name, FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, 0, error);
    // Something that exists but cannot be opened still occupies the name, so it counts as a file
    // and not as nothing.
    if (handle == INVALID_HANDLE_VALUE)
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Occupant::Nothing : Occupant::File;
    const auto attributes = attributesOf(handle);
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (!attributes)
        return Occupant::Special;
    // Tested before the folder bit, because a junction or a link to a folder carries both.
    if ((*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Occupant::Link;
    if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Occupant::Folder;
    return type == FILE_TYPE_DISK ? Occupant::File : Occupant::Special;
}

} // namespace platform
