/*
 * Computes the animated part of the palette from the elapsed time alone: a copy of the base gets
 * five rotated colour ranges and one pulsing red written over it. No state is kept between calls,
 * so times can be asked for in any order.
 */
#include "viewers/colourcycle.h"

#include <array>
#include <span>

namespace crateview {
namespace {

struct CycleRange {
    int first;
    std::span<const std::uint32_t> colours;
    std::uint64_t stepMs;
};

// The colours each range starts with, first index first.
constexpr std::array<std::uint32_t, 4> Slime = {0x18780C, 0x288018, 0x006C00, 0x087004};
constexpr std::array<std::uint32_t, 5> Monitors = {0x68686C, 0x60647C, 0x54688C, 0x0090A0, 0x68B8FC};
constexpr std::array<std::uint32_t, 5> SlowFire = {0xFC3800, 0xFC0000, 0xD40000, 0x902808, 0xFC7400};
constexpr std::array<std::uint32_t, 5> FastFire = {0x440000, 0x780000, 0xB00000, 0x780000, 0x440000};
constexpr std::array<std::uint32_t, 6> Shoreline = {0x503C28, 0x483828, 0x403424, 0x3C3024, 0x342C20, 0x302820};

const std::array<CycleRange, 5> Ranges = {{
    {229, Slime, 200},
    {233, Monitors, 100},
    {238, SlowFire, 200},
    {243, FastFire, 142},
    {248, Shoreline, 200},
}};

constexpr int AlarmIndex = 254;
constexpr std::uint64_t AlarmStepMs = 33;
// The alarm's red climbs in steps of 4 from 0 to 60 (6-bit) and falls back.
constexpr std::uint64_t AlarmSteps = 30;

} // namespace

Palette cycledPalette(const Palette &base, std::uint64_t elapsedMs)
{
    Palette palette = base;
    for (const CycleRange &range : Ranges) {
        const std::size_t count = range.colours.size();
        const std::size_t steps = static_cast<std::size_t>(elapsedMs / range.stepMs) % count;
        // Adding count before subtracting keeps the unsigned index from wrapping. After 200 ms
        // slime has steps = 1, so index 229 takes colour (0 + 4 - 1) % 4 = 3 and 230 takes colour
        // 0.
        for (std::size_t i = 0; i < count; ++i)
            palette[static_cast<std::size_t>(range.first) + i] = range.colours[(i + count - steps) % count];
    }
    const std::uint64_t alarmStep = elapsedMs / AlarmStepMs % AlarmSteps;
    // Step 14 gives 56, step 15 the peak of 60, step 16 is back at 56. The shift by 2 below widens
    // 60 to 240.
    const std::uint64_t red6 = 4 * (alarmStep < AlarmSteps / 2 ? alarmStep : AlarmSteps - alarmStep);
    palette[AlarmIndex] = static_cast<std::uint32_t>(red6 << 2) << 16;
    return palette;
}

} // namespace crateview
