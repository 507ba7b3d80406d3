#pragma once
// A .pal palette: 256 colours of 6-bit red, green and blue (768 bytes), which
// may be followed by the game's lookup tables; those are not read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crateview {

// 256 colours, 0xRRGGBB each, indexed by a pixel byte.
using Palette = std::array<std::uint32_t, 256>;

struct PalFile {
    Palette colours{};
    // False where a component lies above 63: the game shows such an entry
    // black and leaves it unused; the file's bytes are kept in `stored`.
    std::array<bool, 256> inRange{};
    std::array<std::array<std::uint8_t, 3>, 256> stored{};
};

inline constexpr std::size_t PalColoursSize = 768;

// Nothing when the bytes are fewer than 768. Components are widened to 8 bits
// as the game does (shifted left by two).
std::optional<PalFile> readPal(std::string_view bytes);
std::optional<PalFile> readPalFile(const std::string &path);

} // namespace crateview
