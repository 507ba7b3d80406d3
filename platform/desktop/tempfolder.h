#pragma once
// The folder where entries are extracted for viewing: one of the user's own
// below the system's temporary folder, never the shared folder itself, so no
// other user can plant folders or links where those copies are written.

#include <string>

namespace desktop {

// Picks the user's private folder (creating it) and returns its path without
// a trailing separator. When the usual name is taken by something that is not
// ours, a fresh uniquely named folder is made instead.
std::string privateTempFolder();

// True when `folder` is a real directory (not a link) owned by this user with
// mode 0700; creates it so when it is missing. Checked before every use.
bool ensurePrivateFolder(const std::string &folder);

} // namespace desktop
