#pragma once
// What one command of the archive object did: the one shape that every
// command (extract, import, delete, rename, compact) gives back. The command
// never shows its error itself; the caller decides how (ShowError, a line on
// stderr, a message box).

#include "archive/daterrors.h"
#include "archive/directoryedit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DatResult {
    // Entries extracted, added, deleted or renamed, and the bytes written
    // (extraction) or given back (compaction).
    std::uint32_t done = 0;
    std::uint64_t bytes = 0;

    // Import: entries that an imported file replaced, files left out because
    // their bytes equal the entry they would replace, and names that two
    // files of the import mapped to (the later file won).
    std::uint32_t replaced = 0;
    std::uint32_t unchanged = 0;
    std::vector<std::string> namedTwice;

    // Items of the command that named nothing. Delete and rename then change
    // nothing; extraction takes the other items.
    std::vector<std::string> unmatched;
    // Why a rename changed nothing, and the name concerned.
    directoryedit::RenameRefusal refusal = directoryedit::RenameRefusal::None;
    std::string refusedName;

    // Extraction with a selection: the disk path of the last selected entry
    // reached; empty when none was.
    std::string lastPath;

    // Cancel was heard: what was done before it stands.
    bool cancelled = false;
    // The error that stopped the command, with the file or entry it concerns
    // and the system's reason.
    std::optional<DatError> error;
    std::string errorDetail;

    bool succeeded() const { return !error && refusal == directoryedit::RenameRefusal::None && unmatched.empty(); }
};
