#pragma once
// The viewers' readers on the command line: a .msg file as rows, the first
// frame of a .frm file as a picture.

#include <string>

namespace cli {

// `table` is "Levaja" or "Fargus".
int printMsg(const std::string &file, const std::string &table);
enum class PictureKind { None, Bmp, Png };
// The kind of picture a file name asks for, by its ending (any case).
PictureKind pictureKindOf(std::string name);

// Writes a .bmp or .png, chosen by the ending of `out`.
int convertFrm(const std::string &file, const std::string &out);

} // namespace cli
