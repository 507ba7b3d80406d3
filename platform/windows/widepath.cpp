/*
 * Converts text, paths and errors between the UTF-8 and errno used by callers and the UTF-16 and
 * Windows codes of the system, and opens, renames and removes files by handle. The calls below a
 * folder widen the name, pass it to the native NT functions and turn a failing NTSTATUS first into
 * a Windows error and then into errno. Conversions that fail in errnoOf's table end as EIO.
 * Callers read errno right after a failed open or rename, so nothing that may change it should
 * come between.
 */
#include "platform/windows/widepath.h"

#include <cerrno>
#include <cstring>
#include <vector>
#include <winternl.h>

namespace platform::windows {

// The first call only measures and the second fills the string; "é" is two bytes in and one unit
// out. Empty text returns early because the system call treats a length of 0 as an error. With no
// flags set, invalid UTF-8 turns into replacement characters instead of failing.
std::wstring widen(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Measures and then fills, as widen does. The last two arguments must be null for CP_UTF8.
std::string narrow(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::wstring systemPath(const std::string &path)
{
    // An empty path stands for the current folder.
    std::wstring wide = widen(path.empty() ? std::string(".") : path);
    // A path that already has the prefix is passed on literally, without being made absolute
    // again.
    if (wide.starts_with(L"\\\\?\\"))
        return wide;
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return wide;
    // The measuring call counts the terminating null and the filling call does not: "C:\a" gives
    // 5, then 4, and the resize drops the spare character.
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    full.resize(length);
    // This test must come before the one for network paths, since a device path also starts with
    // two backslashes.
    if (full.starts_with(L"\\\\.\\"))
        return full; // a device, which takes no prefix
    // "\\server\share" becomes "\\?\UNC\server\share": the two leading backslashes give way to the
    // longer prefix.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Returns an empty string when the system gives no path, and does not set errno.
std::string pathOfHandle(HANDLE handle)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        // On success the length leaves out the terminating null, so it is below the buffer's size;
        // otherwise it is the size needed. The loop asks again because the path can grow between
        // two calls.
        if (length < buffer.size()) {
            std::wstring_view path(buffer.data(), length);
            // The longer prefix is tested first, because the shorter one matches it as well and
            // would leave "UNC\server\share".
            if (path.starts_with(L"\\\\?\\UNC\\"))
                return "\\\\" + narrow(path.substr(8));
            if (path.starts_with(L"\\\\?\\"))
                path.remove_prefix(4);
            return narrow(path);
        }
        buffer.resize(length + 1);
    }
}

// Several Windows errors share one errno value. Both "exists" errors must stay EEXIST, since
// ReplacementFile::create tries another name on that value alone.
int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
        return EWOULDBLOCK;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    default:
        return EIO;
    }
}

// Call it straight after the failing system call, before another one replaces the last error.
void setErrnoFromLastError()
{
    errno = errnoOf(GetLastError());
}

namespace {

// The lengths are in bytes, not characters: "abc" gives 6. The result points into `text`, which
// must outlive it and stay unchanged.
UNICODE_STRING counted(std::wstring &text)
{
    const auto bytes = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    return {bytes, bytes, text.data()};
}

} // namespace

HANDLE openBelow(HANDLE folder, std::string_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
    ULONG options, DWORD &error)
{
    std::wstring wide = widen(name);
    UNICODE_STRING objectName = counted(wide);
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = folder;
    attributes.ObjectName = &objectName;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    IO_STATUS_BLOCK status{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    // FILE_SYNCHRONOUS_IO_NONALERT requires SYNCHRONIZE access, so it is added to whatever the
    // caller asks for. The handle then works with a plain WriteFile that passes no OVERLAPPED.
    const NTSTATUS result
        = NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, share,
            disposition, options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (!NT_SUCCESS(result)) {
        // The native call returns its status and does not set the last error, so GetLastError
        // would be of no use here.
        error = RtlNtStatusToDosError(result);
        errno = errnoOf(error);
        return INVALID_HANDLE_VALUE;
    }
    error = ERROR_SUCCESS;
    return handle;
}

namespace {

// FileRenameInformationEx (Windows 10 1709 and later): mingw's enumeration
// stops before it, so the value is copied into one.
FILE_INFORMATION_CLASS renameInformationEx()
{
    const int value = 65;
    FILE_INFORMATION_CLASS information{};
    static_assert(sizeof information == sizeof value);
    std::memcpy(&information, &value, sizeof value);
    return information;
}
constexpr ULONG RenameReplaceIfExists = 0x1;
// The name is taken even from a file that is still open elsewhere; the open
// handles keep the old file.
constexpr ULONG RenamePosixSemantics = 0x2;

// The system reads this layout directly, so the order and types of the fields must not change.
// FileName is the start of an array that runs on past the struct.
struct RenameInformationEx {
    ULONG Flags;
    HANDLE RootDirectory;
    ULONG FileNameLength;
    WCHAR FileName[1];
};

} // namespace

bool renameBelow(HANDLE file, HANDLE folder, std::string_view name, bool replace)
{
    return renameTo(file, folder, widen(name), replace);
}

bool renameTo(HANDLE file, HANDLE folder, const std::wstring &name, bool replace)
{
    // The size of the struct already includes one character and any padding, so this is a little
    // more than the name needs.
    const std::size_t bytes = sizeof(RenameInformationEx) + name.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(bytes, 0);
    auto *info = reinterpret_cast<RenameInformationEx *>(buffer.data());
    info->Flags = RenamePosixSemantics | (replace ? RenameReplaceIfExists : 0);
    info->RootDirectory = folder;
    // Counted in bytes and without a terminating null: a name of 5 characters gives 10.
    info->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    IO_STATUS_BLOCK status{};
    NTSTATUS result = NtSetInformationFile(file, &status, info, static_cast<ULONG>(bytes), renameInformationEx());
    if (!NT_SUCCESS(result)) {
        // Older systems: the classic rename, which an open file at the name refuses.
        auto *classic = reinterpret_cast<FILE_RENAME_INFORMATION *>(buffer.data());
        // Both structs lie over the same buffer, so the old fields are read from a copy while the
        // new ones are written. Any failure of the first rename leads here, and the errno reported
        // is then that of the second.
        const std::vector<unsigned char> kept = buffer;
        const auto *ex = reinterpret_cast<const RenameInformationEx *>(kept.data());
        classic->ReplaceIfExists = replace ? TRUE : FALSE;
        classic->RootDirectory = ex->RootDirectory;
        classic->FileNameLength = ex->FileNameLength;
        std::copy(name.begin(), name.end(), classic->FileName);
        result = NtSetInformationFile(file, &status, classic, static_cast<ULONG>(bytes), FileRenameInformation);
    }
    if (!NT_SUCCESS(result)) {
        errno = errnoOf(RtlNtStatusToDosError(result));
        return false;
    }
    return true;
}

// Reports failure only through its result and the last error; errno is left alone.
bool removeWhenClosed(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

} // namespace platform::windows
