// Feeds arbitrary bytes to the image readers: the multi-frame reader as a
// .frm and as a single-direction .fr2, every frame drawn on its direction's
// canvas and the whole sheet, and the first-frame reader with its bitmap.

#include "viewers/frmfile.h"
#include "viewers/frmimage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace {

// Pictures this large say nothing more about the reader and only slow it down.
constexpr std::uint64_t PictureLimit = 1 << 16;
// Every pixel a frame claims is read into here, so a read past the file shows.
volatile unsigned g_sink = 0;

void exercise(const crateview::FrmImage &image)
{
    image.framesPerSecond();
    for (const crateview::FrmDirection &direction : image.directions()) {
        const crateview::FrmBounds canvas = image.canvas(&direction);
        for (std::size_t index = 0; index < direction.frameCount && index <= direction.frames.size(); ++index) {
            const crateview::FrmFrame &frame = direction.frame(index);
            for (const std::uint8_t pixel : image.pixels(frame))
                g_sink = g_sink + pixel;
            if (frame.readable && crateview::area(canvas) <= PictureLimit)
                image.drawOn(frame, canvas);
        }
    }
    std::uint64_t cells = 0;
    for (const crateview::FrmDirection &direction : image.directions())
        cells += direction.frameCount;
    if (cells * crateview::area(image.canvas()) <= PictureLimit)
        image.sheet();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    exercise(crateview::FrmImage(bytes));
    exercise(crateview::FrmImage(bytes, 2));
    const crateview::TFrmFile first(std::span<const std::uint8_t>(data, size));
    first.bmpFile();
    return 0;
}
