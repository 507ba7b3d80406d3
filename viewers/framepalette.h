#pragma once

#include <array>
#include <cstdint>

namespace crateview {

// The game's 256-colour palette, indexed by a .frm pixel byte; each colour is
// 0xRRGGBB. Index 0 is an ordinary colour, not transparency.
extern const std::array<std::uint32_t, 256> FramePalette;

} // namespace crateview
