#pragma once
// The recovery file that makes a write of the directory all-or-nothing.
// Before an import, a delete or a rename cuts or rewrites the archive at its
// directory, the old directory and trailer are written beside the archive and
// flushed to disk; they are removed only once the new directory is on disk.
// An archive that a kill left without a sound directory is read as the
// recovery file describes it, and the next writer puts that back on disk.
//
// A recovery file is trusted only when it is a regular file of the user who
// runs Crateview, in a folder no other user can write (or a sticky one), and
// when it names this very archive: its file, its length before the cut, and
// checksums of the bytes before the cut and of the saved directory.

#include "platform/fileio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace recoveryfile {

// The recovery file beside the archive (links resolved).
std::string pathFor(const std::string &archivePath);

// Saves the `length` bytes that stand at `cutOffset` (the directory and
// trailer) of `archive` and makes them durable. False when that fails, with
// errno telling why; a file planted at the name of the unfinished recovery
// file is never written through.
bool save(const std::string &archivePath, const platform::File &archive, std::uint64_t cutOffset,
    const unsigned char *tail, std::size_t length);

enum class State {
    // No recovery file.
    None,
    // A recovery file that the archive does not need: it opens whole as it
    // stands. Removed when it is ours, otherwise left alone.
    Stale,
    // The archive lacks a sound directory and this file gives it back.
    Applies,
    // The archive lacks a sound directory, and the recovery file beside it
    // cannot be trusted, read or matched to it.
    Unusable,
};

struct Found {
    State state = State::None;
    std::uint64_t cutOffset = 0;
    // The saved directory and trailer.
    std::vector<unsigned char> tail;
};

// What the recovery file beside the archive means for it. `soundAsItStands`:
// the archive opens with a sound directory without help.
Found inspect(const std::string &archivePath, const platform::File &archive, bool soundAsItStands);

// Puts a saved directory back on disk and removes the recovery file.
bool apply(const std::string &archivePath, platform::File &archive, const Found &found);

// Puts back the directory that this process saved before its own write, which
// did not complete. Returns false when it could not.
bool recover(const std::string &archivePath, platform::File &archive);

// Removes our recovery file once the write's result is durable.
void discard(const std::string &archivePath);

} // namespace recoveryfile
