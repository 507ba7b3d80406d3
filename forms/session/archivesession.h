#pragma once
// The archive open in the window: it owns the TDatFile, the engine's host and
// the recent archives, and it is the one road of every engine command. The
// window holds no lock while it waits for the user: between commands the
// archive is suspended, and each command takes it back for its run only.
// When another program writes the archive meanwhile, the session reads it
// again, at once when the file-system watcher tells, and before any command
// at the latest.

#include "archive/datfile.h"
#include "forms/session/recentarchives.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ProgressHost;
class QFileSystemWatcher;
class QTimer;
class QWidget;

namespace desktop {
class UserDialogs;
}

class ArchiveSession : public QObject
{
    Q_OBJECT
public:
    // `window` is blocked while a command runs; questions go through `dialogs`.
    ArchiveSession(QWidget &window, desktop::UserDialogs &dialogs, std::string tempFolder);
    ~ArchiveSession() override;

    // The open archive for reading its directory, or none.
    const TDatFile *archive() const { return m_archive.get(); }
    bool isOpen() const { return m_archive != nullptr; }
    // False once an operation has left the archive in a state that must not be worked on.
    bool usable() const { return m_archive && m_archive->IsUsable(); }
    // Crateview writes Fallout 2's layout only.
    bool writable() const;
    // True while a command runs; the window then takes no commands.
    bool running() const { return m_running; }
    ProgressHost &host() const { return *m_host; }
    // The progress window's Cancel was confirmed during the running command:
    // heard by the window's own commands, which the engine's flag does not serve.
    bool cancelRaised() const { return m_cancelRaised; }
    const RecentArchives &recent() const { return m_recent; }

    // Opens the archive at `path` (creates it when `openExisting` is 0) in
    // place of the one open; false, with the error shown, when that fails.
    bool open(const std::string &path, int openExisting);
    void close();

    // Runs `command` on the archive as it is on disk now. When another
    // program changed it since it was read, it is read again first
    // (`reread`), and the command is refused, with the names said, when any
    // of `items` is gone. The window is blocked during the run, a pending
    // error is shown once, skipped entries are named, and an archive the run
    // left unusable is closed. False when the command did not run or the
    // archive was closed.
    bool run(const std::vector<std::string> &items, const std::function<void(TDatFile &)> &command);
    // The walk through a disk folder for an import, with the progress
    // window when it takes a while; false when the user cancelled it.
    bool collectFiles(const std::string &folder, std::vector<std::string> &files);

signals:
    // A new archive is open, or the open one was read again.
    void opened();
    void closed();
    // Another program changed the archive, and what is shown is read again.
    void reread();
    void runningChanged(bool running);

private:
    // Reads the archive again when another program changed it; false when it
    // is gone or cannot be read (it is then closed, with the error shown).
    enum class CatchUp { Current, Reread, Failed };
    CatchUp catchUp();
    // Opens the archive again in place of the one read before, holding it;
    // false when that fails (the archive is then closed, the error shown).
    bool reopen();
    // The watcher saw the file change: look once the writer is likely done.
    void fileChanged();
    void checkOnDisk();
    void watch(const std::string &path);
    void showPendingError();

    QWidget &m_window;
    desktop::UserDialogs &m_dialogs;
    bool m_running = false;
    // The progress window's Cancel was confirmed; heard by the folder walk,
    // which runs before the archive's own run, and by the window's own commands.
    bool m_cancelRaised = false;
    // The host is declared before the archive that reports to it, so the
    // archive goes first when the session is destroyed.
    std::unique_ptr<ProgressHost> m_host;
    std::unique_ptr<TDatFile> m_archive;
    RecentArchives m_recent;
    QFileSystemWatcher *m_watcher;
    QTimer *m_settle;
};
