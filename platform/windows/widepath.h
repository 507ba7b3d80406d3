#pragma once
// What every Windows file of the platform layer shares: UTF-8 paths turned
// into the wide, absolute, long-path form the system calls take, Windows
// errors turned into the errno values the engine reads, and files and folders
// opened below a folder handle (NtCreateFile with a root directory, the
// system's own openat).

#include <string>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform::windows {

std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);
// `path` made absolute, with backslashes and the \\?\ prefix, so that no
// length limit and no renaming of odd names applies.
std::wstring systemPath(const std::string &path);
// The path the system gives for an open file or folder, without the \\?\ prefix.
std::string pathOfHandle(HANDLE handle);

int errnoOf(DWORD error);
// Sets errno from GetLastError().
void setErrnoFromLastError();

// Opens `name` inside the folder `folder` without following a link at it
// (FILE_OPEN_REPARSE_POINT); INVALID_HANDLE_VALUE with errno and `error`
// (the Windows error) set on failure.
HANDLE openBelow(HANDLE folder, std::string_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
    ULONG options, DWORD &error);
// Renames the open file `file` to `name` inside `folder`, replacing what
// stands there when `replace`.
bool renameBelow(HANDLE file, HANDLE folder, std::string_view name, bool replace);
// The same with the new name as the system spells it: relative to `folder`,
// or a full path in the \??\ form when `folder` is null. Where the system
// can, the name is taken even from a file that is open elsewhere.
bool renameTo(HANDLE file, HANDLE folder, const std::wstring &name, bool replace);
// Marks an open file (opened with DELETE access) to be removed when closed.
bool removeWhenClosed(HANDLE file);

} // namespace platform::windows
