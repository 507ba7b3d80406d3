#pragma once
// The editing commands as operations on a list of records: replacing on
// import, deleting and renaming. Names are matched as the game matches them
// (letters in either case, '/' or '\'); an item names a file, or a folder
// with everything below it. Nothing here touches a file.

#include "archive/dat2format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace directoryedit {

// Finds which of a set of items (files or folders) a name falls under.
class ItemMatcher
{
public:
    explicit ItemMatcher(const std::vector<std::string> &items);
    // The index of an item that names `name` or one of its folders; -1 when none.
    long long match(std::string_view name) const;
    std::size_t size() const { return m_count; }

private:
    std::unordered_map<std::string, std::size_t> m_items;
    std::size_t m_count = 0;
};

// Names for new records, spelled as the archive already spells them: the
// name of the entry a record replaces, or else its folders as the archive
// (or a name spelled before it) has them, so an import never makes a twin
// folder that differs only in case.
class ArchiveSpelling
{
public:
    explicit ArchiveSpelling(const std::vector<dat2format::DatEntry> &records);
    // `name` with the archive's spelling; later names follow the folders it adds.
    std::string spell(std::string_view name);

private:
    void learnFolders(std::string_view name, std::string_view key);

    // Keys of entries and of folders (without the last '\\') to their spelling.
    std::unordered_map<std::string, std::string> m_entries;
    std::unordered_map<std::string, std::string> m_folders;
};

// `added` replaces every record of `records` with an equal name, and a later
// record of `added` replaces an earlier one of the same name. Added records
// are spelled as the archive spells them (ArchiveSpelling).
struct Merged {
    std::vector<dat2format::DatEntry> records;
    std::uint32_t replaced = 0;
    std::vector<std::string> addedTwice;
};
Merged mergeImported(std::vector<dat2format::DatEntry> records, std::vector<dat2format::DatEntry> added);

// Removes what the items name; `unmatched` receives the items that name
// nothing, and then nothing is removed.
std::vector<dat2format::DatEntry> deleteItems(const std::vector<dat2format::DatEntry> &records,
    const std::vector<std::string> &items, std::vector<std::string> &unmatched);

enum class RenameRefusal { None, NothingNamed, BadName, NameTooLong, NameTaken };

struct RenameOutcome {
    RenameRefusal refusal = RenameRefusal::None;
    // The name that is too long or already taken.
    std::string name;
    // How many records took a new name.
    std::uint32_t moved = 0;
};

// Renames the entry `from`, and moves every entry below folder `from` to `to`.
// Refused, with `records` unchanged, when `to` is no storable name, when a
// result would be over 255 bytes, or when the game would take a result for an
// entry that stays.
RenameOutcome renameItem(std::vector<dat2format::DatEntry> &records, std::string_view from, std::string_view to);

// Whether `name` can be stored: extraction would give it back. Not empty, at
// most 255 bytes, no drive, and no empty, "." or ".." component.
bool isStorableName(std::string_view name);

} // namespace directoryedit
