#pragma once
// Opening a file copied out of the archive: a .frm image in the FRM viewer,
// a .msg text in the MSG viewer, anything else in the desktop's program for
// its type.

#include <string>

class QWidget;

namespace desktop {
class Launcher;
}

// The choice looks at the whole lower-cased path, not only its ending: a path
// that holds ".frm" anywhere goes to the FRM viewer, else one holding ".msg"
// to the MSG viewer. Viewer windows are owned by `owner` and live until
// closed; `msgCodeTable` is the MSG viewers' code-table choice kept for the
// run and must outlive them.
void OpenExtractedFile(QWidget *owner, const std::string &path, int &msgCodeTable, desktop::Launcher &launcher);
