#pragma once
// Gives the keyboard back after every modal question. A window manager
// activates the window under a closed dialog; without one (kiosk sessions,
// remote X, tests) no window has the keyboard afterwards and no shortcut
// works. Wraps the dialogs the program was given and, after each question,
// activates the window the question came from, or `home` when it had none.

#include "platform/desktop/userdialogs.h"

#include <QPointer>
#include <QWidget>

namespace desktop {

class RefocusingDialogs final : public UserDialogs
{
public:
    RefocusingDialogs(UserDialogs &inner, QWidget &home);

    QString openFileName(QWidget *parent, const QString &filter, const QString &startFolder) override;
    QStringList openFileNames(QWidget *parent, const QString &filter, const QString &startFolder) override;
    QString saveFileName(QWidget *parent, const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &title, const QString &startFolder) override;
    QMessageBox::StandardButton message(QWidget *parent, const MessageRequest &request) override;
    int exec(QDialog &dialog) override;

private:
    void refocus(QWidget *parent);

    UserDialogs &m_inner;
    QWidget &m_home;
};

} // namespace desktop
