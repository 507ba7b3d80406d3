#pragma once
// Whether a disk file holds exactly an entry's content, so that an import can
// leave out a file that would replace an entry with the same bytes.

#include "archive/bodyreader.h"
#include "platform/fileio.h"

#include <string>

namespace samecontent {

// True when the file at `diskPath` and the body at `where` give the same
// bytes; a body that does not read back whole never matches. Both are read
// in bounded pieces.
bool diskFileMatchesBody(
    const std::string &diskPath, const platform::File &archive, const BodyLocation &where, BodyReader &reader);

} // namespace samecontent
