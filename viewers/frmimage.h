#pragma once
// Every frame of every direction of a .frm (or .fr0-.fr5) image, each checked
// against the file, with the placement that keeps an animation steady.

#include "viewers/keepgoing.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace crateview {

struct FrmFrame {
    bool readable = false; // false: "this frame cannot be read"
    int width = 0;
    int height = 0;
    // Shift of this frame's anchor from the previous frame's.
    int shiftX = 0;
    int shiftY = 0;
    // Where the frame's top left corner lies, relative to the direction's
    // anchor at (0, 0): the anchor is the middle of the frame's bottom edge.
    int left = 0;
    int top = 0;
    std::size_t pixelsAt = 0; // file offset of width * height palette indices
};

struct FrmDirection {
    int number = 0; // 0 north-east, then clockwise to 5 north-west
    // As many as the file claims for each direction.
    std::size_t frameCount = 0;
    // The frames up to the first that cannot be read: where a broken frame
    // ends is unknown, so the frames after it cannot be found.
    std::vector<FrmFrame> frames;

    // Frame `index` (below frameCount); one that cannot be read past `frames`.
    const FrmFrame &frame(std::size_t index) const;
    bool allReadable() const;
};

// A rectangle in anchor coordinates.
struct FrmBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

inline std::uint64_t area(const FrmBounds &bounds)
{
    return static_cast<std::uint64_t>(bounds.width) * static_cast<std::uint64_t>(bounds.height);
}

class FrmImage
{
public:
    static constexpr int DirectionCount = 6;
    static constexpr std::size_t HeaderSize = 62;
    static constexpr std::size_t FrameHeaderSize = 12;
    // The largest picture drawn from a file, in pixels: 64 Mi.
    static constexpr std::uint64_t MaxPicturePixels = std::uint64_t(1) << 26;

    // `fileData` is the whole file. `onlyDirection` is the direction a
    // .fr0-.fr5 file holds, given by its name; such a file stores it first.
    explicit FrmImage(std::string fileData, std::optional<int> onlyDirection = std::nullopt);

    // Reads the file; nothing when it cannot be read or `keepGoing` stopped the reading.
    static std::optional<FrmImage> read(
        const std::string &path, std::optional<int> onlyDirection = std::nullopt, const KeepGoing &keepGoing = {});
    // The direction a name's ending .fr0-.fr5 (any case) gives, else nothing.
    static std::optional<int> directionOfName(const std::string &fileName);

    // The whole file.
    const std::string &bytes() const { return m_data; }
    // The file's frames per second, 10 when it gives 0.
    int framesPerSecond() const { return m_framesPerSecond; }
    // Each direction the file holds, once: directions that share another's
    // frames are left out. Never empty; direction 0's first frame is the frame
    // at offset 62, read as a single-frame viewer reads it when the header's
    // table cannot be used.
    const std::vector<FrmDirection> &directions() const { return m_directions; }
    const FrmDirection *direction(int number) const;

    std::span<const std::uint8_t> pixels(const FrmFrame &frame) const;
    // The frame's rectangle in anchor coordinates.
    static FrmBounds boundsOf(const FrmFrame &frame);
    // The smallest rectangle that holds every readable frame of the direction;
    // of every direction when `direction` is null.
    FrmBounds canvas(const FrmDirection *direction = nullptr) const;

    // The frame drawn on `bounds`, every other pixel 0, top row first.
    std::vector<std::uint8_t> drawOn(const FrmFrame &frame, const FrmBounds &bounds) const;
    // All frames of all directions side by side, one row per direction, each
    // frame on a cell of canvas() placed by its anchor; pixels 0 elsewhere.
    // Empty when it would hold more than MaxPicturePixels, or when
    // `keepGoing` stopped it.
    struct Sheet {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
    };
    Sheet sheet(const KeepGoing &keepGoing = {}) const;

private:
    void readTable(std::optional<int> onlyDirection);
    // `useCount`: the frame's pixel count must cover it and stay in the file.
    FrmFrame readFrame(std::size_t at, bool useCount = true) const;

    std::string m_data;
    int m_framesPerSecond = 10;
    std::vector<FrmDirection> m_directions;
};

} // namespace crateview
