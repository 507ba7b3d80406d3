#include "forms/session/archivesession.h"

#include "forms/session/commandblocker.h"
#include "forms/session/progresshost.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/messageboxes.h"
#include "platform/desktop/userdialogs.h"
#include "platform/dirwalk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <string_view>
#include <unordered_set>

namespace {

// A writer changes the file in several steps; the check waits until it is
// likely done, and the lock tells when it is not.
constexpr int SettleMilliseconds = 150;

// The items that no record of `archive` is, or lies below.
QStringList missingItems(const TDatFile &archive, const std::vector<std::string> &items)
{
    std::unordered_set<std::string_view> wanted(items.begin(), items.end());
    for (const DatRecord &record : archive.Entries()) {
        const std::string_view name = record.EntryName();
        wanted.erase(name);
        for (std::size_t slash = name.find('\\'); slash != std::string_view::npos; slash = name.find('\\', slash + 1))
            wanted.erase(name.substr(0, slash));
        if (wanted.empty())
            break;
    }
    QStringList missing;
    for (const std::string &item : items)
        if (wanted.contains(item))
            missing << displayText(item);
    return missing;
}

} // namespace

ArchiveSession::ArchiveSession(QWidget &window, desktop::UserDialogs &dialogs, std::string tempFolder)
    : QObject(&window),
      m_window(window),
      m_dialogs(dialogs),
      m_host(std::make_unique<ProgressHost>(
          window, dialogs,
          [this] {
              m_cancelRaised = true;
              if (m_archive)
                  m_archive->RequestCancel();
          },
          std::move(tempFolder))),
      m_watcher(new QFileSystemWatcher(this)),
      m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMilliseconds);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ArchiveSession::fileChanged);
    connect(m_settle, &QTimer::timeout, this, &ArchiveSession::checkOnDisk);
}

ArchiveSession::~ArchiveSession() = default;

bool ArchiveSession::writable() const
{
    return usable() && !m_archive->IsReadOnly() && m_archive->Layout() == ArchiveLayout::Fallout2;
}

bool ArchiveSession::open(const std::string &path, int openExisting)
{
    m_archive.reset();
    m_archive = std::make_unique<TDatFile>(path, openExisting, *m_host);
    if (m_archive->ErrorPending()) {
        m_archive->ShowError();
        close();
        return false;
    }
    m_archive->Suspend();
    m_recent.add(QFile::decodeName(QByteArray::fromStdString(path)));
    watch(path);
    emit opened();
    return true;
}

void ArchiveSession::close()
{
    m_archive.reset();
    m_settle->stop();
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    emit closed();
}

void ArchiveSession::watch(const std::string &path)
{
    // Watched anew each time: a file put in the archive's place (compaction,
    // another program's rename) is another file to the watcher.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    m_watcher->addPath(QFile::decodeName(QByteArray::fromStdString(path)));
}

void ArchiveSession::fileChanged()
{
    m_settle->start();
}

void ArchiveSession::checkOnDisk()
{
    // A command in progress holds the archive; it looks again when it ends.
    if (!m_archive || m_running)
        return;
    if (catchUp() == CatchUp::Failed && m_archive)
        m_settle->start();
}

ArchiveSession::CatchUp ArchiveSession::catchUp()
{
    switch (m_archive->Resume()) {
    case TDatFile::Resumption::Unchanged:
        m_archive->Suspend();
        return CatchUp::Current;
    case TDatFile::Resumption::Changed:
        if (!reopen())
            return CatchUp::Failed;
        m_archive->Suspend();
        return CatchUp::Reread;
    case TDatFile::Resumption::Failed:
        break;
    }
    return CatchUp::Failed;
}

bool ArchiveSession::reopen()
{
    const std::string path = m_archive->FileName();
    auto again = std::make_unique<TDatFile>(path, 1, *m_host);
    if (again->ErrorPending()) {
        // Gone, or no longer an archive: nothing shown may pretend otherwise.
        again->ShowError();
        close();
        return false;
    }
    m_archive = std::move(again);
    watch(path);
    emit reread();
    return true;
}

void ArchiveSession::showPendingError()
{
    if (m_archive && m_archive->ErrorPending())
        m_archive->ShowError();
}

bool ArchiveSession::run(const std::vector<std::string> &items, const std::function<void(TDatFile &)> &command)
{
    if (!m_archive || m_running)
        return false;
    switch (m_archive->Resume()) {
    case TDatFile::Resumption::Unchanged:
        break;
    case TDatFile::Resumption::Failed:
        showPendingError();
        return false;
    case TDatFile::Resumption::Changed: {
        // Read again under the lock it keeps, so nobody writes it before the command.
        if (!reopen())
            return false;
        const QStringList missing = missingItems(*m_archive, items);
        if (!missing.isEmpty()) {
            m_archive->Suspend();
            m_dialogs.message(&m_window, desktop::goneFromArchiveBox(missing));
            return false;
        }
        break;
    }
    }
    {
        const CommandBlocker blocker(m_window, m_running);
        m_cancelRaised = false;
        emit runningChanged(true);
        command(*m_archive);
    }
    emit runningChanged(false);
    showPendingError();
    if (const std::vector<std::string> skipped = m_host->takeSkipped(); !skipped.empty()) {
        QStringList names;
        for (const std::string &name : skipped)
            names << displayText(name);
        m_dialogs.message(&m_window, desktop::skippedEntriesBox(names));
    }
    if (!usable()) {
        close();
        return false;
    }
    m_archive->Suspend();
    watch(m_archive->FileName());
    return true;
}

bool ArchiveSession::collectFiles(const std::string &folder, std::vector<std::string> &files)
{
    // A walk that takes a while shows the progress window, so that it can be
    // cancelled; a short one shows nothing.
    constexpr qint64 ShowAfterMs = 300;
    constexpr qint64 PumpEveryMs = 50;
    const CommandBlocker blocker(m_window, m_running);
    m_cancelRaised = false;
    QElapsedTimer clock;
    clock.start();
    qint64 lastPump = 0;
    bool shown = false;
    platform::WalkControl control;
    control.keepGoing = [&] {
        if (clock.elapsed() - lastPump >= PumpEveryMs) {
            if (!shown && clock.elapsed() >= ShowAfterMs) {
                m_host->beginProgress();
                m_host->setCaption("Import file(s)");
                m_host->setStatus(folder);
                shown = true;
            }
            m_host->processMessages();
            lastPump = clock.elapsed();
        }
        return !m_cancelRaised;
    };
    control.skipped = [this](const std::string &path, const std::string &reason) {
        m_host->reportSkipped(path, reason);
    };
    const bool complete = platform::collectFiles(folder, files, control);
    if (shown)
        m_host->endProgress();
    if (!complete)
        m_host->takeSkipped(); // a cancelled walk says nothing more
    return complete;
}
