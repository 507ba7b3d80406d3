// Opening and creating archives, the four views in step across toolbar and
// both menus, and which menu items can be chosen when.

#include "fakedialogs.h"
#include "forms/foldertreemodel.h"
#include "forms/mainform.h"
#include "platform/desktop/messageboxes.h"
#include "testarchives.h"
#include "windowfixture.h"

#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

QColor baseOf(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

} // namespace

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
            = {{f.ToolButton10, f.Toolbar2, f.Toolbar3}, {f.ToolButton11, f.Smallicons1, f.Smallicons2},
                {f.ToolButton12, f.Listview2, f.Listview3}, {f.ToolButton13, f.Detailview1, f.Detailview2}};
        const TListView::ViewStyle styles[]
            = {TListView::vsIcon, TListView::vsSmallIcon, TListView::vsList, TListView::vsReport};

        QCOMPARE(f.ListView1->viewStyle(), TListView::vsIcon);
        for (QAction *control : modes[0])
            QVERIFY(control->isChecked());

        for (int chosen = 0; chosen < 4; ++chosen)
            for (QAction *trigger : modes[chosen]) {
                trigger->trigger();
                for (int mode = 0; mode < 4; ++mode)
                    for (QAction *control : modes[mode])
                        QCOMPARE(control->isChecked(), mode == chosen);
                QCOMPARE(f.ListView1->viewStyle(), styles[chosen]);
                QCOMPARE(f.ListView1->currentView()->isVisible(), true);
            }
        QVERIFY(f.ListView1->detailView()->isVisible());
    }

    void switchingViewsKeepsItemsAndSelection()
    {
        writeArchive(path("v.dat"), namedRecords({"A.TXT", "B.TXT", "C\\D.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("v.dat")));
        selectItems(*m_form, {"B.TXT"});
        for (QAction *mode : {m_form->ToolButton13, m_form->ToolButton12, m_form->ToolButton11, m_form->ToolButton10}) {
            mode->trigger();
            QCOMPARE(listCaptions(*m_form), QStringList({"C", "A.TXT", "B.TXT"}));
            QCOMPARE(m_form->ListView1->selectedRows(), std::vector<int>{2});
        }
    }

    void theListScrollsSidewaysWhenItsColumnsOverflow()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 400; ++i)
            names.push_back("FILE" + std::to_string(i) + ".TXT");
        writeArchive(path("many.dat"), namedRecords(names));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("many.dat")));
        m_form->resize(700, 500);
        m_form->ToolButton12->trigger();
        QListView *list = m_form->ListView1->iconView();
        QTRY_VERIFY(list->horizontalScrollBar()->isVisible());
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);

        // A window wide enough for every column needs no bar.
        m_form->resize(3000, 2000);
        QTRY_VERIFY(!list->horizontalScrollBar()->isVisible());
        m_form->resize(700, 500);
        QTRY_VERIFY(list->horizontalScrollBar()->isVisible());
    }

    void menusOfferOnlyWhatCanBeDone()
    {
        TForm1 &f = *m_form;
        const QList<QAction *> neverEnabled = {f.ToolButton8, f.Contents1, f.SearchforHelpOn1, f.HowtoUseHelp1,
            f.byName1, f.byType1, f.bySize1, f.FromotherDATfile1};
        const QList<QAction *> needArchive
            = {f.Selectedfiles1, f.Selectedfiles2, f.Fromfolder1, f.Fromfolder2, f.New2->menuAction()};
        const QList<QAction *> needSelection = {f.Open2, f.Extractto1, f.Ext_to1};

        // Until a menu has been opened, the main menu's import items are enabled.
        QVERIFY(f.Selectedfiles2->isEnabled());
        QVERIFY(f.Fromfolder2->isEnabled());
        QVERIFY(f.byName1->isChecked());

        emit f.PopupMenu1->aboutToShow();
        emit f.PopupMenu2->aboutToShow();
        for (QAction *item : needArchive + needSelection + QList<QAction *>{f.Selectall1, f.Extra1, f.ExtrAll1})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        QVERIFY(!f.NewFolder1->isEnabled());

        // An empty archive: import and new folder, but nothing to extract or select.
        m_dialogs->saveFileAnswers.push_back(path("empty"));
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        f.OpenArchive(0);
        emit f.Extract1->aboutToShow(); // clicking the main menu's "Extract" recomputes the same items
        emit f.PopupMenu2->aboutToShow();
        for (QAction *item : needArchive)
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
        for (QAction *item : needSelection + QList<QAction *>{f.Selectall1, f.Extra1, f.ExtrAll1})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        QVERIFY(f.NewFolder1->isEnabled());

        // Files, one of them selected.
        writeArchive(path("full.dat"), namedRecords({"A.TXT", "B.TXT"}));
        QVERIFY(openInWindow(f, *m_dialogs, path("full.dat")));
        emit f.PopupMenu1->aboutToShow();
        QVERIFY(f.Selectall1->isEnabled());
        QVERIFY(f.Extra1->isEnabled() && f.ExtrAll1->isEnabled());
        for (QAction *item : needSelection)
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        selectItems(f, {"A.TXT"});
        emit f.PopupMenu1->aboutToShow();
        for (QAction *item : needSelection)
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));

        for (QAction *item : neverEnabled)
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    }

    void openAndCreateShowEachFailureOnce_data()
    {
        QTest::addColumn<int>("openExisting");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // written first unless null
        QTest::addColumn<QString>("message");

        QTest::newRow("missing file") << 1 << "missing.dat" << QByteArray() << "Cannot open file.";
        QTest::newRow("shorter than a trailer")
            << 1 << "short.dat" << QByteArray("abc") << "File invalid or truncated.";
        QTest::newRow("not an archive") << 1 << "text.dat" << QByteArray(64, 'z') << "This file not supported.";
        QTest::newRow("create where no folder is")
            << 0 << "no/such/folder/new" << QByteArray() << "Cannot create output file.";
    }

    void openAndCreateShowEachFailureOnce()
    {
        QFETCH(int, openExisting);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);

        writeArchive(path("good.dat"), namedRecords({"KEEP\\A.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("good.dat")));
        const QColor windowColour = baseOf(m_form->TreeView1);

        if (!content.isNull())
            writeFile(path(file), content);
        (openExisting ? m_dialogs->openFileAnswers : m_dialogs->saveFileAnswers).push_back(path(file));
        m_form->OpenArchive(openExisting);

        // The table's text, and on a line of its own the file it concerns.
        QCOMPARE(m_dialogs->errors().size(), 1);
        const QStringList lines = m_dialogs->errors().front().split(QLatin1Char('\n'));
        QCOMPARE(lines.front(), message);
        QVERIFY2(lines.size() == 2 && lines.back().startsWith(path(file)), qPrintable(lines.join(" | ")));
        QCOMPARE(m_dialogs->messages.back(), desktop::errorBox(m_dialogs->errors().front()));
        QCOMPARE(m_dialogs->messageParents.back(), nullptr);
        QVERIFY(!m_form->Archive);
        // The old views stay, in window colour, with nothing behind them.
        QCOMPARE(listCaptions(*m_form), QStringList{"KEEP"});
        QCOMPARE(baseOf(m_form->TreeView1), windowColour);
        selectFolder(*m_form, "KEEP\\");
        QCOMPARE(listCaptions(*m_form), QStringList{"KEEP"});
    }

    void cancelledDialogsChangeNothing()
    {
        writeArchive(path("keep.dat"), namedRecords({"A.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("keep.dat")));
        TDatFile *shown = m_form->Archive.get();
        m_form->ToolButton3->trigger(); // open, cancelled
        m_form->ToolButton1->trigger(); // new, cancelled
        QCOMPARE(m_form->Archive.get(), shown);
        QCOMPARE(listCaptions(*m_form), QStringList{"A.TXT"});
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
        QTest::newRow(".dat inside the name") << "my.data\\x"
                                              << "my.data\\x";
        QTest::newRow("upper case does not count") << "A.DAT"
                                                   << "A.DAT.dat";
    }

    void createCompletesTheNameWithDat()
    {
        QFETCH(QString, typed);
        QFETCH(QString, created);
        QCOMPARE(baseOf(m_form->TreeView1), QColor(0x80, 0x80, 0x80));

        m_dialogs->saveFileAnswers.push_back(path(typed));
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        m_form->ToolButton1->trigger();

        QVERIFY(m_form->Archive);
        QCOMPARE(m_form->Archive->FileName(), path(created).toStdString());
        QCOMPARE(fileBytes(path(created)), QByteArray("\0\0\0\0\4\0\0\0\x0c\0\0\0", 12));
        QCOMPARE(m_form->folderTree()->root()->caption, path(created));
        QCOMPARE(treePaths(*m_form), QStringList());
        QCOMPARE(listCaptions(*m_form), QStringList());
        QCOMPARE(panel(*m_form, 1), QStringLiteral("0 folder(s) and 0 file(s)"));
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QCOMPARE(m_dialogs->messages.front(), desktop::createDefaultFoldersBox());
        QCOMPARE(baseOf(m_form->TreeView1), QApplication::palette().color(QPalette::Base));
        QCOMPARE(baseOf(m_form->ListView1->detailView()), QApplication::palette().color(QPalette::Base));
    }

    void creatingOverAnArchiveEmptiesIt()
    {
        writeArchive(path("old.dat"), namedRecords({"A.TXT", "B.TXT"}));
        m_dialogs->saveFileAnswers.push_back(path("old.dat"));
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        m_form->OpenArchive(0);
        QCOMPARE(m_form->Archive->FileCount(), 0u);
        QCOMPARE(fileBytes(path("old.dat")).size(), 12);
    }

    void closingEndsTheArchive()
    {
        writeArchive(path("c.dat"), namedRecords({"A.TXT"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("c.dat")));
        m_form->Exit1->trigger();
        QVERIFY(!m_form->isVisible());
        QVERIFY(!m_form->Archive);
        // Released: another program may take the archive now.
        FakeDialogs other;
        TForm1 second(other, m_launcher);
        QVERIFY(openInWindow(second, other, path("c.dat")));
    }
};

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
