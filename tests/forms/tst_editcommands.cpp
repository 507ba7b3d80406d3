// The commands that edit the archive: delete, rename and compact, each
// refreshing the views on the folder that was shown, and what an import that
// replaced entries says.

#include "fakedialogs.h"
#include "forms/dialogs/dirform.h"
#include "forms/dialogs/extract.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "platform/desktop/messageboxes.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Reads the archive itself and not the views, so a test can check what a command did to the
// entries apart from what the list shows.
QStringList archiveNames(const TDatFile &archive)
{
    QStringList names;
    for (const DatRecord &record : archive.Entries())
        names << QString::fromStdString(std::string(record.EntryName()));
    return names;
}

} // namespace

// Commands ask their questions while trigger() is still running, so each test queues its answers
// and dialog scripts in m_dialogs before it starts the command.
class EditCommandsTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    void openArchive()
    {
        writeArchive(path("e.dat"),
            {{"art\\a.frm", "aaaa"}, {"art\\sub\\b.frm", "bbbb"}, {"art\\sub\\c.frm", "cccc"}, {"d.txt", "dddd"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("e.dat")));
    }

    // QApplication::focusWidget() is null while no window of the program is active, hence the
    // activation and the wait. The key then goes to whatever widget took the focus for the list.
    void pressInList(int key)
    {
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        listView(*m_form)->setFocus();
        // Without the cast the int would convert to char and choose the keyClick() overload that
        // types a character.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void deleteRemovesTheSelectionAfterOneQuestion()
    {
        openArchive();
        selectFolder(*m_form, "art\\");
        selectItems(*m_form, {"sub", "a.frm"});
        QVERIFY(action(*m_form, "ToolButton8")->isEnabled());

        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        pressInList(Qt::Key_Delete);
        // Answered with No, the delete key leaves the four entries alone.
        QCOMPARE(m_form->session().archive()->FileCount(), 4u);

        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton8")->trigger();
        // One question from the key and one from the button; the messages of both attempts are
        // kept.
        QCOMPARE(m_dialogs->messages.size(), std::size_t(2));
        // The question counts selected rows, not files: sub and a.frm are 2 items, yet three of
        // the four entries go and only d.txt is left.
        QCOMPARE(m_dialogs->messages.back().text,
            QStringLiteral("Delete 2 items from the archive? Folders go with everything in them."));
        QCOMPARE(archiveNames(*m_form->session().archive()), QStringList({"d.txt"}));
        // art is gone with its last file: the nearest folder that is left is shown.
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
        QCOMPARE(listCaptions(*m_form), QStringList({"d.txt"}));
        QCOMPARE(statusMessage(*m_form), QStringLiteral("Deleted 2 items"));
        // Nothing selected now: nothing to delete.
        QVERIFY(!action(*m_form, "ToolButton8")->isEnabled());
    }

    void deleteKeepsTheFolderShownWhereItRemains()
    {
        openArchive();
        selectFolder(*m_form, "art\\sub\\");
        selectItems(*m_form, {"b.frm"});
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton8")->trigger();
        // c.frm still lies in art\sub\, so the folder exists after the refresh and the list does
        // not move up.
        QCOMPARE(m_form->CurrentFolderPath(), std::string("art\\sub\\"));
        QCOMPARE(listCaptions(*m_form), QStringList({"c.frm"}));
    }

    void renameThroughTheNameDialog()
    {
        openArchive();
        selectFolder(*m_form, "art\\");
        selectItems(*m_form, {"sub"});
        QString offered;
        // Runs while the name dialog is open. The offered text has to be read before typeAndOk()
        // overwrites it and closes the dialog.
        m_dialogs->dialogScripts.push_back([&offered](QDialog &dialog) {
            offered = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text();
            typeAndOk("moved")(dialog);
        });
        pressInList(Qt::Key_F2);
        QCOMPARE(offered, QStringLiteral("sub"));
        // An entry stores its full path, so renaming the folder changes the names of both files
        // below it.
        QCOMPARE(archiveNames(*m_form->session().archive()),
            QStringList({"art\\a.frm", "art\\moved\\b.frm", "art\\moved\\c.frm", "d.txt"}));
        QCOMPARE(m_form->CurrentFolderPath(), std::string("art\\"));
        QCOMPARE(listCaptions(*m_form), QStringList({"moved", "a.frm"}));
        // Folders come before files, so the renamed one is row 0; it is selected again after the
        // views were refreshed.
        QCOMPARE(listView(*m_form)->selectedRows(), std::vector<int>{0});
    }

    void renameRefusalsAreExplained_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString folder = QStringLiteral("art\\sub\\");
        // c.frm is another entry of the same folder, so C.FRM collides with it and not with the
        // entry being renamed.
        QTest::newRow("taken in another case")
            << "C.FRM"
            << folder + "C.FRM is already in the archive (the game does not tell upper and lower case apart).";
        QTest::newRow("a dot name") << ".."
                                    << folder
                + ".. cannot be stored: a name must not be empty or have an empty, \".\" or \"..\" part.";
        QTest::newRow("too long") << QString(300, 'x')
                                  << folder + QString(300, 'x') + " is longer than the 255 bytes a name may have.";
    }

    void renameRefusalsAreExplained()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        openArchive();
        selectFolder(*m_form, "art\\sub\\");
        selectItems(*m_form, {"b.frm"});
        const QByteArray before = fileBytes(path("e.dat"));
        m_dialogs->dialogScripts.push_back(typeAndOk(typed));
        // The menu is not really opened, so its signal is sent by hand to run whatever prepares
        // the actions before one is triggered.
        emit menu(*m_form, "PopupMenu1")->aboutToShow();
        action(*m_form, "Rename1")->trigger();
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QCOMPARE(m_dialogs->messages.front().text, message);
        QCOMPARE(fileBytes(path("e.dat")), before);
    }

    // The scripts are used up in order, one for each dialog: "x/e.txt" brings a message and the
    // dialog again, then "e.txt" is accepted. That makes two dialogs and one message.
    void renameAsksAgainForANameWithASeparator()
    {
        openArchive();
        selectItems(*m_form, {"d.txt"});
        m_dialogs->dialogScripts.push_back(typeAndOk("x/e.txt"));
        m_dialogs->dialogScripts.push_back(typeAndOk("e.txt"));
        action(*m_form, "Rename1")->trigger();
        QCOMPARE(m_dialogs->dialogsShown, 2);
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QVERIFY(archiveNames(*m_form->session().archive()).contains("e.txt"));
    }

    void compactRunsWithTheProgressDialogAndCanBeCancelled()
    {
        openArchive();
        // Deleting art first takes out three of the four entries and leaves unused space in the
        // file, without which compacting would have nothing to gain.
        selectItems(*m_form, {"art"});
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton8")->trigger();
        const qint64 loose = QFileInfo(path("e.dat")).size();
        const QByteArray before = fileBytes(path("e.dat"));

        // Cancelled: the archive stays as it was.
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        QString caption;
        // The timer is set before the command starts and fires once the command processes events,
        // which is when the progress dialog is up. The Yes queued above answers the question that
        // Cancel asks.
        QTimer::singleShot(0, m_form.get(), [this, &caption] {
            caption = progressDialog(*m_form)->windowTitle();
            progressDialog(*m_form)->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        action(*m_form, "Compact1")->trigger();
        // caption is empty until the timer has run, so this also shows that the dialog appeared
        // during the command.
        QCOMPARE(caption, QStringLiteral("Compact archive"));
        QCOMPARE(fileBytes(path("e.dat")), before);

        // No timer this time, so the same command runs to its end and the file shrinks below the
        // size measured after the delete.
        action(*m_form, "Compact1")->trigger();
        QVERIFY(QFileInfo(path("e.dat")).size() < loose);
        QCOMPARE(listCaptions(*m_form), QStringList({"d.txt"}));
        QVERIFY(statusMessage(*m_form).startsWith(QStringLiteral("Compacted: ")));
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void theDeleteQuestionNamesOneItemAndCloseClosesTheArchive()
    {
        openArchive();
        selectItems(*m_form, {"d.txt"});
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        action(*m_form, "ToolButton8")->trigger();
        // A single item is called by its name, where several are counted.
        QCOMPARE(m_dialogs->messages.back().text,
            QStringLiteral("Delete d.txt from the archive? Folders go with everything in them."));
        // The context menu holds the same QAction as the button, so both are enabled and disabled
        // together.
        QVERIFY(menu(*m_form, "PopupMenu1")->actions().contains(action(*m_form, "ToolButton8")));

        QVERIFY(action(*m_form, "Close1")->isEnabled());
        action(*m_form, "Close1")->trigger();
        QVERIFY(!m_form->session().isOpen());
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Crateview"));
        QVERIFY(!action(*m_form, "Close1")->isEnabled());
        // Importing needs an open archive, so its action goes off together with Close.
        QVERIFY(!action(*m_form, "Selectedfiles1")->isEnabled());
    }

    // A click on the tree's empty space used to leave the tree with no folder
    // while the list still showed one: Delete then took the root's file of the
    // same name, and opening and extracting found nothing.
    void commandsActOnTheFolderTheListShowsAfterAClickOnTheTreesEmptySpace()
    {
        // Both files have the same name but different content, so the bytes show which of the two
        // a command worked on.
        writeArchive(path("sp.dat"), {{"my file.txt", "root"}, {"data with spaces\\my file.txt", "inside"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("sp.dat")));
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTreeView *tree = treeView(*m_form);
        const QModelIndex folder = m_form->folderTree()->indexOf(m_form->folderTree()->find("data with spaces\\"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(folder).center());
        QCOMPARE(listCaptions(*m_form), QStringList({"my file.txt"}));
        // Near the bottom left corner, below the few rows of this small tree, so the click hits no
        // folder.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(4, tree->viewport()->height() - 4));
        selectItems(*m_form, {"my file.txt"});

        m_dialogs->folderAnswers.push_back(path("out"));
        QVERIFY(QDir().mkpath(path("out")));
        action(*m_form, "Extractto1")->trigger();
        // "inside" proves that the file came from the folder the list shows; the root's copy would
        // read "root".
        QCOMPARE(fileBytes(path("out/data with spaces/my file.txt")), QByteArray("inside"));

        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton8")->trigger();
        // The entry left is the one at the root, so the delete took the file inside the folder.
        QCOMPARE(archiveNames(*m_form->session().archive()), QStringList({"my file.txt"}));
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void anImportSaysWhatItReplaced()
    {
        openArchive();
        // The same file picked twice, under a name the archive has in another case.
        writeFile(m_dir.filePath("D.TXT"), "new d");
        // m_dir is used directly because path() would put the case number before the name, and a
        // name such as 5D.TXT would not match d.txt.
        m_dialogs->openFilesAnswers.push_back({m_dir.filePath("D.TXT"), m_dir.filePath("D.TXT")});
        action(*m_form, "Selectedfiles1")->trigger();
        // The 2 counts the files picked, not the entries written: the first replaces d.txt, the
        // second has the same name again and is the one kept.
        QCOMPARE(statusMessage(*m_form),
            QStringLiteral(
                "Imported 2 files into the root; 1 entry of the same name replaced; 1 name given twice, the later "
                "file kept"));
        // The entry keeps the archive's spelling of its name.
        QCOMPARE(archiveNames(*m_form->session().archive()),
            QStringList({"art\\a.frm", "art\\sub\\b.frm", "art\\sub\\c.frm", "d.txt"}));
    }
};

CRATEVIEW_TEST_MAIN(EditCommandsTest)
#include "tst_editcommands.moc"
