#pragma once
// Reads one entry's body back whole: a stored body as it stands, a compressed
// one inflated into a buffer of its real size. It also tells a sound body from
// a damaged one, which the format itself never does.

#include "platform/fileio.h"

#include <cstdint>
#include <functional>
#include <memory>

struct BodyLocation {
    bool packed = false;
    std::uint32_t realSize = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t offset = 0;
    // Where the data area ends: no body reaches past it.
    std::uint32_t dataEnd = 0;
};

enum class BodyState {
    Sound,
    // Fewer bytes than the real size came out, more would have, or the
    // checksum does not match; the buffer is filled up with zeros.
    Damaged,
    // The body lies outside the data area, claims a size it cannot give, or a
    // read failed: nothing usable was read.
    Unreadable,
    NoMemory,
    // zlib could not be set up.
    SetupFailed,
};

struct Body {
    BodyState state = BodyState::Unreadable;
    std::unique_ptr<unsigned char[]> content; // realSize bytes when usable
};

// `chunkBuffer` holds ChunkSize bytes. `onPercent` hears the share of a
// compressed body inflated so far, after every chunk.
Body readBody(const platform::File &archive, const BodyLocation &where, unsigned char *chunkBuffer,
    const std::function<void(std::uint32_t)> &onPercent = {});

inline bool isUsable(BodyState state)
{
    return state == BodyState::Sound || state == BodyState::Damaged;
}
