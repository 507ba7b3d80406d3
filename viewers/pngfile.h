#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace crateview {

// An 8-bit indexed PNG of the pixels (top row first, `width` bytes per row)
// with the palette's colours (0xRRGGBB); with `colourZeroTransparent`, pixels
// of value 0 are fully transparent. Empty when zlib fails.
std::vector<std::uint8_t> IndexedPng(int width, int height, std::span<const std::uint8_t> pixels,
    const std::array<std::uint32_t, 256> &palette, bool colourZeroTransparent = false);

} // namespace crateview
