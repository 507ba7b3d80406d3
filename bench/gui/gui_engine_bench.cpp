// One extraction or import through the main window, as a user runs it: the
// archive is opened, the menu command chosen and its folder picked, and the
// progress window shown on the display. Prints the seconds of wall-clock and
// processor time from the open to the end of the command, for
// run-window-bench.sh to set beside crateview-cli doing the same.
//
// Usage: gui_engine_bench extract ARCHIVE DEST
//        gui_engine_bench import ARCHIVE FOLDER

#include "forms/mainform.h"
#include "forms/session/archivesession.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/userdialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

// Picks the one folder the command asks for, and replaces whatever is there.
class Scripted final : public desktop::UserDialogs
{
public:
    QString folder;
    int errors = 0;
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    QStringList openFileNames(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &) override { return {}; }
    QString existingFolder(QWidget *, const QString &, const QString &) override { return folder; }
    QMessageBox::StandardButton message(QWidget *, const desktop::MessageRequest &request) override
    {
        if (request.title == QLatin1String("Error")) {
            ++errors;
            std::fprintf(stderr, "%s\n", qPrintable(request.text));
        }
        return QMessageBox::YesToAll;
    }
    int exec(QDialog &) override { return 0; }
};

class NoLauncher final : public desktop::Launcher
{
public:
    std::optional<desktop::Command> openUrl(const QString &) override { return std::nullopt; }
    std::optional<desktop::Command> openWithAssociatedProgram(const QString &) override { return std::nullopt; }
    std::optional<desktop::Command> openWithProgram(const QString &, const QString &) override { return std::nullopt; }
};

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4 || (std::strcmp(argv[1], "extract") != 0 && std::strcmp(argv[1], "import") != 0)) {
        std::fprintf(stderr, "usage: gui_engine_bench extract ARCHIVE DEST | import ARCHIVE FOLDER\n");
        return 2;
    }
    QApplication application(argc, argv);
    const bool extract = std::strcmp(argv[1], "extract") == 0;
    Scripted dialogs;
    dialogs.folder = QFile::decodeName(argv[3]);
    NoLauncher launcher;
    TForm1 form(dialogs, launcher);
    form.StartupShown = true;
    form.resize(1000, 700);
    form.show();
    // Settled on screen before the clock starts.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    const auto start = std::chrono::steady_clock::now();
    const double processorStart = processorSeconds();
    form.OpenArchiveFile(argv[2]);
    if (!form.session().isOpen())
        return 1;
    form.findChild<QAction *>(QLatin1String(extract ? "ExtrAll1" : "Fromfolder2"))->trigger();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double processor = processorSeconds() - processorStart;
    std::printf("%.4f %.4f\n", wall, processor);
    return dialogs.errors == 0 ? 0 : 1;
}
