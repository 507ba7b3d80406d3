/*
 * Reads the first frame of a .frm file and builds an 8-bit bitmap from it. load checks the header
 * and the pixel count, copies the pixels and has BuildFrameBitmap lay out info header, colour
 * table and padded rows; withFileHeader puts the 14-byte file header in front when a complete .bmp
 * is wanted. indexedBmp takes the same two steps for pixels and a palette from its caller. An
 * empty vector stands for a stopped build, which works because a finished bitmap holds at least
 * its header and colours.
 */
#include "viewers/frmfile.h"

#include "platform/filecontent.h"

namespace crateview {
namespace {

constexpr std::size_t FrameHeaderOffset = TFrmFile::FirstFrameOffset;
// 62 + 12 = 74, the first pixel byte.
constexpr std::size_t PixelsOffset = FrameHeaderOffset + 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t ColourTableSize = 256 * 4;
constexpr std::uint32_t FileHeaderSize = 14;
// 14 + 40 + 1024 = 1078, where the rows start in a .bmp file.
constexpr std::uint32_t BitmapPixelsOffset = FileHeaderSize + InfoHeaderSize + ColourTableSize;

// Does no bounds check; load makes sure of the header's length first.
int readBigEndian16(std::span<const std::uint8_t> data, std::size_t offset)
{
    return data[offset] << 8 | data[offset + 1];
}

void appendLittleEndian16(std::vector<std::uint8_t> &out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void appendLittleEndian32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The frame as a packed DIB; positive height, so rows are stored bottom-up.
// Empty when `keepGoing` stopped it.
std::vector<std::uint8_t> BuildFrameBitmap(std::span<const std::uint8_t> pixels, int width, int height, int rowPad,
    const std::array<std::uint32_t, 256> &palette = FramePalette, const KeepGoing &keepGoing = {})
{
    StopCheck stop(keepGoing);
    const auto rowBytes = static_cast<std::uint32_t>(width + rowPad);
    // For a .frm frame this fits 32 bits: with padding it is at most 65536 * 65535.
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(height);

    std::vector<std::uint8_t> bitmap;
    bitmap.reserve(InfoHeaderSize + ColourTableSize + imageSize);

    appendLittleEndian32(bitmap, InfoHeaderSize);
    appendLittleEndian32(bitmap, static_cast<std::uint32_t>(width));
    appendLittleEndian32(bitmap, static_cast<std::uint32_t>(height));
    appendLittleEndian16(bitmap, 1); // planes
    appendLittleEndian16(bitmap, 8); // bits per pixel
    appendLittleEndian32(bitmap, 0); // BI_RGB
    appendLittleEndian32(bitmap, imageSize);
    appendLittleEndian32(bitmap, 0); // horizontal resolution
    appendLittleEndian32(bitmap, 0); // vertical resolution
    appendLittleEndian32(bitmap, 256); // colours used
    appendLittleEndian32(bitmap, 256); // colours important

    for (std::uint32_t colour : palette) {
        bitmap.push_back(static_cast<std::uint8_t>(colour)); // blue
        bitmap.push_back(static_cast<std::uint8_t>(colour >> 8)); // green
        bitmap.push_back(static_cast<std::uint8_t>(colour >> 16)); // red
        bitmap.push_back(0);
    }

    const auto rowWidth = static_cast<std::size_t>(width);
    for (int row = height - 1; row >= 0; --row) {
        // Returning an empty vector drops the partly built bitmap, so the caller cannot take it
        // for a whole one.
        if (stop.stopAfter(rowWidth))
            return {};
        // Rows are `width` bytes in `pixels`, which must hold width * height of them; the padding
        // exists only in the bitmap.
        const auto rowPixels = pixels.subspan(static_cast<std::size_t>(row) * rowWidth, rowWidth);
        bitmap.insert(bitmap.end(), rowPixels.begin(), rowPixels.end());
        bitmap.insert(bitmap.end(), static_cast<std::size_t>(rowPad), 0);
    }
    return bitmap;
}

std::vector<std::uint8_t> withFileHeader(const std::vector<std::uint8_t> &dib)
{
    // Without this a stopped build would come out as a bare 14-byte header.
    if (dib.empty())
        return {};
    std::vector<std::uint8_t> file;
    file.reserve(FileHeaderSize + dib.size());
    file.push_back('B');
    file.push_back('M');
    appendLittleEndian32(file, static_cast<std::uint32_t>(FileHeaderSize + dib.size()));
    appendLittleEndian16(file, 0); // reserved
    appendLittleEndian16(file, 0); // reserved
    appendLittleEndian32(file, BitmapPixelsOffset);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

} // namespace

TFrmFile::TFrmFile(const std::string &fileName, const KeepGoing &keepGoing)
{
    bool stopped = false;
    // The callback notes a stop, since a missing result alone does not tell it from a failed read;
    // after a failed read m_error keeps its initial CannotRead.
    const auto fileData = platform::readWholeFile(fileName, UINT64_MAX, [&] {
        stopped = keepGoing && !keepGoing();
        return !stopped;
    });
    if (stopped)
        m_error = Error::Stopped;
    else if (fileData)
        load({reinterpret_cast<const std::uint8_t *>(fileData->data()), fileData->size()}, keepGoing);
}

TFrmFile::TFrmFile(std::span<const std::uint8_t> fileData)
{
    load(fileData);
}

void TFrmFile::load(std::span<const std::uint8_t> fileData, const KeepGoing &keepGoing)
{
    if (fileData.size() < PixelsOffset) {
        m_error = Error::TooShort;
        return;
    }
    m_frameWidth = readBigEndian16(fileData, FrameHeaderOffset);
    m_frameHeight = readBigEndian16(fileData, FrameHeaderOffset + 2);
    // Width 5 gives (4 - 1) % 4 = 3; the outer % 4 turns the 4 of a width like 8 into 0.
    m_rowPad = (4 - m_frameWidth % 4) % 4;
    if (m_frameWidth == 0 || m_frameHeight == 0) {
        m_error = Error::EmptyFrame;
        return;
    }
    // Both sides are below 2^16, so the product cannot overflow 64 bits.
    const std::uint64_t pixelCount
        = static_cast<std::uint64_t>(m_frameWidth) * static_cast<std::uint64_t>(m_frameHeight);
    // The length check above keeps the subtraction from wrapping.
    if (pixelCount > fileData.size() - PixelsOffset) {
        m_error = Error::Truncated;
        return;
    }

    // Later frames and directions, if any, are ignored.
    const auto framePixels = fileData.subspan(PixelsOffset, static_cast<std::size_t>(pixelCount));
    pixels_.assign(framePixels.begin(), framePixels.end());
    frameBitmap_ = BuildFrameBitmap(pixels_, m_frameWidth, m_frameHeight, m_rowPad, FramePalette, keepGoing);
    // pixels_ is cleared too, so a stopped load leaves neither pixels nor bitmap, only the sizes.
    if (frameBitmap_.empty()) {
        pixels_.clear();
        m_error = Error::Stopped;
        return;
    }
    m_error = Error::None;
}

std::vector<std::uint8_t> TFrmFile::bmpFile() const
{
    if (!isValid())
        return {};
    return withFileHeader(frameBitmap_);
}

std::vector<std::uint8_t> indexedBmp(int width, int height, std::span<const std::uint8_t> pixels,
    const std::array<std::uint32_t, 256> &palette, const KeepGoing &keepGoing)
{
    return withFileHeader(BuildFrameBitmap(pixels, width, height, (4 - width % 4) % 4, palette, keepGoing));
}

} // namespace crateview
