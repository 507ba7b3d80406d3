#pragma once
// The real answers to UserDialogs: Qt's file dialogs and message boxes.

#include "platform/desktop/userdialogs.h"

namespace desktop {

class QtUserDialogs final : public UserDialogs
{
public:
    QString openFileName(QWidget *parent, const QString &filter, const QString &startFolder) override;
    QStringList openFileNames(QWidget *parent, const QString &filter, const QString &startFolder) override;
    QString saveFileName(QWidget *parent, const QString &filter) override;
    QString existingFolder(QWidget *parent, const QString &title, const QString &startFolder) override;
    QMessageBox::StandardButton message(QWidget *parent, const MessageRequest &request) override;
    int exec(QDialog &dialog) override;
};

} // namespace desktop
