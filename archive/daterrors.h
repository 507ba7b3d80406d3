#pragma once
// Error codes of the archive object and the messages the user sees for them.

#include <array>
#include <cstdint>

// The values are the codes of the design's error table.
enum class DatError : std::int32_t {
    CannotOpen = 0,
    InvalidOrTruncated = 1,
    NotSupported = 2,
    NoMemory = 3,
    CannotOpenDat = 4, // reserved, never raised
    CannotCreateOutput = 5,
    CannotWriteOutput = 6,
    Fatal = 7,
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

inline const char *datErrorMessage(DatError error)
{
    const auto code = static_cast<std::size_t>(error);
    return code < DatErrorMessages.size() ? DatErrorMessages[code] : "";
}
