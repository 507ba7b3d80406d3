#pragma once
// The program's run, apart from main() so that it can be tried: the main
// window, shown maximised, opening the archive named on the command line,
// until the event loop ends.

#include <QString>
#include <QStringList>
#include <functional>

namespace desktop {
class Launcher;
class UserDialogs;
} // namespace desktop

// The archive named by `crateview [ARCHIVE]`, made absolute; empty when none.
// --help and --version are answered here and end the program.
QString archiveArgument(const QStringList &arguments);

// Shows the main window and runs `loop`, the event loop, returning what it
// returns. With an archive, the window opens it instead of greeting the user
// with the startup dialog. An exception that escapes is shown, and the run
// then returns 1.
int runMainWindow(desktop::UserDialogs &dialogs, desktop::Launcher &launcher, const QString &archive,
    const std::function<int()> &loop);
