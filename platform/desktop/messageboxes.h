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

} // namespace desktop
