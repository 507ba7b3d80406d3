#pragma once
// Error codes of the archive object and the messages the user sees for them.

#include <array>
#include <cstdint>

enum DatError : std::int32_t {
    ErrCannotOpen = 0,
    ErrInvalidOrTruncated = 1,
    ErrNotSupported = 2,
    ErrNoMemory = 3,
    ErrCannotOpenDat = 4, // reserved, never raised
    ErrCannotCreateOutput = 5,
    ErrCannotWriteOutput = 6,
    ErrFatal = 7,
};

inline constexpr std::array<const char *, 8> DatErrorMessages = {
    "Cannot open file.",
    "File invalid or truncated.",
    "This file not supported.",
    "Not enough memory to allocate buffer.",
    "Cannot open DAT file.",
    "Cannot create output file.",
    "Cannot write to output file. Disk full?",
    "Fatal error.",
};

inline const char *datErrorMessage(std::int32_t code)
{
    return code >= 0 && code < static_cast<std::int32_t>(DatErrorMessages.size()) ? DatErrorMessages[code] : "";
}
