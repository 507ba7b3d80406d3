#pragma once
// The program's message boxes: one definition each, so every caller shows
// exactly the same box.

#include "platform/desktop/userdialogs.h"

namespace desktop {

// An archive error: "Error", the message, OK, no icon.
MessageRequest errorBox(const QString &message);
// The progress dialog's cancel question.
MessageRequest areYouSureBox();
// Offered after a new archive has been created.
MessageRequest createDefaultFoldersBox();

} // namespace desktop
