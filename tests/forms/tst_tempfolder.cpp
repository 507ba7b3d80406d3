// The private folder that entries are extracted into for viewing: the user's
// own, closed to everyone else, checked before each use, with a folder of each
// run's own in it that goes with the run.

#include "fakedialogs.h"
#include "fakelauncher.h"
#include "forms/mainform.h"
#include "forms/widgets/filelistview.h"
#include "platform/desktop/tempfolder.h"
#include "scratchfixture.h"
#include "testarchives.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type: a
// folder's 040700 becomes 0700. A path that can't be read gives 0, which fails every comparison
// with 0700 below.
mode_t modeOf(const QString &path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool ensure(const QString &path)
{
    return desktop::ensurePrivateFolder(path.toStdString());
}

} // namespace

// The tests share one scratch folder and run in the order declared, so each uses names of its own
// in it; a reused name would meet what an earlier test left.
class TempFolderTest : public QObject, ScratchFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void createsAMissingFolderPrivate()
    {
        // With no mask, the 0700 checked below has to come from the function itself. Under a mask
        // of 077, a folder asked for with 0777 would also come out as 0700 and the check would
        // prove nothing.
        const mode_t oldMask = ::umask(0);
        const QString folder = m_dir.filePath("fresh");
        QVERIFY(ensure(folder));
        ::umask(oldMask);
        QCOMPARE(modeOf(folder), mode_t(0700));
        // A second call meets the folder the first one made and must accept it.
        QVERIFY(ensure(folder));

        // Removed behind our back: made again at the next use.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(ensure(folder));
        QCOMPARE(modeOf(folder), mode_t(0700));
    }

    void refusesWhatIsNotOurPrivateFolder()
    {
        const QString open = m_dir.filePath("open");
        QVERIFY(QDir().mkdir(open));
        // Set explicitly because the mode given at creation is cut by the process mask: 0777 under
        // 022 would be 0755.
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 0777) == 0);
        QVERIFY(!ensure(open));

        // The target passes on its own, so the refusal below can only be due to the link.
        const QString target = m_dir.filePath("target");
        QVERIFY(ensure(target));
        const QString link = m_dir.filePath("link");
        QVERIFY(QFile::link(target, link));
        QVERIFY(!ensure(link));

        // Not made where others could move it away and put something else in its place.
        QVERIFY(!ensure(open + "/inside"));
        // A refusal must also leave nothing behind.
        QVERIFY(!QFileInfo::exists(open + "/inside"));

        const QString file = m_dir.filePath("plain-file");
        writeFile(file, "x");
        QVERIFY(!ensure(file));

        // Only root can give a folder to another user, so other accounts skip this part. The mode
        // is still 0700 after the change, which leaves the owner as the only reason to refuse.
        if (::geteuid() == 0) {
            const QString foreign = m_dir.filePath("foreign");
            QVERIFY(ensure(foreign));
            QVERIFY(::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
            QVERIFY(!ensure(foreign));
        }
    }

    void liesBelowTheSystemTemporaryFolder()
    {
        // For user 1000 this is `crateview-1000` in the scratch folder. It holds only while the
        // system's temporary folder is the scratch folder.
        const QString expected = m_dir.filePath(QStringLiteral("crateview-%1").arg(::geteuid()));
        // Clears what an earlier call may have left, so the folder checked next is newly made.
        QDir(expected).removeRecursively();
        QCOMPARE(QString::fromStdString(desktop::privateTempFolder()), expected);
        QCOMPARE(modeOf(expected), mode_t(0700));

        // Someone else took the usual name: a fresh private folder is used instead.
        QVERIFY(QDir(expected).removeRecursively());
        writeFile(expected, "planted");
        const QString other = QString::fromStdString(desktop::privateTempFolder());
        QVERIFY(other != expected);
        QVERIFY(other.startsWith(m_dir.path() + "/"));
        QCOMPARE(modeOf(other), mode_t(0700));
        // Frees the usual name again for the tests that follow.
        QFile::remove(expected);
    }

    void viewingCopiesAreNotWrittenThroughAPlantedLink()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        TForm1 form(dialogs, launcher);
        writeArchive(m_dir.filePath("v.dat"), namedRecords({"A.TXT"}));
        QVERIFY(openInWindow(form, dialogs, m_dir.filePath("v.dat")));
        // Read once and kept, because the steps below swap what lies at this same path: first a
        // link, then nothing, then a real folder again.
        const QString temp = QString::fromStdString(form.TempFolder);
        const QString elsewhere = m_dir.filePath("elsewhere");
        QVERIFY(QDir().mkdir(elsewhere));
        QVERIFY(QDir(temp).removeRecursively());
        QVERIFY(QFile::link(elsewhere, temp));

        selectItems(form, {"A.TXT"});
        action(form, "Open2")->trigger();
        // The link leads to a real, writable folder, so a copy written through it would show up
        // here.
        QVERIFY(!QFile::exists(elsewhere + "/A.TXT"));
        QCOMPARE(dialogs.messages.size(), std::size_t(0));

        // Gone altogether: made again, privately, and used.
        QVERIFY(QFile::remove(temp));
        // The same form and selection work again once the link is gone, so an earlier refusal is
        // not remembered.
        action(form, "Open2")->trigger();
        QVERIFY(QFile::exists(temp + "/A.TXT"));
        QCOMPARE(modeOf(temp), mode_t(0700));
    }

    void eachRunRemovesItsOwnCopiesWhenItEnds()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        writeArchive(m_dir.filePath("r.dat"), namedRecords({"A.DOC"}));
        // Two runs at once, each with a copy to view and one dragged out.
        auto ending = std::make_unique<TForm1>(dialogs, launcher);
        // This form lives to the end of the test, while the other is held by pointer so that it
        // can be destroyed halfway.
        TForm1 staying(dialogs, launcher);
        QStringList dragged;
        for (TForm1 *form : {ending.get(), &staying}) {
            QVERIFY(openInWindow(*form, dialogs, m_dir.filePath("r.dat")));
            selectItems(*form, {"A.DOC"});
            action(*form, "Open2")->trigger();
            // Asking for the drag data is enough to get a local file path; no real drag takes
            // place.
            const std::unique_ptr<QMimeData> carried = listView(*form)->dragData();
            QVERIFY(carried);
            dragged << carried->urls().front().toLocalFile();
        }
        const QString ended = QString::fromStdString(ending->TempFolder);
        const QString kept = QString::fromStdString(staying.TempFolder);
        QVERIFY(ended != kept);
        for (const QString &temp : {ended, kept}) {
            // Each run's folder sits directly inside the shared private one, so removing one run's
            // folder leaves its neighbour alone.
            QCOMPARE(QFileInfo(temp).path(), QString::fromStdString(desktop::privateTempFolder()));
            QCOMPARE(modeOf(temp), mode_t(0700));
        }
        // The order follows the loop above: the ending form first, then the staying one.
        QCOMPARE(launcher.paths, QStringList({ended + "/A.DOC", kept + "/A.DOC"}));
        QVERIFY(dragged.at(0).startsWith(ended + "/"));

        // Destroying the form stands for the end of its run. Its folder must go with it, while
        // both the viewed and the dragged copy of the other form stay.
        ending.reset();
        QVERIFY(!QFileInfo::exists(ended));
        QVERIFY(QFile::exists(kept + "/A.DOC"));
        QVERIFY(QFile::exists(dragged.at(1)));
        QVERIFY(QDir(QString::fromStdString(desktop::privateTempFolder())).exists());
    }
};

CRATEVIEW_TEST_MAIN(TempFolderTest)
#include "tst_tempfolder.moc"
