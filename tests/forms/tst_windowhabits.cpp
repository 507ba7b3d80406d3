// What the window keeps for the user: its layout between runs, the place in
// the list across a command, where the pickers start, and the pop-up menu
// from the keyboard.

#include "fakedialogs.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "forms/widgets/filelistview.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Numbering starts at 1000, so for the 300 files asked for here every number has four digits and
// sorting the names as text keeps them in number order: file1000.txt up to file1299.txt.
std::vector<TestRecord> manyFiles(const std::string &folder, int count)
{
    std::vector<TestRecord> records;
    for (int number = 0; number < count; ++number)
        records.push_back({folder + "file" + std::to_string(1000 + number) + ".txt"});
    return records;
}

} // namespace

// Every case works on the members that WindowFixture keeps: the window, its scripted dialogs and
// the case number. QObject has to stay the first base, because moc requires it.
class WindowHabitsTest : public QObject, WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareScratchFolder(); }

    // Qt Test calls this before each case and before each row of a data-driven one, so both rows
    // of the keyboard test get a fresh window and a case number of their own.
    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void theWindowOpensAsTheUserLeftIt()
    {
        // Switches to the detail view, which the second window must come up in.
        action(*m_form, "ToolButton13")->trigger();
        QTableView *details = listView(*m_form)->detailView();
        details->horizontalHeader()->resizeSection(FileListModel::NameColumn, 222);
        emit listView(*m_form)->sortRequested(FileListModel::RealSizeColumn, Qt::DescendingOrder);
        m_form->resize(701, 502);
        auto *splitter = m_form->findChild<QSplitter *>(QStringLiteral("Splitter1"));
        splitter->setSizes({151, 550});
        // A splitter fits the sizes it is asked for to the room it has, and 151 + 550 is already
        // the whole width of 701 with nothing left for the handle. So the sizes it really took are
        // read back and compared later.
        const QList<int> splitterSizes = splitter->sizes();
        // The second window is built only after this close, so whatever the first one stores on
        // closing is there to be read.
        QVERIFY(m_form->close());

        // The next run.
        TForm1 next(*m_dialogs, m_launcher);
        next.StartupShown = true;
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QCOMPARE(listView(next)->viewStyle(), TListView::vsReport);
        QVERIFY(action(next, "Detailview1")->isChecked() && action(next, "Detailview2")->isChecked());
        QCOMPARE(listView(next)->detailView()->horizontalHeader()->sectionSize(FileListModel::NameColumn), 222);
        QCOMPARE(listView(next)->model()->sortColumn(), int(FileListModel::RealSizeColumn));
        QCOMPARE(listView(next)->model()->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(next.size(), QSize(701, 502));
        QCOMPARE(next.findChild<QSplitter *>(QStringLiteral("Splitter1"))->sizes(), splitterSizes);
    }

    void aCommandLeavesTheUserWhereTheyWereAndAnotherFolderStartsAtTheTop()
    {
        // With 300 rows the list is much longer than the window, which gives the scroll bar room
        // to stand at 200.
        std::vector<TestRecord> records = manyFiles("many\\", 300);
        records.push_back({"other\\x.txt"});
        writeArchive(path("many.dat"), records);
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("many.dat")));
        action(*m_form, "ToolButton13")->trigger();
        selectFolder(*m_form, "many\\");
        TListView *list = listView(*m_form);
        // The view has to lay out its rows first. Until then the scroll bar lacks its full range,
        // and setValue would cut 200 down to what the range allows.
        QApplication::processEvents();
        list->detailView()->verticalScrollBar()->setValue(200);
        const int scrolled = list->detailView()->verticalScrollBar()->value();
        // Makes sure that 200 was not cut down, since the later comparisons mean little if the
        // list never scrolled.
        QCOMPARE(scrolled, 200);

        // A delete leaves the list scrolled as it was.
        selectItems(*m_form, {"file1250.txt"});
        // Selecting a row may itself scroll the list, so the position is put back before the
        // command runs.
        list->detailView()->verticalScrollBar()->setValue(scrolled);
        // The answer is queued before the command, which asks for it while trigger is still
        // running.
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton8")->trigger();
        QCOMPARE(list->itemCount(), 299);
        QCOMPARE(list->detailView()->verticalScrollBar()->value(), scrolled);

        // An import keeps the selection too.
        selectItems(*m_form, {"file1251.txt", "file1252.txt"});
        list->detailView()->verticalScrollBar()->setValue(scrolled);
        writeFile(path("in/new.txt"), "new");
        m_dialogs->openFilesAnswers.push_back({path("in/new.txt")});
        action(*m_form, "Selectedfiles2")->trigger();
        QCOMPARE(list->itemCount(), 300);
        // The rows are looked up by name after the import, since the deleted and the added file
        // can both shift row numbers.
        QCOMPARE(list->selectedRows(),
            std::vector<int>({list->model()->rowOf("file1251.txt"), list->model()->rowOf("file1252.txt")}));
        QCOMPARE(list->detailView()->verticalScrollBar()->value(), scrolled);

        // Another folder shows its top, and coming back does too.
        selectFolder(*m_form, "other\\");
        QCOMPARE(list->detailView()->verticalScrollBar()->value(), 0);
        selectFolder(*m_form, "many\\");
        QCOMPARE(list->detailView()->verticalScrollBar()->value(), 0);
    }

    void theImportPickersStartWhereTheUserLastWas()
    {
        writeArchive(path("p.dat"), namedRecords({"a.txt"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("p.dat")));
        const QString outFolder = path("out");
        const QString sourceFolder = path("src");
        writeFile(sourceFolder + "/b.txt", "b");

        // At first: the archive's folder.
        action(*m_form, "Selectedfiles2")->trigger(); // cancelled
        // A picker with no queued answer counts as cancelled, but the fake still records the
        // folder it was told to start in.
        QCOMPARE(m_dialogs->fileStarts.last(), QFileInfo(path("p.dat")).absolutePath());

        // Before any import: where the last extraction went.
        selectItems(*m_form, {"a.txt"});
        m_dialogs->folderAnswers.push_back(outFolder);
        action(*m_form, "Extractto1")->trigger();
        action(*m_form, "Selectedfiles2")->trigger(); // cancelled
        QCOMPARE(m_dialogs->fileStarts.last(), outFolder);

        // After one: where it came from.
        m_dialogs->openFilesAnswers.push_back({sourceFolder + "/b.txt"});
        action(*m_form, "Selectedfiles2")->trigger();
        action(*m_form, "FromotherDATfile2")->trigger(); // cancelled
        // The folder is shared between the import commands: files picked by one set the start of
        // the next, and the cancelled picker in between does not change it.
        QCOMPARE(m_dialogs->fileStarts.last(), sourceFolder);
        action(*m_form, "Fromfolder2")->trigger(); // cancelled
        QCOMPARE(m_dialogs->folderStarts.last(), sourceFolder);
    }

    void theKeyboardOpensThePopUpMenu_data()
    {
        // Key and modifiers travel as plain ints and are cast back to the Qt enums in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theKeyboardOpensThePopUpMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        writeArchive(path("k.dat"), namedRecords({"a.txt", "b.txt"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("k.dat")));
        selectItems(*m_form, {"b.txt"});
        QWidget *popup = nullptr;
        // The timer is set before the key press because an open menu may hold keyClick in an event
        // loop of its own. The callback then runs inside that loop, notes the menu and closes it
        // so that the test can go on.
        QTimer::singleShot(0, this, [&] {
            popup = QApplication::activePopupWidget();
            if (popup)
                popup->close();
        });
        QAbstractItemView *view = listView(*m_form)->currentView();
        view->setFocus();
        QTest::keyClick(view, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
        // Comparing the pointers fails both when no menu opened, which leaves popup null, and when
        // a different one did.
        QCOMPARE(popup, static_cast<QWidget *>(menu(*m_form, "PopupMenu1")));
    }
};

CRATEVIEW_TEST_MAIN(WindowHabitsTest)

#include "tst_windowhabits.moc"
