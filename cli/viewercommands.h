#pragma once
// The viewers' readers on the command line: a .msg file as rows, frames of a
// .frm file as pictures, ACM audio as a WAV file.

#include "viewers/textencoding.h"

#include <optional>
#include <string>

namespace cli {

// Rows as UTF-8, through `encoding` (Guess resolved from the file). Here and
// in convertFrm a file may be ARCHIVE::NAME, an entry (see EntryFile).
int printMsg(const std::string &file, crateview::TextEncoding encoding);

enum class PictureKind { None, Bmp, Png };
// The kind of picture a file name asks for, by its ending (any case).
PictureKind pictureKindOf(std::string name);

struct FrmOptions {
    std::optional<int> direction;
    std::optional<int> frame;
    bool sheet = false;
    std::string palette; // a .pal file; empty for the built-in palette
    bool transparent = false; // colour 0 transparent (PNG only)

    bool any() const { return direction || frame || sheet || !palette.empty() || transparent; }
};

// Writes a .bmp or .png, chosen by the ending of `out`: without options the
// first frame as it lies after the header, else the frame or sheet asked for.
int convertFrm(const std::string &file, const std::string &out, const FrmOptions &options = {});

// Writes the ACM audio of `file` (or ARCHIVE::NAME) as a 16-bit PCM WAV file
// `out`, with `channels` or the count the file's place calls for, and prints
// the duration, the channels (and why) and the rate.
int convertAcm(const std::string &file, const std::string &out, std::optional<int> channels);

} // namespace cli
