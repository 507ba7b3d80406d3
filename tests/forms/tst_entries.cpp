// The main window's greeting, its About box, and opening entries: the startup
// dialog once per run on the first paint, the same About box from the toolbar
// and the Help menu, and a double-click that extracts the selection into the
// private folder and opens the last entry in the viewer its name asks for,
// whose encoding starts as the last run left it.

#include "fakedialogs.h"
#include "fakelauncher.h"
#include "forms/dialogs/aboutfrm.h"
#include "forms/dialogs/startup.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "forms/viewers/frmfrm.h"
#include "forms/viewers/msgfrm.h"
#include "forms/viewers/textfrm.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Picks the tab and the "DAT file" item, then presses OK; `seen` tells that it ran.
std::function<void(QDialog &)> startupChoosing(int tab, bool &seen)
{
    // The tab is copied, but the flag is captured by reference, so the caller's variable must
    // outlive the script. The cases declare it before the window that runs the script.
    return [tab, &seen](QDialog &dialog) {
        auto *startup = qobject_cast<TStartupForm *>(&dialog);
        // Another kind of dialog is left untouched and the flag stays false, so a case that waits
        // for it fails instead of pressing a button in the wrong dialog.
        if (!startup)
            return;
        seen = true;
        startup->TabControl1->setCurrentIndex(tab);
        startup->ListView1->item(0)->setSelected(true);
        startup->Button1->click();
    };
}

std::function<void(QDialog &)> readAboutLines(QStringList &lines)
{
    // Lines are appended to the caller's list, so it has to start empty, and it must still exist
    // when the script runs.
    return [&lines](QDialog &dialog) {
        auto *about = qobject_cast<TAbout *>(&dialog);
        if (!about)
            return;
        for (int i = 0; i < about->ListBox1->count(); ++i)
            lines << about->ListBox1->item(i)->text();
        about->Button1->click();
    };
}

// A .frm whose 2 x 2 first frame uses colours 0 to 3.
std::string frmBody()
{
    // Sizes are passed to the string constructors because both literals begin with a zero byte and
    // would otherwise give empty strings. The body is 62 zero bytes, the big-endian pair 2 and 2,
    // 8 zero bytes and the pixels 0, 1, 2, 3, which makes 78 bytes.
    std::string bytes(62, '\0');
    bytes += std::string("\0\x02\0\x02", 4) + std::string(8, '\0') + std::string("\0\x01\x02\x03", 4);
    return bytes;
}

} // namespace

// Each case builds its own fake dialogs, launcher and window instead of sharing one, because
// several need to control or repeat the first showing. The fakes are declared before the window,
// so they outlive it and can still be used while it is destroyed.
class EntriesTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // Opens ART\\X.FRM of an archive that also holds `others` in the image
    // viewer, through the window's own Open; none when it did not open.
    TFrmForm *openFrame(TForm1 &form, FakeDialogs &dialogs, const QString &name, std::vector<TestRecord> others)
    {
        // The list is taken by value so that the frame can be put in front of it, which makes it
        // the archive's first entry.
        others.insert(others.begin(), {"ART\\X.FRM", frmBody()});
        writeArchive(m_dir.filePath(name), others);
        if (!openInWindow(form, dialogs, m_dir.filePath(name)))
            return nullptr;
        // The list shows one folder at a time, so the folder has to be chosen before its item can
        // be selected by caption.
        selectFolder(form, "ART\\");
        selectItems(form, {"X.FRM"});
        // The viewer is looked up straight after the trigger, so the command has to finish opening
        // it before it returns. It is a child of the window, which is why findChild reaches it.
        action(form, "Open2")->trigger();
        return form.findChild<TFrmForm *>();
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void startupDialogGreetsOnceAndItsTabChoosesTheCommand()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        bool seen = false;
        // All the answers are queued before the window is shown: the dialog comes up on a paint,
        // and the command it starts asks its own questions at once, with no chance for the case to
        // step in.
        dialogs.dialogScripts.push_back(startupChoosing(1, seen));
        // The name is given without an extension. The last check expects fresh.dat, so the New
        // command has to add it.
        dialogs.saveFileAnswers.push_back(m_dir.filePath("fresh"));
        dialogs.messageAnswers.push_back(QMessageBox::No); // no default folders
        TForm1 form(dialogs, launcher);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The dialog is opened by the event loop and not by show(), so the flag is polled while
        // events run.
        QTRY_VERIFY(seen);
        // Repainting, minimizing and restoring give the window further chances to paint, and the
        // short wait delivers queued events. The dialog count must still be one afterwards.
        for (int i = 0; i < 3; ++i) {
            form.repaint();
            form.showMinimized();
            form.showNormal();
            QTest::qWait(10);
        }
        QCOMPARE(dialogs.dialogsShown, 1);
        QVERIFY(form.StartupShown);
        // The "New" tab ran the New command.
        QVERIFY(form.session().isOpen());
        QCOMPARE(QString::fromStdString(form.session().archive()->FileName()), m_dir.filePath("fresh.dat"));
    }

    void openTabRunsOpenAndCancelLeavesTheEmptyWindow()
    {
        writeArchive(m_dir.filePath("old.dat"), namedRecords({"A.TXT"}));
        {
            FakeDialogs dialogs;
            FakeLauncher launcher;
            bool seen = false;
            dialogs.dialogScripts.push_back(startupChoosing(0, seen));
            dialogs.openFileAnswers.push_back(m_dir.filePath("old.dat"));
            TForm1 form(dialogs, launcher);
            form.show();
            QTRY_VERIFY(seen);
            QVERIFY(form.session().isOpen());
            // One recorded filter means that a file was asked for once. The cancelled run below
            // expects none.
            QCOMPARE(dialogs.fileFilters.size(), 1);
        }
        // A second window in the same process greets again, so the greeting is once for a window.
        // New fakes start their counts from zero.
        FakeDialogs dialogs;
        FakeLauncher launcher;
        TForm1 form(dialogs, launcher);
        form.show();
        QTRY_COMPARE(dialogs.dialogsShown, 1);
        QCOMPARE(dialogs.unanswered, 1); // no script: the dialog was cancelled
        QVERIFY(!form.session().isOpen());
        QVERIFY(dialogs.fileFilters.isEmpty());
    }

    void aboutShowsTheSameSevenLinesFromToolbarAndMenu()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        // The window is not shown in this case, so no first paint brings up the startup dialog,
        // which would use up the script meant for the toolbar's About box.
        TForm1 form(dialogs, launcher);
        QStringList fromToolbar;
        QStringList fromMenu;
        dialogs.dialogScripts.push_back(readAboutLines(fromToolbar));
        dialogs.dialogScripts.push_back(readAboutLines(fromMenu));
        action(form, "ToolButton15")->trigger();
        action(form, "About1")->trigger();
        QCOMPARE(dialogs.dialogsShown, 2);
        QCOMPARE(fromToolbar.size(), 7);
        // Comparing the whole lists also catches lines that differ in text or order, which two
        // equal counts would miss.
        QCOMPARE(fromMenu, fromToolbar);
        QVERIFY(fromToolbar.first().startsWith(QStringLiteral("Fallout 2 Crateview   ver. ")));
    }

    void openingExtractsTheSelectionAndOpensTheLastEntry()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        TForm1 form(dialogs, launcher);
        // Marking the greeting as done keeps the startup dialog from appearing in the middle of
        // the case and taking part in its dialogs.
        form.StartupShown = true;
        writeArchive(m_dir.filePath("three.dat"),
            {{"FIRST.DOC", "one"}, {"ART\\X.FRM", frmBody()}, {"SECOND.DOC", "two"}, {"LAST.DOC", "three"}});
        QVERIFY(openInWindow(form, dialogs, m_dir.filePath("three.dat")));
        // The captions are given out of order on purpose. LAST.DOC is named first but stands
        // lowest in the list, so opening it shows that the list's order decides and not the order
        // of selecting.
        selectItems(form, {"LAST.DOC", "FIRST.DOC", "SECOND.DOC"});
        action(form, "Open2")->trigger();

        const QString temp = QString::fromStdString(form.TempFolder);
        // The single path shows that the other two entries are only extracted; the loop below
        // checks that their files are there.
        QCOMPARE(launcher.paths, QStringList{temp + "/LAST.DOC"});
        for (const char *name : {"FIRST.DOC", "SECOND.DOC", "LAST.DOC"})
            QVERIFY2(QFile::exists(temp + "/" + name), name);
        QCOMPARE(dialogs.errors(), QStringList{});
    }

    void theLowerCasedNameChoosesTheViewer_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("opened");
        QTest::newRow("image") << "ART\\INTRFACE\\X.FRM"
                               << "frm";
        QTest::newRow("text") << "TEXT\\ENGLISH\\GAME\\Y.MSG"
                              << "msg";
        // The mixed-case extension fails this row if the name is compared without lowering its
        // case first.
        QTest::newRow("text type") << "DATA\\Z.Txt"
                                   << "text";
        QTest::newRow("other") << "DATA\\Z.Doc"
                               << "program";
    }

    void theLowerCasedNameChoosesTheViewer()
    {
        QFETCH(QString, entry);
        QFETCH(QString, opened);
        FakeDialogs dialogs;
        FakeLauncher launcher;
        TForm1 form(dialogs, launcher);
        form.StartupShown = true;
        const std::string name = entry.toStdString();
        writeArchive(m_dir.filePath("one.dat"), {{name, opened == "frm" ? frmBody() : "{1}{}{Hello.}\n"}});
        QVERIFY(openInWindow(form, dialogs, m_dir.filePath("one.dat")));
        const auto slash = name.rfind('\\');
        selectFolder(form, name.substr(0, slash + 1));
        const QString caption = QString::fromStdString(name.substr(slash + 1));
        selectItems(form, {caption});
        // The list menu's "Open" runs the same command as a double-click.
        action(form, "Open2")->trigger();

        // Exactly one of these four counts is 1 in each row, so an entry that opened in two places
        // would fail as well as one that opened in none.
        QCOMPARE(form.findChildren<TFrmForm *>().size(), opened == "frm" ? 1 : 0);
        QCOMPARE(form.findChildren<TfrmMsg *>().size(), opened == "msg" ? 1 : 0);
        QCOMPARE(form.findChildren<TTextForm *>().size(), opened == "text" ? 1 : 0);
        QCOMPARE(launcher.paths.size(), opened == "program" ? 1 : 0);
        // The viewers are children of the window and would go with it; deleting them here ends
        // them while the window is still whole.
        qDeleteAll(form.findChildren<TFrmForm *>());
        qDeleteAll(form.findChildren<TfrmMsg *>());
        qDeleteAll(form.findChildren<TTextForm *>());
    }

    void theViewersEncodingOutlivesTheRun()
    {
        // "Привет" in CP866.
        writeArchive(m_dir.filePath("texts.dat"),
            {{"Y.MSG", "{1}{}{\x8F\xE0\xA8\xA2\xA5\xE2}\n"}, {"Z.TXT", "\x8F\xE0\xA8\xA2\xA5\xE2"}});
        FakeDialogs dialogs;
        FakeLauncher launcher;
        const auto openEntry = [&](TForm1 &form, const QString &name) {
            form.StartupShown = true;
            selectItems(form, {name});
            action(form, "Open2")->trigger();
        };
        {
            // This window is destroyed at the end of the block, so the one made later can know the
            // encoding only from what was kept outside the window.
            TForm1 first(dialogs, launcher);
            QVERIFY(openInWindow(first, dialogs, m_dir.filePath("texts.dat")));
            openEntry(first, "Y.MSG");
            auto *viewer = first.findChild<TfrmMsg *>();
            QVERIFY(viewer);
            // Nothing kept yet: the first table.
            QCOMPARE(viewer->ComboBox1->currentText(), QStringLiteral("Levaja"));
            viewer->ComboBox1->setCurrentText(QStringLiteral("CP866"));
        }
        // The next run's viewers, of both kinds, start with that choice.
        TForm1 next(dialogs, launcher);
        QVERIFY(openInWindow(next, dialogs, m_dir.filePath("texts.dat")));
        openEntry(next, "Y.MSG");
        auto *viewer = next.findChild<TfrmMsg *>();
        QVERIFY(viewer);
        QCOMPARE(viewer->ComboBox1->currentText(), QStringLiteral("CP866"));
        // Column 2 is the third brace group of the message. Its six CP866 bytes must come back as
        // six letters.
        QCOMPARE(viewer->ListView1->topLevelItem(0)->text(2), QString::fromUtf8("Привет"));
        openEntry(next, "Z.TXT");
        auto *text = next.findChild<TTextForm *>();
        QVERIFY(text);
        // The text viewer has a list of its own, yet it must start from the choice made in the
        // message viewer.
        QCOMPARE(text->EncodingList->currentText(), QStringLiteral("CP866"));
        QCOMPARE(text->TextView->toPlainText(), QString::fromUtf8("Привет"));
    }

    void imageViewerOffersTheOpenArchivesPalettes()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        TForm1 form(dialogs, launcher);
        form.StartupShown = true;
        // Every entry of the palette is (16, 32, 48) in 6 bits.
        std::string pal;
        // Three bytes for each of 256 colours make a palette of 768 bytes.
        for (int i = 0; i < 256; ++i)
            pal += std::string{'\x10', '\x20', '\x30'};
        TFrmForm *viewer = openFrame(form, dialogs, "pal.dat", {{"COLOR.PAL", pal}});
        QVERIFY(viewer);
        QCOMPARE(viewer->PaletteList->itemText(1), QStringLiteral("COLOR.PAL"));

        // The signal is emitted by hand because setting the index from code does not emit
        // activated, which Qt keeps for a choice made by the user.
        emit viewer->PaletteList->activated(1);
        // Each 6-bit value is multiplied by four: 16, 32 and 48 become 64, 128 and 192.
        QCOMPARE(viewer->ShownFrame().color(2), qRgb(64, 128, 192));
        QCOMPARE(dialogs.errors(), QStringList{});
        delete viewer;
    }

    // A palette is read as every command is: what its extraction left alone
    // is said then, not by the next command.
    void aPaletteTheArchiveCannotGiveIsNamedAtOnce()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        TForm1 form(dialogs, launcher);
        form.StartupShown = true;
        // The name climbs out of the output folder, which is why its extraction is refused. The
        // body has the full 768 bytes, so its size cannot be what stops it.
        TFrmForm *viewer
            = openFrame(form, dialogs, "badpal.dat", {{"..\\OUT.PAL", std::string(768, '\x10')}, {"GOOD.TXT", "fine"}});
        QVERIFY(viewer);
        QCOMPARE(viewer->PaletteList->itemText(1), QStringLiteral("..\\OUT.PAL"));

        emit viewer->PaletteList->activated(1);
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QVERIFY(dialogs.messages.front().text.contains(QStringLiteral("..\\OUT.PAL")));

        // openFrame left the window in the ART folder, while GOOD.TXT is at the root.
        selectFolder(form, "");
        selectItems(form, {"GOOD.TXT"});
        dialogs.folderAnswers.push_back(m_dir.filePath("goodout"));
        action(form, "Extractto1")->trigger();
        QVERIFY(QFile::exists(m_dir.filePath("goodout/GOOD.TXT")));
        // Still one message: the ordinary extraction did not repeat the complaint about the
        // palette.
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        delete viewer;
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the generated .moc has to be included
// after it for its slots to be found and linked.
CRATEVIEW_TEST_MAIN(EntriesTest)
#include "tst_entries.moc"
