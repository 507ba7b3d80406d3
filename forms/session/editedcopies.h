#pragma once
// Entries being edited in other programs. Each is a copy of the entry in a
// private folder of its own, watched while the archive stays open; every time
// the editor saves it, the new bytes go back into the archive under the
// entry's name, as an import of that one file through the session's one road
// (the game's order, replacement, the recovery file). A save that comes while
// another command runs waits for it to end, and bytes equal to those last put
// back (or extracted) write nothing. When another program has changed the
// archive since, or the entry is gone, the user is asked before anything is
// written.

#include <QObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class ArchiveSession;
class QFileSystemWatcher;
class QTimer;
class QWidget;

namespace desktop {
class UserDialogs;
}

class EditedCopies : public QObject
{
    Q_OBJECT
public:
    // Copies are made below `tempFolder`; questions go through `dialogs`, over `window`.
    EditedCopies(ArchiveSession &session, desktop::UserDialogs &dialogs, QWidget &window, std::string tempFolder);
    ~EditedCopies() override;

    // The disk path of the watched copy of `entry` (a full archive path): the
    // one watched already, else a fresh extraction. Empty when no copy could
    // be made (the extraction's error has been shown).
    QString edit(const std::string &entry);
    // Stops watching every copy; the copies stay until the run's folder goes.
    void stopAll();
    // The entries being watched, in the order they were opened.
    QStringList entries() const;
    bool isEmpty() const { return m_copies.empty(); }

signals:
    // A save of the copy of `entry` is in the archive now.
    void savedBack(const std::string &entry);

private:
    struct Copy {
        std::string entry;
        std::string path;
        // Of the bytes last put back, or extracted.
        QByteArray digest;
        // The watcher saw a change that has not been looked at.
        bool saved = false;
        // Another program wrote the archive after the copy was made or last put back.
        bool changedElsewhere = false;
    };
    enum class Obstacle { None, ChangedElsewhere, Gone };

    Copy *find(const std::string &entry);
    void watch(const Copy &copy);
    void pathChanged(const QString &path);
    // Puts back every save seen, once no command runs.
    void putBackSaves();
    void putBack(const std::string &entry);
    void archiveOpened();

    ArchiveSession &m_session;
    desktop::UserDialogs &m_dialogs;
    QWidget &m_window;
    std::string m_tempFolder;
    // The archive the copies were made from.
    std::string m_archive;
    std::vector<Copy> m_copies;
    QFileSystemWatcher *m_watcher;
    // Editors write a file in steps; it is read once they are likely done.
    QTimer *m_settle;
    // A put-back is under way (its questions and the command's progress
    // window let events in); saves seen meanwhile wait for it.
    bool m_busy = false;
};
