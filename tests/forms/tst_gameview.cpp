// File > "Open game folder...": a test install's merged names in the game
// window, with the source serving each, the two filters, the list of what the
// game misses, and viewing and extraction from the serving source.

#include "fakedialogs.h"
#include "forms/dialogs/gameform.h"
#include "forms/mainform.h"
#include "forms/widgets/filelistview.h"
#include "testgame.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// Captions come back in row order, so comparing them with a list also checks the sorting and that
// no name appears twice.
QStringList captions(const FileListModel &list)
{
    QStringList out;
    for (int row = 0; row < list.count(); ++row)
        out << list.item(row).caption;
    return out;
}

// A file that cannot be opened gives "(missing)", which a failed comparison then prints. An
// existing empty file gives an empty array, so the two cases stay apart.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

// Each test gets its own main window and a freshly written install. init() opens the game window
// through the menu action, the test drives it through its child widgets found by object name, and
// cleanup() closes everything again.
class GameViewTest : public QObject, WindowFixture
{
    Q_OBJECT

    TGameForm *m_game = nullptr;

    // Looked up on each call and dereferenced unchecked, so it works only once init() has set
    // m_game.
    FileListModel &list() const { return *m_game->findChild<TListView *>(QStringLiteral("ListView1"))->model(); }
    // Goes through setCurrentIndex, which signals only a real change; choosing the index that is
    // already current does nothing.
    void choose(const char *box, int index)
    {
        m_game->findChild<QComboBox *>(QLatin1String(box))->setCurrentIndex(index);
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init()
    {
        openWindow();
        const QString game = path(QStringLiteral("game"));
        testsupport::writeTestGame(game.toStdString());
        // The folder answer must be queued before the action is triggered, because trigger() runs
        // the connected slots before it returns.
        m_dialogs->folderAnswers.push_back(game);
        m_form->findChild<QAction *>(QStringLiteral("OpenGame1"))->trigger();
        m_game = m_form->findChild<TGameForm *>();
        // A failure here makes Qt Test skip the test function, so the tests use m_game without
        // checking it.
        QVERIFY(m_game);
    }

    void cleanup()
    {
        // The game window is a descendant of m_form, so the pointer is dropped before the main
        // window goes.
        m_game = nullptr;
        closeWindow();
    }

    void showsTheMergedNamesWithTheSourceServingEach()
    {
        QVERIFY(m_game->windowTitle().endsWith(QStringLiteral("sfall (guessed)")));
        m_game->showFolder("scripts\\");
        // One row for s.int although four sources hold it: the serving one and the three lower
        // ones that the tooltip below counts.
        QCOMPARE(captions(list()), QStringList{QStringLiteral("s.int")});
        const QModelIndex source = list().index(0, FileListModel::SourceColumn);
        QCOMPARE(source.data().toString(), QStringLiteral("mods/a.dat"));
        QCOMPARE(
            source.data(Qt::ToolTipRole).toString(), QStringLiteral("From mods/a.dat; it shadows 3 lower sources."));
        QCOMPARE(list().headerData(FileListModel::SourceColumn, Qt::Horizontal).toString(), QStringLiteral("Source"));

        // Another profile reads the same install in another order.
        choose("ProfileBox", 1);
        // The "(guessed)" mark is gone once a profile has been picked by hand.
        QVERIFY(m_game->windowTitle().endsWith(QStringLiteral(" - ce")));
        // Upper case here, "Text\\English\\Game\\" in the extraction test: folders are found
        // whatever the case.
        m_game->showFolder("TEXT\\ENGLISH\\GAME\\");
        QCOMPARE(list().index(0, FileListModel::SourceColumn).data().toString(), QStringLiteral("patch000.dat"));
    }

    void theOverriddenFilterKeepsOnlyShadowingNames()
    {
        choose("FilterBox", 1);
        QStringList folders = captions(list());
        // Sorting and upper-casing take the order and the spelling of the names out of the
        // comparison.
        folders.sort(Qt::CaseInsensitive);
        QCOMPARE(folders.join(QLatin1Char(' ')).toUpper(), QStringLiteral("ART SCRIPTS TEXT"));
        // The root holds folders only under this filter, so no file is counted.
        QCOMPARE(list().fileTotal(), 0);
    }

    void theSourceFilterShowsWhatOneSourceAdds()
    {
        const struct {
            int source; // below the two fixed filters: 0 is Data, 1 mods/b.dat, 5 patch003.dat, 6 patch001.dat
            const char *folder;
            QStringList names;
        } cases[] = {
            {1, "", {QStringLiteral("ART")}},
            {1, "ART\\INTRFACE\\", {QStringLiteral("A.FRM")}},
            {5, "", {QStringLiteral("PATCH3.TXT")}},
            // Every name it holds is served from above, or out of the game's reach.
            {6, "", {}},
        };
        for (const auto &test : cases) {
            // Sources start at index 2 of the box: source 1 is index 3, source 6 is index 8.
            choose("FilterBox", 2 + test.source);
            m_game->showFolder(test.folder);
            QCOMPARE(captions(list()), test.names);
        }
    }

    void extractsEachFileFromTheSourceServingIt()
    {
        const QString out = path(QStringLiteral("out"));
        m_game->showFolder("scripts\\");
        // With a row selected, only that row is extracted; the second half of the test has no
        // selection.
        m_game->findChild<TListView *>(QStringLiteral("ListView1"))->selectRow(0);
        m_dialogs->folderAnswers.push_back(out);
        m_game->findChild<QPushButton *>(QStringLiteral("ExtractButton"))->click();
        // The path below the chosen folder is the full one from the root of the game, not just the
        // file name.
        QCOMPARE(contentOf(out + QStringLiteral("/scripts/s.int")), QByteArray("mod a"));

        // No selection: the shown folder, here served by a loose file.
        m_game->showFolder("Text\\English\\Game\\");
        m_dialogs->folderAnswers.push_back(out);
        m_game->findChild<QPushButton *>(QStringLiteral("ExtractButton"))->click();
        QCOMPARE(contentOf(out + QStringLiteral("/Text/English/Game/X.msg")), QByteArray("loose"));
        QVERIFY(m_dialogs->errors().isEmpty());
    }

    void doubleClickEntersAFolderAndViewsAFileAsTheGameReadsIt()
    {
        TListView *items = m_game->findChild<TListView *>(QStringLiteral("ListView1"));
        m_game->showFolder("Text\\English\\");
        items->selectRow(0);
        // The signal is emitted directly, so no mouse position matters; the row selected before it
        // decides what opens.
        emit items->dblClick();
        QCOMPARE(m_game->listFolder(), std::string("Text\\English\\Game\\"));

        // The list now shows the folder just entered, so row 0 is another item and has to be
        // selected anew.
        items->selectRow(0);
        emit items->dblClick();
        // The viewer's title is the copy's path.
        QString copy;
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle().endsWith(QStringLiteral("/Text/English/Game/X.msg")))
                copy = window->windowTitle();
        // If no window title matched, copy is still empty and fails this check as long as
        // TempFolder is set.
        QVERIFY(copy.startsWith(QString::fromStdString(m_form->TempFolder)));
        QCOMPARE(contentOf(copy), QByteArray("loose"));
    }

    void listsWhatTheGameWillNotFindWithTheReason()
    {
        m_game->findChild<QPushButton *>(QStringLiteral("UnfoundButton"))->click();
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        // Only this entry is looked for; the message may list further names.
        QVERIFY(m_dialogs->messages.back().text.contains(
            QStringLiteral("ZZ.TXT in patch001.dat: out of the game's order in this archive")));
    }
};

CRATEVIEW_TEST_MAIN(GameViewTest)
#include "tst_gameview.moc"
