#pragma once
// The folder where entries are extracted for viewing: one of the user's own
// below the system's temporary folder, never the shared folder itself, so no
// other user can plant folders or links where those copies are written; in
// it, a folder of each run's own, which goes when the run ends.

#include <string>

namespace desktop {

// Picks the user's private folder (creating it) and returns its path without
// a trailing separator. When the usual name is taken by something that is not
// ours, a fresh uniquely named folder is made instead.
std::string privateTempFolder();

// True when `folder` is a real directory (not a link) owned by this user with
// mode 0700; creates it so when it is missing, in a folder where no other user
// can move it away (its own or root's, open to others only if sticky).
// Checked before every use.
bool ensurePrivateFolder(const std::string &folder);

// This run's own folder inside the user's private folder, for the copies made
// to view or drag entries: made private, and removed with all it holds when
// the object goes, at the end of the run. Two runs at once each have their
// own, so neither removes the copies the other still shows.
class RunTempFolder
{
public:
    // Makes a fresh folder in `privateFolder` when that is ours and private.
    explicit RunTempFolder(const std::string &privateFolder);
    ~RunTempFolder();
    RunTempFolder(const RunTempFolder &) = delete;
    RunTempFolder &operator=(const RunTempFolder &) = delete;

    // Without a trailing separator; empty when no folder could be made, so
    // that every check of it fails and nothing is written.
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace desktop
