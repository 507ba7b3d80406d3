// The progress dialog of extraction and import: what it shows and how often
// it draws, its Cancel, the "Replace?" question, and the main window that
// takes no commands while a run is going on.

#include "fakedialogs.h"
#include "forms/dialogs/extract.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "forms/session/progresshost.h"
#include "forms/widgets/copyanimation.h"
#include "platform/desktop/messageboxes.h"
#include "testarchives.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <memory>

namespace {

// Looks a part up by type and object name. It gives null for a missing dialog as well as a missing
// part, so it can be called when no run is going on.
template <typename Part> Part *partOf(QWidget *dialog, const char *name)
{
    return dialog ? dialog->findChild<Part *>(QString::fromLatin1(name)) : nullptr;
}

// Records the text of a label each time it is painted.
class PaintRecorder : public QObject
{
public:
    // Watches the label from outside through an event filter. The texts are kept in the recorder,
    // so they can still be read when the dialog is gone.
    explicit PaintRecorder(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    QStringList painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << m_label->text();
        // False lets the event go on to the label; true would swallow it and the label would not
        // be painted.
        return false;
    }

private:
    QLabel *m_label;
};

} // namespace

// The tests come in two kinds. Those on a StandaloneHost drive the progress host directly and move
// its clock, while the others start real extractions and imports in the main window that
// WindowFixture opens anew for each test.
class ProgressTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // A host of its own, with a clock the test moves by hand.
    struct StandaloneHost {
        // The order of the members matters. The host is given the owner, the dialogs and functions
        // that use the clock and the counter, so it is declared last: it is made after them and
        // destroyed before them.
        QWidget owner;
        FakeDialogs dialogs;
        std::int64_t now = 1000;
        // Counts calls of the host's cancel function, so a click that was answered with No leaves
        // it at 0.
        int cancels = 0;
        ProgressHost host{owner, dialogs, [this] { ++cancels; }, "/tmp/private",
            [this] {
                return now;
            }};

        // Null outside a run, as the dialog lives only from beginProgress() to endProgress().
        TExtractForm *dialog() const { return host.progress(); }
        QLabel *label(const char *name) const { return partOf<QLabel>(dialog(), name); }
        QProgressBar *bar() const { return partOf<QProgressBar>(dialog(), "ProgressBar1"); }
        QPushButton *cancel() const { return partOf<QPushButton>(dialog(), "Button1"); }
    };

    TExtractForm *progress() const { return progressDialog(*m_form); }

    void clickCancel() const { partOf<QPushButton>(progress(), "Button1")->click(); }

    // Runs `action` once, inside the first message pump of the next run.
    void duringTheRun(std::function<void()> action) { QTimer::singleShot(0, m_form.get(), std::move(action)); }

    // The archive gets one record more than `files`: "dir\sub.txt" comes first, so it is the first
    // entry a run handles, and the list shows a folder besides the files.
    void openArchive(int files)
    {
        std::vector<std::string> names{"dir\\sub.txt"};
        for (int i = 0; i < files; ++i)
            names.push_back("f" + std::to_string(i) + ".txt");
        writeArchive(path("a.dat"), namedRecords(names));
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("a.dat")));
    }

    // Counts files directly in the folder and not those below it, so the record in "dir" is left
    // out.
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
        StandaloneHost run;
        run.host.beginProgress();
        TExtractForm *dialog = run.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), &run.owner);
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QCOMPARE(dialog->size(), QSize(344, 142));
        QCOMPARE(dialog->windowTitle(), QString());
        QCOMPARE(run.label("Label1")->text(), QString());
        QCOMPARE(run.label("Label2")->text(), QString());
        // The bar has this maximum until a run sets a range of its own.
        QCOMPARE(run.bar()->maximum(), 26);
        QCOMPARE(run.cancel()->text(), QStringLiteral("&Cancel"));

        auto *animation = partOf<CopyAnimation>(dialog, "Animate1");
        const int frame = animation->frame();
        // Keeps the event loop going until the picture has moved on, which shows that the
        // animation runs without being started by the test.
        QTRY_VERIFY(animation->frame() != frame);

        // The dialog refuses to close, and only the host can take it away. endProgress() does so
        // even after this refusal.
        QVERIFY(!dialog->close());
        QVERIFY(dialog->isVisible());
        run.host.endProgress();
        QVERIFY(!run.dialog());
    }

    void showsWhatTheEngineWrites()
    {
        StandaloneHost run;
        ArchiveHost &host = run.host;
        host.beginProgress();
        host.setCaption("Import file(s)");
        QCOMPARE(run.dialog()->windowTitle(), QStringLiteral("Import file(s)"));
        // Maximum 10 and 4 for each step, so the positions are 4, then 8, then 12, which is beyond
        // the maximum and becomes 0, not 2.
        host.setProgressRange(10, 4);
        QList<int> positions;
        for (int i = 0; i < 3; ++i) {
            host.stepProgress();
            // Without moving the clock nothing would be redrawn and the bar would keep its old
            // value. The step is only noted, and the setStatus() call after it draws both.
            run.now += ProgressHost::RepaintInterval;
            host.setStatus("/data/a.txt [40%]");
            positions << run.bar()->value();
        }
        // Past its maximum the bar starts again.
        QCOMPARE(positions, QList<int>({4, 8, 0}));
        host.setRemaining("3 item(s) remaining");
        run.now += ProgressHost::RepaintInterval;
        // setRemaining() came before the interval had passed, so this call, made after it, is the
        // one that brings the waiting text to the label.
        host.stepProgress();
        QCOMPARE(run.label("Label1")->text(), QStringLiteral("/data/a.txt [40%]"));
        QCOMPARE(run.label("Label2")->text(), QStringLiteral("3 item(s) remaining"));
        QCOMPARE(run.bar()->maximum(), 10);
        QCOMPARE(host.tempFolder(), std::string("/tmp/private"));
        host.endProgress();
    }

    void drawsAtMostOncePerIntervalAndAlwaysTheLastState()
    {
        StandaloneHost run;
        ArchiveHost &host = run.host;
        host.beginProgress();
        // A window that is not on screen yet gets no paint events. The recorder is added only
        // afterwards, so the first painting of the empty label is not in its list.
        QVERIFY(QTest::qWaitForWindowExposed(run.dialog()));
        PaintRecorder label1(run.label("Label1"));
        // The clock moves 2 for each file, so file 20 is written at 40 after the start, file 40 at
        // 80, and so on. File 0 is not drawn, as no time has passed since the dialog came up.
        for (int file = 0; file < 100; ++file) {
            host.setStatus("file " + std::to_string(file));
            host.stepProgress();
            run.now += 2; // fifty files in each interval
        }
        // Drawn at once when an interval has passed, never in between.
        QCOMPARE(label1.painted, QStringList({"file 20", "file 40", "file 60", "file 80"}));
        // Texts that came too early are kept by the host and do not reach the label, which still
        // holds the last one drawn although file 99 was written.
        QCOMPARE(run.label("Label1")->text(), QStringLiteral("file 80"));

        // What the run wrote last is on screen before the dialog goes.
        host.setStatus("Updating inforamtion ...");
        host.endProgress();
        QCOMPARE(label1.painted.last(), QStringLiteral("Updating inforamtion ..."));
    }

    void thePumpRunsAtOnceThenAtMostOncePerInterval()
    {
        StandaloneHost run;
        ArchiveHost &host = run.host;
        host.beginProgress();
        // Each posted timer adds one when it fires, and it can fire only while events are handled,
        // so the count tells how many pumps really ran.
        int handled = 0;
        auto post = [&handled] {
            QTimer::singleShot(0, [&handled] { ++handled; });
        };
        post();
        host.processMessages(); // the run's first pump
        QCOMPARE(handled, 1);
        post();
        // One short of the interval, so the call returns without handling events and the timer
        // stays queued. The next unit of time lets the same timer through.
        run.now += ProgressHost::PumpInterval - 1;
        host.processMessages();
        QCOMPARE(handled, 1);
        run.now += 1;
        host.processMessages();
        QCOMPARE(handled, 2);
        // Each run starts with a pump.
        host.endProgress();
        // The clock has not moved since the last pump. The new run still pumps at once, so the
        // time of the last pump must not be carried over from one run to the next.
        host.beginProgress();
        post();
        host.processMessages();
        QCOMPARE(handled, 3);
        host.endProgress();
    }

    void cancelAsksAboveTheDialogFirst()
    {
        StandaloneHost run;
        run.host.beginProgress();
        // Answers are used up in order: No for the click, Yes for the Esc key.
        run.dialogs.messageAnswers = {QMessageBox::No, QMessageBox::Yes};
        run.cancel()->click();
        QCOMPARE(run.cancels, 0);
        QVERIFY(run.dialogs.messages.back() == desktop::areYouSureBox());
        // Owned by the progress dialog, so it stacks above it instead of hiding behind it.
        QCOMPARE(run.dialogs.messageParents.back(), run.dialog());
        // Esc is the Cancel button.
        QTest::keyClick(run.dialog(), Qt::Key_Escape);
        QCOMPARE(run.cancels, 1);
        QCOMPARE(run.dialogs.messages.size(), std::size_t(2));
        // A confirmed cancel only reports the wish. The dialog stays until the run itself ends it.
        QVERIFY(run.dialog()->isVisible());
        run.host.endProgress();
    }

    void aConfirmedCancelStopsAnExtractionAfterTheCurrentEntry()
    {
        openArchive(6);
        const QString destination = path("out");
        QDir().mkpath(destination);

        m_dialogs->folderAnswers.push_back(destination);
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        // Has to be queued before the command is triggered: trigger() returns only when the
        // extraction is over, and the click must fall inside it.
        duringTheRun([this] { clickCancel(); });
        action(*m_form, "Extra1")->trigger();
        // After a No the run goes to its end: six files here and the seventh record in the
        // sub-folder.
        QCOMPARE(extractedFiles(destination), 6);

        // Emptied so that the next count shows only what the cancelled run wrote, and so that no
        // question about replacing takes the answer meant for Cancel.
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        m_dialogs->folderAnswers.push_back(destination);
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        duringTheRun([this] { clickCancel(); });
        action(*m_form, "Extra1")->trigger();
        // The first record is in a sub-folder; it is written, then the run stops.
        QCOMPARE(extractedFiles(destination), 0);
        QCOMPARE(extractedFiles(destination + "/dir"), 1);
        QVERIFY(!progress());
        QCOMPARE(m_dialogs->errors(), QStringList());

        // The next run starts with the flag cleared; the files already there are replaced.
        m_dialogs->folderAnswers.push_back(destination);
        // "dir\sub.txt" is left from the cancelled run, so the question does come up. Without this
        // answer the run could not go on to the six other files.
        m_dialogs->messageAnswers.push_back(QMessageBox::YesToAll);
        action(*m_form, "Extra1")->trigger();
        QCOMPARE(extractedFiles(destination), 6);
    }

    void aConfirmedCancelKeepsTheImportedFiles()
    {
        // The archive starts with a single record, the one in "dir".
        openArchive(0);
        QStringList picked;
        for (int i = 0; i < 5; ++i) {
            writeFile(path(QStringLiteral("in%1.txt").arg(i)), "data");
            picked << path(QStringLiteral("in%1.txt").arg(i));
        }
        m_dialogs->openFilesAnswers.push_back(picked);
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        duringTheRun([this] { clickCancel(); });
        action(*m_form, "Selectedfiles1")->trigger();
        // Cancelled after the first file: the one that follows the click is still added.
        QCOMPARE(m_form->session().archive()->FileCount(), 3u);
        // The folder "dir" and the two imported files. That is three here as well, though the file
        // count above reached three by counting the record inside the folder.
        QCOMPARE(listCaptions(*m_form).size(), 3);
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void replacingAFileOnDiskAsksFirst_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("contents"); // of A, B, C, D afterwards: n new, o old

        using B = QMessageBox;
        // One answer for each file, so A and C become new while B and D stay old.
        QTest::newRow("yes, no, yes, no") << QList<int>{B::Yes, B::No, B::Yes, B::No} << 4 << "nono";
        QTest::newRow("no, then yes to all") << QList<int>{B::No, B::YesToAll} << 2 << "onnn";
        // "No to all" holds for every file after it, not only the next one.
        QTest::newRow("yes, then no to all") << QList<int>{B::Yes, B::NoToAll} << 2 << "nooo";
        // Cancel on B leaves B alone and ends the run, so C and D are neither asked about nor
        // replaced.
        QTest::newRow("cancel stops the run") << QList<int>{B::Yes, B::Cancel} << 2 << "nooo";
        // A box closed without a button must not count as consent: A keeps its old content and
        // nothing more is asked.
        QTest::newRow("closing the box cancels") << QList<int>{B::NoButton} << 1 << "oooo";
    }

    void replacingAFileOnDiskAsksFirst()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, asked);
        QFETCH(QString, contents);
        writeArchive(path("r.dat"), {{"A.TXT", "new"}, {"B.TXT", "new"}, {"C.TXT", "new"}, {"D.TXT", "new"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("r.dat")));
        const QString destination = path("edited");
        QDir().mkpath(destination);
        for (const char *name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
            writeFile(destination + "/" + name, "old");

        for (const int answer : answers)
            m_dialogs->messageAnswers.push_back(static_cast<QMessageBox::StandardButton>(answer));
        QStringList parentsWereTheDialog;
        // Runs while the box is up. The parent has to be compared then, because the progress
        // dialog no longer exists when the command returns.
        m_dialogs->duringMessage = [this, &parentsWereTheDialog] {
            parentsWereTheDialog << (m_dialogs->messageParents.back() == progress() ? "yes" : "no");
        };
        m_dialogs->folderAnswers.push_back(destination);
        action(*m_form, "Extra1")->trigger();

        QCOMPARE(int(m_dialogs->messages.size()), asked);
        QCOMPARE(m_dialogs->messages.front(), desktop::replaceBox(destination + "/A.TXT"));
        // One "yes" for each question asked, so every box was owned by the dialog, not just the
        // first.
        QCOMPARE(parentsWereTheDialog, QStringList(asked, "yes"));
        QString found;
        for (const char *name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
            found += fileBytes(destination + "/" + name) == "new" ? 'n' : 'o';
        QCOMPARE(found, contents);
        QCOMPARE(m_dialogs->errors(), QStringList());
    }

    void viewingCopiesAreReplacedWithoutAQuestion()
    {
        // A type with no window of its own goes to the desktop's program.
        writeArchive(path("v.dat"), {{"A.DOC", "new"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, path("v.dat")));
        selectItems(*m_form, {"A.DOC"});
        const qsizetype opened = m_launcher.paths.size();
        action(*m_form, "Open2")->trigger();
        // The second opening meets the copy that the first one left on disk, which in an
        // extraction would bring up the "Replace?" question.
        action(*m_form, "Open2")->trigger();
        QCOMPARE(m_dialogs->messages.size(), std::size_t(0));
        QCOMPARE(m_launcher.paths.size(), opened + 2);
    }

    void theMainWindowTakesNoCommandsDuringARun()
    {
        openArchive(3);
        // Gives the "extract selected" key something to work on, so that a blocked command and one
        // with nothing to do cannot be mixed up.
        selectItems(*m_form, {"dir"});
        const QString destination = path("blocked");
        QDir().mkpath(destination);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

        // The same input is used twice, during the run and after it. The second use proves that
        // the keys and clicks do reach their targets, so their silence in the first means
        // something. Closing comes last, as nothing could follow it.
        auto tryEveryWayIn = [this] {
            // The progress dialog may hold the activation, and keys sent to an inactive window
            // might be ignored for that reason alone.
            QApplication::setActiveWindow(m_form.get());
            QTest::keyClick(m_form.get(), Qt::Key_X, Qt::ShiftModifier); // extract selected
            QTest::keyClick(m_form.get(), Qt::Key_S, Qt::ControlModifier); // import files
            action(*m_form, "FromotherDATfile1")->trigger(); // import another archive
            QListView *list = listView(*m_form)->iconView();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                list->visualRect(listView(*m_form)->model()->index(0, 0)).center()); // enter "dir"
            auto *toolBar = m_form->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
            QTest::mouseClick(toolBar->widgetForAction(action(*m_form, "ToolButton1")), Qt::LeftButton);
            m_form->close();
        };

        m_dialogs->folderAnswers.push_back(destination);
        // No lets the run go on to its normal end, so the checks below see a finished extraction
        // and not a cancelled one.
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        duringTheRun([this, tryEveryWayIn] {
            QVERIFY(m_form->session().running());
            tryEveryWayIn();
            // The progress dialog's Cancel is the one live control.
            clickCancel();
        });
        action(*m_form, "Extra1")->trigger();

        // The one folder question is that of the extraction itself; the key pressed during the run
        // added none.
        QCOMPARE(m_dialogs->folderTitles.size(), 1);
        QCOMPARE(m_dialogs->fileFilters.size(), 1); // the open dialog that opened the archive
        QCOMPARE(m_dialogs->messages.size(), std::size_t(1)); // "Are You sure ?"
        QVERIFY(m_form->isVisible());
        QVERIFY(m_form->session().isOpen());
        // An empty path is the top of the archive, so the double click did not enter "dir".
        QCOMPARE(m_form->CurrentFolderPath(), std::string());
        QVERIFY(!m_form->session().running());

        // Once the run is over the same input acts again.
        m_dialogs->folderAnswers.push_back(QString());
        tryEveryWayIn();
        // The extraction asked once and the key now asks again. The empty answer given above ends
        // that command without a new run, and the close() that follows takes effect.
        QVERIFY(m_dialogs->folderTitles.size() >= 2);
        QVERIFY(!m_form->isVisible());
    }
};

CRATEVIEW_TEST_MAIN(ProgressTest)
#include "tst_progress.moc"
