/*
 * Extracts the dragged entries into a fresh temporary folder and returns URLs for the copies found
 * there afterwards. The caller receives the folder too, with its automatic removal switched off.
 */
#include "forms/commands/dragcopies.h"

#include "archive/archivepath.h"
#include "forms/commands/archivecommands.h"
#include "forms/widgets/displaytext.h"

#include <QFile>
#include <QFileInfo>

namespace commands {

std::optional<DragCopies> dragCopies(
    ArchiveSession &session, const std::vector<std::string> &items, const std::string &parentFolder)
{
    DragCopies copies;
    copies.folder = std::make_unique<QTemporaryDir>(
        QFile::decodeName(QByteArray::fromStdString(parentFolder)) + QStringLiteral("/drag-XXXXXX"));
    // From here on nothing deletes the folder by itself, so a failed or cancelled extraction has
    // to remove it explicitly below.
    copies.folder->setAutoRemove(false);
    if (!copies.folder->isValid())
        return std::nullopt;
    const std::string folder = diskPath(copies.folder->path());
    const std::optional<DatResult> done = extract(session, items, folder);
    if (!done || done->cancelled) {
        copies.folder->remove();
        return std::nullopt;
    }
    // Only what the extraction wrote below the folder; never through a link.
    for (const std::string &item : items) {
        // An item without a valid path below the folder is left out, and the rest of the drag goes
        // on.
        const std::optional<std::string> copy = archivepath::diskPathBelow(folder, item);
        if (!copy)
            continue;
        const QFileInfo written(QFile::decodeName(QByteArray::fromStdString(*copy)));
        if (written.exists() && !written.isSymLink())
            copies.urls << QUrl::fromLocalFile(written.absoluteFilePath());
    }
    return copies;
}

} // namespace commands
