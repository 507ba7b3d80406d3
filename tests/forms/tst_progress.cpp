// The progress dialog of extraction and import, its Cancel, and the main
// window that takes no commands while a run is going on.

#include "fakedialogs.h"
#include "forms/copyanimation.h"
#include "forms/extract.h"
#include "forms/mainform.h"
#include "forms/progresshost.h"
#include "platform/desktop/messageboxes.h"
#include "testarchives.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

class ProgressTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    TExtractForm *progress() const { return m_form->Host->progress(); }

    // Runs `action` once, inside the first message pump of the next run.
    void duringTheRun(std::function<void()> action) { QTimer::singleShot(0, m_form.get(), std::move(action)); }

    void openArchive(int files)
    {
        std::vector<std::string> names{"dir\\sub.txt"};
        for (int i = 0; i < files; ++i)
            names.push_back("f" + std::to_string(i) + ".txt");
        writeArchive(path("a.dat"), namedRecords(names));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("a.dat")));
    }

    int extractedFiles(const QString &folder) const
    {
        return static_cast<int>(QDir(folder).entryList(QDir::Files).size());
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void theDialogCannotBeClosedFromItsFrame()
    {
        ArchiveHost &host = *m_form->Host;
        host.beginProgress();
        TExtractForm *dialog = progress();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), m_form.get());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QCOMPARE(dialog->size(), QSize(344, 142));
        QCOMPARE(dialog->windowTitle(), QString());
        QCOMPARE(dialog->Label1->text(), QString());
        QCOMPARE(dialog->Label2->text(), QString());
        QCOMPARE(dialog->ProgressBar1->maximum(), 26);
        QCOMPARE(dialog->Button1->text(), QStringLiteral("&Cancel"));

        const int frame = dialog->Animate1->frame();
        QTRY_VERIFY(dialog->Animate1->frame() != frame);

        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        host.endProgress();
        QVERIFY(!progress());
    }

    void showsWhatTheEngineWrites()
    {
        ArchiveHost &host = *m_form->Host;
        host.beginProgress();
        host.setCaption("Import file(s)");
        host.setStatus("/data/a.txt [40%]");
        host.setRemaining("3 item(s) remaining");
        host.setProgressRange(10, 4);
        QCOMPARE(progress()->windowTitle(), QStringLiteral("Import file(s)"));
        QCOMPARE(progress()->Label1->text(), QStringLiteral("/data/a.txt [40%]"));
        QCOMPARE(progress()->Label2->text(), QStringLiteral("3 item(s) remaining"));
        QList<int> positions;
        for (int i = 0; i < 3; ++i) {
            host.stepProgress();
            positions << progress()->ProgressBar1->value();
        }
        // Past its maximum the bar starts again.
        QCOMPARE(positions, QList<int>({4, 8, 0}));
        QCOMPARE(host.tempFolder(), m_form->TempFolder);
        host.showError("Fatal error.");
        QCOMPARE(m_dialogs->errors(), QStringList{"Fatal error."});
        host.endProgress();
    }

    void cancelAsksFirst()
    {
        openArchive(1);
        ArchiveHost &host = *m_form->Host;
        host.beginProgress();
        m_dialogs->messageAnswers = {QMessageBox::No, QMessageBox::Yes};
        progress()->Button1->click();
        QVERIFY(!m_form->Archive->CancelRequested());
        QVERIFY(m_dialogs->messages.back() == desktop::areYouSureBox());
        QCOMPARE(m_dialogs->messageParents.back(), nullptr);
        // Esc is the Cancel button.
        QTest::keyClick(progress(), Qt::Key_Escape);
        QVERIFY(m_form->Archive->CancelRequested());
        QCOMPARE(m_dialogs->messages.size(), std::size_t(2));
        QVERIFY(progress()->isVisible());
        host.endProgress();
    }

    void aConfirmedCancelStopsAnExtractionAfterTheCurrentEntry()
    {
        openArchive(6);
        const QString destination = path("out");
        QDir().mkpath(destination);

        m_dialogs->folderAnswers.push_back(destination);
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        duringTheRun([this] { progress()->Button1->click(); });
        m_form->Extra1->trigger();
        QCOMPARE(extractedFiles(destination), 6);

        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        m_dialogs->folderAnswers.push_back(destination);
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        duringTheRun([this] { progress()->Button1->click(); });
        m_form->Extra1->trigger();
        // The first record is in a sub-folder; it is written, then the run stops.
        QCOMPARE(extractedFiles(destination), 0);
        QCOMPARE(extractedFiles(destination + "/dir"), 1);
        QVERIFY(!progress());
        QCOMPARE(m_dialogs->errors(), QStringList());

        // The next run starts with the flag cleared.
        m_dialogs->folderAnswers.push_back(destination);
        m_form->Extra1->trigger();
        QCOMPARE(extractedFiles(destination), 6);
    }

    void aConfirmedCancelKeepsTheImportedFiles()
    {
        openArchive(0);
        QStringList picked;
        for (int i = 0; i < 5; ++i) {
            writeFile(path(QStringLiteral("in%1.txt").arg(i)), "data");
            picked << path(QStringLiteral("in%1.txt").arg(i));
        }
        m_dialogs->openFilesAnswers.push_back(picked);
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        duringTheRun([this] { progress()->Button1->click(); });
        m_form->Selectedfiles1->trigger();
        // Cancelled after the first file: the one that follows the click is still added.
        QCOMPARE(m_form->Archive->FileCount(), 3u);
        QCOMPARE(listCaptions(*m_form).size(), 3);
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void theMainWindowTakesNoCommandsDuringARun()
    {
        openArchive(3);
        selectItems(*m_form, {"dir"});
        const QString destination = path("blocked");
        QDir().mkpath(destination);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

        auto tryEveryWayIn = [this] {
            QApplication::setActiveWindow(m_form.get());
            QTest::keyClick(m_form.get(), Qt::Key_X, Qt::ShiftModifier); // extract selected
            QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier); // import files
            QListView *list = m_form->ListView1->iconView();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                list->visualRect(m_form->ListView1->model()->index(0, 0)).center()); // enter "dir"
            QWidget *newButton = m_form->ToolBar1->widgetForAction(m_form->ToolButton1);
            QTest::mouseClick(newButton, Qt::LeftButton);
            m_form->close();
        };

        m_dialogs->folderAnswers.push_back(destination);
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        duringTheRun([this, tryEveryWayIn] {
            QVERIFY(m_form->engineRunning());
            tryEveryWayIn();
            // The progress dialog's Cancel is the one live control.
            progress()->Button1->click();
        });
        m_form->Extra1->trigger();

        QCOMPARE(m_dialogs->folderTitles.size(), 1);
        QCOMPARE(m_dialogs->fileFilters.size(), 1); // the open dialog that opened the archive
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1)); // "Are You sure ?"
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->Archive);
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
        QVERIFY(!m_form->engineRunning());

        // Once the run is over the same input acts again.
        m_dialogs->folderAnswers.push_back(QString());
        tryEveryWayIn();
        QVERIFY(m_dialogs->folderTitles.size() >= 2);
        QVERIFY(!m_form->isVisible());
    }
};

QTEST_MAIN(ProgressTest)
#include "tst_progress.moc"
