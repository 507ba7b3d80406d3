// Crateview: the main window, shown maximised, until it is closed.

#include "forms/mainform.h"
#include "platform/desktop/launcher.h"
#include "platform/desktop/qtuserdialogs.h"

#include <QApplication>
#include <exception>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fallout2 Crateview"));
    desktop::QtUserDialogs dialogs;
    desktop::XdgLauncher launcher;
    try {
        TForm1 Form1(dialogs, launcher);
        Form1.showMaximized();
        QApplication::exec();
    } catch (const std::exception &error) {
        // Whatever escapes ends the program, after the user has seen it.
        dialogs.message(nullptr,
            {QStringLiteral("Fallout2 Crateview"), QString::fromLocal8Bit(error.what()), QMessageBox::Critical,
                QMessageBox::Ok, QMessageBox::Ok});
    }
    return 0;
}
