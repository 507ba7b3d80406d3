/*
 * Encodes palette-index pixels as a complete PNG in memory. The rows are first copied behind their
 * filter bytes into one buffer, which is then compressed as a single zlib stream and framed in
 * chunks after the header and palette. One StopCheck runs through copying and compression, so work
 * counted in the first carries over into the second, and a stop in either yields an empty result.
 */
#include "viewers/pngfile.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <zlib.h>

namespace crateview {
namespace {

void appendBigEndian32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    // Most significant byte first: 768 gives 0, 0, 3, 0.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: length, type, data, and the CRC-32 of type and data.
void appendChunk(std::vector<std::uint8_t> &png, std::string_view type, std::span<const std::uint8_t> data)
{
    appendBigEndian32(png, static_cast<std::uint32_t>(data.size()));
    // An offset rather than a pointer, since the inserts may reallocate `png`; starting here keeps
    // the length field out of the CRC.
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
    appendBigEndian32(png, static_cast<std::uint32_t>(crc));
}

// `raw` as one zlib stream, compressed a piece at a time so that `stop` is
// heard; nothing when zlib fails or the caller stopped it.
std::optional<std::vector<std::uint8_t>> Deflate(const std::vector<std::uint8_t> &raw, StopCheck &stop)
{
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return std::nullopt;
    // Sized for the worst case, so that no call leaves input behind for want of output room: the
    // loop sets next_in afresh and would skip it.
    std::vector<std::uint8_t> packed(deflateBound(&stream, static_cast<uLong>(raw.size())));
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    int status = Z_OK;
    for (std::size_t at = 0; status == Z_OK;) {
        const std::size_t piece = std::min(StopCheck::Step, raw.size() - at);
        if (stop.stopAfter(piece))
            break;
        stream.next_in = const_cast<Bytef *>(raw.data() + at);
        stream.avail_in = static_cast<uInt>(piece);
        at += piece;
        // Z_FINISH goes with the last piece only: 10 MiB goes in as 4, 4 and 2 MiB, and the third
        // call ends the stream and with it the loop.
        status = deflate(&stream, at == raw.size() ? Z_FINISH : Z_NO_FLUSH);
    }
    const auto packedSize = static_cast<std::size_t>(stream.total_out);
    deflateEnd(&stream);
    // A stop leaves the status at Z_OK, so it is caught here together with zlib's errors.
    if (status != Z_STREAM_END)
        return std::nullopt;
    packed.resize(packedSize);
    return packed;
}

} // namespace

std::vector<std::uint8_t> indexedPng(int width, int height, std::span<const std::uint8_t> pixels,
    const std::array<std::uint32_t, 256> &palette, bool colourZeroTransparent, const KeepGoing &keepGoing)
{
    StopCheck stop(keepGoing);
    const auto rowBytes = static_cast<std::size_t>(width);
    // Each row is preceded by its filter type, 0 (none).
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        if (stop.stopAfter(rowBytes))
            return {};
        raw.push_back(0);
        // `pixels` must hold at least width * height bytes, which subspan does not check.
        const auto row = pixels.subspan(static_cast<std::size_t>(y) * rowBytes, rowBytes);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    const auto packed = Deflate(raw, stop);
    if (!packed)
        return {};

    std::vector<std::uint8_t> header;
    appendBigEndian32(header, static_cast<std::uint32_t>(width));
    appendBigEndian32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits, indexed colour, deflate, no filter, no interlace

    std::vector<std::uint8_t> colours;
    for (std::uint32_t rgb : palette)
        colours.insert(colours.end(),
            {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb)});

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The PNG standard wants IHDR first, PLTE before tRNS, both before IDAT, and IEND last.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "PLTE", colours);
    if (colourZeroTransparent) {
        // Alpha of palette entry 0; entries after it stay opaque.
        const std::uint8_t alpha[] = {0};
        appendChunk(png, "tRNS", alpha);
    }
    appendChunk(png, "IDAT", *packed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace crateview
