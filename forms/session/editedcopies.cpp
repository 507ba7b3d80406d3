#include "forms/session/editedcopies.h"

#include "forms/commands/archivecommands.h"
#include "forms/session/archivesession.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/messageboxes.h"
#include "platform/desktop/userdialogs.h"
#include "platform/filecontent.h"
#include "platform/fileio.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// Long enough for an editor's write, rename and touch-ups to be over.
constexpr int SettleMilliseconds = 300;

QByteArray digestOf(const std::string &bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
}

QString qtPath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The archive folder that holds `entry`, with its trailing backslash; "" at the root.
std::string folderOf(const std::string &entry)
{
    const std::size_t slash = entry.rfind('\\');
    return slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
}

} // namespace

EditedCopies::EditedCopies(
    ArchiveSession &session, desktop::UserDialogs &dialogs, QWidget &window, std::string tempFolder)
    : QObject(&window),
      m_session(session),
      m_dialogs(dialogs),
      m_window(window),
      m_tempFolder(std::move(tempFolder)),
      m_watcher(new QFileSystemWatcher(this)),
      m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMilliseconds);
    connect(m_settle, &QTimer::timeout, this, &EditedCopies::putBackSaves);
    // An editor that saves by writing a new file and renaming it over the
    // copy takes the watched file away: the copy's folder tells when it is back.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &EditedCopies::pathChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &EditedCopies::pathChanged);
    connect(&m_session, &ArchiveSession::reread, this, [this] {
        for (Copy &copy : m_copies)
            copy.changedElsewhere = true;
    });
    connect(&m_session, &ArchiveSession::opened, this, &EditedCopies::archiveOpened);
    connect(&m_session, &ArchiveSession::closed, this, &EditedCopies::stopAll);
}

EditedCopies::~EditedCopies() = default;

EditedCopies::Copy *EditedCopies::find(const std::string &entry)
{
    for (Copy &copy : m_copies)
        if (copy.entry == entry)
            return &copy;
    return nullptr;
}

QString EditedCopies::edit(const std::string &entry)
{
    if (!m_session.isOpen())
        return {};
    if (const Copy *copy = find(entry)) {
        if (platform::fileExists(copy->path))
            return qtPath(copy->path);
        // The copy was removed from disk: a fresh one takes its place.
        const std::string gone = copy->path;
        std::erase_if(m_copies, [&](const Copy &each) { return each.path == gone; });
        m_watcher->removePath(qtPath(gone));
    }
    // A folder of its own for each copy, so no name of one meets another's.
    const std::optional<std::string> folder = platform::makeTemporaryFolder(m_tempFolder, "edit-");
    if (!folder) {
        m_dialogs.message(&m_window,
            desktop::errorBox(
                QStringLiteral("No copy of %1 could be made in %2.").arg(displayText(entry), qtPath(m_tempFolder))));
        return {};
    }
    const std::optional<DatResult> done = commands::extract(m_session, {entry}, *folder);
    if (!done || !done->succeeded() || done->lastPath.empty())
        return {};
    const std::optional<std::string> bytes = platform::readWholeFile(done->lastPath);
    if (!bytes)
        return {};
    m_archive = m_session.archive()->FileName();
    m_copies.push_back({entry, done->lastPath, digestOf(*bytes)});
    watch(m_copies.back());
    return qtPath(done->lastPath);
}

void EditedCopies::watch(const Copy &copy)
{
    const QString file = qtPath(copy.path);
    if (!m_watcher->files().contains(file) && QFileInfo::exists(file))
        m_watcher->addPath(file);
    const QString folder = QFileInfo(file).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
}

void EditedCopies::stopAll()
{
    m_settle->stop();
    m_copies.clear();
    for (const QStringList &paths : {m_watcher->files(), m_watcher->directories()})
        if (!paths.isEmpty())
            m_watcher->removePaths(paths);
}

QStringList EditedCopies::entries() const
{
    QStringList names;
    for (const Copy &copy : m_copies)
        names << displayText(copy.entry);
    return names;
}

void EditedCopies::archiveOpened()
{
    if (m_copies.empty())
        return;
    if (m_session.archive()->FileName() != m_archive) {
        stopAll();
        return;
    }
    // Read again from disk (Reload): whatever changed meanwhile is not known.
    for (Copy &copy : m_copies)
        copy.changedElsewhere = true;
}

void EditedCopies::pathChanged(const QString &path)
{
    for (Copy &copy : m_copies) {
        const QString file = qtPath(copy.path);
        if (path == file || path == QFileInfo(file).absolutePath()) {
            copy.saved = true;
            watch(copy);
        }
    }
    m_settle->start();
}

void EditedCopies::putBackSaves()
{
    // A command in progress holds the archive: the saves wait for its end.
    if (m_session.running()) {
        m_settle->start();
        return;
    }
    // The put-back under way looks again when it is done.
    if (m_busy)
        return;
    {
        const QScopedValueRollback busy(m_busy, true);
        std::vector<std::string> saved;
        for (const Copy &copy : m_copies)
            if (copy.saved)
                saved.push_back(copy.entry);
        for (const std::string &entry : saved)
            putBack(entry);
    }
    for (const Copy &copy : m_copies)
        if (copy.saved) {
            m_settle->start();
            break;
        }
}

void EditedCopies::putBack(const std::string &entry)
{
    Copy *copy = find(entry);
    if (!copy)
        return;
    copy->saved = false;
    // An archive that became read-only takes nothing; the next save tries again.
    if (!m_session.writable())
        return;
    const std::string path = copy->path;
    // Missing while an editor puts a new file in its place: the folder's
    // change says when it is back.
    const std::optional<std::string> bytes = platform::readWholeFile(path);
    if (!bytes)
        return;
    const QByteArray digest = digestOf(*bytes);
    if (digest == copy->digest)
        return;

    bool overChange = false;
    bool asNew = false;
    for (;;) {
        Obstacle obstacle = Obstacle::None;
        DatResult done;
        // The session reads the archive again before the command when another
        // program changed it, and says so (`reread`) before the command runs.
        const bool ran = m_session.run({}, [&](TDatFile &archive) {
            const Copy *current = find(entry);
            if (!current)
                return;
            if (!archive.FindEntry(entry) && !asNew)
                obstacle = Obstacle::Gone;
            else if (current->changedElsewhere && !overChange)
                obstacle = Obstacle::ChangedElsewhere;
            else
                done = archive.ImportFiles({path}, "0", folderOf(entry));
        });
        // The archive may have been closed on the way, and the copies with it.
        copy = find(entry);
        if (!ran || !copy)
            return;
        const QString name = displayText(entry);
        switch (obstacle) {
        case Obstacle::ChangedElsewhere:
            if (m_dialogs.message(&m_window, desktop::editedArchiveChangedBox(name)) != QMessageBox::Yes) {
                // Left alone; the next save asks again.
                if ((copy = find(entry)))
                    copy->digest = digest;
                return;
            }
            overChange = true;
            continue;
        case Obstacle::Gone:
            if (m_dialogs.message(&m_window, desktop::editedEntryGoneBox(name)) != QMessageBox::Yes) {
                if ((copy = find(entry)))
                    copy->digest = digest;
                return;
            }
            // Its question says that the archive has changed.
            asNew = overChange = true;
            continue;
        case Obstacle::None:
            break;
        }
        // A failed or cancelled put-back keeps the old digest: the next save tries again.
        if (!done.succeeded() || done.cancelled)
            return;
        copy->digest = digest;
        copy->changedElsewhere = false;
        if (done.done > 0)
            emit savedBack(entry);
        return;
    }
}
