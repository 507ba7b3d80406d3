// New folders through the name dialog, its checks, and the default folder
// set offered for a new archive.

#include "fakedialogs.h"
#include "forms/dialogs/dirform.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "platform/desktop/messageboxes.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// Parents stand before their children, in the order in which the tree shows them. The test for a
// new archive compares the whole list and also uses positions: entry 0, "art\\", must be the
// tree's folder 1, and the last entry, number 46, is the folder selected at the end.
const QStringList DefaultFolderPaths = {"art\\", "art\\backgrnd\\", "art\\cuts\\", "art\\heads\\", "art\\intrface\\",
    "art\\inven\\", "art\\items\\", "art\\misc\\", "art\\scenery\\", "art\\skilldex\\", "art\\splash\\", "art\\tiles\\",
    "art\\walls\\", "data\\", "maps\\", "premade\\", "proto\\", "proto\\CRITTERS\\", "proto\\ITEMS\\", "proto\\MISC\\",
    "proto\\SCENERY\\", "proto\\TILES\\", "proto\\TILES\\PATTERNS\\", "proto\\WALLS\\", "scripts\\", "sound\\",
    "sound\\SFX\\", "sound\\Speech\\", "sound\\Speech\\BOSSS\\", "sound\\Speech\\ELDER\\", "sound\\Speech\\HAKU2\\",
    "sound\\Speech\\HAKUN\\", "sound\\Speech\\HRLD2\\", "sound\\Speech\\LYNET\\", "sound\\Speech\\MRCUS\\",
    "sound\\Speech\\MYRON\\", "sound\\Speech\\narrator\\", "sound\\Speech\\POWER\\", "sound\\Speech\\PRESI\\",
    "sound\\Speech\\SULIK\\", "sound\\Speech\\TNDI2\\", "text\\", "text\\english\\", "text\\english\\cuts\\",
    "text\\english\\dialog\\", "text\\english\\game\\"};

} // namespace

// QObject has to be the first base for moc. Each test gets its own window from init() and loses it
// in cleanup(). Dialogs are answered from queues in m_dialogs, so a test fills the queue before it
// triggers the action that opens the dialog.
class FoldersTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // Listens to the tree's model and checks its consistency whenever the model signals a change,
    // so a wrong insert fails the test even where no comparison looks at it.
    std::unique_ptr<QAbstractItemModelTester> m_treeTester;

    QString archivePath() const { return path(QStringLiteral(".dat")); }

    // Writes an archive with these names and opens it through the window's own open dialog. A
    // failed QVERIFY returns from this helper only; the calling test carries on, already marked as
    // failed.
    void openArchive(const std::vector<std::string> &names)
    {
        writeArchive(archivePath(), namedRecords(names));
        QVERIFY(openInWindow(*m_form, *m_dialogs, archivePath()));
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init()
    {
        openWindow();
        // The model belongs to the window, so the window has to be open first. In QtTest mode a
        // broken model counts as a test failure rather than just a logged warning.
        m_treeTester = std::make_unique<QAbstractItemModelTester>(
            m_form->folderTree(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The tester goes first because it watches a model that goes away with the window.
        m_treeTester.reset();
        closeWindow();
    }

    void addsAFolderBelowTheSelectedOne()
    {
        openArchive({"art\\cuts\\a.frm", "art\\x.frm", "data\\y.txt"});
        // Taken before any folder is added, to show at the end that new folders live in the tree
        // and leave the archive file untouched.
        const QByteArray before = fileBytes(archivePath());

        // Runs while the dialog is open. The cast relies on Folder1 opening a TInputDir. A failed
        // comparison returns from the lambda before the name is typed.
        m_dialogs->dialogScripts.push_back([](QDialog &dialog) {
            auto &input = static_cast<TInputDir &>(dialog);
            QCOMPARE(input.windowTitle(), QStringLiteral("Input name"));
            QCOMPARE(input.Label1->text(), QStringLiteral("Input new folder name:"));
            QCOMPARE(input.Edit1->text(), QStringLiteral("New Folder"));
            typeAndOk("mods")(dialog);
        });
        // Nothing was selected after opening, so the new folder goes to the top level, behind
        // "data\\". The action returns once the dialog is done, so the results can be checked at
        // once.
        action(*m_form, "Folder1")->trigger();
        QCOMPARE(folderPaths(*m_form), QStringList({"art\\", "art\\cuts\\", "data\\", "mods\\"}));
        QCOMPARE(m_form->CurrentFolderPath(), std::string("mods\\"));
        QCOMPARE(listCaptions(*m_form), QStringList());

        selectFolder(*m_form, "art\\");
        // The same name as before is accepted, since it is now below "art\\" and not at the root.
        m_dialogs->dialogScripts.push_back(typeAndOk("mods"));
        action(*m_form, "NewFolder1")->trigger();
        // Right after the paths of art's existing descendants.
        QCOMPARE(folderPaths(*m_form), QStringList({"art\\", "art\\cuts\\", "art\\mods\\", "data\\", "mods\\"}));
        QCOMPARE(m_form->CurrentFolderPath(), std::string("art\\mods\\"));
        const FolderTreeModel *tree = m_form->folderTree();
        // Absolute indexes count the folders in display order from 1: "art\\" is 1, "art\\cuts\\"
        // 2 and the new folder 3, which pushes "data\\" to 4.
        QCOMPARE(tree->absoluteIndex(tree->indexOf(tree->find("art\\mods\\"))), 3);

        QCOMPARE(fileBytes(archivePath()), before);
        QCOMPARE(m_dialogs->messages.size(), std::size_t(0));
    }

    // The rows run on a tree of art, art\\cuts, art\\x and art\\x\\deep. In each row the dialog is
    // shown once per typed name, so a name too many or too few shows up in the count.
    void checksTheName_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("typed"); // one name per showing of the dialog; "" is an empty name
        QTest::addColumn<QString>("made"); // the new folder's path; empty when none
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("refusals"); // messages that explain a refused name

        QTest::newRow("taken in this folder: asked again")
            << "art\\" << QStringList{"cuts", "new"} << "art\\new\\" << 2 << 0;
        // "cuts" exists as "art\\cuts\\", but only the children of the selected folder count, and
        // the root has none of that name.
        QTest::newRow("used elsewhere in the tree") << "" << QStringList{"cuts"} << "cuts\\" << 1 << 0;
        // "art\\cuts\\" ends in "ts\\", so comparing only the ends of paths would wrongly find
        // this name taken.
        QTest::newRow("the tail of a sibling's name") << "art\\" << QStringList{"ts"} << "art\\ts\\" << 1 << 0;
        QTest::newRow("only deeper in the tree") << "" << QStringList{"deep"} << "deep\\" << 1 << 0;
        QTest::newRow("case kept, nothing trimmed") << "" << QStringList{" Art "} << " Art \\" << 1 << 0;
        QTest::newRow("a slash is refused with a message") << "" << QStringList{"a/b", "ab"} << "ab\\" << 2 << 1;
        QTest::newRow("a backslash as well") << "" << QStringList{"a\\b", "ab"} << "ab\\" << 2 << 1;
        // Ends the action with no folder, no message and no second showing, unlike the two slashes
        // above.
        QTest::newRow("a question mark cancels") << "" << QStringList{"why?"} << "" << 1 << 0;
        QTest::newRow("empty: asked again") << "" << QStringList{"", "named"} << "named\\" << 2 << 0;
    }

    void checksTheName()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, typed);
        QFETCH(QString, made);
        QFETCH(int, shown);
        QFETCH(int, refusals);
        openArchive({"art\\cuts\\a.frm", "art\\x\\deep\\b.frm"});
        selectFolder(*m_form, selected.toStdString());
        const QStringList before = folderPaths(*m_form);

        // The scripts hold a reference to this list, so it must outlive the trigger below. The
        // name is captured by value because the loop variable is gone by then.
        QStringList startTexts;
        for (const QString &name : typed)
            m_dialogs->dialogScripts.push_back([name, &startTexts](QDialog &dialog) {
                // Read before typeAndOk overwrites the text that the dialog offered.
                startTexts << static_cast<TInputDir &>(dialog).Edit1->text();
                typeAndOk(name)(dialog);
            });
        action(*m_form, "Folder1")->trigger();

        // Comes before startTexts is indexed below: with fewer showings than expected the test
        // returns here instead of reading past the list's end.
        QCOMPARE(m_dialogs->dialogsShown, shown);
        QCOMPARE(int(m_dialogs->messages.size()), refusals);
        const QStringList after = folderPaths(*m_form);
        if (made.isEmpty()) {
            QCOMPARE(after, before);
        } else {
            // One more folder, and the expected path among them: nothing else was added on the
            // way.
            QCOMPARE(after.size(), before.size() + 1);
            QVERIFY(after.contains(made));
            QCOMPARE(QString::fromStdString(m_form->CurrentFolderPath()), made);
        }
        // A refused name comes back as typed; an empty name brings a fresh dialog.
        if (typed.size() == 2)
            QCOMPARE(startTexts.at(1), typed.at(0).isEmpty() ? QStringLiteral("New Folder") : typed.at(0));
    }

    void typingReplacesTheOfferedName()
    {
        openArchive({"a.txt"});
        // Sends real key presses instead of setting the text. The result is "mods" only if the
        // offered name is selected when the dialog opens; otherwise the letters would be added to
        // "New Folder".
        m_dialogs->dialogScripts.push_back([](QDialog &dialog) {
            auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
            QTest::keyClicks(edit, "mods");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        action(*m_form, "Folder1")->trigger();
        QCOMPARE(folderPaths(*m_form), QStringList{"mods\\"});
    }

    void cancellingUnderAFolderNamedQuestionMarkEnds()
    {
        openArchive({"?\\a.txt"});
        // At the root a new "?" would clash with the existing folder. If a cancel were taken for
        // that name, the dialog would come back and the count of 1 would fail.
        selectFolder(*m_form, "");
        // "?" is a name like any other here; the dialog's own answer says it was cancelled.
        m_dialogs->dialogScripts.push_back(pressCancel());
        action(*m_form, "Folder1")->trigger();
        QCOMPARE(m_dialogs->dialogsShown, 1);
        QCOMPARE(folderPaths(*m_form), QStringList{"?\\"});
    }

    void everyOtherWayOutIsACancel()
    {
        openArchive({"a.txt"});
        const QStringList before = folderPaths(*m_form);
        // One script and one trigger per turn, which gives the three showings counted below. The
        // braced list compiles only while the three helpers return the same type.
        for (auto script : {pressCancel(), pressEscape(), closeFromFrame()}) {
            m_dialogs->dialogScripts.push_back(script);
            action(*m_form, "Folder1")->trigger();
        }
        QCOMPARE(m_dialogs->dialogsShown, 3);
        QCOMPARE(folderPaths(*m_form), before);
        QCOMPARE(m_dialogs->messages.size(), std::size_t(0));
    }

    void defaultFoldersAreOfferedForANewArchive()
    {
        // The answer has no extension; the file is read back below as "new.dat".
        m_dialogs->saveFileAnswers.push_back(m_dir.filePath("new"));
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton1")->trigger();

        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QVERIFY(m_dialogs->messages.front() == desktop::createDefaultFoldersBox());
        QCOMPARE(folderPaths(*m_form), DefaultFolderPaths);
        const FolderTreeModel *tree = m_form->folderTree();
        // Tree positions start at 1 and list positions at 0, hence index - 1.
        for (int index = 1; index <= DefaultFolderPaths.size(); ++index) {
            const QModelIndex node = tree->atAbsoluteIndex(index);
            QCOMPARE(QString::fromStdString(tree->nodeOf(node)->path), DefaultFolderPaths.at(index - 1));
            // Folders without children are left out, as they have nothing to expand.
            if (tree->rowCount(node) > 0)
                QVERIFY(treeView(*m_form)->isExpanded(node));
        }
        QVERIFY(treeView(*m_form)->isExpanded(tree->indexOf(tree->root())));
        // The last default folder stays selected, as after adding a single one.
        QCOMPARE(m_form->CurrentFolderPath(), std::string("text\\english\\game\\"));
        QCOMPARE(listCaptions(*m_form), QStringList());
        // 12 bytes cannot hold 46 folder names, so the default folders exist in the tree alone.
        QCOMPARE(fileBytes(m_dir.filePath("new.dat")).size(), 12);
    }

    void decliningLeavesTheRootAlone()
    {
        m_dialogs->saveFileAnswers.push_back(m_dir.filePath("plain"));
        // The archive is still created and opened, but the tree stays empty and the root stays
        // current.
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        action(*m_form, "ToolButton1")->trigger();
        QCOMPARE(folderPaths(*m_form), QStringList());
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
    }

    void openingAnExistingArchiveNeverOffersThem()
    {
        openArchive({"a.txt"});
        QCOMPARE(m_dialogs->messages.size(), std::size_t(0));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file, not in a header.
CRATEVIEW_TEST_MAIN(FoldersTest)
#include "tst_folders.moc"
