#pragma once
// The program's message boxes: one definition each, so every caller shows
// exactly the same box.

#include "platform/desktop/userdialogs.h"

namespace desktop {

// An archive error: "Error", the message, OK, no icon.
MessageRequest errorBox(const QString &message);
// The progress dialog's cancel question.
MessageRequest areYouSureBox();
// Entries an extraction left alone because their names lead outside the chosen folder.
MessageRequest skippedEntriesBox(const QStringList &names);
// Offered after a new archive has been created.
MessageRequest createDefaultFoldersBox();
// Asked before extraction replaces a file that is already on disk.
MessageRequest replaceBox(const QString &path);
// Asked once before the selected items are deleted from the archive; names
// the item when there is one.
MessageRequest deleteBox(const QStringList &items);
// Items of a delete that name nothing in the archive; nothing was deleted.
MessageRequest nothingDeletedBox(const QStringList &items);
// A name the user typed that cannot be used, and why.
MessageRequest refusedNameBox(const QString &reason);
// Another program changed the archive, and the items a command was for are gone from it.
MessageRequest goneFromArchiveBox(const QStringList &items);
// Another program changed the archive after the entry `name` was opened for
// editing; asked before a save of the copy goes into it.
MessageRequest editedArchiveChangedBox(const QString &name);
// The entry `name`, opened for editing, is no longer in the archive; asked
// before a save of the copy goes into it.
MessageRequest editedEntryGoneBox(const QString &name);
// Asked when the archive or the program closes while entries are open for editing.
MessageRequest editedCopiesOpenBox(const QStringList &names);

} // namespace desktop
