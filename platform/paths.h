#pragma once
// How the system spells disk paths, and which names its file systems can
// hold as files and folders.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
// Windows takes both in a path.
inline constexpr std::string_view PathSeparators = "\\/";
// Two names that differ only in case name one file.
inline constexpr bool NamesIgnoreCase = true;
#else
inline constexpr char PathSeparator = '/';
inline constexpr std::string_view PathSeparators = "/";
inline constexpr bool NamesIgnoreCase = false;
#endif

// Why a file or folder may not be named `name` (one component of a path)
// on this system, or nothing when it may: on Windows a device's name, a
// trailing dot or space, a colon (an alternate data stream) or a control
// character would make it another file or none at all.
std::optional<std::string> unholdableName(std::string_view name);

} // namespace platform
