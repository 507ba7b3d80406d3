#pragma once
// Indexed pictures as PNG files, for the frame viewer's Save and `crateview-cli frm`.

#include "viewers/keepgoing.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace crateview {

// An 8-bit indexed PNG of the pixels (top row first, `width` bytes per row)
// with the palette's colours (0xRRGGBB); with `colourZeroTransparent`, pixels
// of value 0 are fully transparent. Empty when zlib fails or `keepGoing`
// stopped it.
std::vector<std::uint8_t> indexedPng(int width, int height, std::span<const std::uint8_t> pixels,
    const std::array<std::uint32_t, 256> &palette, bool colourZeroTransparent = false, const KeepGoing &keepGoing = {});

} // namespace crateview
