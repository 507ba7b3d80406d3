// Crateview: the main window, shown maximised, until it is closed.

#include "app/program.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/qtuserdialogs.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fallout2 Crateview"));
    QApplication::setApplicationVersion(QStringLiteral(CRATEVIEW_VERSION));
    // Ties the windows to the installed desktop entry and its icon, so the
    // task bar shows the program's own icon and name.
    QApplication::setDesktopFileName(QStringLiteral("crateview"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("crateview")));
    const QString archive = archiveArgument(QApplication::arguments());
    desktop::QtUserDialogs dialogs;
    const std::unique_ptr<desktop::Launcher> launcher = desktop::systemLauncher();
    return runMainWindow(dialogs, *launcher, archive, [] { return QApplication::exec(); });
}
