#pragma once
// File > "Compare with...": the open archive against another archive, or
// against a disk folder whose files are named as an import of the folder
// names them, and the commands that act on the differences. Each runs
// through the session's one road; the comparison itself is the engine's.

#include "archive/archivecompare.h"
#include "archive/datresult.h"

#include <optional>
#include <string>
#include <vector>

class ArchiveSession;

namespace commands {

struct Difference {
    // OnlyInFirst: only in this archive; OnlyInSecond: only on the other side.
    archivecompare::Kind kind = archivecompare::Kind::Same;
    // As this archive spells it when it holds the name, else as the other side does.
    std::string name;
    // The other side's own: the other archive's entry name or the folder's
    // disk file; empty when only this archive holds the name.
    std::string other;
    // Why the content could not be compared; such an item counts as different.
    std::string problem;
};

struct Differences {
    // In the order of the names as the game compares them.
    std::vector<Difference> items;
    // Cancel was heard: the items are incomplete.
    bool cancelled = false;
};

// Nothing when the comparison did not run or the other archive cannot be
// read (its error is then shown).
std::optional<Differences> compareWithArchive(ArchiveSession &session, const std::string &otherArchive);
std::optional<Differences> compareWithFolder(ArchiveSession &session, const std::string &folder);

// Puts the other side's content of `items` (those the other side holds) into
// the archive under the same names, through the import: a folder's files
// directly, another archive's entries extracted below `tempFolder` first.
std::optional<DatResult> importDifferences(ArchiveSession &session, const std::string &otherArchive,
    const std::vector<Difference> &items, const std::string &tempFolder);
std::optional<DatResult> importDifferencesFromFolder(
    ArchiveSession &session, const std::string &folder, const std::vector<Difference> &items);

} // namespace commands
