/*
 * Presents a merged view of several game sources as a folder tree, a file list and readable bytes.
 * The tree, the list and extraction walk the same merged entries and drop those the current filter
 * rejects, so they agree as long as the filter is not changed between them. An entry's first
 * source is the one that serves it, and the label, the tip and the bytes all come from that
 * source. Names are compared through the game's own matching, while the spelling first met is what
 * gets shown.
 */
#include "forms/models/gamecontent.h"

#include "archive/archivepath.h"
#include "archive/bodyreader.h"
#include "archive/daterrors.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "forms/models/filelistmodel.h"
#include "forms/models/foldertreemodel.h"
#include "forms/widgets/displaytext.h"
#include "platform/filecontent.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// Folder parts are matched as the game matches names, so a folder spelled in
// two ways by two sources is one folder, shown as it was first met.
std::string folderOf(std::string_view name)
{
    // The backslash is kept: "art\a.frm" gives "art\", and a name without one gives "", the root.
    const std::size_t slash = name.rfind('\\');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

// An item may be a file or a folder without saying which: equal keys match it as a file, a
// matching beginning as a folder. An empty list names nothing.
bool namedBy(const std::string &name, const std::vector<std::string> &items)
{
    for (const std::string &item : items)
        if (gameorder::matchKey(name) == gameorder::matchKey(item)
            || gameorder::beginsAsMatched(name, archivepath::asFolder(item)))
            return true;
    return false;
}

} // namespace

// The source is an index into the view's sources. A tree or list already filled keeps its content
// until it is filled again.
void GameContent::setFilter(Filter filter, std::size_t source)
{
    m_filter = filter;
    m_source = source;
}

bool GameContent::passes(const gameview::MergedEntry &entry) const
{
    switch (m_filter) {
    case Filter::All:
        return true;
    case Filter::Overridden:
        return entry.Shadowed() > 0;
    case Filter::OneSource:
        // Being among the shadowed sources is not enough; the source has to be the first one.
        // Entries must therefore have at least one source.
        return entry.sources.front() == m_source;
    }
    return true;
}

void GameContent::buildTree(FolderTreeModel &tree, const std::string &rootCaption) const
{
    tree.beginBuild(rootCaption);
    // Nodes by the matchKey of their path.
    std::unordered_map<std::string, FolderTreeModel::Node *> nodes{{std::string(), tree.root()}};
    for (const gameview::MergedEntry &entry : m_view.Entries()) {
        if (!passes(entry))
            continue;
        const std::string folder = folderOf(entry.name);
        FolderTreeModel::Node *parent = tree.root();
        std::size_t start = 0;
        for (std::size_t end = folder.find('\\'); end != std::string::npos; end = folder.find('\\', start)) {
            const std::string path = folder.substr(0, end + 1);
            // The key decides whether the folder is known, and one call both looks it up and
            // reserves its place. When the game matches "ART" and "art" alike, "ART\x\a" after
            // "art\b" finds the node "art\" and adds only "x" below it.
            auto [at, added] = nodes.try_emplace(gameorder::matchKey(path), nullptr);
            if (added)
                at->second = tree.addDuringBuild(parent, std::string_view(folder).substr(start, end - start),
                    parent->path + folder.substr(start, end + 1 - start));
            parent = at->second;
            start = end + 1;
        }
    }
    tree.endBuild();
}

void GameContent::fillList(FileListModel &list, const std::string &folder) const
{
    list.setSourceShown(true);
    // The number of direct items is not known before the walk, so no room is reserved.
    list.beginFill(0);
    std::unordered_set<std::string> folders;
    for (const gameview::MergedEntry &entry : m_view.Entries()) {
        if (!passes(entry) || !gameorder::beginsAsMatched(entry.name, folder))
            continue;
        // In the folder "art\", the name "art\critters\a.frm" leaves "critters\a.frm", whose slash
        // makes it the sub-folder "critters"; "art\b.frm" leaves "b.frm", a file. The set lets
        // each sub-folder in once, however many entries lie below it.
        const std::string rest = entry.name.substr(folder.size());
        const std::size_t slash = rest.find('\\');
        if (slash == std::string::npos) {
            list.addServedFile(rest, displayText(m_view.Sources()[entry.sources.front()].label), sourceTip(entry));
        } else if (folders.insert(gameorder::matchKey(rest.substr(0, slash))).second) {
            list.addFolder(rest.substr(0, slash));
        }
    }
    list.endFill();
}

QString GameContent::sourceTip(const gameview::MergedEntry &entry) const
{
    const QString source = displayText(m_view.Sources()[entry.sources.front()].label);
    const std::size_t shadowed = entry.Shadowed();
    if (shadowed == 0)
        return QStringLiteral("From %1; no other source holds it.").arg(source);
    return QStringLiteral("From %1; it shadows %2 lower source%3.")
        .arg(source)
        .arg(shadowed)
        .arg(shadowed == 1 ? QString() : QStringLiteral("s"));
}

// Asks the serving source alone: if it fails, no shadowed source is tried, since its bytes would
// not be what the game reads. The filter plays no part here.
std::optional<std::string> GameContent::read(const std::string &name, ArchiveHost &host, std::string &error) const
{
    const gameview::MergedEntry *entry = m_view.Find(name);
    if (!entry) {
        error = "No source the game reads holds " + name + ".";
        return std::nullopt;
    }
    const gamesources::Source &source = m_view.Sources()[entry->sources.front()];
    if (source.kind == gamesources::SourceKind::Folder) {
        const std::optional<std::string> path = archivepath::diskPathBelow(source.path, entry->name);
        std::optional<std::string> bytes = path ? platform::readWholeFile(*path) : std::nullopt;
        if (!bytes)
            error = source.label + ": " + entry->name + ": " + std::strerror(errno);
        return bytes;
    }
    // The archive is opened anew for each read and the name looked up again, because the file may
    // have changed since the view was made. A pending error after opening skips the lookup and is
    // reported instead.
    TDatFile archive(source.path, 1, host);
    std::optional<DatRecord> record;
    if (!archive.ErrorPending())
        record = archive.FindEntry(entry->name);
    if (!record) {
        error = source.label + ": " + entry->name + ": "
            + (archive.ErrorPending() ? std::string(datErrorMessage(static_cast<DatError>(archive.ErrorCode()))) + " "
                        + archive.ErrorDetail()
                                      : std::string("no longer in the archive"));
        return std::nullopt;
    }
    std::string bytes;
    BodyReader reader;
    const BodyState state = archive.ReadEntry(*record, reader, [&bytes](const unsigned char *data, std::size_t length) {
        bytes.append(reinterpret_cast<const char *>(data), length);
        return true;
    });
    // The bytes gathered so far are dropped unless the whole body proved sound, so a caller never
    // gets part of a file.
    if (state != BodyState::Sound) {
        error = source.label + ": " + entry->name + ": the entry does not read back whole";
        return std::nullopt;
    }
    return bytes;
}

// One failure does not stop the rest; an empty result means that every chosen name was written.
std::vector<std::string> GameContent::extract(
    const std::vector<std::string> &items, const std::string &destFolder, ArchiveHost &host) const
{
    std::vector<std::string> failed;
    for (const gameview::MergedEntry &entry : m_view.Entries()) {
        if (!passes(entry) || !namedBy(entry.name, items))
            continue;
        std::string error;
        const std::optional<std::string> bytes = read(entry.name, host, error);
        const std::optional<std::string> path = archivepath::diskPathBelow(destFolder, entry.name);
        const std::optional<std::string> folder = archivepath::diskFolderBelow(destFolder, entry.name);
        if (!bytes || !path || !folder) {
            // A failed read gives its own reason; with the bytes at hand, it is the destination
            // that was refused.
            failed.push_back(bytes ? entry.name + ": the name leads outside the folder" : error);
            continue;
        }
        // The entry's folders have to exist before the file can be created in them.
        QDir().mkpath(QString::fromLocal8Bit(folder->data(), static_cast<qsizetype>(folder->size())));
        platform::ReplacementFile file = platform::ReplacementFile::create(*path, 0666);
        // The chain stops at the first failing step, so a file that was not fully written is never
        // committed.
        if (!file.isOpen() || !file.write(bytes->data(), bytes->size()) || !file.commit(false))
            failed.push_back(entry.name + ": " + std::strerror(file.error()));
    }
    return failed;
}
