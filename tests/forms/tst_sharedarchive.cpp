// The window shares the archive it shows: while it waits for the user it
// holds no lock, so a build script may write the archive; the window then
// reads it again where the user was, and a command started on a view that
// has gone stale acts on the archive as it is now, or refuses.

#include "fakedialogs.h"
#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "recordinghost.h"
#include "testarchives.h"
#include "testfiles.h"
#include "windowfixture.h"
#include "windowtest.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTest>

class SharedArchiveTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    // Another program's command on the archive, with a lock of its own.
    static std::string otherProgram(const QString &archive, const std::function<void(TDatFile &)> &command)
    {
        testsupport::RecordingHost host;
        TDatFile other(archive.toStdString(), 1, host);
        if (!other.ErrorPending())
            command(other);
        other.ShowError();
        return host.errorDetails.empty() ? std::string() : host.errorDetails.front();
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init() { openWindow(); }

    void cleanup() { closeWindow(); }

    void anotherProgramWritesWhileTheWindowShowsTheArchive()
    {
        const QString archive = path("shared.dat");
        writeArchive(archive, namedRecords({"art\\a.frm", "art\\b.frm", "art\\c.frm", "art\\d.frm", "top.txt"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, archive));
        selectFolder(*m_form, "art\\");
        selectItems(*m_form, {"b.frm", "d.frm"});

        // Nothing in the way of a writer, even after a command of the window's own.
        m_dialogs->folderAnswers.push_back(path("out"));
        action(*m_form, "Extractto1")->trigger();
        QVERIFY(QFile::exists(path("out/art/b.frm")));
        QCOMPARE(otherProgram(archive, [](TDatFile &other) { other.DeleteEntries({"art\\c.frm"}); }), std::string());

        // The window reads it again on its own, and the user stays where they were.
        QVERIFY(testsupport::waitFor([&] {
            QApplication::processEvents();
            return m_form->session().archive()->FileCount() == 4;
        }));
        QCOMPARE(listCaptions(*m_form), QStringList({"a.frm", "b.frm", "d.frm"}));
        QCOMPARE(m_form->CurrentFolderPath(), std::string("art\\"));
        QCOMPARE(listView(*m_form)->selectedRows(), std::vector<int>({1, 2}));
        QVERIFY(statusMessage(*m_form).contains("read again"));
        QVERIFY(m_dialogs->errors().isEmpty());
    }

    // No event reaches the window between the other program's write and the
    // command, so only the command's own look at the disk can tell.
    void aCommandOnAStaleViewActsOnTheArchiveAsItIsNow()
    {
        const QString archive = path("stale.dat");
        writeArchive(archive, namedRecords({"art\\a.frm", "art\\b.frm", "top.txt"}));
        QVERIFY(openInWindow(*m_form, *m_dialogs, archive));
        selectFolder(*m_form, "art\\");
        selectItems(*m_form, {"a.frm"});

        // Its items are gone: refused, said, and nothing written.
        QCOMPARE(otherProgram(archive, [](TDatFile &other) { other.DeleteEntries({"art\\a.frm"}); }), std::string());
        const QByteArray afterOther = fileBytes(archive);
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton8")->trigger();
        QCOMPARE(fileBytes(archive), afterOther);
        QCOMPARE(m_dialogs->messages.size(), std::size_t(2));
        QVERIFY(m_dialogs->messages.back().text.contains("art\\a.frm"));
        QCOMPARE(listCaptions(*m_form), QStringList({"b.frm"}));

        // Its items are still there: the command runs on the archive as it is now.
        selectItems(*m_form, {"b.frm"});
        const std::string newFile = path("in/new.frm").toStdString();
        testsupport::writeFile(newFile, "new");
        QCOMPARE(
            otherProgram(archive, [&](TDatFile &other) { other.ImportFiles({newFile}, "0", "art\\"); }), std::string());
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "ToolButton8")->trigger();
        QCOMPARE(listCaptions(*m_form), QStringList({"new.frm"}));
        QCOMPARE(m_form->session().archive()->FileCount(), 2u);
        QVERIFY(m_dialogs->errors().isEmpty());
    }
};

CRATEVIEW_TEST_MAIN(SharedArchiveTest)

#include "tst_sharedarchive.moc"
