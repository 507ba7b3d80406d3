#pragma once
// Interplay's ACM audio (the sounds, speech and music of both games), decoded
// block by block into 16-bit samples, as the games' own decoder reads it.

#include "viewers/keepgoing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace crateview {

// What the 14-byte header says. `channels` is known to lie in the games'
// files: see acmchannels.h for the count to play them with.
struct AcmHeader {
    std::uint32_t samples = 0; // of all channels together
    int channels = 0;
    int rate = 0; // samples per second per channel
    int levels = 0; // the transform's depth: 1 << levels columns
    int rows = 0; // per block
    int columns() const { return 1 << levels; }
    std::size_t blockSamples() const { return static_cast<std::size_t>(rows) << levels; }
};

enum class AcmError {
    None,
    NotAcm, // no ACM signature, or a header cut short
    NoRate, // a sample rate of 0
    EmptyBlock, // 0 rows per block while samples are promised
    BlockTooLarge, // a block larger than any real file uses
    TooManySamples, // more samples than the data could hold
    CutShort, // the data ends before the last block
    BadFillCode, // a column coded with a code no decoder knows
    Stopped, // the caller's KeepGoing stopped it
};

// A sentence for the error, for messages.
std::string acmErrorText(AcmError error);

struct AcmResult {
    AcmError error = AcmError::None;
    std::uint64_t samplesDecoded = 0; // given to the sink, also on failure
};

// Reads the header; nothing when it is not an ACM header.
std::optional<AcmHeader> readAcmHeader(std::span<const std::uint8_t> file);

// Receives the samples in order, one block (at most) at a time; interleaved
// as the file stores them when there are several channels.
using AcmSink = std::function<void(std::span<const std::int16_t>)>;

// Decodes the whole file `file` into `sink`, holding one block at a time.
// The samples given before an error are kept by the caller or dropped.
AcmResult decodeAcm(std::span<const std::uint8_t> file, const AcmSink &sink, const KeepGoing &keepGoing = {});

} // namespace crateview
