/*
 * Reads a whole .frm file into frames grouped by direction and draws them as palette indices. The
 * constructor keeps the bytes, and readTable walks them, checking frames and turning their shifts
 * into positions relative to a common origin. Frames hold offsets instead of pixels, so pixels()
 * looks into the kept bytes. canvas() unites the positions into one rectangle, drawOn() copies a
 * frame into such a rectangle, and sheet() does that for the frames of all directions with one
 * shared cell size. An unreadable frame is drawn blank.
 */
#include "viewers/frmimage.h"

#include "platform/filecontent.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace crateview {
namespace {

constexpr std::size_t FramesPerSecondAt = 4;
constexpr std::size_t FramesPerDirectionAt = 8;
constexpr std::size_t ShiftXAt = 10;
constexpr std::size_t ShiftYAt = 22;
constexpr std::size_t DirectionOffsetAt = 34;
constexpr int DefaultFramesPerSecond = 10;
// A timer cannot tick faster than once a millisecond.
constexpr int MaxFramesPerSecond = 1000;
// Far beyond any screen the game draws on.
constexpr std::int64_t MaxAnchor = 1 << 15;

// Big-endian; the casts keep a signed char from spreading its sign, so bytes 0x01 0xF0 give 496.
// Callers check the bounds.
std::uint32_t readU16(const std::string &data, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) << 8
        | static_cast<unsigned char>(data[at + 1]);
}

// The 16-bit casts make 0xFFFE read as -2.
int readS16(const std::string &data, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(readU16(data, at)));
}

std::uint32_t ReadU32(const std::string &data, std::size_t at)
{
    return readU16(data, at) << 16 | readU16(data, at + 2);
}

FrmBounds unite(const FrmBounds &a, const FrmBounds &b)
{
    // An `a` without area means nothing has been added yet; uniting with it would pull its corner
    // into the result. `b` is not checked, as canvas() passes readable frames, which have area.
    if (a.width == 0 || a.height == 0)
        return b;
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

// Byte ranges of the file that a direction's frames take.
struct Span {
    std::size_t begin;
    std::size_t end;
};

} // namespace

FrmImage::FrmImage(std::string fileData, std::optional<int> onlyDirection) : m_data(std::move(fileData))
{
    readTable(onlyDirection);
}

std::optional<FrmImage> FrmImage::read(
    const std::string &path, std::optional<int> onlyDirection, const KeepGoing &keepGoing)
{
    auto data = platform::readWholeFile(path, UINT64_MAX, keepGoing);
    if (!data)
        return std::nullopt;
    // Damaged content still gives an image; whether it is usable shows in its frames.
    return FrmImage(std::move(*data), onlyDirection);
}

std::optional<int> FrmImage::directionOfName(const std::string &fileName)
{
    // "x.fr3" gives 3, "x.FRM" nothing, as M is no digit from 0 to 5.
    if (fileName.size() < 4)
        return std::nullopt;
    const std::string ending = fileName.substr(fileName.size() - 4);
    if (ending[0] != '.' || std::tolower(static_cast<unsigned char>(ending[1])) != 'f'
        || std::tolower(static_cast<unsigned char>(ending[2])) != 'r' || ending[3] < '0' || ending[3] > '5')
        return std::nullopt;
    return ending[3] - '0';
}

FrmFrame FrmImage::readFrame(std::size_t at, bool useCount) const
{
    FrmFrame frame;
    // Comparing `at` first keeps the subtraction from wrapping.
    if (at > m_data.size() || m_data.size() - at < FrameHeaderSize)
        return frame;
    frame.width = static_cast<int>(readU16(m_data, at));
    frame.height = static_cast<int>(readU16(m_data, at + 2));
    const std::uint64_t area = static_cast<std::uint64_t>(frame.width) * static_cast<std::uint64_t>(frame.height);
    // Without useCount the stored count is ignored and width times height stands in for it.
    const std::uint64_t pixelCount = useCount ? ReadU32(m_data, at + 4) : area;
    frame.shiftX = readS16(m_data, at + 8);
    frame.shiftY = readS16(m_data, at + 10);
    frame.pixelsAt = at + FrameHeaderSize;
    // The pixel count decides where the next frame starts: it must hold the
    // whole frame and stay inside the file.
    frame.readable = area > 0 && pixelCount >= area && pixelCount <= m_data.size() - frame.pixelsAt;
    return frame;
}

void FrmImage::readTable(std::optional<int> onlyDirection)
{
    const bool headerPresent = m_data.size() >= HeaderSize;
    if (headerPresent) {
        const int perSecond = static_cast<int>(readU16(m_data, FramesPerSecondAt));
        m_framesPerSecond = perSecond == 0 ? DefaultFramesPerSecond : std::min(perSecond, MaxFramesPerSecond);
    }
    const std::uint32_t perDirection = headerPresent ? readU16(m_data, FramesPerDirectionAt) : 0;
    // Table offsets count from the end of the header. This may be called only when the header is
    // present, which is why the test below looks at perDirection first.
    const auto firstFrameAt = [this](int direction) {
        return HeaderSize + static_cast<std::size_t>(ReadU32(m_data, DirectionOffsetAt + 4 * direction));
    };

    // Without a usable table the file is read as a single-frame viewer reads
    // it: one frame right after the header, whatever its count and shifts say.
    if (perDirection == 0 || !readFrame(firstFrameAt(0)).readable) {
        FrmFrame frame = readFrame(HeaderSize, false);
        m_directions.push_back({onlyDirection.value_or(0), 1, {}});
        frame.shiftX = frame.shiftY = 0;
        // The frame is centred on the origin with its bottom edge at 0: 80 by 60 gives left -40
        // and top -60.
        frame.left = -(frame.width / 2);
        frame.top = -frame.height;
        m_directions.back().frames.push_back(frame);
        return;
    }

    std::vector<Span> spans;
    // A file for a single direction uses the first table slot, whatever direction number it is
    // given.
    const int storedDirections = onlyDirection ? 1 : DirectionCount;
    for (int number = 0; number < storedDirections; ++number) {
        const std::size_t start = firstFrameAt(number);
        // Of directions with the same offset only the first is stored: if 3 repeats the offset of
        // 0, direction(3) returns null.
        bool shared = false;
        for (int earlier = 0; earlier < number; ++earlier)
            shared = shared || firstFrameAt(earlier) == start;
        if (shared)
            continue;

        FrmDirection direction{onlyDirection.value_or(number), perDirection, {}};
        // Shifts add up from frame to frame: a direction shift of 2 and frame shifts of 3 and -1
        // put the anchor at 5, then 4.
        std::int64_t anchorX = readS16(m_data, ShiftXAt + 2 * static_cast<std::size_t>(number));
        std::int64_t anchorY = readS16(m_data, ShiftYAt + 2 * static_cast<std::size_t>(number));
        std::size_t at = start;
        for (std::uint32_t i = 0; i < perDirection; ++i) {
            FrmFrame frame = readFrame(at);
            anchorX += frame.shiftX;
            anchorY += frame.shiftY;
            // Shifts that carry a frame this far away are not the game's.
            frame.readable = frame.readable && std::abs(anchorX) <= MaxAnchor && std::abs(anchorY) <= MaxAnchor;
            if (frame.readable) {
                frame.left = static_cast<int>(anchorX) - frame.width / 2;
                frame.top = static_cast<int>(anchorY) - frame.height;
                // The next frame starts after the stored count, which may exceed this frame's
                // area.
                at = frame.pixelsAt + ReadU32(m_data, at + 4);
            }
            // A broken frame is stored as well, so the list can be shorter than frameCount and end
            // in an unreadable entry.
            direction.frames.push_back(frame);
            // Where a broken frame ends is unknown, so nothing after it can be found.
            if (!frame.readable)
                break;
        }
        // Frames of two directions that overlap cannot both be what the table says.
        const Span span{start, at};
        const bool overlaps = std::any_of(spans.begin(), spans.end(),
            [&span](const Span &other) { return span.begin < other.end && other.begin < span.end; });
        if (overlaps) {
            // The later direction loses its frames but keeps its entry and frameCount, so it still
            // takes a row in sheet().
            direction.frames.clear();
        } else {
            spans.push_back(span);
        }
        m_directions.push_back(std::move(direction));
    }
}

const FrmFrame &FrmDirection::frame(std::size_t index) const
{
    // Static, so the reference returned for an index out of range stays valid.
    static const FrmFrame Unreadable;
    return index < frames.size() ? frames[index] : Unreadable;
}

bool FrmDirection::allReadable() const
{
    // The size test catches directions that were cut off or cleared; all_of alone is true for an
    // empty list.
    return frames.size() == frameCount
        && std::all_of(frames.begin(), frames.end(), [](const FrmFrame &frame) { return frame.readable; });
}

const FrmDirection *FrmImage::direction(int number) const
{
    for (const FrmDirection &direction : m_directions) {
        if (direction.number == number)
            return &direction;
    }
    return nullptr;
}

std::span<const std::uint8_t> FrmImage::pixels(const FrmFrame &frame) const
{
    if (!frame.readable)
        return {};
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(m_data.data());
    // Gives width times height bytes, not the stored count, as a view into m_data that must not
    // outlive the image.
    return {bytes + frame.pixelsAt, static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)};
}

FrmBounds FrmImage::boundsOf(const FrmFrame &frame)
{
    return {frame.left, frame.top, frame.width, frame.height};
}

FrmBounds FrmImage::canvas(const FrmDirection *only) const
{
    FrmBounds bounds;
    for (const FrmDirection &direction : m_directions) {
        // Compared by address: `only` must point into this image, as a copy would match nothing.
        if (only && &direction != only)
            continue;
        for (const FrmFrame &frame : direction.frames) {
            if (frame.readable)
                bounds = unite(bounds, boundsOf(frame));
        }
    }
    return bounds;
}

std::vector<std::uint8_t> FrmImage::drawOn(const FrmFrame &frame, const FrmBounds &bounds) const
{
    // Pixels the frame does not cover keep index 0.
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(bounds.width) * static_cast<std::size_t>(bounds.height));
    const std::span<const std::uint8_t> source = pixels(frame);
    if (source.empty())
        return canvas;
    const int x0 = frame.left - bounds.left;
    const int y0 = frame.top - bounds.top;
    for (int y = 0; y < frame.height; ++y) {
        if (y0 + y < 0 || y0 + y >= bounds.height)
            continue;
        // Clips to the canvas: x0 = -4, frame width 20 and canvas width 30 give from = 4 and to =
        // 20, so 16 bytes land at column 0.
        const int from = std::max(0, -x0);
        const int to = std::min(frame.width, bounds.width - x0);
        if (from >= to)
            continue;
        std::memcpy(canvas.data() + static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(bounds.width)
                + static_cast<std::size_t>(x0 + from),
            source.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)
                + static_cast<std::size_t>(from),
            static_cast<std::size_t>(to - from));
    }
    return canvas;
}

FrmImage::Sheet FrmImage::sheet(const KeepGoing &keepGoing) const
{
    StopCheck stop(keepGoing);
    const FrmBounds cell = canvas();
    std::size_t columns = 0;
    for (const FrmDirection &direction : m_directions)
        columns = std::max(columns, direction.frameCount);
    Sheet sheet;
    // Checked before the sheet is allocated or its sides are narrowed to int; too large a sheet
    // comes back without pixels.
    if (columns * m_directions.size() * area(cell) > MaxPicturePixels)
        return sheet;
    sheet.width = static_cast<int>(columns) * cell.width;
    sheet.height = static_cast<int>(m_directions.size()) * cell.height;
    sheet.pixels.resize(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height));
    // A row is the position in m_directions, not the direction number, since shared directions are
    // skipped. Cells beyond a direction's frames stay 0.
    for (std::size_t row = 0; row < m_directions.size(); ++row) {
        const auto &frames = m_directions[row].frames;
        for (std::size_t column = 0; column < frames.size(); ++column) {
            if (stop.stopAfter(static_cast<std::size_t>(area(cell))))
                return {};
            const std::vector<std::uint8_t> picture = drawOn(frames[column], cell);
            for (int y = 0; y < cell.height; ++y) {
                std::memcpy(sheet.pixels.data()
                        + (row * static_cast<std::size_t>(cell.height) + static_cast<std::size_t>(y))
                            * static_cast<std::size_t>(sheet.width)
                        + column * static_cast<std::size_t>(cell.width),
                    picture.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(cell.width),
                    static_cast<std::size_t>(cell.width));
            }
        }
    }
    return sheet;
}

} // namespace crateview
