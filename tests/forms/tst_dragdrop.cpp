// Dragging entries out to another program and dropping files in from one.
// A real drag cannot be driven here, so the drops are sent as the events a
// file manager's drop gives, and the drag's data is asked of the list.

#include "fakedialogs.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

namespace {

// Names come in the order Entries() gives them, so a test that compares the whole list checks the
// order of the entries as well as their presence.
QStringList archiveNames(const TDatFile &archive)
{
    QStringList names;
    for (const DatRecord &record : archive.Entries())
        names << QString::fromStdString(std::string(record.EntryName()));
    return names;
}

// Sends what a drop of `files` at `pos` gives; true when the drop was taken.
bool dropOn(QWidget *viewport, const QPoint &pos, const QStringList &files)
{
    // The events keep only a pointer to this object, so it has to outlive the enter, the move and
    // the drop.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    // Qt sends no move or drop to a widget that refused the enter, so the sequence stops here as a
    // real one would.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

} // namespace

// moc needs QObject to be the first base. QtTest runs init() and cleanup() around each test
// function, so no test sees the window another one left behind.
class DragDropTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // Two folders and one file at the root: the list shows folders first, so the rows are art,
    // text and top.txt.
    void openArchive()
    {
        writeArchive(path("d.dat"), {{"art\\a.frm", "art"}, {"text\\b.msg", "text"}, {"top.txt", "top"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("d.dat")));
    }

    // Qt delivers the drag events of an item view to its viewport, so the drops are sent there and
    // not to the view.
    QWidget *listViewport() const { return listView(*m_form)->iconView()->viewport(); }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void dropsOnTheListImportIntoItsFolder()
    {
        openArchive();
        selectFolder(*m_form, "art\\");
        const QString source = path("source");
        QDir().mkpath(source + "/mod/sub");
        writeFile(source + "/new.frm", "new");
        writeFile(source + "/mod/m.txt", "m");
        writeFile(source + "/mod/sub/s.txt", "s");

        QVERIFY(dropOn(listViewport(), {10, 10}, {source + "/new.frm", source + "/mod"}));
        // A file straight in; a folder with its name and everything below it.
        QCOMPARE(archiveNames(*m_form->session().archive()),
            QStringList(
                {"art\\a.frm", "art\\mod\\m.txt", "art\\mod\\sub\\s.txt", "art\\new.frm", "text\\b.msg", "top.txt"}));
        QCOMPARE(m_form->CurrentFolderPath(), std::string("art\\"));
        QCOMPARE(listCaptions(*m_form), QStringList({"mod", "a.frm", "new.frm"}));
        // The count is of files, not of dropped items: new.frm, m.txt and s.txt make 3 out of two
        // URLs.
        QCOMPARE(statusMessage(*m_form), QStringLiteral("Imported 3 files into art\\"));
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void dropsOnATreeFolderImportIntoThatFolder()
    {
        openArchive();
        writeFile(path("dropped.msg"), "msg");
        QTreeView *tree = treeView(*m_form);
        // visualRect() answers in viewport coordinates, the same ones dropOn() sends its events
        // in, so the centre needs no mapping.
        const QRect text = tree->visualRect(m_form->folderTree()->indexOf(m_form->folderTree()->find("text\\")));
        QVERIFY(dropOn(tree->viewport(), text.center(), {path("dropped.msg")}));
        // path() puts the case number in front of the file name: with m_case at 2 the entry is
        // text\2dropped.msg.
        QVERIFY(
            archiveNames(*m_form->session().archive()).contains("text\\" + QString::number(m_case) + "dropped.msg"));
        // The folder shown stays shown.
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
    }

    void dropsThatNameNoFileAreRefused()
    {
        openArchive();
        // Comparing the bytes of the file also catches a rewrite that would leave the same entry
        // names.
        const QByteArray before = fileBytes(path("d.dat"));
        QVERIFY(!dropOn(listViewport(), {10, 10}, {}));
        QVERIFY(!dropOn(listViewport(), {10, 10}, {path("not-there.txt")}));
        QCOMPARE(fileBytes(path("d.dat")), before);
    }

    void movingThePressedMouseStartsADragOfTheSelection()
    {
        openArchive();
        int asked = 0;
        // Stands in for the real source: it counts how often a drag asks for data and hands back
        // none, so there is nothing to carry out of the window.
        listView(*m_form)->setDragSource([&asked] {
            ++asked;
            return std::unique_ptr<QMimeData>();
        });
        for (QAction *view : {action(*m_form, "ToolButton10"), action(*m_form, "ToolButton13")}) {
            view->trigger();
            // Asked for after the trigger, because the action changes which view is the current
            // one.
            QAbstractItemView *shown = listView(*m_form)->currentView();
            const QPoint item = shown->visualRect(listView(*m_form)->model()->index(2, 0)).center();
            // The click selects the item first, so the press that follows lands on a selected item
            // and the moves drag it instead of starting a new selection.
            QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, item);
            QTest::mousePress(shown->viewport(), Qt::LeftButton, {}, item);
            // Each step adds 8 pixels both ways. Qt measures the sum of the two, so the first move
            // is already 16 away, past the default start distance of 10.
            for (int step = 1; step <= 5; ++step)
                QTest::mouseMove(shown->viewport(), item + QPoint(8 * step, 8 * step));
            QTest::mouseRelease(shown->viewport(), Qt::LeftButton, {}, item + QPoint(40, 40));
            // Drops are taken where drags come from.
            QVERIFY(shown->viewport()->acceptDrops());
        }
        // One request for each of the two views, although each got five moves.
        QCOMPARE(asked, 2);
    }

    void aDragOutCarriesPrivateCopiesAsFileUrls()
    {
        openArchive();
        selectItems(*m_form, {"art", "top.txt"});
        const std::unique_ptr<QMimeData> carried = listView(*m_form)->dragData();
        QVERIFY(carried);
        const QList<QUrl> urls = carried->urls();
        QCOMPARE(urls.size(), 2);
        // The copy of top.txt lies directly in the folder made for this drag, so its parent is
        // that folder.
        const QString copies = QFileInfo(urls.at(1).toLocalFile()).path();
        // A folder of its own in the private viewing folder.
        QCOMPARE(QFileInfo(copies).path(), QString::fromStdString(m_form->TempFolder));
        QCOMPARE(QFileInfo(urls.at(0).toLocalFile()).fileName(), QStringLiteral("art"));
        QCOMPARE(fileBytes(urls.at(0).toLocalFile() + "/a.frm"), QByteArray("art"));
        QCOMPARE(fileBytes(urls.at(1).toLocalFile()), QByteArray("top"));
        // Extraction, not news: nothing is said.
        QCOMPARE(statusMessage(*m_form), QString());

        // The next drag does not keep the copies of this one.
        selectItems(*m_form, {"top.txt"});
        QVERIFY(listView(*m_form)->dragData());
        // The first mime data is still held by carried here: the copies go when dragData() is
        // called again, not when the object naming them dies.
        QVERIFY(!QFileInfo::exists(copies));
    }

    void aDragOutNamesNothingOutsideItsFolder()
    {
        writeArchive(path("evil.dat"), {{"..\\escape.txt", "evil"}, {"good.txt", "good"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("evil.dat")));
        // The entry ..\escape.txt appears in the list as a folder named "..", which can be
        // selected like another.
        selectItems(*m_form, {"..", "good.txt"});
        const std::unique_ptr<QMimeData> carried = listView(*m_form)->dragData();
        QVERIFY(carried);
        QCOMPARE(carried->urls().size(), 1);
        QCOMPARE(QFileInfo(carried->urls().front().toLocalFile()).fileName(), QStringLiteral("good.txt"));
        // Copies go into a folder directly below TempFolder, so one ".." followed literally would
        // end up right here.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(m_form->TempFolder) + "/escape.txt"));
        // The entry that was left alone is named, as in any extraction.
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QVERIFY(m_dialogs->messages.front().text.contains("..\\escape.txt"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp; its
// meta-object code is compiled nowhere else.
CRATEVIEW_TEST_MAIN(DragDropTest)
#include "tst_dragdrop.moc"
