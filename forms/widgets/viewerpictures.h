#pragma once
// The pictures of the viewer and dialog windows, drawn for this program.

#include <QIcon>

namespace viewerpictures {

// 16 px: the letters "ab", shown on every row of the MSG viewer.
QIcon msgRow();
// 32 px: a yellow folder with a face, the startup dialog's "DAT file" choice
// and its window icon.
QIcon datFile();

} // namespace viewerpictures
