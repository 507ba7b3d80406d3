// The launcher: reading .desktop files, turning an Exec line into a program
// and its arguments, and choosing the program for a file or an address.

#include "platform/desktop/desktopentry.h"
#include "platform/desktop/launcher.h"
#include "scratchfixture.h"
#include "viewerfiles.h"
#include "windowtest.h"

#include <QHash>
#include <QtTest>

using desktop::Command;
using desktop::DesktopEntry;

// Lets a test data column carry the optional. The macro has to stand outside any namespace and
// before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::optional<Command>)

namespace {

// File names that a shell would split, expand or run as a second command.
const QString HostileName = QStringLiteral("/tmp/a b/it's \"x\"; rm -rf ~ $(id) `id` & %f.txt");

Command Run(const QString &program, const QStringList &arguments)
{
    return Command{program, arguments};
}

// A fake desktop: associations by type, a recorder for what was started.
struct FakeSystem {
    // Maps a type to the id of a .desktop file. A type that is not in it yields an empty string,
    // which stands for "no association".
    QHash<QString, QString> defaults;
    // Types in the order they were asked for, so a test can tell a fallback from a first choice.
    QStringList askedTypes;
    QList<Command> started;
    bool startSucceeds = true;

    // Both callbacks capture this, so the FakeSystem must stay in place and outlive the launcher.
    // The tests declare it before the launcher, which therefore is destroyed first.
    desktop::XdgLauncher::System system(const QStringList &dataDirs)
    {
        return {[this](const QString &type) {
                    // Noted before the lookup, so questions without an answer are recorded too.
                    askedTypes << type;
                    return defaults.value(type);
                },
            [this](const QString &program, const QStringList &arguments) {
                // Noted before the result is returned, so a start that is told to fail still shows
                // up in the list.
                started << Command{program, arguments};
                return startSucceeds;
            },
            dataDirs};
    }
};

} // namespace

// Tests the launcher from the inside out: CommandForTarget alone, then ReadDesktopEntry and
// FindDesktopFile on files in the scratch folder, and last XdgLauncher, which joins them. The
// launcher gets its associations and its way to start programs from FakeSystem, so these tests
// only record commands.
class TestLauncher : public QObject, ScratchFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { prepareScratchFolder(); }
    // Qt Test finds the rows by the _data suffix and runs the test of the same name once for each
    // of them.
    void execLineBecomesCommand_data();
    void execLineBecomesCommand();
    void desktopFileKeys();
    void desktopFileLookup();
    void fileOpensInItsTypesProgram();
    void fileWithoutProgramOpensInTextEditor();
    void nothingStartsWithoutAnyProgram();
    void failedStartDoesNotFallBack();
    void addressOpensInSchemeHandler();

private:
    // The scratch folder is prepared once for the whole class, so each test uses data folder names
    // of its own to keep its entries out of the others' lookups.
    QString applications(const QString &dataDir) { return m_dir.filePath(dataDir) + QStringLiteral("/applications"); }
};

// An empty optional in the last column means that the Exec line must be refused as a whole, not
// run in part.
void TestLauncher::execLineBecomesCommand_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("target");
    QTest::addColumn<std::optional<Command>>("expected");

    const QString file = QStringLiteral("/tmp/x/notes.txt");
    const auto run = [](const QString &program, const QStringList &arguments) {
        return std::optional<Command>(Run(program, arguments));
    };
    QTest::newRow("single file") << "gedit %f"
                                 << "" << file << run("gedit", {file});
    QTest::newRow("file list") << "kate -b %F"
                               << "" << file << run("kate", {"-b", file});
    // A local file is passed as a plain path even where the entry asks for URLs.
    QTest::newRow("url list") << "mousepad %U"
                              << "" << file << run("mousepad", {file});
    QTest::newRow("code inside a word") << "ed --file=%u"
                                        << "" << file << run("ed", {"--file=" + file});
    // Without a code for the target, the target becomes the last argument.
    QTest::newRow("no file code appends") << "leafpad"
                                          << "" << file << run("leafpad", {file});
    // %i turns into two arguments, "--icon" and the icon's name. %c and %k give the entry's name
    // and file, and the name stays one argument despite its blank.
    QTest::newRow("icon, name, entry file")
        << "ed %i %c %k %f"
        << "text-editor" << file << run("ed", {"--icon", "text-editor", "Text Editor", "/apps/ed.desktop", file});
    // Without an icon, %i leaves nothing behind, not even an empty argument or a lone "--icon".
    QTest::newRow("icon code without icon") << "ed %i %f"
                                            << "" << file << run("ed", {file});
    QTest::newRow("percent sign") << "ed --zoom=100%% %f"
                                  << "" << file << run("ed", {"--zoom=100%", file});
    // A word that consisted of a retired code only is dropped, so the target is the sole argument.
    QTest::newRow("retired codes vanish") << "ed %d %D %n %N %v %m %f"
                                          << "" << file << run("ed", {file});
    QTest::newRow("quoted program with blanks") << "\"/opt/My Editor/edit\" --new %f"
                                                << "" << file << run("/opt/My Editor/edit", {"--new", file});
    QTest::newRow("escapes inside quotes") << "sh -c \"echo \\\"\\$1\\\" \\\\ \\`x\\`\" sh %f"
                                           << "" << file << run("sh", {"-c", "echo \"$1\" \\ `x`", "sh", file});
    // Quotes make a word even with nothing between them, unlike the runs of blanks in the next
    // row.
    QTest::newRow("quoted empty word stays") << "ed \"\" %f"
                                             << "" << file << run("ed", {"", file});
    QTest::newRow("tabs and runs of blanks") << "  ed\t -a   %f "
                                             << "" << file << run("ed", {"-a", file});
    QTest::newRow("open quote") << "ed \"--x %f"
                                << "" << file << std::optional<Command>();
    QTest::newRow("empty line") << "   "
                                << "" << file << std::optional<Command>();
    // The target may only be an argument; a line that would run the target itself gives no
    // command.
    QTest::newRow("target as program") << "%f --x"
                                       << "" << file << std::optional<Command>();

    // The target is one argument whatever it holds, and is never split again.
    QTest::newRow("hostile name, single code") << "ed %f"
                                               << "" << HostileName << run("ed", {HostileName});
    // The name itself contains %f, so these rows also fail if inserted text is searched for codes
    // again.
    QTest::newRow("hostile name, list code") << "ed %F"
                                             << "" << HostileName << run("ed", {HostileName});
    // A code inside quotes is expanded too, and the quotes within the name do not end the quoted
    // word.
    QTest::newRow("hostile name, inside a word") << "ed \"--open=%f\""
                                                 << "" << HostileName << run("ed", {"--open=" + HostileName});
    QTest::newRow("hostile name, appended") << "ed"
                                            << "" << HostileName << run("ed", {HostileName});
    QTest::newRow("address") << "firefox %u"
                             << ""
                             << "http://crateview.example/?a=1;b=2"
                             << run("firefox", {"http://crateview.example/?a=1;b=2"});
}

void TestLauncher::execLineBecomesCommand()
{
    QFETCH(QString, exec);
    QFETCH(QString, icon);
    QFETCH(QString, target);
    QFETCH(std::optional<Command>, expected);

    // The path and the name are the same for all rows; the row with %c and %k expects exactly
    // these values.
    const DesktopEntry entry{QStringLiteral("/apps/ed.desktop"), exec, icon, QStringLiteral("Text Editor")};
    const std::optional<Command> command = desktop::CommandForTarget(entry, target);
    // QCOMPARE leaves the function on a mismatch, so below this line a command implies an expected
    // one and both can be dereferenced.
    QCOMPARE(command.has_value(), expected.has_value());
    if (command) {
        QCOMPARE(command->program, expected->program);
        QCOMPARE(command->arguments, expected->arguments);
    }
}

void TestLauncher::desktopFileKeys()
{
    const QString path = m_dir.filePath(QStringLiteral("keys/ed.desktop"));
    // The file mixes in what the reader has to pass over: an action group with its own Exec ahead
    // of the main group, a translated name, a second Exec and an Icon in a later group. The plain
    // Name has blanks around its equals sign and \s for a blank.
    QVERIFY(WriteTestFile(path,
        "# An editor\n"
        "[Desktop Action new-window]\n"
        "Exec=ed --new-window\n"
        "\n"
        "[Desktop Entry]\n"
        "Name[de]=Texteditor\n"
        "Name = Text\\sEditor\n"
        "Icon=ed\n"
        "Exec=sh -c \"ed \\\\\\\\ \\\\$HOME\" sh %f\n"
        "Exec=ignored second key\n"
        "[Other Group]\n"
        "Icon=other\n"));
    const std::optional<DesktopEntry> entry = desktop::ReadDesktopEntry(path);
    QVERIFY(entry);
    QCOMPARE(entry->filePath, path);
    QCOMPARE(entry->name, QStringLiteral("Text Editor"));
    QCOMPARE(entry->icon, QStringLiteral("ed"));
    // The string escapes first (\\\\ -> \\, \\$ -> \$), then the quoting rules.
    const std::optional<Command> command = desktop::CommandForTarget(*entry, QStringLiteral("/t/a b"));
    QVERIFY(command);
    // The file has four backslashes, then two before $HOME. The string escapes leave two and one,
    // the quoting rules one and none, so $HOME arrives as plain text that nothing has expanded.
    QCOMPARE(command->arguments, QStringList({"-c", "ed \\ $HOME", "sh", "/t/a b"}));

    const QString noEntry = m_dir.filePath(QStringLiteral("keys/none.desktop"));
    // An action group alone does not make an entry, even with an Exec key; the result is the same
    // as for a file that does not exist.
    QVERIFY(WriteTestFile(noEntry, "[Desktop Action x]\nExec=ed\n"));
    QVERIFY(!desktop::ReadDesktopEntry(noEntry));
    QVERIFY(!desktop::ReadDesktopEntry(m_dir.filePath(QStringLiteral("keys/missing.desktop"))));
}

void TestLauncher::desktopFileLookup()
{
    const QString entry = QStringLiteral("[Desktop Entry]\nExec=ed\n");
    // Both ed.desktop files have the same content, so only the returned path tells which folder
    // was taken.
    QVERIFY(WriteTestFile(applications("home") + "/ed.desktop", entry.toUtf8()));
    QVERIFY(WriteTestFile(applications("system") + "/ed.desktop", entry.toUtf8()));
    QVERIFY(WriteTestFile(applications("system") + "/vendor/tools/viewer.desktop", entry.toUtf8()));
    // Lies two levels above each applications folder, exactly where "../../outside.desktop"
    // points. The lookup below is thus refused because of the id, not because the file is absent.
    QVERIFY(WriteTestFile(m_dir.filePath("outside.desktop"), entry.toUtf8()));
    const QStringList dataDirs{m_dir.filePath("home"), m_dir.filePath("system")};

    // The first data folder that has the id wins.
    QCOMPARE(desktop::FindDesktopFile("ed.desktop", dataDirs), applications("home") + "/ed.desktop");
    // Dashes of an id stand for sub-folders.
    QCOMPARE(desktop::FindDesktopFile("vendor-tools-viewer.desktop", dataDirs),
        applications("system") + "/vendor/tools/viewer.desktop");
    QCOMPARE(desktop::FindDesktopFile("missing.desktop", dataDirs), QString());
    // An id is a file name: it cannot reach outside the applications folders.
    QCOMPARE(desktop::FindDesktopFile("../../outside.desktop", dataDirs), QString());
    // This file exists as well, and was found by its dashed id above; a slash in the id is what
    // rules it out.
    QCOMPARE(desktop::FindDesktopFile("vendor/tools/viewer.desktop", dataDirs), QString());
    // The suffix is part of the id and is not added, although ed.desktop is there.
    QCOMPARE(desktop::FindDesktopFile("ed", dataDirs), QString());
}

void TestLauncher::fileOpensInItsTypesProgram()
{
    QVERIFY(WriteTestFile(
        applications("assoc") + "/org.example.Notes.desktop", "[Desktop Entry]\nName=Notes\nExec=notes --tab %U\n"));
    FakeSystem fake;
    fake.defaults.insert("text/plain", "org.example.Notes.desktop");
    desktop::XdgLauncher launcher(fake.system({m_dir.filePath("assoc")}));

    // The test never creates this file, so its type has to come from the name.
    const QString path = QStringLiteral("/tmp/cv x/it's; \"odd\" name.txt");
    const std::optional<Command> started = launcher.openWithAssociatedProgram(path);
    const Command expected = Run("notes", {"--tab", path});
    QVERIFY(started);
    QCOMPARE(*started, expected);
    // Exactly one start, with the path unsplit although it has blanks, quotes and a semicolon.
    QCOMPARE(fake.started, QList<Command>{expected});
    // The type is text/plain already and its program was found, so there is no second question.
    QCOMPARE(fake.askedTypes, QStringList{"text/plain"});
}

void TestLauncher::fileWithoutProgramOpensInTextEditor()
{
    QVERIFY(WriteTestFile(applications("editor") + "/editor.desktop", "[Desktop Entry]\nExec=editor %f\n"));
    // The quote is never closed, so the entry can be read but yields no command.
    QVERIFY(WriteTestFile(applications("editor") + "/broken.desktop", "[Desktop Entry]\nExec=\"unclosed %f\n"));
    const QString path = m_dir.filePath("data/level.bin");
    // The length is given because the first byte is zero, and without it the array would end
    // there.
    QVERIFY(WriteTestFile(path, QByteArray("\x00\x01\x02\xFF\xFE", 5)));
    const QString type = QStringLiteral("application/octet-stream");

    // No program for the type at all, a program whose file is missing, and
    // one whose entry cannot say what to run: each falls back to the editor.
    for (const QString &association : {QString(), QStringLiteral("gone.desktop"), QStringLiteral("broken.desktop")}) {
        // A new fake for each round, so the types asked in one round do not show up in the next.
        FakeSystem fake;
        fake.defaults.insert("text/plain", "editor.desktop");
        if (!association.isEmpty())
            fake.defaults.insert(type, association);
        desktop::XdgLauncher launcher(fake.system({m_dir.filePath("editor")}));
        const std::optional<Command> started = launcher.openWithAssociatedProgram(path);
        QVERIFY2(started, qPrintable(association));
        QCOMPARE(*started, Run("editor", {path}));
        // The file's own type is asked first, and text/plain only after that has led to no
        // command.
        QCOMPARE(fake.askedTypes, QStringList({type, "text/plain"}));
    }
}

void TestLauncher::nothingStartsWithoutAnyProgram()
{
    // No associations, and the test puts no entries in the data folder either, so both the file
    // and the address end without a command.
    FakeSystem fake;
    desktop::XdgLauncher launcher(fake.system({m_dir.filePath("empty")}));
    QVERIFY(!launcher.openWithAssociatedProgram(QStringLiteral("/tmp/readme.txt")));
    QVERIFY(!launcher.openUrl(QStringLiteral("http://crateview.example/")));
    QVERIFY(fake.started.isEmpty());
}

void TestLauncher::failedStartDoesNotFallBack()
{
    QVERIFY(WriteTestFile(applications("fails") + "/viewer.desktop", "[Desktop Entry]\nExec=viewer %f\n"));
    QVERIFY(WriteTestFile(applications("fails") + "/editor.desktop", "[Desktop Entry]\nExec=editor %f\n"));
    FakeSystem fake;
    fake.defaults.insert("image/png", "viewer.desktop");
    fake.defaults.insert("text/plain", "editor.desktop");
    // The association and the command are fine here; only the start itself reports failure.
    fake.startSucceeds = false;
    desktop::XdgLauncher launcher(fake.system({m_dir.filePath("fails")}));

    QVERIFY(!launcher.openWithAssociatedProgram(QStringLiteral("/tmp/picture.png")));
    // An editor is registered and its entry exists, so a fallback would appear as a second start
    // in this list. Falling back is for a missing command, not for one that was tried.
    QCOMPARE(fake.started, QList<Command>{Run("viewer", {"/tmp/picture.png"})});
}

void TestLauncher::addressOpensInSchemeHandler()
{
    QVERIFY(WriteTestFile(applications("web") + "/browser.desktop", "[Desktop Entry]\nExec=browser --new %u\n"));
    FakeSystem fake;
    // The scheme of an address is looked up like a file type, under the prefix x-scheme-handler/.
    fake.defaults.insert("x-scheme-handler/http", "browser.desktop");
    desktop::XdgLauncher launcher(fake.system({m_dir.filePath("web")}));

    const QString url = QStringLiteral("http://crateview.example/");
    QCOMPARE(launcher.openUrl(url), std::optional<Command>(Run("browser", {"--new", url})));
    QCOMPARE(fake.askedTypes, QStringList{"x-scheme-handler/http"});
    // No scheme, nothing to ask for.
    QVERIFY(!launcher.openUrl(QStringLiteral("crateview.example/")));
    // Still the one start from the first address; the one without a scheme added none.
    QCOMPARE(fake.started.size(), 1);
}

CRATEVIEW_GUILESS_TEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
