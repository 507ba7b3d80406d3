#pragma once
// Copies of archive entries for a drag to another program: the engine's
// extraction, with its rules (nothing outside the folder, nothing through a
// link), into a fresh folder of the drag's own.

#include <QList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ArchiveSession;

namespace commands {

struct DragCopies {
    // Not removed when it goes: the program that takes the drop may copy the
    // files after the drag has ended.
    std::unique_ptr<QTemporaryDir> folder;
    // The copies written for the items, as file URLs.
    QList<QUrl> urls;
};

// Extracts `items` into a new folder below `parentFolder`; nothing when the
// folder could not be made or the extraction did not run or was cancelled.
std::optional<DragCopies> dragCopies(
    ArchiveSession &session, const std::vector<std::string> &items, const std::string &parentFolder);

} // namespace commands
