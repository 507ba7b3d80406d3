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

MessageRequest replaceBox(const QString &path)
{
    return {QStringLiteral("Replace?"), QStringLiteral("This file already exists:\n%1\n\nReplace it?").arg(path),
        QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::Cancel,
        QMessageBox::No};
}

MessageRequest deleteBox(const QStringList &items)
{
    const QString what = items.size() == 1 ? items.front() : QStringLiteral("%1 items").arg(items.size());
    return {QStringLiteral("Delete"),
        QStringLiteral("Delete %1 from the archive? Folders go with everything in them.").arg(what),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
}

MessageRequest nothingDeletedBox(const QStringList &items)
{
    return {QStringLiteral("Delete"),
        QStringLiteral("Nothing was deleted: these items name nothing in the archive.\n\n") + items.join('\n'),
        QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
}

MessageRequest refusedNameBox(const QString &reason)
{
    return {QStringLiteral("Input name"), reason, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
}

MessageRequest goneFromArchiveBox(const QStringList &items)
{
    return {QStringLiteral("Crateview"),
        QStringLiteral("Another program changed the archive, and these items are no longer in it; nothing was "
                       "done. The window now shows the archive as it is.\n\n")
            + items.join('\n'),
        QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
}

MessageRequest editedArchiveChangedBox(const QString &name)
{
    return {QStringLiteral("Edited copy"),
        QStringLiteral("Another program has changed the archive since %1 was opened for editing.\n\n"
                       "Put the saved copy into the archive anyway? It replaces the entry as it is now.")
            .arg(name),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
}

MessageRequest editedEntryGoneBox(const QString &name)
{
    return {QStringLiteral("Edited copy"),
        QStringLiteral("%1 is no longer in the archive.\n\nPut the saved copy back into it under that name?").arg(name),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
}

MessageRequest editedCopiesOpenBox(const QStringList &names)
{
    return {QStringLiteral("Edited copies"),
        QStringLiteral("These entries are open for editing, and each save goes back into the archive:\n\n%1\n\n"
                       "Keep watching them? Crateview then stays open with this archive. "
                       "No stops watching: later saves stay in the copies only.")
            .arg(names.join(QLatin1Char('\n'))),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes};
}

} // namespace desktop
