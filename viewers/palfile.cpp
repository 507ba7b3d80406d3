/*
 * Unpacks the leading 768 bytes of a palette into one packed colour per entry and keeps the raw
 * components; a failed load and too short a file both give nothing.
 */
#include "viewers/palfile.h"

#include "platform/filecontent.h"

namespace crateview {

std::optional<PalFile> readPal(std::string_view bytes)
{
    if (bytes.size() < PalColoursSize)
        return std::nullopt;
    PalFile pal;
    for (std::size_t index = 0; index < 256; ++index) {
        std::uint32_t colour = 0;
        bool inRange = true;
        for (std::size_t component = 0; component < 3; ++component) {
            const auto value = static_cast<std::uint8_t>(bytes[index * 3 + component]);
            pal.stored[index][component] = value;
            inRange = inRange && value <= 63;
            // The first component ends up in bits 16 to 23: 63, 0, 32 widen to 252, 0, 128 and
            // pack as 0xFC0080.
            colour = colour << 8 | static_cast<std::uint32_t>(value << 2 & 0xFF);
        }
        pal.inRange[index] = inRange;
        pal.colours[index] = inRange ? colour : 0;
    }
    return pal;
}

std::optional<PalFile> readPalFile(const std::string &path)
{
    const auto bytes = platform::readWholeFile(path);
    return bytes ? readPal(*bytes) : std::nullopt;
}

} // namespace crateview
