#pragma once
// The commands of the window on the open archive. Each takes the session and
// the archive paths it acts on, runs through the session's one road, and
// gives the engine's result, or nothing when it did not run (no archive, a
// command running, its items gone, or the archive closed on the way). What
// to act on is the caller's: these never look at a view.

#include "archive/datresult.h"

#include <QList>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

class ArchiveSession;

namespace commands {

// An empty `items` extracts every entry.
std::optional<DatResult> extract(
    ArchiveSession &session, const std::vector<std::string> &items, const std::string &folder);
// `baseFolder` "0" puts every file straight into `archiveFolder`.
std::optional<DatResult> importFiles(ArchiveSession &session, const std::vector<std::string> &files,
    const std::string &baseFolder, const std::string &archiveFolder);
std::optional<DatResult> importArchive(
    ArchiveSession &session, const std::string &otherPath, const std::string &archiveFolder);
// Dropped files go straight into `archiveFolder`; a dropped folder keeps its
// name and what is below it.
std::optional<DatResult> importDropped(
    ArchiveSession &session, const QList<QUrl> &urls, const std::string &archiveFolder);
std::optional<DatResult> deleteItems(ArchiveSession &session, const std::vector<std::string> &items);
std::optional<DatResult> rename(ArchiveSession &session, const std::string &from, const std::string &to);
std::optional<DatResult> compact(ArchiveSession &session);

} // namespace commands
