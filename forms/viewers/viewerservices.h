#pragma once
// What the main window lends the viewer windows it opens: the text viewers'
// choices kept for the run, the seams for questions and other programs, and
// the palettes of the archive open at the time.

#include "forms/viewers/rememberedencoding.h"
#include "viewers/textencoding.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace desktop {
class Launcher;
class UserDialogs;
} // namespace desktop

struct ViewerServices {
    // The code table of the MSG viewers (0 Levaja, else Fargus).
    int &msgCodeTable;
    // The text viewers' Encoding; Levaja or Fargus here means "the code table".
    crateview::TextEncoding &textEncoding;
    desktop::UserDialogs &dialogs;
    desktop::Launcher &launcher;
    // Names of the .pal entries of the open archive, in directory order.
    std::function<std::vector<std::string>()> archivePalettes = [] {
        return std::vector<std::string>();
    };
    // The bytes of an entry of the open archive; nothing when it cannot be read.
    std::function<std::optional<std::string>(const std::string &)> readArchiveEntry = [](const std::string &) {
        return std::optional<std::string>();
    };

    // The encoding the text viewers start with.
    crateview::TextEncoding startEncoding() const
    {
        if (!crateview::isCodeTable(textEncoding))
            return textEncoding;
        return msgCodeTable == 0 ? crateview::TextEncoding::Levaja : crateview::TextEncoding::Fargus;
    }
    // Keeps a choice for the viewers opened later, in this run and the next.
    void keep(crateview::TextEncoding encoding)
    {
        textEncoding = encoding;
        if (crateview::isCodeTable(encoding))
            msgCodeTable = static_cast<int>(encoding);
        RememberedEncoding().keep(encoding);
    }
};

// Fills an Encoding list: the two code tables, the code pages, then "Guess".
void AddEncodingItems(QComboBox &list);
