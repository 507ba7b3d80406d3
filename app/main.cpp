// Crateview: the main window, shown maximised, until it is closed.

#include "app/program.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/qtuserdialogs.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fallout2 Crateview"));
    QApplication::setApplicationVersion(QStringLiteral(CRATEVIEW_VERSION));
    const QString archive = archiveArgument(QApplication::arguments());
    desktop::QtUserDialogs dialogs;
    desktop::XdgLauncher launcher;
    return runMainWindow(dialogs, launcher, archive, [] { return QApplication::exec(); });
}
