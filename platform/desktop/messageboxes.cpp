#include "platform/desktop/messageboxes.h"

namespace desktop {

MessageRequest errorBox(const QString &message)
{
    return {QStringLiteral("Error"), message, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok};
}

MessageRequest areYouSureBox()
{
    return {QStringLiteral("Warning"), QStringLiteral("Are You sure ?"), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
}

MessageRequest createDefaultFoldersBox()
{
    return {QStringLiteral("Question"), QStringLiteral("Create default folders?"), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
}

} // namespace desktop
