#include "platform/desktop/qtuserdialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QPushButton>

namespace desktop {

QString QtUserDialogs::openFileName(QWidget *parent, const QString &filter, const QString &startFolder)
{
    // Any typed name is handed back, so a missing file reaches the archive's own error.
    QFileDialog dialog(parent, QString(), startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QStringList QtUserDialogs::openFileNames(QWidget *parent, const QString &filter, const QString &startFolder)
{
    return QFileDialog::getOpenFileNames(parent, QString(), startFolder, filter);
}

QString QtUserDialogs::saveFileName(QWidget *parent, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, QString(), QString(), filter);
}

QString QtUserDialogs::existingFolder(QWidget *parent, const QString &title, const QString &startFolder)
{
    // Not read-only: the dialog offers to make a new folder.
    QFileDialog dialog(parent, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QMessageBox::StandardButton QtUserDialogs::message(QWidget *parent, const MessageRequest &request)
{
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

int QtUserDialogs::exec(QDialog &dialog)
{
    return dialog.exec();
}

} // namespace desktop
