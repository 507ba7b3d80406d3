#pragma once
// What bringing an archive folder in line with a disk folder changes: the
// files to add or to put in place of their entry, and, when asked, the
// entries that no file stands for any more. Files whose bytes equal their
// entry are left alone, so a folder synced twice changes nothing the second
// time.

#include <cstdint>
#include <string>
#include <vector>

struct SyncChange {
    enum class Kind { Add, Replace, Delete };
    Kind kind = Kind::Add;
    // The entry's name in the archive: a replaced entry keeps its spelling.
    std::string name;
};

struct SyncPlan {
    // Ordered by name, as the game's names compare once folded.
    std::vector<SyncChange> changes;
    // The disk files to import: those added or replacing their entry.
    std::vector<std::string> importFiles;
    // The entries to remove, named as the archive spells them.
    std::vector<std::string> deletions;
    // Files whose bytes equal their entry.
    std::uint32_t unchanged = 0;
    // Cancel was heard: the plan is incomplete and must not be carried out.
    bool cancelled = false;

    bool empty() const { return changes.empty(); }
};
