/*
 * Lists the differences between the session's archive and a second archive or a disk folder, and
 * brings chosen ones into the archive through the import. Both comparisons give the same kind of
 * row, but `other` holds an entry name in one case and a disk path in the other, so each import
 * function must get rows from its own comparison. Importing from an archive takes two session
 * runs, one to extract into a temporary folder and one to import from there.
 */
#include "forms/commands/comparecommands.h"

#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "archive/importnames.h"
#include "forms/commands/archivecommands.h"
#include "forms/commands/otherarchive.h"
#include "forms/session/archivesession.h"
#include "forms/session/progresshost.h"
#include "forms/widgets/displaytext.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace commands {

namespace {

using archivecompare::Kind;

// The progress window for a comparison, with its Cancel.
class CompareProgress
{
public:
    // The window is open exactly as long as this object lives, so any way out of a comparison
    // closes it. Copying is ruled out because a second copy would end the progress twice.
    CompareProgress(ArchiveSession &session, const std::string &other) : m_session(session)
    {
        session.host().beginProgress();
        session.host().setCaption("Compare");
        session.host().setStatus(other);
    }
    ~CompareProgress() { m_session.host().endProgress(); }
    CompareProgress(const CompareProgress &) = delete;
    CompareProgress &operator=(const CompareProgress &) = delete;

    // Messages are pumped first, so a click on Cancel that was still waiting is seen by the test
    // right after.
    bool keepGoing() const
    {
        m_session.host().processMessages();
        return !m_session.cancelRaised();
    }

private:
    ArchiveSession &m_session;
};

// A sync change says what would make the archive match the folder, which is turned here into who
// holds the name: Add means the folder alone has it, Delete means the archive alone has it.
Kind kindOf(SyncChange::Kind change)
{
    switch (change) {
    case SyncChange::Kind::Add:
        return Kind::OnlyInSecond;
    case SyncChange::Kind::Replace:
        return Kind::Different;
    case SyncChange::Kind::Delete:
        break;
    }
    return Kind::OnlyInFirst;
}

// Rows that only this archive holds have an empty `other` and drop out: "a", "", "b" gives "a",
// "b".
std::vector<std::string> othersOf(const std::vector<Difference> &items)
{
    std::vector<std::string> others;
    for (const Difference &item : items)
        if (!item.other.empty())
            others.push_back(item.other);
    return others;
}

} // namespace

std::optional<Differences> compareWithArchive(ArchiveSession &session, const std::string &otherArchive)
{
    std::optional<Differences> found;
    session.run({}, [&](TDatFile &archive) {
        OtherArchive opened(session, otherArchive);
        TDatFile &other = opened.archive();
        // Returning here leaves `found` empty, so the caller gets nothing rather than an empty
        // list of differences.
        if (other.ErrorPending()) {
            other.ShowError();
            return;
        }
        const CompareProgress progress(session, otherArchive);
        const archivecompare::Comparison comparison
            = archivecompare::compareArchives(archive, other, "", [&] { return progress.keepGoing(); });
        // Set before any item is added, so that two equal archives still count as a comparison
        // that ran.
        found.emplace();
        found->cancelled = comparison.interrupted;
        for (const archivecompare::Item &item : comparison.items) {
            Difference difference{item.kind, item.name, {}, item.problem};
            // The other archive may spell the name differently, and its own spelling is what a
            // later extraction from it asks for.
            if (item.kind != Kind::OnlyInFirst)
                if (const std::optional<DatRecord> record = other.FindEntry(item.name))
                    difference.other = record->EntryName();
            found->items.push_back(std::move(difference));
        }
    });
    return found;
}

std::optional<Differences> compareWithFolder(ArchiveSession &session, const std::string &folder)
{
    std::vector<std::string> files;
    if (!session.collectFiles(folder, files))
        return std::nullopt;
    std::optional<Differences> found;
    session.run({}, [&](TDatFile &archive) {
        const CompareProgress progress(session, folder);
        const SyncPlan plan = archive.PlanSync(files, folder, "", true);
        found.emplace();
        found->cancelled = plan.cancelled;
        // A cancelled plan gives no rows at all, only the flag.
        if (plan.cancelled)
            return;
        // Each file under the name the import gives it, as the game matches names.
        std::unordered_map<std::string, std::string> fileOf;
        // Files the import would skip get no key, so they never show up as a match. When two files
        // share a key, emplace keeps the first one.
        for (const std::string &file : files)
            if (const importnames::ImportName name = importnames::nameFor(file, folder, ""); name.skipReason.empty())
                fileOf.emplace(gameorder::matchKey(name.archiveName), file);
        // The plan names only what changes, so equal entries are worked out from what is left.
        // With entries A, B, C, files B, C, D and the changes delete A, replace B, add D, only C
        // has a file and no change, and becomes Same.
        std::unordered_set<std::string> changed;
        for (const SyncChange &change : plan.changes) {
            std::string key = gameorder::matchKey(change.name);
            const auto file = fileOf.find(key);
            found->items.push_back(
                {kindOf(change.kind), change.name, file == fileOf.end() ? std::string() : file->second, {}});
            // The key is moved away last, after the lookup that needs it.
            changed.insert(std::move(key));
        }
        for (const DatRecord &record : archive.Entries()) {
            const std::string key = gameorder::matchKey(record.EntryName());
            if (const auto file = fileOf.find(key); file != fileOf.end() && !changed.contains(key))
                found->items.push_back({Kind::Same, std::string(record.EntryName()), file->second, {}});
        }
        // The equal entries were appended behind the changes, so the list has to be brought into
        // name order as a whole.
        std::stable_sort(found->items.begin(), found->items.end(),
            [](const Difference &a, const Difference &b) { return gameorder::matchLess(a.name, b.name); });
    });
    return found;
}

std::optional<DatResult> importDifferences(ArchiveSession &session, const std::string &otherArchive,
    const std::vector<Difference> &items, const std::string &tempFolder)
{
    // An empty selection would extract every entry.
    const std::vector<std::string> names = othersOf(items);
    if (names.empty())
        return std::nullopt;
    // The folder is deleted when this object goes out of scope, so it must live until the import
    // at the end has read the copies.
    const QTemporaryDir copies(
        QFile::decodeName(QByteArray::fromStdString(tempFolder)) + QStringLiteral("/compare-XXXXXX"));
    if (!copies.isValid())
        return std::nullopt;
    const std::string folder = diskPath(copies.path());
    bool extracted = false;
    // This run leaves the session's own archive alone. It has to end before the import starts,
    // since that needs a run of its own.
    const bool ran = session.run({}, [&](TDatFile &) {
        OtherArchive opened(session, otherArchive);
        TDatFile &other = opened.archive();
        if (other.ErrorPending()) {
            other.ShowError();
            return;
        }
        const DatResult copied = other.ExtractFiles(names, folder);
        if (copied.error) {
            other.ShowError();
            return;
        }
        // A true return from the run only says that the callback was called. This flag stays false
        // after an error or a cancel, so a partial set of copies is never imported.
        extracted = !copied.cancelled;
    });
    if (!ran || !extracted)
        return std::nullopt;
    std::vector<std::string> files;
    if (!session.collectFiles(folder, files))
        return std::nullopt;
    // With the temporary folder as base, what remains of each path is the name the entry had in
    // the other archive.
    return importFiles(session, files, folder, "");
}

// The rows already hold disk paths, so no copies are needed. `folder` must be the one that was
// compared, because it is cut off those paths to form the archive names.
std::optional<DatResult> importDifferencesFromFolder(
    ArchiveSession &session, const std::string &folder, const std::vector<Difference> &items)
{
    const std::vector<std::string> files = othersOf(items);
    if (files.empty())
        return std::nullopt;
    return importFiles(session, files, folder, "");
}

} // namespace commands
