#include "platform/paths.h"

namespace platform {

// A POSIX file system holds every name but "/" and NUL, which never reach a component.
std::optional<std::string> unholdableName(std::string_view)
{
    return std::nullopt;
}

} // namespace platform
