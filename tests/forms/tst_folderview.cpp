// The folder tree and the file list built from an archive's directory, the
// status bar, the list's progress bar, the selection count and moving
// between folders.

#include "fakedialogs.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QListView>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// Catches ListProgress as it is shown and records every position it takes.
class ListProgressWatcher : public QObject
{
public:
    // Stays -1 when no bar was shown, which no real maximum in these tests equals.
    int maximum = -1;
    // Values after the bar was shown; whatever it was set to before that is not recorded.
    QList<int> positions;

protected:
    // Meant to be installed on the application, where it sees the events of all widgets. The bar
    // exists only while a list is being filled, so a test cannot find it and connect to it
    // beforehand.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ListProgress"))
            if (auto *bar = qobject_cast<QProgressBar *>(watched)) {
                // Reads the maximum at the moment of showing, so the bar must have been given its
                // range before it is shown.
                maximum = bar->maximum();
                // valueChanged is not emitted when a value is set again unchanged, so the list
                // holds real moves only. With the watcher as context, the connection ends when the
                // watcher is destroyed.
                connect(bar, &QProgressBar::valueChanged, this, [this](int value) { positions << value; });
            }
        // Lets the event go on to its widget; returning true would swallow it.
        return false;
    }
};

// Gives the names and leaves the rest of each record at its defaults. The default content is one
// byte, which the selection test relies on when two files add up to 2 bytes.
std::vector<TestRecord> recordsOf(const QStringList &names)
{
    std::vector<TestRecord> records;
    for (const QString &name : names)
        records.push_back({name.toStdString()});
    return records;
}

} // namespace

// Like the folder tests, each test works on a fresh window, here with testers on both the tree's
// and the list's model.
class FolderViewTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    std::unique_ptr<QAbstractItemModelTester> m_treeTester;
    std::unique_ptr<QAbstractItemModelTester> m_listTester;

    QString archivePath() const { return m_dir.filePath(QStringLiteral("test.dat")); }

    // Opening goes through the open dialog and so counts as one question asked, which the
    // navigation test allows for.
    void open(const std::vector<TestRecord> &records)
    {
        writeArchive(archivePath(), records);
        QVERIFY(openInWindow(*m_form, *m_dialogs, archivePath()));
    }

    // The caption must be in the current list: a missing one gives row -1, an invalid index and an
    // empty rectangle, so the click would hit no item.
    void doubleClickItem(const QString &caption)
    {
        selectItems(*m_form, {caption});
        QListView *view = listView(*m_form)->iconView();
        const int row = static_cast<int>(listCaptions(*m_form).indexOf(caption));
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the view itself.
        const QRect box = view->visualRect(listView(*m_form)->model()->index(row, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, box.center());
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init()
    {
        openWindow(QSize(900, 600));
        m_treeTester = std::make_unique<QAbstractItemModelTester>(
            m_form->folderTree(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_listTester = std::make_unique<QAbstractItemModelTester>(
            listView(*m_form)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // Both testers go before the window, which owns the models they watch.
        m_treeTester.reset();
        m_listTester.reset();
        closeWindow();
    }

    void listsFoldersFirstThenFilesWithTheirDetails()
    {
        // Three sizes that can be told apart in the sums below: 1 byte by default, 300 bytes
        // stored packed and 12345 bytes stored as they are.
        open({{"ART\\CRITTERS\\A.FRM"}, {"ART\\B.FRM", std::string(300, 'b'), true},
            {"C.TXT", std::string(12345, 'c')}});

        QCOMPARE(treePaths(*m_form), QStringList({"ART", "ART/CRITTERS"}));
        QCOMPARE(m_form->folderTree()->root()->caption, archivePath());
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
        QVERIFY(treeView(*m_form)->isExpanded(m_form->folderTree()->indexOf(m_form->folderTree()->find("ART\\"))));
        QCOMPARE(listCaptions(*m_form), QStringList({"ART", "C.TXT"}));
        QCOMPARE(panel(*m_form, 0), QStringLiteral("Ready"));
        // Counts the direct children only: CRITTERS is in the tree but not in this number.
        QCOMPARE(panel(*m_form, 1), QStringLiteral("1 folder(s) and 1 file(s)"));
        QCOMPARE(panel(*m_form, 3), QString());

        // The same model object is filled again when the folder changes, so cell() reads whichever
        // folder is current at the time of the call.
        const FileListModel *items = listView(*m_form)->model();
        auto cell = [items](int row, int column) {
            return items->index(row, column).data().toString();
        };
        QCOMPARE(cell(0, FileListModel::TypeColumn), QStringLiteral("<DIR>"));
        QCOMPARE(cell(0, FileListModel::RealSizeColumn), QString());
        QCOMPARE(cell(0, FileListModel::RatioColumn), QString());
        QCOMPARE(cell(1, FileListModel::TypeColumn), QStringLiteral("Normal"));
        // Digits grouped as the locale groups them.
        QCOMPARE(cell(1, FileListModel::RealSizeColumn), QStringLiteral("12,345"));
        QCOMPARE(cell(1, FileListModel::PackedSizeColumn), QStringLiteral("12,345"));
        // Stored unpacked, both sizes are equal, which makes 100%.
        QCOMPARE(cell(1, FileListModel::RatioColumn), QStringLiteral("100%"));
        QCOMPARE(items->headerData(FileListModel::RatioColumn, Qt::Horizontal).toString(), QStringLiteral("Ratio"));
        // The selection's size: a folder counts every file below it.
        selectItems(*m_form, {"C.TXT"});
        QCOMPARE(panel(*m_form, 2), QStringLiteral("1 item(s) selected, 12.3 kB"));
        // 12345 + 300 + 1 = 12646 bytes, shown as 12.6 kB with 1000 bytes to the kB. The one byte
        // comes from A.FRM, two levels down.
        selectItems(*m_form, {"ART", "C.TXT"});
        QCOMPARE(panel(*m_form, 2), QStringLiteral("2 item(s) selected, 12.6 kB"));

        selectFolder(*m_form, "ART\\");
        QCOMPARE(listCaptions(*m_form), QStringList({"CRITTERS", "B.FRM"}));
        QCOMPARE(cell(1, FileListModel::TypeColumn), QStringLiteral("Packed"));
        QCOMPARE(cell(1, FileListModel::RealSizeColumn), QStringLiteral("300"));
        // The packed size depends on the compressor, so the test asks only that 300 equal bytes
        // became fewer.
        QVERIFY(cell(1, FileListModel::PackedSizeColumn).toInt() < 300);
        // Works out the ratio from the packed size shown: packed * 100 / 300 is packed / 3. A
        // packed size of 12 would give 4%.
        QCOMPARE(cell(1, FileListModel::RatioColumn),
            QString::number(qRound(cell(1, FileListModel::PackedSizeColumn).toInt() / 3.0)) + "%");
        // A.FRM's one byte comes first in the data area.
        QCOMPARE(cell(1, FileListModel::OffsetColumn), QStringLiteral("1"));
        QCOMPARE(panel(*m_form, 3), QStringLiteral("ART\\"));
    }

    // In a contents entry the text before "=" is a folder's path, empty for the root, and the text
    // after it lists the captions in list order.
    void buildsTreeAndListsOfAnyDirectory_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("tree");
        // "folder path=caption,caption" for each folder worth looking into.
        QTest::addColumn<QStringList>("contents");

        QTest::newRow("records at the root only")
            << QStringList{"A.TXT", "B.TXT"} << QStringList{} << QStringList{"=A.TXT,B.TXT"};
        QTest::newRow("names differing in case are different folders") << QStringList{"ART\\A.FRM",
            "art\\B.FRM"} << QStringList{"ART", "art"} << QStringList{"=ART,art", "ART\\=A.FRM", "art\\=B.FRM"};
        // Equal names at different depths: a folder must be found by its whole path, since "A" or
        // "B" alone would fit two of them.
        QTest::newRow("a chain that repeats its names")
            << QStringList{"A\\B\\A\\B\\C.FRM"} << QStringList{"A", "A/B", "A/B/A", "A/B/A/B"}
            << QStringList{"=A", "A\\=B", "A\\B\\=A", "A\\B\\A\\=B", "A\\B\\A\\B\\=C.FRM"};
        QTest::newRow("a new sub-folder appended behind later folders")
            << QStringList{"ART\\X.FRM", "DATA\\Y.TXT", "ART\\NEW\\Z.FRM"} << QStringList{"ART", "ART/NEW", "DATA"}
            << QStringList{"=ART,DATA", "ART\\=NEW,X.FRM", "ART\\NEW\\=Z.FRM", "DATA\\=Y.TXT"};
        // The repeated A.TXT is listed once. The double backslash makes a folder without a name
        // below X, seen as "X/" in the tree and as an empty caption in the list of "X\\". "D\\"
        // yields an empty folder and no file.
        QTest::newRow("repeated names, empty components, a name ending in a backslash")
            << QStringList{"A.TXT", "A.TXT", "X\\\\Y.TXT", "D\\"} << QStringList{"D", "X", "X/"}
            << QStringList{"=X,D,A.TXT", "X\\=", "X\\\\=Y.TXT", "D\\="};
    }

    void buildsTreeAndListsOfAnyDirectory()
    {
        QFETCH(QStringList, records);
        QFETCH(QStringList, tree);
        QFETCH(QStringList, contents);
        open(recordsOf(records));

        QStringList shownTree = treePaths(*m_form);
        // Both sides are sorted, so this test checks which folders exist;
        // foldersStayInTheOrderTheyAreMet checks their order.
        shownTree.sort();
        tree.sort();
        QCOMPARE(shownTree, tree);
        for (const QString &expected : contents) {
            const QString folder = expected.section(QLatin1Char('='), 0, 0);
            const QString captions = expected.section(QLatin1Char('='), 1);
            selectFolder(*m_form, folder.toStdString());
            // Shows that the folder was really reached, so the captions below belong to it and not
            // to the folder shown before.
            QCOMPARE(m_form->CurrentFolderPath(), folder.toStdString());
            QCOMPARE(listCaptions(*m_form).join(QLatin1Char(',')), captions);
        }
    }

    void foldersStayInTheOrderTheyAreMet()
    {
        // Parallel to the tree in display order, with the appended sub-folder among the older ones.
        open(recordsOf({"ART\\X.FRM", "DATA\\Y.TXT", "ART\\NEW\\Z.FRM", "ART\\NEW\\DEEP\\W.FRM", "B\\V.TXT"}));
        // NEW and DEEP come after DATA in the archive but are shown below ART. On one level the
        // order of the archive holds: B stays behind DATA and is not sorted by name.
        QCOMPARE(folderPaths(*m_form), QStringList({"ART\\", "ART\\NEW\\", "ART\\NEW\\DEEP\\", "DATA\\", "B\\"}));
        const FolderTreeModel *tree = m_form->folderTree();
        // Goes from position to node and back for all five folders, so the two directions cannot
        // drift apart.
        for (int index = 1; index <= 5; ++index)
            QCOMPARE(tree->absoluteIndex(tree->atAbsoluteIndex(index)), index);
    }

    void listProgressMovesInFifteenStepsAtMost_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("positions");
        // The bar moves by 2 after every third record: 30 / 3 = 10 moves, ending at 20. It never
        // reaches its maximum of 30.
        QTest::newRow("30 records: step 3, bar step 2") << 30 << QList<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
        QTest::newRow("below 15 records the bar does not move") << 10 << QList<int>{};
    }

    void listProgressMovesInFifteenStepsAtMost()
    {
        QFETCH(int, records);
        QFETCH(QList<int>, positions);
        // A file at the root keeps the first list apart from the one measured: the root shows 2
        // items, the folder F as many as there are records.
        std::vector<TestRecord> names{{"OTHER.TXT"}};
        for (int i = 0; i < records; ++i)
            names.push_back({"F\\" + std::to_string(i) + ".TXT"});
        open(names);

        ListProgressWatcher watcher;
        // Installed after the archive is open, so the bar of the root's list is not recorded.
        qApp->installEventFilter(&watcher);
        selectFolder(*m_form, "F\\");
        qApp->removeEventFilter(&watcher);

        // Holds for 10 records as well: the bar is shown even when it does not move.
        QCOMPARE(watcher.maximum, records);
        QCOMPARE(watcher.positions, positions);
        // The bar is gone once the list is filled.
        QVERIFY(!m_form->findChild<QProgressBar *>(QStringLiteral("ListProgress")));
        QCOMPARE(panel(*m_form, 1), QStringLiteral("0 folder(s) and %1 file(s)").arg(records));
    }

    void navigatesWithDoubleClicksAndUp()
    {
        // README has no extension on purpose; the last step below needs a file whose name has no
        // dot.
        open(recordsOf({"ART\\CRITTERS\\A.FRM", "ART\\B.FRM", "ART\\README", "C.TXT"}));
        auto shown = [this] {
            return m_form->CurrentFolderPath();
        };

        // Going up from the root must leave the root current.
        action(*m_form, "ToolButton6")->trigger(); // Up at the root
        QCOMPARE(shown(), std::string());
        // Without this a selected item could be opened, and the next check would not be about an
        // empty selection.
        listView(*m_form)->selectionModel()->clearSelection();
        action(*m_form, "Open2")->trigger(); // nothing selected
        QCOMPARE(shown(), std::string());

        // Starts from a closed tree, so the expanded nodes checked below were opened by the double
        // click.
        treeView(*m_form)->collapseAll();
        doubleClickItem(QStringLiteral("ART"));
        QCOMPARE(shown(), std::string("ART\\"));
        QCOMPARE(listCaptions(*m_form), QStringList({"CRITTERS", "B.FRM", "README"}));
        // The node that was left is expanded with every level below it.
        const FolderTreeModel *tree = m_form->folderTree();
        QVERIFY(treeView(*m_form)->isExpanded(tree->indexOf(tree->root())));
        QVERIFY(treeView(*m_form)->isExpanded(tree->indexOf(tree->find("ART\\"))));

        selectItems(*m_form, {QStringLiteral("CRITTERS")});
        // The menu action opens the selected folder just as the double click did.
        action(*m_form, "Open2")->trigger();
        QCOMPARE(shown(), std::string("ART\\CRITTERS\\"));
        QCOMPARE(listCaptions(*m_form), QStringList({"A.FRM"}));

        // Up works with nothing selected in the list.
        QCOMPARE(listView(*m_form)->selectedRows().size(), std::size_t(0));
        action(*m_form, "ToolButton6")->trigger();
        QCOMPARE(shown(), std::string("ART\\"));

        // An item without a dot is a folder: a folder that is not there leads to the root.
        doubleClickItem(QStringLiteral("README"));
        QCOMPARE(shown(), std::string());
        QCOMPARE(m_dialogs->questionsAsked(), 1); // the open dialog only
    }

    void anItemWithADotIsOpenedAsAFile()
    {
        // V1.0 is a folder in the archive, but its caption has a dot, and the dot decides how a
        // double click treats it.
        open(recordsOf({"V1.0\\A.TXT", "B.TXT"}));
        doubleClickItem(QStringLiteral("V1.0"));
        // Not entered: its entries were extracted into the private viewing folder instead.
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
        QVERIFY(QFile::exists(QString::fromStdString(m_form->TempFolder) + QStringLiteral("/V1.0/A.TXT")));
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void countsTheSelection()
    {
        open(recordsOf({"A.TXT", "B.TXT", "C.TXT", "D\\E.TXT"}));
        selectItems(*m_form, {QStringLiteral("A.TXT"), QStringLiteral("C.TXT")});
        QCOMPARE(panel(*m_form, 2), QStringLiteral("2 item(s) selected, 2 bytes"));

        // Qt matches shortcuts in the active window only, so Ctrl+A is sent after the window has
        // become active and the view has the focus.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        listView(*m_form)->iconView()->setFocus();
        QTest::keyClick(listView(*m_form)->iconView(), Qt::Key_A, Qt::ControlModifier);
        // The folder D is selected too and adds the one byte of E.TXT: 3 + 1 = 4.
        QCOMPARE(panel(*m_form, 2), QStringLiteral("4 item(s) selected, 4 bytes"));

        // Another folder starts with nothing selected, and the count says so.
        selectFolder(*m_form, "D\\");
        QCOMPARE(panel(*m_form, 2), QStringLiteral("0 item(s) selected"));
        QCOMPARE(listView(*m_form)->selectedRows().size(), std::size_t(0));
    }
};

CRATEVIEW_TEST_MAIN(FolderViewTest)
#include "tst_folderview.moc"
