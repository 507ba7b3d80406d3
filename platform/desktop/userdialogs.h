#pragma once
// Every modal question the program asks goes through UserDialogs: the real
// program answers with Qt's dialogs, the window tests with a scripted fake,
// so nothing blocks when there is no one to click.

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace desktop {

// One message box, as the user will see it.
struct MessageRequest {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    bool operator==(const MessageRequest &) const = default;
};

class UserDialogs
{
public:
    virtual ~UserDialogs() = default;

    // A file to open, starting in `startFolder` (the system's choice when
    // empty); the typed name need not exist. Empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &filter, const QString &startFolder) = 0;
    // Existing files to open, in the dialog's order, starting in
    // `startFolder` as above. Empty when cancelled.
    virtual QStringList openFileNames(QWidget *parent, const QString &filter, const QString &startFolder) = 0;
    // A file to write; asks before a file of the chosen name is replaced. Empty when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &filter) = 0;
    // A disk folder, starting at `startFolder` (the system's choice when
    // empty); the user may make a new folder there. Empty when cancelled.
    virtual QString existingFolder(QWidget *parent, const QString &title, const QString &startFolder) = 0;
    // Shows the box and returns the button that closed it.
    virtual QMessageBox::StandardButton message(QWidget *parent, const MessageRequest &request) = 0;
    // Runs one of the program's own dialogs modally and returns its result code.
    virtual int exec(QDialog &dialog) = 0;
};

} // namespace desktop
