/*
 * Wraps each archive operation in a callback that the session runs on its open archive, and hands
 * the engine's result back. One helper carries them all and keeps "did not run" (an empty
 * optional) apart from "ran and failed" (a result with its error set). Commands on existing
 * entries also give the session those names, while the imports and the compaction give it an empty
 * list. A drop is sorted into groups by parent folder first, and then imported group by group
 * inside a single session run.
 */
#include "forms/commands/archivecommands.h"

#include "forms/session/archivesession.h"
#include "forms/widgets/displaytext.h"
#include "platform/dirwalk.h"

#include <QFileInfo>
#include <functional>
#include <map>

namespace commands {

namespace {

// The result travels out through a local captured by reference, so the session has to call the
// callback before its run returns.
std::optional<DatResult> runOn(
    ArchiveSession &session, const std::vector<std::string> &items, const std::function<DatResult(TDatFile &)> &command)
{
    DatResult done;
    // A false return discards `done` even if the command had filled it, so callers never mistake a
    // default result for a success.
    if (!session.run(items, [&](TDatFile &archive) { done = command(archive); }))
        return std::nullopt;
    return done;
}

} // namespace

std::optional<DatResult> extract(
    ArchiveSession &session, const std::vector<std::string> &items, const std::string &folder)
{
    return runOn(session, items, [&](TDatFile &archive) { return archive.ExtractFiles(items, folder); });
}

std::optional<DatResult> importFiles(ArchiveSession &session, const std::vector<std::string> &files,
    const std::string &baseFolder, const std::string &archiveFolder)
{
    return runOn(session, {}, [&](TDatFile &archive) { return archive.ImportFiles(files, baseFolder, archiveFolder); });
}

std::optional<DatResult> importArchive(
    ArchiveSession &session, const std::string &otherPath, const std::string &archiveFolder)
{
    return runOn(session, {}, [&](TDatFile &archive) { return archive.ImportArchive(otherPath, archiveFolder); });
}

// Dropping the file /a/x.txt and the folder /a/maps makes two groups: "0" with x.txt, and "/a"
// with the files below maps, which keep "maps" in their names.
std::optional<DatResult> importDropped(
    ArchiveSession &session, const QList<QUrl> &urls, const std::string &archiveFolder)
{
    // One import per parent folder: the base is cut off the paths with its
    // separator, and the file system's root is "".
    std::map<std::string, std::vector<std::string>> byBase;
    for (const QUrl &url : urls) {
        const QFileInfo dropped(url.toLocalFile());
        const std::string path = diskPath(dropped.absoluteFilePath());
        if (dropped.isDir()) {
            const std::string parent = diskPath(dropped.absolutePath());
            platform::collectFiles(path, byBase[parent == "/" ? std::string() : parent]);
        } else {
            // "0" cannot clash with a folder's key, because those are absolute paths or empty.
            byBase["0"].push_back(path);
        }
    }
    // All groups share one run, so no other command can come between them. Groups go in key order:
    // "/a" sorts before "0", so such folders go in ahead of the loose files.
    return runOn(session, {}, [&](TDatFile &archive) {
        DatResult total;
        for (const auto &[base, files] : byBase) {
            const DatResult done = archive.ImportFiles(files, base, archiveFolder);
            total.done += done.done;
            total.replaced += done.replaced;
            total.unchanged += done.unchanged;
            total.namedTwice.insert(total.namedTwice.end(), done.namedTwice.begin(), done.namedTwice.end());
            // A failure or a cancel ends the drop; its error is shown once it has ended.
            if (done.error || done.cancelled) {
                // The counts added so far stay in the total, so the caller still learns what was
                // imported before the stop.
                total.error = done.error;
                total.errorDetail = done.errorDetail;
                total.cancelled = done.cancelled;
                break;
            }
        }
        return total;
    });
}

std::optional<DatResult> deleteItems(ArchiveSession &session, const std::vector<std::string> &items)
{
    return runOn(session, items, [&](TDatFile &archive) { return archive.DeleteEntries(items); });
}

std::optional<DatResult> rename(ArchiveSession &session, const std::string &from, const std::string &to)
{
    return runOn(session, {from}, [&](TDatFile &archive) { return archive.RenameEntry(from, to); });
}

std::optional<DatResult> compact(ArchiveSession &session)
{
    return runOn(session, {}, [](TDatFile &archive) { return archive.Compact(); });
}

} // namespace commands
