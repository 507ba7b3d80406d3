#pragma once
// The body of one imported file, made as a run of events that the writer acts
// on in order: the file's size, pieces of its body, and how it ended. The
// bytes come from a disk file, or from another archive's decoded entry. Every
// body is a zlib stream (header, deflate data, Adler-32), and the file is
// stored as it is unless that makes it strictly smaller. A file of up to
// WholeLargest bytes is read whole and compressed by libdeflate in one call;
// a larger one by zlib at level 1, 64 KB of input at a time with a partial
// flush after each, Z_FINISH at the end. Which of the two a file gets depends
// on its size alone, so the bytes are the same on a worker thread or on the
// writer's own. Memory stays bounded: a large file is read in blocks, and
// one above the streaming size is handed over piece by piece as it is deflated.

#include "archive/importsettings.h"
#include "archive/importworkspace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bodydeflate {

// Files up to this size are held whole, with room for their compressed form
// beside them, once per thread: a few megabytes hold nearly every file of a
// game, and memory stays small however many threads deflate.
inline constexpr std::uint64_t WholeLargest = std::uint64_t(4) << 20;
// libdeflate's level for whole files: its fastest. On the benchmark's game
// tree level 1 already makes the bodies 1.5 % smaller than zlib's level 1,
// in less than half its time; levels 2 to 6 gain 0.8 to 2.3 % more and cost
// 20 to 55 % more time, which an import that syncs a mod folder pays often.
inline constexpr int WholeLevel = 1;

enum class EventKind {
    // The file is open; `size` bytes.
    Begin,
    // The next `piece` of the body.
    Bytes,
    // Only percentages: deflating goes on.
    Progress,
    // Deflating did not pay: the body starts again, and the file's own bytes follow.
    StoredFollows,
    // The last event of a file, with `ending`.
    Finished,
};

enum class Ending {
    Compressed,
    Stored,
    // Not deflated: the writer refuses the file once it knows its size.
    NotAttempted,
    CannotOpen,
    CannotMeasure,
    ReadFailed,
    // The file held fewer bytes than its size when it was read.
    Shrunk,
    NoMemory,
    SetupFailed,
    // Given up because the import stops.
    Stopped,
};

struct Event {
    EventKind kind = EventKind::Finished;
    // The percentages the single-threaded loop would have shown before this
    // point, in order.
    std::vector<std::uint8_t> percents;
    std::uint64_t size = 0;
    Piece piece;
    Ending ending = Ending::Stopped;
    // The system's errno for CannotOpen, CannotMeasure and ReadFailed; 0 when none.
    int error = 0;
};

// Where the events of one file go. deliver() takes them all; false means the
// import stops and the rest of the file is not wanted.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual bool deliver(std::vector<Event> &events) = 0;
    // Polled between chunks, so a file is given up soon after a stop.
    virtual bool stopped() const { return false; }
};

// The bytes of one body to import, read from the start to the end in order,
// and once more from the start when the body is stored after all.
class Input
{
public:
    virtual ~Input() = default;
    // Up to `length` bytes at `offset`, fewer only at the end; nothing when
    // they cannot be read, with errno saying why.
    virtual std::optional<std::size_t> readSomeAt(void *buffer, std::size_t length, std::uint64_t offset) = 0;
};

// Makes the body of the file at `sourcePath` and hands it to `sink` as
// events, ending with a Finished event unless the sink stopped it. A file
// larger than `largest` is opened and measured only: the writer refuses it.
void produce(const std::string &sourcePath, std::uint64_t largest, const ImportSettings &settings, Workspace &workspace,
    Sink &sink);
// The same for the `size` bytes that `input` gives.
void produce(Input &input, std::uint64_t size, std::uint64_t largest, const ImportSettings &settings,
    Workspace &workspace, Sink &sink);

} // namespace bodydeflate
