#pragma once
// The system's handle of an open file or folder as the platform layer hands
// it out: a descriptor on POSIX systems, a HANDLE on Windows. Callers keep
// it, compare it with NoHandle and give it back to the platform layer.

namespace platform {

#ifdef _WIN32
using NativeHandle = void *;
inline constexpr NativeHandle NoHandle = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle NoHandle = -1;
#endif

} // namespace platform
