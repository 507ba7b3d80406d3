// The archive session and the commands on it, without a main window: the
// archive is held only while a command runs, a command on an archive that
// another program changed acts on it as it is now, and an archive that went
// away is closed with its error said.

#include "fakedialogs.h"
#include "forms/commands/archivecommands.h"
#include "forms/session/archivesession.h"
#include "recordinghost.h"
#include "scratchfixture.h"
#include "testarchives.h"
#include "windowtest.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class ArchiveSessionTest : public QObject, ScratchFixture
{
    Q_OBJECT

private:
    static void otherProgramDeletes(const QString &archive, const std::string &item)
    {
        testsupport::RecordingHost host;
        TDatFile other(archive.toStdString(), 1, host);
        other.DeleteEntries({item});
        QVERIFY(!other.ErrorPending());
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void commandsActOnTheArchiveAsItIsOnDiskNow()
    {
        QWidget window;
        FakeDialogs dialogs;
        ArchiveSession session(window, dialogs, m_dir.filePath("temp").toStdString());
        const QString archive = m_dir.filePath("now.dat");
        writeArchive(archive, namedRecords({"A.TXT", "B.TXT", "C.TXT"}));
        QVERIFY(session.open(archive.toStdString(), 1));
        QSignalSpy reread(&session, &ArchiveSession::reread);

        // Another program removes B.TXT: a command for it is refused and says why.
        otherProgramDeletes(archive, "B.TXT");
        QVERIFY(!commands::deleteItems(session, {"B.TXT", "C.TXT"}));
        QCOMPARE(reread.count(), 1);
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY(dialogs.messages.front().text.endsWith(QStringLiteral("\n\nB.TXT")));
        QCOMPARE(session.archive()->FileCount(), 2u);

        // Another removes A.TXT: a command for C.TXT runs on what is there now.
        otherProgramDeletes(archive, "A.TXT");
        const std::optional<DatResult> done = commands::deleteItems(session, {"C.TXT"});
        QVERIFY(done && done->succeeded());
        QCOMPARE(reread.count(), 2);
        QCOMPARE(session.archive()->FileCount(), 0u);
        QCOMPARE(dialogs.errors(), QStringList());
    }

    void anArchiveThatWentAwayIsClosed()
    {
        QWidget window;
        FakeDialogs dialogs;
        ArchiveSession session(window, dialogs, m_dir.filePath("temp").toStdString());
        const QString archive = m_dir.filePath("gone.dat");
        writeArchive(archive, namedRecords({"A.TXT"}));
        QVERIFY(session.open(archive.toStdString(), 1));
        QSignalSpy closed(&session, &ArchiveSession::closed);
        QVERIFY(QFile::remove(archive));

        QVERIFY(!commands::extract(session, {"A.TXT"}, m_dir.filePath("out").toStdString()));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!session.isOpen());
        QCOMPARE(dialogs.errors().size(), 1);
    }
};

CRATEVIEW_TEST_MAIN(ArchiveSessionTest)

#include "tst_archivesession.moc"
