#pragma once
// Opening a file copied out of the archive in the window its name asks for:
// images (.frm, .fr0-.fr5) in the FRM viewer, .msg texts in the MSG viewer,
// palettes (.pal) as a grid, prototypes (.pro) as a table, text types in a
// read-only text window, anything else in the desktop's program for its type
// and, when the desktop has none, in the text window too.

#include "forms/viewers/viewerservices.h"

#include <cstdint>
#include <string>

class ArchiveSession;
class QWidget;

// The choice looks at the copy's own file name, lower-cased, never at the
// folders above it: a name that holds ".frm" goes to the FRM viewer, else one
// holding ".msg" to the MSG viewer; the other kinds go by their ending.
// Viewer windows are owned by `owner` and live until closed; the references
// in `services` must outlive them. A `line` above 0 (counted from 1) is shown
// and selected by the MSG viewer and the text window.
void OpenExtractedFile(QWidget *owner, const std::string &path, const ViewerServices &services, std::uint32_t line = 0);

// The palettes of the archive that `session` has open when a viewer asks,
// read through the session, as every command is, into `tempFolder`.
void LendArchivePalettes(ViewerServices &services, ArchiveSession &session, const std::string &tempFolder);
