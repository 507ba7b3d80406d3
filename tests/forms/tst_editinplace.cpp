// Editing an entry in place: the copy opens in another program, each save of
// it goes back into the archive (a fake editor here: the test writes the
// copy), a save waits for a command that runs, another program's change is
// never written over without asking, and closing says which copies are
// still watched.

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
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

const std::string Folder = "text\\english\\dialog\\";
const std::string Baiker = Folder + "BCBaiker.msg";

// The entry's bytes as another program reads them; empty when it has none.
QByteArray entryBytes(const QString &archive, const std::string &name)
{
    testsupport::RecordingHost host;
    TDatFile reader(archive.toStdString(), 1, host);
    const QTemporaryDir out;
    const DatResult done = reader.ExtractFiles({name}, out.path().toStdString());
    return done.lastPath.empty() ? QByteArray() : fileBytes(QString::fromStdString(done.lastPath));
}

// Another program's command on the archive, with a lock of its own.
void otherProgram(const QString &archive, const std::function<void(TDatFile &)> &command)
{
    testsupport::RecordingHost host;
    TDatFile other(archive.toStdString(), 1, host);
    QVERIFY(!other.ErrorPending());
    command(other);
    QVERIFY(!other.ErrorPending());
}

// Waits with the window's events running.
template <typename Condition> bool eventually(Condition condition)
{
    return testsupport::waitFor([&] {
        QApplication::processEvents();
        return condition();
    });
}

// Lets the watcher and the settle delay run their course.
void letSavesSettle()
{
    QTest::qWait(800);
}

// An editor that saves by writing a new file and renaming it over the old.
void saveByRename(const QString &copy, const QByteArray &content)
{
    writeFile(copy + QStringLiteral(".new"), content);
    QCOMPARE(
        std::rename(QFile::encodeName(copy + QStringLiteral(".new")).constData(), QFile::encodeName(copy).constData()),
        0);
}

} // namespace

class EditInPlaceTest : public QObject, WindowFixture
{
    Q_OBJECT

private:
    QString m_archive;

    // An archive with the dialogue file and a neighbour, open in the window
    // at the dialogue folder.
    void openDialogues()
    {
        m_archive = path("edit.dat");
        writeArchive(m_archive, {{Baiker, "{100}{}{old}"}, {Folder + "other.msg", "{1}{}{o}"}, {"art\\a.frm", "a"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, m_archive));
        selectFolder(*m_form, Folder);
    }

    // Opens the list's item `caption` for editing; the copy the editor got.
    QString edit(const QString &caption)
    {
        selectItems(*m_form, {caption});
        const qsizetype before = m_launcher.paths.size();
        action(*m_form, "EditEntry1")->trigger();
        return m_launcher.paths.size() == before + 1 ? m_launcher.paths.back() : QString();
    }

private slots:
    void initTestCase() { prepareScratchFolder(); }

    void init()
    {
        // The programs picked in an earlier case are not this one's.
        QSettings(QStringLiteral("crateview"), QStringLiteral("crateview")).remove(QStringLiteral("editors"));
        m_launcher.paths.clear();
        m_launcher.picked.clear();
        openWindow();
    }

    void cleanup() { closeWindow(); }

    void everySaveGoesBackIntoTheArchive()
    {
        openDialogues();
        selectItems(*m_form, {"BCBaiker.msg"});
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        listView(*m_form)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(m_launcher.paths.size(), 1);
        const QString copy = m_launcher.paths.back();
        QVERIFY(copy.endsWith("/BCBaiker.msg"));
        QCOMPARE(fileBytes(copy), QByteArray("{100}{}{old}"));

        // Saved in place, then by a rename over the copy: both come back.
        writeFile(copy, "{100}{}{first}");
        QVERIFY(eventually([&] { return entryBytes(m_archive, Baiker) == "{100}{}{first}"; }));
        QCOMPARE(statusMessage(*m_form), QStringLiteral("BCBaiker.msg saved into the archive"));
        saveByRename(copy, "{100}{}{second}");
        QVERIFY(eventually([&] { return entryBytes(m_archive, Baiker) == "{100}{}{second}"; }));
        // One that removes the copy and writes it anew a while later.
        QVERIFY(QFile::remove(copy));
        letSavesSettle();
        writeFile(copy, "{100}{}{third}");
        QVERIFY(eventually([&] { return entryBytes(m_archive, Baiker) == "{100}{}{third}"; }));
        QCOMPARE(m_form->session().archive()->FileCount(), 3u);
        QVERIFY(m_dialogs->messages.empty());

        // The same bytes again write nothing.
        const QByteArray before = fileBytes(m_archive);
        writeFile(copy, "{100}{}{third}");
        letSavesSettle();
        QCOMPARE(fileBytes(m_archive), before);
    }

    void aSaveWaitsForTheCommandThatRuns()
    {
        openDialogues();
        const QString copy = edit("BCBaiker.msg");
        QVERIFY(!copy.isEmpty());

        bool waited = false;
        QVERIFY(m_form->session().run({}, [&](TDatFile &) {
            writeFile(copy, "{100}{}{during}");
            // The command lets events in, so the save is seen now.
            letSavesSettle();
            waited = entryBytes(m_archive, Baiker) == "{100}{}{old}";
        }));
        QVERIFY(waited);
        QVERIFY(eventually([&] { return entryBytes(m_archive, Baiker) == "{100}{}{during}"; }));
    }

    void anotherProgramsChangeIsWrittenOverOnlyWhenTheUserSays_data()
    {
        QTest::addColumn<bool>("entryGone");
        QTest::newRow("archive changed") << false;
        QTest::newRow("entry deleted") << true;
    }

    void anotherProgramsChangeIsWrittenOverOnlyWhenTheUserSays()
    {
        QFETCH(bool, entryGone);
        openDialogues();
        const QString copy = edit("BCBaiker.msg");
        QVERIFY(!copy.isEmpty());
        const std::string added = path("in/added.msg").toStdString();
        testsupport::writeFile(added, "added");
        otherProgram(m_archive, [&](TDatFile &other) {
            if (entryGone)
                other.DeleteEntries({Baiker});
            else
                other.ImportFiles({added}, "0", Folder);
        });
        const QByteArray afterOther = fileBytes(m_archive);

        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        writeFile(copy, "{100}{}{mine}");
        QVERIFY(eventually([&] { return m_dialogs->messages.size() == 1; }));
        QCOMPARE(m_dialogs->messages.back().title, QStringLiteral("Edited copy"));
        QVERIFY(m_dialogs->messages.back().text.contains("BCBaiker.msg"));
        letSavesSettle();
        QCOMPARE(fileBytes(m_archive), afterOther);

        // The next save asks again, and Yes puts it in.
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        writeFile(copy, "{100}{}{mine again}");
        QVERIFY(eventually([&] { return entryBytes(m_archive, Baiker) == "{100}{}{mine again}"; }));
        QCOMPARE(m_dialogs->messages.size(), std::size_t(2));
        QCOMPARE(entryBytes(m_archive, Folder + "added.msg"), entryGone ? QByteArray() : QByteArray("added"));
    }

    void closingSaysWhichCopiesAreStillWatched()
    {
        openDialogues();
        const QString copy = edit("BCBaiker.msg");
        QVERIFY(!edit("other.msg").isEmpty());

        // Keep watching: the archive stays open, and so does the window.
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        action(*m_form, "Close1")->trigger();
        QVERIFY(m_form->session().isOpen());
        const QString question = m_dialogs->messages.back().text;
        QVERIFY(question.contains(QString::fromStdString(Baiker)));
        QVERIFY(question.contains(QString::fromStdString(Folder + "other.msg")));
        m_dialogs->messageAnswers.push_back(QMessageBox::Yes);
        QVERIFY(!m_form->close());
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_dialogs->messages.size(), std::size_t(2));

        // Stop: the archive closes, and a later save stays in the copy.
        m_dialogs->messageAnswers.push_back(QMessageBox::No);
        action(*m_form, "Close1")->trigger();
        QVERIFY(!m_form->session().isOpen());
        const QByteArray closed = fileBytes(m_archive);
        writeFile(copy, "{100}{}{late}");
        letSavesSettle();
        QCOMPARE(fileBytes(m_archive), closed);
        QCOMPARE(m_dialogs->messages.size(), std::size_t(3));
    }

    void editWithRemembersTheProgramForTheExtension()
    {
        m_archive = path("with.dat");
        writeArchive(m_archive, {{"a.msg", "a"}, {"B.MSG", "b"}, {"c.txt", "c"}, {"sub\\d.msg", "d"}});
        QVERIFY(openInWindow(*m_form, *m_dialogs, m_archive));
        selectItems(*m_form, {"sub"});
        QVERIFY(!action(*m_form, "EditEntry1")->isEnabled());

        selectItems(*m_form, {"a.msg"});
        m_dialogs->openFileAnswers.push_back(QStringLiteral("/opt/editor/bin/edit"));
        action(*m_form, "EditWith1")->trigger();
        selectItems(*m_form, {"B.MSG"});
        action(*m_form, "EditEntry1")->trigger();
        QCOMPARE(m_launcher.picked.size(), 2);
        for (const desktop::Command &started : m_launcher.picked)
            QCOMPARE(started.program, QStringLiteral("/opt/editor/bin/edit"));
        QVERIFY(m_launcher.picked.back().arguments.front().endsWith("/B.MSG"));

        // Another type still opens in the desktop's program.
        selectItems(*m_form, {"c.txt"});
        action(*m_form, "EditEntry1")->trigger();
        QCOMPARE(m_launcher.picked.size(), 2);
        QCOMPARE(m_launcher.paths.size(), 1);
    }
};

CRATEVIEW_TEST_MAIN(EditInPlaceTest)

#include "tst_editinplace.moc"
