#pragma once
// .frm files built byte by byte for the tests: a header with its table of
// directions, then the frames of each stored direction. Every field can be
// set to what a hostile file would claim.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace frmbuilder {

struct Frame {
    int width = 1;
    int height = 1;
    int shiftX = 0;
    int shiftY = 0;
    // Pixels, top row first; `fill` for each when empty.
    std::vector<std::uint8_t> pixels;
    std::uint8_t fill = 1;
    // The pixel count the frame header claims; width * height when negative.
    long long claimedCount = -1;
};

inline void putU16(std::string &out, unsigned value)
{
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

inline void putU32(std::string &out, std::uint32_t value)
{
    putU16(out, value >> 16);
    putU16(out, value & 0xFFFF);
}

inline std::string frameBytes(const Frame &frame)
{
    std::string out;
    putU16(out, static_cast<unsigned>(frame.width));
    putU16(out, static_cast<unsigned>(frame.height));
    const auto area = static_cast<std::uint32_t>(frame.width * frame.height);
    putU32(out, frame.claimedCount < 0 ? area : static_cast<std::uint32_t>(frame.claimedCount));
    putU16(out, static_cast<unsigned>(frame.shiftX & 0xFFFF));
    putU16(out, static_cast<unsigned>(frame.shiftY & 0xFFFF));
    if (frame.pixels.empty())
        out.append(area, static_cast<char>(frame.fill));
    else
        out.append(frame.pixels.begin(), frame.pixels.end());
    return out;
}

struct File {
    int framesPerSecond = 10;
    // The frames of each stored direction; directions not stored share
    // direction 0's offset unless `offsets` says otherwise.
    std::vector<std::vector<Frame>> directions;
    std::array<int, 6> shiftX{};
    std::array<int, 6> shiftY{};
    // Offsets to write instead of the ones the frames give, where set (>= 0).
    std::array<long long, 6> offsets{-1, -1, -1, -1, -1, -1};
    int framesPerDirection = -1; // the first direction's count when negative

    std::string bytes() const
    {
        std::string frames;
        std::array<std::uint32_t, 6> at{};
        for (std::size_t d = 0; d < directions.size(); ++d) {
            at[d] = static_cast<std::uint32_t>(frames.size());
            for (const Frame &frame : directions[d])
                frames += frameBytes(frame);
        }
        std::string out;
        putU32(out, 4);
        putU16(out, static_cast<unsigned>(framesPerSecond));
        putU16(out, 0);
        putU16(out,
            static_cast<unsigned>(
                framesPerDirection >= 0 ? framesPerDirection : static_cast<int>(directions.at(0).size())));
        for (int x : shiftX)
            putU16(out, static_cast<unsigned>(x & 0xFFFF));
        for (int y : shiftY)
            putU16(out, static_cast<unsigned>(y & 0xFFFF));
        for (std::size_t d = 0; d < 6; ++d)
            putU32(out, offsets[d] >= 0 ? static_cast<std::uint32_t>(offsets[d]) : at[d]);
        putU32(out, static_cast<std::uint32_t>(frames.size()));
        return out + frames;
    }
};

// Two directions of three frames each, with shifts that move the anchor.
inline File twoDirectionsThreeFrames()
{
    File file;
    file.framesPerSecond = 12;
    file.directions = {
        {{3, 2, 0, 0, {1, 2, 3, 4, 5, 6}}, {4, 3, 1, -1, {}, 7}, {2, 2, -2, 0, {}, 8}},
        {{3, 3, 0, 0, {}, 9}, {2, 4, 2, 0, {}, 10}, {3, 2, 0, 1, {}, 11}},
    };
    file.shiftY = {0, 5, 0, 0, 0, 0};
    return file;
}

} // namespace frmbuilder
