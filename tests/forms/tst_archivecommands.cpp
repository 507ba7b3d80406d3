// The extract and import commands: what they select, where the files go,
// what is refreshed afterwards, and that an error is shown exactly once.

#include "fakedialogs.h"
#include "forms/mainform.h"
#include "forms/models/foldertreemodel.h"
#include "forms/session/archivesession.h"
#include "platform/dirwalk.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// Every file below `folder`, as sorted relative paths.
QStringList filesBelow(const QString &folder)
{
    // Folders are not listed, so an empty folder leaves no trace in the result. Hidden files are,
    // so a stray dot file would fail a comparison.
    QStringList found;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext())
        found << QDir(folder).relativeFilePath(walk.next());
    // QDirIterator promises no order, so the sort is what lets a test compare whole lists. It goes
    // by character code: "art/sub/y.frm" comes before "artwork/z.frm" because '/' is lower than
    // 'w'.
    found.sort();
    return found;
}

QStringList archiveNames(const TDatFile &archive)
{
    // Entries() is called through a non-const reference, hence the cast. The names are copied out,
    // so a list taken before a command can still be compared after it.
    TDatFile &scan = const_cast<TDatFile &>(archive);
    QStringList names;
    for (const DatRecord &record : scan.Entries())
        names << QString::fromStdString(std::string(record.EntryName()));
    return names;
}

} // namespace

// Drives the extract and import actions of a real window whose dialogs are faked. A test queues
// the answers in m_dialogs first, triggers an action by its object name, then looks at the files
// on disk, the archive's names, the views and the messages recorded. A dialog that finds no answer
// queued counts as cancelled, so the answers must be pushed before the trigger and in the order in
// which they will be asked for.
class ArchiveCommandsTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    QString makeFolder(const QString &name)
    {
        QDir().mkpath(path(name));
        return path(name);
    }

    // The records go to disk first and the window then opens the file through its usual command,
    // so a test starts with the views already filled.
    void openArchive(const std::vector<TestRecord> &records)
    {
        writeArchive(path("a.dat"), records);
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("a.dat")));
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    // Qt Test calls this before each test function and again for each data row, so queued answers
    // and recorded messages do not pass from one row to the next.
    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    // Joined to the destination, "..\ESCAPE.TXT" would land beside "dest" instead of in it. The
    // other record shows that one refused name does not stop the rest of the extraction.
    void entriesLeadingOutsideTheFolderAreSkippedAndNamed()
    {
        openArchive({{"..\\ESCAPE.TXT", "evil"}, {"GOOD.TXT", "fine"}});
        const QString dest = makeFolder("dest");
        m_dialogs->folderAnswers.push_back(dest);
        action(*m_form, "Extra1")->trigger();
        QCOMPARE(filesBelow(dest), QStringList{"GOOD.TXT"});
        // filesBelow() looks only inside the destination, so the place one level up has to be
        // checked separately.
        QVERIFY(!QFile::exists(QFileInfo(dest).path() + "/ESCAPE.TXT"));
        // errors() is a narrower view than messages: the warning is counted in the second and must
        // not appear in the first.
        QCOMPARE(m_dialogs->errors(), QStringList{});
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QCOMPARE(m_dialogs->messages.front().title, QStringLiteral("Warning"));
        // Just the end of the text is compared, which leaves the wording before the list of names
        // free to change.
        QVERIFY(m_dialogs->messages.front().text.endsWith(
            QStringLiteral("\n..\\ESCAPE.TXT (leads outside the destination)")));
    }

    void extractsTheSelectionBelowTheShownFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("written");
        // b.frm is not selected and must stay out, while "sub" stands for both files below it. The
        // written paths keep "art/", so they follow the archive's root and not the folder on show.
        QTest::newRow("a first-level folder: two files and a sub-folder")
            << "art" << QStringList{"sub", "a.frm", "c.frm"}
            << QStringList{"art/a.frm", "art/c.frm", "art/sub/x.frm", "art/sub/y.frm"};
        // A folder item is a prefix: "art" takes artwork's files too.
        QTest::newRow("the root: bare captions") << "" << QStringList{"top.txt", "art"}
                                                 << QStringList{"art/a.frm", "art/b.frm", "art/c.frm", "art/sub/x.frm",
                                                        "art/sub/y.frm", "artwork/z.frm", "top.txt"};
    }

    void extractsTheSelectionBelowTheShownFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, written);
        openArchive(namedRecords({"art\\sub\\x.frm", "art\\a.frm", "art\\b.frm", "art\\c.frm", "art\\sub\\y.frm",
            "artwork\\z.frm", "top.txt"}));
        // A folder path ends with a backslash and the root is the empty string, so "art" becomes
        // "art\" and an empty column must not turn into a lone "\".
        selectFolder(*m_form, folder.isEmpty() ? std::string() : folder.toStdString() + "\\");
        selectItems(*m_form, selected);
        const QStringList captionsBefore = listCaptions(*m_form);

        const QString destination = makeFolder("out");
        m_dialogs->folderAnswers.push_back(destination);
        action(*m_form, "Extractto1")->trigger();

        // Comparing the whole list also shows that the picker came up exactly once.
        QCOMPARE(m_dialogs->folderTitles, QStringList{"Choose a Folder in which to extract the file(s)."});
        QCOMPARE(filesBelow(destination), written);
        QCOMPARE(m_dialogs->errors(), QStringList());
        // Extraction changes nothing in the archive: the views stay as they were.
        QCOMPARE(listCaptions(*m_form), captionsBefore);
        // The number of selected rows is compared, three for the first data row and two for the
        // second.
        QCOMPARE(listView(*m_form)->selectedRows().size(), std::size_t(selected.size()));
    }

    void extractAllTakesEveryFileWhateverIsSelected()
    {
        // One file lies in a folder and is not selected, the other is selected at the root. Taking
        // just the selection would give b.txt alone.
        openArchive({{"art\\a.frm", std::string(2000, 'a'), true}, {"b.txt", "bee"}});
        selectItems(*m_form, {"b.txt"});
        const QString destination = makeFolder("all");
        m_dialogs->folderAnswers.push_back(destination);
        // Qt delivers a shortcut to the active window, so the key press has to wait for the
        // activation or it would trigger nothing.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QTest::keyClick(m_form.get(), Qt::Key_E, Qt::ShiftModifier); // Shift+E
        QCOMPARE(filesBelow(destination), QStringList({"art/a.frm", "b.txt"}));
        QCOMPARE(fileBytes(destination + "/art/a.frm"), QByteArray(2000, 'a'));
        // 2000 bytes and the 3 of "bee" make 2003, which is shown as 2.0 kB.
        QCOMPARE(statusMessage(*m_form), "Extracted 2 files (2.0 kB) to " + destination);
        // Until the next action.
        selectItems(*m_form, {});
        QCOMPARE(statusMessage(*m_form), QString());
    }

    void thePickerStartsWhereTheLastExtractionWent()
    {
        openArchive(namedRecords({"a.txt"}));
        const QString first = makeFolder("first");
        // One answer for each of the three runs; the empty string in the middle stands for a
        // cancelled picker.
        m_dialogs->folderAnswers = {first, QString(), makeFolder("second")};
        for (int run = 0; run < 3; ++run)
            action(*m_form, "Extra1")->trigger();
        // The first run starts where the system likes; a cancelled one changes nothing.
        QCOMPARE(m_dialogs->folderStarts, QStringList({QString(), first, first}));
        // The cancelled run wrote nothing, so the message speaks of the third run alone. The body
        // from namedRecords() is one byte long.
        QCOMPARE(statusMessage(*m_form), "Extracted 1 file (1 byte) to " + path("second"));
    }

    void cancelledOrEmptyCommandsDoNothing()
    {
        openArchive(namedRecords({"a.txt"}));
        // Taken before the first command, to show at the end that not a byte of the archive was
        // rewritten.
        const QByteArray before = fileBytes(path("a.dat"));
        action(*m_form, "Extra1")->trigger(); // folder picker cancelled
        selectItems(*m_form, {});
        // The extraction that follows must use up this answer. If it did not ask, "Fromfolder1"
        // further down would receive the folder instead of being cancelled.
        m_dialogs->folderAnswers.push_back(makeFolder("unused"));
        action(*m_form, "Extractto1")->trigger(); // nothing selected: the folder is asked, nothing written
        action(*m_form, "Selectedfiles1")->trigger(); // open dialog cancelled
        action(*m_form, "Fromfolder1")->trigger(); // folder picker cancelled
        action(*m_form, "FromotherDATfile1")->trigger(); // open dialog cancelled
        QCOMPARE(filesBelow(path("unused")), QStringList());
        QCOMPARE(m_dialogs->messages.size(), std::size_t(0));
        QCOMPARE(fileBytes(path("a.dat")), before);
        QCOMPARE(listCaptions(*m_form), QStringList{"a.txt"});

        // Without an archive no command asks anything.
        m_dialogs->openFileAnswers.push_back(path("missing.dat"));
        // Opening a file that does not exist fails and leaves the window without an archive, which
        // is the state the rest of the test needs.
        m_form->OpenArchive(1);
        // Counted after the failed open, so that the dialogs of that open do not enter the
        // comparison.
        const int asked = m_dialogs->questionsAsked();
        for (QAction *command :
            {action(*m_form, "Extra1"), action(*m_form, "Extractto1"), action(*m_form, "Selectedfiles1"),
                action(*m_form, "Fromfolder1"), action(*m_form, "FromotherDATfile1")})
            command->trigger();
        QCOMPARE(m_dialogs->questionsAsked(), asked);
    }

    void anExtractionErrorIsShownOnce()
    {
        openArchive(namedRecords({"art\\a.frm", "art\\b.frm", "c.txt"}));
        // A folder stands where the file c.txt would have to be written.
        const QString destination = makeFolder("blocked");
        // A file cannot be created under the name of an existing folder, so writing c.txt fails
        // whatever permissions the user has.
        QDir().mkpath(destination + "/c.txt");
        m_dialogs->folderAnswers.push_back(destination);
        action(*m_form, "ExtrAll1")->trigger();
        QCOMPARE(m_dialogs->errors().size(), 1);
        // The first line is the general message; what follows the line break is left out of the
        // comparison.
        QCOMPARE(
            m_dialogs->errors().front().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Cannot create output file."));
        // The error has been taken out of the archive as well, so a later command cannot report it
        // a second time.
        QVERIFY(!m_form->session().archive()->ErrorPending());
    }

    void importsPickedFilesIntoTheSelectedFolder()
    {
        openArchive(namedRecords({"art\\x.frm"}));
        // "Folder1" makes its folder below the selected one, so the root is selected first to get
        // "empty" and not "art\empty".
        selectFolder(*m_form, "");
        m_dialogs->dialogScripts.push_back(typeAndOk("empty"));
        action(*m_form, "Folder1")->trigger();
        selectFolder(*m_form, "");
        QStringList picked;
        for (const char *name : {"one.txt", "two", "three.dat"}) {
            writeFile(path(name), QByteArray(name));
            picked << path(name);
        }
        m_dialogs->openFilesAnswers.push_back(picked);
        action(*m_form, "Selectedfiles2")->trigger();

        // The last filter is the one to look at, because opening a.dat had already recorded one.
        QCOMPARE(m_dialogs->fileFilters.last(), QStringLiteral("Any files (*)"));
        // path() puts the number of the test case before each name, and the import uses the file's
        // own name. With 7 as the number, one.txt is stored as "7one.txt".
        const QString n = QString::number(m_case);
        // In the game's order, where digits come before letters.
        QCOMPARE(archiveNames(*m_form->session().archive()),
            QStringList({n + "one.txt", n + "three.dat", n + "two", "art\\x.frm"}));
        QCOMPARE(listCaptions(*m_form), QStringList({"art", n + "one.txt", n + "three.dat", n + "two"}));
        // The tree is not rebuilt: the folder made only in the tree is still there.
        QCOMPARE(treePaths(*m_form), QStringList({"art", "empty"}));
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void importsAFolderAndRebuildsTheTree()
    {
        openArchive(namedRecords({"art\\x.frm", "data\\y.txt"}));
        selectFolder(*m_form, "art\\");
        // This folder exists in the tree alone, with no file in the archive below it. Its
        // disappearance later on proves that the tree was built anew.
        m_dialogs->dialogScripts.push_back(typeAndOk("empty"));
        action(*m_form, "Folder1")->trigger();
        QCOMPARE(treePaths(*m_form), QStringList({"art", "art/empty", "data"}));

        const QString source = makeFolder("chosen");
        writeFile(source + "/a.txt", "a");
        // An archive records files, so "deeper-empty" cannot show up in the names or in the
        // rebuilt tree.
        QDir().mkpath(source + "/sub/deeper-empty");
        writeFile(source + "/sub/b.txt", "b");
        selectFolder(*m_form, "art\\");
        m_dialogs->folderAnswers.push_back(source);
        action(*m_form, "Fromfolder2")->trigger();

        QCOMPARE(m_dialogs->folderTitles, QStringList{"Select import directory:"});
        QCOMPARE(archiveNames(*m_form->session().archive()),
            QStringList({"art\\a.txt", "art\\sub\\b.txt", "art\\x.frm", "data\\y.txt"}));
        // Rebuilt from the archive: the empty folder is gone, the new one is under art, the root is shown.
        QCOMPARE(treePaths(*m_form), QStringList({"art", "art/sub", "data"}));
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
        QCOMPARE(listCaptions(*m_form), QStringList({"art", "data"}));
    }

    void anEmptyFolderStillRunsTheImport()
    {
        openArchive(namedRecords({"a.txt"}));
        m_dialogs->dialogScripts.push_back(typeAndOk("made"));
        action(*m_form, "Folder1")->trigger();
        m_dialogs->folderAnswers.push_back(makeFolder("nothing"));
        action(*m_form, "Fromfolder1")->trigger();
        QCOMPARE(m_form->session().archive()->FileCount(), 1u);
        // No file was added, so the count cannot tell whether the import ran. The loss of "made",
        // which was only in the tree, can.
        QCOMPARE(treePaths(*m_form), QStringList());
        QCOMPARE(m_dialogs->messages.size(), std::size_t(0));
    }

    void aLinkBackToAnAncestorEndsTheWalk()
    {
        openArchive(namedRecords({"a.txt"}));
        const QString source = makeFolder("looped");
        writeFile(source + "/f.txt", "f");
        QDir().mkpath(source + "/inner");
        // The link points to the folder where the walk starts. Followed, it would yield f.txt
        // again as inner/back/f.txt, and then again one level deeper.
        QVERIFY(QFile::link(source, source + "/inner/back"));
        std::vector<std::string> files;
        // The walk is called directly, without the import command, so the test sees the raw list
        // with its full paths.
        platform::collectFiles(source.toStdString(), files);
        QCOMPARE(files, std::vector<std::string>{source.toStdString() + "/f.txt"});
    }

    void aFolderImportNamesTheLinksItLeftOut()
    {
        openArchive(namedRecords({"a.txt"}));
        writeFile(makeFolder("secret") + "/id_rsa", "key");
        const QString source = makeFolder("mod");
        writeFile(source + "/b.txt", "b");
        // The link leads to a folder outside the chosen one. The file behind it must not reach the
        // archive, and the user must learn that the link was passed over.
        QVERIFY(QFile::link(path("secret"), source + "/linkdir"));
        m_dialogs->folderAnswers.push_back(source);
        action(*m_form, "Fromfolder1")->trigger();
        QCOMPARE(archiveNames(*m_form->session().archive()), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(m_dialogs->errors(), QStringList());
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1));
        QCOMPARE(m_dialogs->messages.front().title, QStringLiteral("Warning"));
        QVERIFY(m_dialogs->messages.front().text.endsWith(source + "/linkdir (a link to a folder)"));
    }

    void importsAnotherArchiveBelowTheSelectedFolder()
    {
        openArchive(namedRecords({"mods\\x.frm", "readme.txt"}));
        const QString master = QStringLiteral(CRATEVIEW_SOURCE_DIR "/fuzz/corpus/dat1-game-like.dat");
        // This archive belongs to the source tree and is shared with other tests, so importing
        // from it must leave it byte for byte as it was.
        const QByteArray masterBefore = fileBytes(master);
        selectFolder(*m_form, "mods\\");
        m_dialogs->openFileAnswers.push_back(master);
        action(*m_form, "FromotherDATfile2")->trigger(); // the main menu's item

        QCOMPARE(m_dialogs->fileFilters.last(), QStringLiteral("Fallout Data File (*.dat)"));
        QCOMPARE(m_dialogs->errors(), QStringList());
        QCOMPARE(fileBytes(master), masterBefore);
        // The two records made above and the five of the imported archive.
        QCOMPARE(archiveNames(*m_form->session().archive()).size(), 2 + 5);
        QVERIFY(archiveNames(*m_form->session().archive()).contains("mods\\FONT1.FON"));
        // The new folders are in the tree, and the folder stays selected.
        QCOMPARE(m_form->CurrentFolderPath(), std::string("mods\\"));
        QVERIFY(treePaths(*m_form).contains("mods/ART"));
        QVERIFY(listCaptions(*m_form).contains("FONT1.FON"));
        QCOMPARE(statusMessage(*m_form), QStringLiteral("Imported 5 files into mods\\"));

        // The archive itself is refused with one error, and nothing changes.
        const QByteArray before = fileBytes(path("a.dat"));
        m_dialogs->openFileAnswers.push_back(path("a.dat"));
        action(*m_form, "FromotherDATfile1")->trigger();
        // The list was empty after the first import, so a size of one means that the refusal alone
        // added to it.
        QCOMPARE(m_dialogs->errors().size(), 1);
        QVERIFY(m_dialogs->errors().front().endsWith("it cannot be imported into itself."));
        QCOMPARE(fileBytes(path("a.dat")), before);
    }

    void anImportErrorIsShownOnce()
    {
        openArchive(namedRecords({"a.txt"}));
        writeFile(path("real.txt"), "real");
        // The order matters: the file that exists comes first, so something has already been
        // imported when the second one fails.
        m_dialogs->openFilesAnswers.push_back({path("real.txt"), path("gone.txt")});
        action(*m_form, "Selectedfiles1")->trigger();
        QCOMPARE(m_dialogs->errors(),
            QStringList{QStringLiteral("Cannot open file.\n") + path("gone.txt") + ": No such file or directory"});
        // What was imported before the failure is kept and shown.
        QCOMPARE(listCaptions(*m_form), QStringList({QString::number(m_case) + "real.txt", "a.txt"}));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
CRATEVIEW_TEST_MAIN(ArchiveCommandsTest)
#include "tst_archivecommands.moc"
