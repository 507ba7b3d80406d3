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

MessageRequest skippedEntriesBox(const QStringList &names)
{
    constexpr int Listed = 20;
    QString text = QStringLiteral("These entries were left alone:\n");
    for (const QString &name : names.mid(0, Listed))
        text += QLatin1Char('\n') + name;
    if (names.size() > Listed)
        text += QStringLiteral("\n... and %1 more").arg(names.size() - Listed);
    return {QStringLiteral("Warning"), text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
}

MessageRequest createDefaultFoldersBox()
{
    return {QStringLiteral("Question"), QStringLiteral("Create default folders?"), QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
}

} // namespace desktop
