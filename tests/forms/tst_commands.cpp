// Opening and creating archives, the four views in step across toolbar and
// both menus, and which menu items can be chosen when.

#include "fakedialogs.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "platform/desktop/messageboxes.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <memory>

namespace {

// Base is the palette role behind the items of a view. The tests read it to see whether the tree
// and the list look greyed or in use.
QColor baseOf(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

} // namespace

// Drives the main window through its named actions and menus, with FakeDialogs answering the file
// pickers and message boxes. The tests compare what the user would see (check marks, captions,
// status panels, colours) with the state of the session. Answers must be queued before the action
// that asks for them; an empty queue acts as a cancelled dialog. The window is made anew for each
// test function and data row, and some tests open a second one to see what outlives the first.
class CommandsTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void viewModesStayInStepWhereverTheyAreChosen()
    {
        TForm1 &f = *m_form;
        // For each mode: its toolbar button, main-menu item, list-menu item.
        const QList<QList<QAction *>> modes
            = {{action(f, "ToolButton10"), action(f, "Toolbar2"), action(f, "Toolbar3")},
                {action(f, "ToolButton11"), action(f, "Smallicons1"), action(f, "Smallicons2")},
                {action(f, "ToolButton12"), action(f, "Listview2"), action(f, "Listview3")},
                {action(f, "ToolButton13"), action(f, "Detailview1"), action(f, "Detailview2")}};
        // In the same order as the rows of `modes`, since one index is used for both.
        const TListView::ViewStyle styles[]
            = {TListView::vsIcon, TListView::vsSmallIcon, TListView::vsList, TListView::vsReport};

        // The state of a fresh window, checked before any action has had a chance to set it.
        QCOMPARE(listView(f)->viewStyle(), TListView::vsIcon);
        for (QAction *control : modes[0])
            QVERIFY(control->isChecked());

        // Twelve triggers, three for each mode, and after each one all twelve controls are
        // checked. The second and third trigger of a mode hit an action that is already checked; a
        // plain checkable action would switch itself off there.
        for (int chosen = 0; chosen < 4; ++chosen)
            for (QAction *trigger : modes[chosen]) {
                trigger->trigger();
                for (int mode = 0; mode < 4; ++mode)
                    for (QAction *control : modes[mode])
                        QCOMPARE(control->isChecked(), mode == chosen);
                QCOMPARE(listView(f)->viewStyle(), styles[chosen]);
                QCOMPARE(listView(f)->currentView()->isVisible(), true);
            }
        // The loop ended with the report style, so the detail view must be the one on show.
        QVERIFY(listView(f)->detailView()->isVisible());
    }

    void switchingViewsKeepsItemsAndSelection()
    {
        // D.TXT lies inside C and is not listed at the root. The rows are C, A.TXT and B.TXT, with
        // the folder first, which puts B.TXT at row 2.
        writeArchive(path("v.dat"), namedRecords({"A.TXT", "B.TXT", "C\\D.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("v.dat")));
        selectItems(*m_form, {"B.TXT"});
        // Starts away from the large icons a new window shows and comes back to them at the end,
        // so each step is a real change of view.
        for (QAction *mode : {action(*m_form, "ToolButton13"), action(*m_form, "ToolButton12"),
                 action(*m_form, "ToolButton11"), action(*m_form, "ToolButton10")}) {
            mode->trigger();
            QCOMPARE(listCaptions(*m_form), QStringList({"C", "A.TXT", "B.TXT"}));
            QCOMPARE(listView(*m_form)->selectedRows(), std::vector<int>{2});
        }
    }

    void theListScrollsSidewaysWhenItsColumnsOverflow()
    {
        // The list style fills a column from top to bottom and then starts the next. 400 names
        // need more columns than a window 700 pixels wide can show.
        std::vector<std::string> names;
        for (int i = 0; i < 400; ++i)
            names.push_back("FILE" + std::to_string(i) + ".TXT");
        writeArchive(path("many.dat"), namedRecords(names));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("many.dat")));
        m_form->resize(700, 500);
        action(*m_form, "ToolButton12")->trigger();
        QListView *list = listView(*m_form)->iconView();
        // Layout and scroll bars are brought up to date in the event loop, so the check is
        // repeated for a while instead of being made once.
        QTRY_VERIFY(list->horizontalScrollBar()->isVisible());
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);

        // A window wide enough for every column needs no bar.
        m_form->resize(3000, 2000);
        QTRY_VERIFY(!list->horizontalScrollBar()->isVisible());
        // Narrowed again to show that the bar comes back and was not switched off for good by the
        // wide window.
        m_form->resize(700, 500);
        QTRY_VERIFY(list->horizontalScrollBar()->isVisible());
    }

    void largeIconsLookTheSameWhicheverViewCameBefore()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i)
            names.push_back("F" + std::to_string(i) + ".TXT");
        writeArchive(path("icons.dat"), namedRecords(names));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("icons.dat")));
        m_form->resize(900, 600);
        // The same QListView also serves the list style, so a flow or wrapping setting left over
        // from there would move the large icons.
        QListView *icons = listView(*m_form)->iconView();
        // Goes to the view named by `before`, then to large icons, and returns where the first two
        // items ended up. Two rectangles are enough to tell rows from columns.
        auto layoutAfter = [this, icons](const char *before) {
            action(*m_form, before)->trigger();
            action(*m_form, "ToolButton10")->trigger();
            // Gives a delayed layout time to run; visualRect() could otherwise still report the
            // positions of the previous view.
            QTest::qWait(10);
            const FileListModel *items = listView(*m_form)->model();
            return QList<QRect>{icons->visualRect(items->index(0, 0)), icons->visualRect(items->index(1, 0))};
        };
        // The layout reached from small icons is the reference for the other two. Its own shape is
        // checked first, because three equally wrong layouts would compare equal.
        const QList<QRect> fromSmallIcons = layoutAfter("ToolButton11");
        // Side by side, in rows.
        QCOMPARE(fromSmallIcons.at(1).top(), fromSmallIcons.at(0).top());
        QCOMPARE(layoutAfter("ToolButton12"), fromSmallIcons);
        // A bar here would mean that the icons still run off sideways as in the list style.
        QVERIFY(!icons->horizontalScrollBar()->isVisible());
        QCOMPARE(layoutAfter("ToolButton13"), fromSmallIcons);
        QVERIFY(!icons->horizontalScrollBar()->isVisible());
    }

    void menusOfferOnlyWhatCanBeDone()
    {
        TForm1 &f = *m_form;
        // These depend on an open archive alone, even an empty one, while the next group also
        // needs a selected item.
        const QList<QAction *> needArchive
            = {action(f, "Selectedfiles1"), action(f, "Selectedfiles2"), action(f, "Fromfolder1"),
                action(f, "Fromfolder2"), action(f, "FromotherDATfile1"), action(f, "FromotherDATfile2"),
                menu(f, "New2")->menuAction(), action(f, "Compact1"), action(f, "Reload1"), action(f, "Find1"),
                action(f, "Compare1"), action(f, "byName1"), action(f, "byType1"), action(f, "bySize1")};
        const QList<QAction *> needSelection = {action(f, "Open2"), action(f, "Extractto1"), action(f, "Ext_to1"),
            action(f, "ToolButton8"), action(f, "Rename1")};

        // With no archive, nothing that needs one is offered, before any menu has been opened.
        QVERIFY(!action(f, "Selectedfiles2")->isEnabled());
        QVERIFY(!action(f, "Fromfolder2")->isEnabled());
        // The list keeps the directory's order until the user sorts it.
        QVERIFY(!action(f, "byName1")->isChecked());

        // The signal is emitted by hand, which runs the menu's preparations without a popup that
        // would wait for input.
        emit menu(f, "PopupMenu1")->aboutToShow();
        emit menu(f, "PopupMenu2")->aboutToShow();
        for (QAction *item : needArchive + needSelection
                + QList<QAction *>{action(f, "Selectall1"), action(f, "Extra1"), action(f, "ExtrAll1")})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        QVERIFY(!action(f, "NewFolder1")->isEnabled());

        // An empty archive: import and new folder, but nothing to extract or select.
        m_dialogs->saveFileAnswers.push_back(path("empty"));
        // Answers No to the question about default folders, so the new archive really has nothing
        // in it to select or extract.
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        f.OpenArchive(0);
        emit menu(f, "Extract1")->aboutToShow(); // clicking the main menu's "Extract" recomputes the same items
        emit menu(f, "PopupMenu2")->aboutToShow();
        for (QAction *item : needArchive)
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
        for (QAction *item :
            needSelection + QList<QAction *>{action(f, "Selectall1"), action(f, "Extra1"), action(f, "ExtrAll1")})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        QVERIFY(action(f, "NewFolder1")->isEnabled());

        // Files, one of them selected.
        writeArchive(path("full.dat"), namedRecords({"A.TXT", "B.TXT"}));
        // Opening replaces the empty archive, so the same window now goes from nothing to extract
        // to two files.
        QVERIFY(openInWindow(f, *m_dialogs, path("full.dat")));
        emit menu(f, "PopupMenu1")->aboutToShow();
        QVERIFY(action(f, "Selectall1")->isEnabled());
        QVERIFY(action(f, "Extra1")->isEnabled() && action(f, "ExtrAll1")->isEnabled());
        // Files are listed but none is selected, the case that separates these items from
        // "Selectall1" and the two that extract everything.
        for (QAction *item : needSelection)
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        selectItems(f, {"A.TXT"});
        emit menu(f, "PopupMenu1")->aboutToShow();
        for (QAction *item : needSelection)
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    }

    void helpContentsShowsTheGuide()
    {
        // The whole list is compared, so an added item or a changed order fails as well.
        QCOMPARE(menu(*m_form, "Help1")->actions(),
            QList<QAction *>({action(*m_form, "Contents1"), action(*m_form, "About1")}));
        action(*m_form, "Contents1")->trigger();
        auto *help = m_form->findChild<QWidget *>(QStringLiteral("HelpWindow"));
        QVERIFY(help && help->isVisible());
        // Looks for a phrase from the guide, because a visible window could still be empty.
        QVERIFY(help->findChild<QTextBrowser *>()->toPlainText().contains("Extract all files to"));
        // Asked again, the same window comes to the front.
        action(*m_form, "Contents1")->trigger();
        // The help window stays a child of the main window, so a second one made by the repeated
        // request would be counted here.
        QCOMPARE(m_form->findChildren<QWidget *>(QStringLiteral("HelpWindow")).size(), 1);
    }

    void openAndCreateShowEachFailureOnce_data()
    {
        QTest::addColumn<int>("openExisting");
        QTest::addColumn<QString>("file");
        // Null and empty differ in a QByteArray. QByteArray() is null and means that no file is
        // written, so the open finds nothing.
        QTest::addColumn<QByteArray>("content"); // written first unless null
        QTest::addColumn<QString>("message");

        QTest::newRow("missing file") << 1 << "missing.dat" << QByteArray() << "Cannot open file.";
        // Three bytes are too few to hold a trailer at all, whereas the 64 of the next row are
        // enough and fail for what they contain.
        QTest::newRow("shorter than a trailer")
            << 1 << "short.dat" << QByteArray("abc") << "File invalid or truncated.";
        QTest::newRow("not an archive") << 1 << "text.dat" << QByteArray(64, 'z') << "This file not supported.";
        // The folder in the path is never made, so the file cannot be created there.
        QTest::newRow("create where no folder is")
            << 0 << "no/such/folder/new" << QByteArray() << "Cannot create output file.";
    }

    void openAndCreateShowEachFailureOnce()
    {
        QFETCH(int, openExisting);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);

        // A good archive is opened first, so the failure also has to clear the views it had
        // filled. On an empty window those checks would pass by themselves.
        writeArchive(path("good.dat"), namedRecords({"KEEP\\A.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("good.dat")));
        const QColor windowColour = baseOf(treeView(*m_form));

        if (!content.isNull())
            writeFile(path(file), content);
        (openExisting ? m_dialogs->openFileAnswers : m_dialogs->saveFileAnswers).push_back(path(file));
        // 1 opens an existing file and 0 creates one, which matches the queue of answers chosen
        // just above.
        m_form->OpenArchive(openExisting);

        // The table's text, and on a line of its own the file it concerns.
        QCOMPARE(m_dialogs->errors().size(), 1);
        const QStringList lines = m_dialogs->errors().front().split(QLatin1Char('\n'));
        QCOMPARE(lines.front(), message);
        // Compared by its start, because more may follow the path: creating completes "new" with
        // ".dat", and the system's reason can come after a colon.
        QVERIFY2(lines.size() == 2 && lines.back().startsWith(path(file)), qPrintable(lines.join(" | ")));
        // Also the last message of all, so nothing else was shown after the error.
        QCOMPARE(m_dialogs->messages.back(), desktop::errorBox(m_dialogs->errors().front()));
        QCOMPARE(m_dialogs->messageParents.back(), nullptr);
        QVERIFY(!m_form->session().isOpen());
        // No archive stays open, and nothing looks as if one did.
        QCOMPARE(listCaptions(*m_form), QStringList());
        QCOMPARE(treePaths(*m_form), QStringList());
        QCOMPARE(m_form->folderTree()->root(), nullptr);
        for (int index = 0; index < 4; ++index)
            QCOMPARE(panel(*m_form, index), QString());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Crateview"));
        // The tree keeps the colour it had with good.dat open; the grey of a window that has not
        // yet had an archive does not return.
        QCOMPARE(baseOf(treeView(*m_form)), windowColour);
    }

    void cancelledDialogsChangeNothing()
    {
        writeArchive(path("keep.dat"), namedRecords({"A.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("keep.dat")));
        // The address is kept so that the comparison below shows the same object still open, and
        // not the same file opened a second time.
        const TDatFile *shown = m_form->session().archive();
        action(*m_form, "ToolButton3")->trigger(); // open, cancelled
        action(*m_form, "ToolButton1")->trigger(); // new, cancelled
        QCOMPARE(m_form->session().archive(), shown);
        QCOMPARE(listCaptions(*m_form), QStringList{"A.TXT"});
        // One filter comes from opening keep.dat, the other two from the cancelled dialogs. This
        // proves that both actions did ask.
        QCOMPARE(m_dialogs->fileFilters,
            QStringList({"Fallout2 Data File (*.dat)", "Fallout2 Data File (*.dat)", "Fallout2 Data File (*.dat)"}));
        QCOMPARE(m_dialogs->messages.size(), std::size_t(0));
    }

    void createCompletesTheNameWithDat_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("created");
        QTest::newRow("no extension") << "pack"
                                      << "pack.dat";
        QTest::newRow("already .dat") << "a.dat"
                                      << "a.dat";
        // ".dat" counts wherever it stands in the name, and "my.data" contains it, so nothing is
        // appended although the name does not end with it.
        QTest::newRow(".dat inside the name") << "my.data\\x"
                                              << "my.data\\x";
        QTest::newRow("upper case counts too") << "PATCH000.DAT"
                                               << "PATCH000.DAT";
    }

    void createCompletesTheNameWithDat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, created);
        // The grey of a tree before its first archive. The same widget must have the application's
        // own colour once the archive is open.
        QCOMPARE(baseOf(treeView(*m_form)), QColor(0x80, 0x80, 0x80));

        m_dialogs->saveFileAnswers.push_back(path(typed));
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        action(*m_form, "ToolButton1")->trigger();

        QVERIFY(m_form->session().isOpen());
        QCOMPARE(m_form->session().archive()->FileName(), path(created).toStdString());
        // The length is given because the literal begins with a zero byte; without it the
        // QByteArray would end there and be empty.
        QCOMPARE(fileBytes(path(created)), QByteArray("\0\0\0\0\4\0\0\0\x0c\0\0\0", 12));
        // The root shows the completed path, so for "pack" it reads pack.dat and not what was
        // typed.
        QCOMPARE(m_form->folderTree()->root()->caption, path(created));
        QCOMPARE(treePaths(*m_form), QStringList());
        QCOMPARE(listCaptions(*m_form), QStringList());
        QCOMPARE(panel(*m_form, 1), QStringLiteral("0 folder(s) and 0 file(s)"));
        // The question about default folders is the sole message, so creating the file raised no
        // error.
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QCOMPARE(m_dialogs->messages.front(), desktop::createDefaultFoldersBox());
        QCOMPARE(baseOf(treeView(*m_form)), QApplication::palette().color(QPalette::Base));
        QCOMPARE(baseOf(listView(*m_form)->detailView()), QApplication::palette().color(QPalette::Base));
        QCOMPARE(m_form->windowTitle(), QFileInfo(path(created)).fileName() + " - Crateview");
    }

    void recentArchivesAreKeptBetweenRuns()
    {
        QStringList made;
        // With the created one this makes thirteen archives, three more than the list keeps.
        for (int i = 0; i < 12; ++i) {
            made << path(QStringLiteral("r%1.dat").arg(i));
            writeArchive(made.last(), namedRecords({"A.TXT"}));
            QVERIFY(openInWindow(*m_form, *m_dialogs, made.last()));
        }
        // A new archive counts as well.
        const QString created = path("created.dat");
        m_dialogs->saveFileAnswers.push_back(created);
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        action(*m_form, "New1")->trigger();
        // The second newest of the numbered files. It still takes one of the ten places, so nine
        // entries remain and r2.dat does not move up to fill the gap.
        QVERIFY(QFile::remove(made.at(10)));

        // Another window, as in the next run: the last ten, newest first, the missing one dropped.
        closeWindow();
        // The entries can now come only from what was stored, not from the memory of the window
        // that opened the files.
        openWindow();
        QMenu *file = menu(*m_form, "File1");
        // The submenu is filled when the File menu is about to open, so the signal must come
        // before its actions are read.
        emit file->aboutToShow();
        QMenu *recent = menu(*m_form, "Recent1");
        QStringList listed;
        for (QAction *item : recent->actions())
            listed << item->text();
        // The text is a mnemonic digit and the path. The ten kept are created.dat and r11 down to
        // r3, less the deleted r10.
        const QStringList expected = {"&1 " + created, "&2 " + made.at(11), "&3 " + made.at(9), "&4 " + made.at(8),
            "&5 " + made.at(7), "&6 " + made.at(6), "&7 " + made.at(5), "&8 " + made.at(4), "&9 " + made.at(3)};
        QCOMPARE(listed, expected);

        // Choosing one opens it at once, and puts it first again.
        recent->actions().at(2)->trigger();
        QVERIFY(m_form->session().isOpen());
        QCOMPARE(m_form->session().archive()->FileName(), made.at(9).toStdString());
        // Fills the submenu again; the actions read before this still show the old order.
        emit file->aboutToShow();
        QCOMPARE(recent->actions().first()->text(), "&1 " + made.at(9));
    }

    void creatingOverAnArchiveEmptiesIt()
    {
        writeArchive(path("old.dat"), namedRecords({"A.TXT", "B.TXT"}));
        m_dialogs->saveFileAnswers.push_back(path("old.dat"));
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        m_form->OpenArchive(0);
        QCOMPARE(m_form->session().archive()->FileCount(), 0u);
        // Twelve bytes is the size of a newly created archive, so the old bodies are gone from the
        // file and not just from the directory.
        QCOMPARE(fileBytes(path("old.dat")).size(), 12);
    }

    void closingEndsTheArchive()
    {
        writeArchive(path("c.dat"), namedRecords({"A.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("c.dat")));
        // Closes the window but does not destroy it: m_form can still be asked about its state
        // below.
        action(*m_form, "Exit1")->trigger();
        QVERIFY(!m_form->isVisible());
        QVERIFY(!m_form->session().isOpen());
        // Released: another program may take the archive now.
        FakeDialogs other;
        // The first window object still exists, so the release has to come from closing it.
        // `other` is declared earlier because it must outlive the window that refers to it.
        TForm1 second(other, m_launcher);
        QVERIFY(openInWindow(second, other, path("c.dat")));
    }
};

// As the class with Q_OBJECT stands in a .cpp file, its moc output is included at the end, where
// the class is already known.
CRATEVIEW_TEST_MAIN(CommandsTest)
#include "tst_commands.moc"
