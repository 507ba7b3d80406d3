#pragma once
// The game's palette animation: the colours of indices 229 to 254 are set by
// the game itself and move over time, which makes slime, screens, fire and
// shorelines shimmer. Ranges, speeds and colours as the public descriptions
// of the game's palette give them:
//
//   229-232  slime       4 colours, a step each 200 ms
//   233-237  monitors    5 colours, a step each 100 ms
//   238-242  slow fire   5 colours, a step each 200 ms
//   243-247  fast fire   5 colours, a step each 142 ms
//   248-253  shoreline   6 colours, a step each 200 ms
//   254      alarm       a red that pulses, a step each 33 ms
//
// A step moves each colour of a range on to the next index, the last one back
// to the first.

#include "viewers/palfile.h"

#include <cstdint>

namespace crateview {

inline constexpr int FirstCycledIndex = 229;
inline constexpr int LastCycledIndex = 254;

// `base` with the animated indices as the game shows them `elapsedMs`
// milliseconds after the animation started.
Palette cycledPalette(const Palette &base, std::uint64_t elapsedMs);

} // namespace crateview
