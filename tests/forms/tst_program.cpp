// The program's run: the archive named on the command line, and what the
// program returns.

#include "app/program.h"
#include "fakedialogs.h"
#include "fakelauncher.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "scratchfixture.h"
#include "testarchives.h"
#include "windowtest.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <stdexcept>

namespace {

// Finds the window through Qt because runMainWindow() does not hand it out. It gives null when no
// main window exists, so it is of use only inside the loop function passed to that call.
TForm1 *mainWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TForm1 *>(window))
            return form;
    return nullptr;
}

} // namespace

class ProgramTest : public QObject, ScratchFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void theArgumentIsMadeAbsolute()
    {
        QCOMPARE(archiveArgument({"crateview"}), QString());
        QCOMPARE(archiveArgument({"crateview", "/games/master.dat"}), QStringLiteral("/games/master.dat"));
        // A relative name is resolved against the current folder, while an absolute one passes
        // through as it is.
        QCOMPARE(archiveArgument({"crateview", "patch.dat"}), QDir::current().absoluteFilePath("patch.dat"));
    }

    void anArchiveGivenOpensInsteadOfTheGreeting_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("shown");
        // "archive" is a marker, not the bytes of the file: on seeing it the test writes a real
        // archive with one record.
        QTest::newRow("an archive") << QByteArray("archive") << QStringList() << QStringList({"A.TXT"});
        QTest::newRow("no such file") << QByteArray() << QStringList({"Cannot open file."}) << QStringList();
        QTest::newRow("not an archive") << QByteArray(64, 'z') << QStringList({"This file not supported."})
                                        << QStringList();
    }

    void anArchiveGivenOpensInsteadOfTheGreeting()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, shown);
        const QString archive = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".dat");
        // Three cases: the marker gives a real archive, other bytes go to disk as they are, and a
        // null array leaves no file at all. Null and empty differ here, so the test asks isNull().
        if (content == "archive")
            writeArchive(archive, namedRecords({"A.TXT"}));
        else if (!content.isNull())
            writeFile(archive, content);

        FakeDialogs dialogs;
        FakeLauncher launcher;
        QStringList captions;
        bool open = false;
        // The function stands in for the event loop. Captions and the open state are copied out
        // inside it, while the window exists. A wait that runs out returns 2, which fails the
        // check on the result below.
        const int result = runMainWindow(dialogs, launcher, archive, [&] {
            TForm1 *form = mainWindow();
            if (!QTest::qWaitFor([&] { return form->session().isOpen() || !dialogs.messages.empty(); }))
                return 2;
            captions = listCaptions(*form);
            open = form->session().isOpen();
            return 0;
        });
        QCOMPARE(result, 0);
        // The table's text; the file and the reason follow on a line of their own.
        QStringList shownErrors;
        // Keeps the first line of each message, since what follows holds a path that changes with
        // the scratch folder.
        for (const QString &error : dialogs.errors())
            shownErrors << error.section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(shownErrors, errors);
        QCOMPARE(open, errors.isEmpty());
        QCOMPARE(captions, shown);
        // The archive took the startup dialog's place.
        QCOMPARE(dialogs.dialogsShown, 0);
    }

    void returnsWhatTheLoopReturnsOrOneAfterAnException()
    {
        FakeDialogs dialogs;
        FakeLauncher launcher;
        // Any value from the loop comes back unchanged, and a normal end shows no message.
        QCOMPARE(runMainWindow(dialogs, launcher, QString(), [] { return 3; }), 3);
        QCOMPARE(dialogs.messages.size(), std::size_t(0));

        // An exception from the loop must not leave runMainWindow(): its text goes into one
        // message box and the result is 1.
        const int result
            = runMainWindow(dialogs, launcher, QString(), []() -> int { throw std::runtime_error("out of luck"); });
        QCOMPARE(result, 1);
        QCOMPARE(dialogs.messages.size(), std::size_t(1));
        QCOMPARE(dialogs.messages.front().text, QStringLiteral("out of luck"));
    }
};

CRATEVIEW_TEST_MAIN(ProgramTest)
#include "tst_program.moc"
