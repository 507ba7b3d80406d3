#pragma once
// What the archive commands of crateview-cli share: opening an archive for
// reading or writing with the refusal said on stderr, a disk folder as the
// user typed it, and the exit code a command ends with.

#include <memory>
#include <string>
#include <vector>

class TDatFile;
class TerminalHost;
struct DatResult;

namespace cli {

enum class Access { Read, Write };

// Opens or creates the archive; on failure the message is already on stderr.
std::unique_ptr<TDatFile> openArchive(
    const std::string &path, int openExisting, TerminalHost &host, Access access = Access::Read);

// A disk folder as the user typed it, without trailing separators.
std::string trimmedFolder(std::string folder);

// Whether `folder` can be walked; if not, says why. A folder that is not
// there must fail the run, not make an import of nothing.
bool canWalk(const std::string &folder);

// Every file below `folder` (trimmed), links left out reported to `host`;
// false when an interrupt ended the walk.
bool collectFolder(const std::string &folder, TerminalHost &host, std::vector<std::string> &files);

// Interrupted (said on stderr), failed or done.
int outcome(bool failed);

// What an import ends with: the names two sources shared, its error, and a
// failure when anything went wrong or was left out.
int importOutcome(TDatFile &dat, const DatResult &result, const TerminalHost &host);

} // namespace cli
