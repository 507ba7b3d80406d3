#include "app/program.h"

#include "forms/mainform.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/userdialogs.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <exception>

QString archiveArgument(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Browse, extract and import the .dat archives of Fallout 2."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ARCHIVE"),
        QStringLiteral("The archive, or the game folder, to open at start."), QStringLiteral("[ARCHIVE]"));
    parser.process(arguments);
    const QString archive = parser.positionalArguments().value(0);
    return archive.isEmpty() ? QString() : QFileInfo(archive).absoluteFilePath();
}

int runMainWindow(desktop::UserDialogs &dialogs, desktop::Launcher &launcher, const QString &archive,
    const std::function<int()> &loop)
{
    try {
        TForm1 Form1(dialogs, launcher);
        if (!archive.isEmpty()) {
            // The archive takes the startup dialog's place; it opens once the window is up.
            Form1.StartupShown = true;
            // A folder is a game install, shown as the game reads it.
            QTimer::singleShot(0, &Form1, [&Form1, archive] {
                if (QFileInfo(archive).isDir())
                    Form1.OpenGameFolder(diskPath(archive));
                else
                    Form1.OpenArchiveFile(diskPath(archive));
            });
        }
        Form1.showMaximized();
        return loop();
    } catch (const std::exception &error) {
        // Whatever escapes ends the program, after the user has seen it.
        dialogs.message(nullptr,
            {QStringLiteral("Fallout2 Crateview"), QString::fromLocal8Bit(error.what()), QMessageBox::Critical,
                QMessageBox::Ok, QMessageBox::Ok});
        return 1;
    }
}
