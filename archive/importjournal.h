#pragma once
// The recovery file that makes an import all-or-nothing. Before the archive is
// cut at its directory, the old directory and trailer are written beside the
// archive and flushed to disk; they are removed only once the new directory is
// on disk. Whoever opens the archive next while that file exists (a process
// killed mid-import, a power loss) puts the old directory back, so the archive
// holds exactly what it held before the import.

#include "platform/fileio.h"

#include <cstdint>
#include <string>

namespace importjournal {

// The recovery file beside the archive (links resolved).
std::string pathFor(const std::string &archivePath);

// Saves the `length` bytes that stand at `cutOffset` (the directory and
// trailer) and makes them durable, together with a fingerprint of the data
// just before the cut, read from the archive.
bool save(const std::string &archivePath, std::uint64_t cutOffset, const unsigned char *tail, std::size_t length);

// Restores the archive from a recovery file left by an interrupted import.
// A recovery file whose fingerprint does not match the archive's data belongs
// to another file and is dropped. Returns false only when a recovery file
// exists and could not be applied.
bool recover(const std::string &archivePath, platform::File &archive);

// Removes the recovery file once the import's result is durable.
void discard(const std::string &archivePath);

} // namespace importjournal
