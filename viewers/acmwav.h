#pragma once
// ACM audio turned into a 16-bit PCM WAV file, written as it is decoded.

#include "viewers/acmdecoder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace crateview {

// The 44-byte header of a 16-bit PCM WAV file of `frames` frames; nothing
// when the data would not fit the format's 4 GB.
std::optional<std::array<std::uint8_t, 44>> wavHeader(int channels, int rate, std::uint64_t frames);

// Whole frames for `samples` samples of `channels` channels: a last frame
// the file leaves short (an odd count in stereo) is completed with silence.
std::uint64_t acmFrames(std::uint64_t samples, int channels);

// Receives the WAV file in pieces, in order; false stops the work.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

// Decodes `acm` and gives `out` the WAV file of its samples as `channels`
// channels. The error is the decoder's; Stopped also when `out` said false.
AcmResult acmToWav(
    std::span<const std::uint8_t> acm, int channels, const ByteSink &out, const KeepGoing &keepGoing = {});

} // namespace crateview
