// Archives that may only be read, and archives that an operation has left
// unusable. Runs as an ordinary user: root may write any file, so a file
// without write permission would not open read-only.

#include "archive/recoveryfile.h"
#include "archivebuilder.h"
#include "fakedialogs.h"
#include "forms/dialogs/extract.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <random>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

class ArchiveStateTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    QString stateText() const { return m_form->findChild<QLabel *>(QStringLiteral("ArchiveState"))->text(); }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void aReadOnlyArchiveOffersNoWriteCommand()
    {
        writeArchive(path("ro.dat"), namedRecords({"A\\B.TXT", "C.TXT"}));
        QVERIFY(QFile::setPermissions(path("ro.dat"),
            QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QByteArray before = fileBytes(path("ro.dat"));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("ro.dat")));
        QCOMPARE(stateText(), QStringLiteral("read-only"));

        selectItems(*m_form, {"C.TXT"});
        emit menu(*m_form, "PopupMenu1")->aboutToShow();
        emit menu(*m_form, "PopupMenu2")->aboutToShow();
        for (const char *name : {"Selectedfiles1", "Selectedfiles2", "Fromfolder1", "Fromfolder2", "FromotherDATfile1",
                 "FromotherDATfile2", "NewFolder1", "ToolButton8", "Rename1", "Compact1"})
            QVERIFY2(!action(*m_form, name)->isEnabled(), name);
        QVERIFY(!menu(*m_form, "New2")->menuAction()->isEnabled());
        // Reading works as ever.
        for (const char *name : {"Extra1", "Extractto1", "Open2", "Find1", "Reload1"})
            QVERIFY2(action(*m_form, name)->isEnabled(), name);

        // A drop is refused rather than failing.
        writeFile(path("in.txt"), "in");
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(path("in.txt"))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, {});
        QCoreApplication::sendEvent(listView(*m_form)->iconView()->viewport(), &drop);
        QCOMPARE(fileBytes(path("ro.dat")), before);
        QCOMPARE(m_dialogs->errors(), QStringList());

        // Another archive that may be written says nothing.
        writeArchive(path("rw.dat"), namedRecords({"C.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("rw.dat")));
        QCOMPARE(stateText(), QString());
    }

    // The game reads only the file on disk: a window that could not put a
    // lost directory back must not show the archive as whole without a word.
    void anArchiveWhoseDirectoryIsOnlyInItsRecoveryFileSaysSoUntilItIsPutBack()
    {
        writeArchive(path("cut.dat"), namedRecords({"A\\B.TXT", "C.TXT"}));
        const std::string archive = QFile::encodeName(path("cut.dat")).toStdString();
        const QByteArray whole = fileBytes(path("cut.dat"));
        const std::uint32_t cut = testsupport::parseArchive(whole.toStdString()).directoryStart;
        {
            bool writable = false;
            const platform::File file = platform::openArchive(archive, writable);
            QVERIFY(recoveryfile::save(archive, file, cut,
                reinterpret_cast<const unsigned char *>(whole.constData()) + cut, std::size_t(whole.size()) - cut));
        }
        QVERIFY(QFile::resize(path("cut.dat"), cut));
        {
            // Another program reads the archive, so this open cannot write it.
            bool writable = false;
            const platform::File otherReader = platform::openArchive(archive, writable);
            QVERIFY(openInWindow(*m_form, *m_dialogs, path("cut.dat")));
            QVERIFY2(stateText().startsWith(QStringLiteral("Not repaired")), qPrintable(stateText()));
            QCOMPARE(listCaptions(*m_form), QStringList({"A", "C.TXT"}));
            QCOMPARE(fileBytes(path("cut.dat")).size(), qsizetype(cut));
        }
        writeArchive(path("other.dat"), namedRecords({"D.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("other.dat")));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("cut.dat")));
        QCOMPARE(stateText(), QString());
        QCOMPARE(fileBytes(path("cut.dat")), whole);
    }

    void aFallout1ArchiveIsBrowsedAndExtractedButNotWritten()
    {
        const QString archive = QStringLiteral(CRATEVIEW_SOURCE_DIR "/fuzz/corpus/dat1-game-like.dat");
        QVERIFY(openInWindow(*m_form, *m_dialogs, archive));
        QCOMPARE(stateText(), QStringLiteral("Fallout 1 archive (read-only)"));
        QCOMPARE(listCaptions(*m_form), QStringList({"ART", "TEXT", "COLOR.PAL", "FONT1.FON"}));
        selectItems(*m_form, {"FONT1.FON"});
        emit menu(*m_form, "PopupMenu1")->aboutToShow();
        for (const char *name :
            {"Selectedfiles1", "Fromfolder1", "FromotherDATfile1", "ToolButton8", "Rename1", "Compact1"})
            QVERIFY2(!action(*m_form, name)->isEnabled(), name);

        // Its LZSS bodies come out whole.
        const QString out = path("out");
        QDir().mkpath(out);
        m_dialogs->folderAnswers.push_back(out);
        action(*m_form, "Extractto1")->trigger();
        QCOMPARE(QFileInfo(out + "/FONT1.FON").size(), 600);
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    // Shortcuts act through the actions' enabled state, which once was worked
    // out only when a menu opened: after a Fallout 1 archive, Import and
    // Rename stayed off for every archive opened after it.
    void theActionsFollowEachArchiveWithoutAMenuBeingOpened()
    {
        const std::vector<const char *> writing
            = {"Selectedfiles1", "Fromfolder1", "FromotherDATfile1", "ToolButton8", "Rename1", "Compact1"};
        QVERIFY(
            openInWindow(*m_form, *m_dialogs, QStringLiteral(CRATEVIEW_SOURCE_DIR "/fuzz/corpus/dat1-game-like.dat")));
        selectItems(*m_form, {"FONT1.FON"});
        for (const char *name : writing)
            QVERIFY2(!action(*m_form, name)->isEnabled(), name);

        writeArchive(path("rw.dat"), namedRecords({"A\\B.TXT", "C.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("rw.dat")));
        QVERIFY(action(*m_form, "Selectedfiles1")->isEnabled());
        QVERIFY(!action(*m_form, "Rename1")->isEnabled());
        selectItems(*m_form, {"C.TXT"});
        for (const char *name : writing)
            QVERIFY2(action(*m_form, name)->isEnabled(), name);
        action(*m_form, "Reload1")->trigger();
        QVERIFY(action(*m_form, "Selectedfiles1")->isEnabled());
    }

    void anArchiveLeftUnusableIsClosed()
    {
#ifdef _WIN32
        QSKIP("A limit on the size of the files a process writes is POSIX's.");
#else
        // One record with a one-byte body: the data area ends at byte 1.
        writeArchive(path("lost.dat"), namedRecords({"OLD.TXT"}));
        const rlim_t cut = 1;
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("lost.dat")));
        // Random bytes, which are stored as they are.
        std::mt19937 random(11);
        QByteArray body;
        for (int i = 0; i < 4000; ++i)
            body.append(static_cast<char>(random() & 0xff));
        writeFile(path("big.bin"), body);

        // The body fits, the new directory does not, and the recovery file
        // goes while the import runs: the directory cannot be read again.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
        const rlim_t room = cut + 4000 + 20;
        rlimit tight{room, old.rlim_max};
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &tight) == 0);
        const std::string recovery = recoveryfile::pathFor(path("lost.dat").toStdString());
        QTimer::singleShot(0, m_form.get(), [&recovery] { QFile::remove(QFile::decodeName(recovery.c_str())); });
        m_dialogs->openFilesAnswers.push_back({path("big.bin")});
        action(*m_form, "Selectedfiles1")->trigger();
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &old) == 0);

        QVERIFY(!m_dialogs->errors().isEmpty());
        // Closed: nothing more can be done with it, and nothing looks open.
        QVERIFY(!m_form->session().isOpen());
        QCOMPARE(listCaptions(*m_form), QStringList());
        QCOMPARE(m_form->folderTree()->root(), nullptr);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Crateview"));
#endif
    }
};

namespace {

// An ordinary user, before anything is made.
bool becomeOrdinaryUser()
{
#ifdef _WIN32
    return true;
#else
    return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
#endif
}

} // namespace

const WindowTest windowTest{.run = &runTestClassIn<QApplication, ArchiveStateTest>, .first = &becomeOrdinaryUser};

#include "tst_archivestate.moc"
