// The real answers to the program's questions: Qt's message boxes and file
// dialogs, set up as the program asks, worked here from a timer.

#include "platform/desktop/messageboxes.h"
#include "platform/desktop/qtuserdialogs.h"
#include "scratchfixture.h"
#include "windowtest.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `work` on the modal window once it is up.
void whenModalIsUp(std::function<void(QWidget *)> work)
{
    // The zero timeout fires only once an event loop runs, which here is the loop the blocking
    // dialog call starts. A test must therefore call this before it opens its dialog, or the call
    // would wait with nobody to answer it. `work` is captured by value because this function has
    // returned by then.
    QTimer::singleShot(0, [work] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        work(QApplication::activeModalWidget());
    });
}

} // namespace

// Each test arms the timer first and then makes the blocking call, so the checks on the open
// dialog run inside that call and the check on its answer runs after it.
class QtUserDialogsTest : public QObject, ScratchFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void messageBoxesLookAsAsked_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("answer");
        // `box` picks the request in the test below and `answer` is the button to click. Box 3 has
        // two rows because one request is tried with two answers.
        QTest::newRow("error") << 0 << int(QMessageBox::Ok);
        QTest::newRow("cancel question") << 1 << int(QMessageBox::Yes);
        QTest::newRow("default folders") << 2 << int(QMessageBox::No);
        QTest::newRow("replace, yes to all") << 3 << int(QMessageBox::YesToAll);
        QTest::newRow("replace, no to all") << 3 << int(QMessageBox::NoToAll);
    }

    void messageBoxesLookAsAsked()
    {
        QFETCH(int, box);
        QFETCH(int, answer);
        // Any number other than 0, 1 or 2 ends up at the replace box, so a new kind of box needs a
        // branch of its own here.
        const desktop::MessageRequest request = box == 0 ? desktop::errorBox(QStringLiteral("Fatal error."))
            : box == 1                                   ? desktop::areYouSureBox()
            : box == 2                                   ? desktop::createDefaultFoldersBox()
                                                         : desktop::replaceBox(QStringLiteral("/out/a.txt"));
        whenModalIsUp([request, answer](QWidget *shown) {
            auto *message = qobject_cast<QMessageBox *>(shown);
            QVERIFY(message);
            QCOMPARE(message->windowTitle(), request.title);
            QCOMPARE(message->text(), request.text);
            QCOMPARE(message->icon(), request.icon);
            QCOMPARE(message->standardButtons(), request.buttons);
            // defaultButton() gives a button object, so it is mapped back to its enum value before
            // the comparison.
            QCOMPARE(message->standardButton(message->defaultButton()), request.defaultButton);
            // The click ends the box's loop and lets message() return: in the last row NoToAll is
            // clicked and NoToAll must come back.
            message->button(static_cast<QMessageBox::StandardButton>(answer))->click();
        });
        desktop::QtUserDialogs dialogs;
        QCOMPARE(int(dialogs.message(nullptr, request)), answer);
    }

    void theOpenDialogStartsWhereAskedAndTakesANameThatDoesNotExist()
    {
        // Only the name is built; no such file is created, so the dialog has to accept a name with
        // nothing behind it.
        const QString typed = m_dir.filePath(QStringLiteral("not-there.dat"));
        whenModalIsUp([this, typed](QWidget *shown) {
            auto *dialog = qobject_cast<QFileDialog *>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->directory().absolutePath(), m_dir.path());
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(dialog->nameFilters(), QStringList{"Fallout2 Data File (*.dat)"});
            dialog->selectFile(typed);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // QFileDialog's own checks still run.
            static_cast<QDialog *>(dialog)->accept();
        });
        desktop::QtUserDialogs dialogs;
        QCOMPARE(dialogs.openFileName(nullptr, QStringLiteral("Fallout2 Data File (*.dat)"), m_dir.path()), typed);
    }

    void theFolderPickerStartsWhereAskedAndCanMakeAFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("picker"));
        QVERIFY(QDir().mkpath(folder));
        whenModalIsUp([folder](QWidget *shown) {
            auto *dialog = qobject_cast<QFileDialog *>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->directory().absolutePath(), folder);
            QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
            QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
            // Made directly on disk while the picker is open, so the folder chosen next did not
            // exist when the picker started.
            QVERIFY(QDir(folder).mkdir(QStringLiteral("made")));
            dialog->selectFile(folder + QStringLiteral("/made"));
            static_cast<QDialog *>(dialog)->accept();
        });
        desktop::QtUserDialogs dialogs;
        QCOMPARE(dialogs.existingFolder(nullptr, QStringLiteral("Pick"), folder), folder + QStringLiteral("/made"));
    }

    void aCancelledDialogAnswersNothing()
    {
        whenModalIsUp([](QWidget *shown) { qobject_cast<QDialog *>(shown)->reject(); });
        desktop::QtUserDialogs dialogs;
        // QString compares null and empty as equal, so either passes as no answer.
        QCOMPARE(dialogs.openFileName(nullptr, QStringLiteral("Any files (*)"), QString()), QString());
    }
};

CRATEVIEW_TEST_MAIN(QtUserDialogsTest)
#include "tst_qtuserdialogs.moc"
