#pragma once

#include "viewers/framepalette.h"
#include "viewers/keepgoing.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace crateview {

// The first frame of a .frm image, turned into an 8-bit Windows bitmap with the
// game's palette. Holds no window: whoever shows the image builds it from here.
class TFrmFile
{
public:
    enum class Error {
        None,
        CannotRead, // missing or unreadable file
        TooShort, // no complete frame header
        EmptyFrame, // width or height is 0
        Truncated, // the file holds fewer pixels than the frame claims
        Stopped, // `keepGoing` stopped the reading
    };

    // Reads the file (a UTF-8 path); on any failure the object is left without a bitmap.
    explicit TFrmFile(const std::string &fileName, const KeepGoing &keepGoing = {});
    // Same, from the bytes of a whole .frm file already in memory.
    explicit TFrmFile(std::span<const std::uint8_t> fileData);
    virtual ~TFrmFile() = default;

    bool isValid() const { return m_error == Error::None; }
    Error error() const { return m_error; }

    // Read from the frame header; still set when only the pixels are missing.
    int frameWidth() const { return m_frameWidth; }
    int frameHeight() const { return m_frameHeight; }
    // Zero bytes that pad each bitmap row to a multiple of four bytes.
    int rowPad() const { return m_rowPad; }

    // Palette indices, top row first, frameWidth() bytes per row, no padding.
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    static const std::array<std::uint32_t, 256> &palette() { return FramePalette; }

    // A packed Windows DIB: BITMAPINFOHEADER, 256 colours as B,G,R,0, then the
    // padded rows from the bottom row up. Empty when !isValid().
    const std::vector<std::uint8_t> &frameBitmap() const { return frameBitmap_; }
    // frameBitmap() behind a 14-byte "BM" file header: a complete .bmp file.
    // Empty when !isValid().
    std::vector<std::uint8_t> bmpFile() const;
    // The first frame as it lies in the file: after its 62-byte header.
    static constexpr std::size_t FirstFrameOffset = 62;

private:
    void load(std::span<const std::uint8_t> fileData, const KeepGoing &keepGoing = {});

    Error m_error = Error::CannotRead;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_rowPad = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<std::uint8_t> frameBitmap_;
};

// A complete 8-bit .bmp file of the pixels (top row first, `width` bytes per
// row) with the palette's colours (0xRRGGBB). Empty when `keepGoing` stopped it.
std::vector<std::uint8_t> indexedBmp(int width, int height, std::span<const std::uint8_t> pixels,
    const std::array<std::uint32_t, 256> &palette, const KeepGoing &keepGoing = {});

} // namespace crateview
