/*
 * Deletes, renames and merges records in memory and hands back the outcome for a caller to write.
 * Names are compared by match key, while the spelling to be stored is carried separately. Deletion
 * finds its records through ItemMatcher, and a merge spells its new names through ArchiveSpelling,
 * which has to learn the existing records first. Renaming makes all its checks before it touches a
 * record, so a refusal leaves the list as it was.
 */
#include "archive/directoryedit.h"

#include "archive/gameorder.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

namespace directoryedit {

namespace {

// Gives a folder the same key with or without its last backslash. An item made only of backslashes
// ends up empty, which renameItem() refuses.
std::string itemKey(std::string_view item)
{
    std::string key = gameorder::matchKey(item);
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

} // namespace

ItemMatcher::ItemMatcher(const std::vector<std::string> &items) : m_count(items.size())
{
    for (std::size_t i = 0; i < items.size(); ++i)
        m_items.emplace(itemKey(items[i]), i); // the first of equal items speaks for them
}

// Looks up the whole key and then each folder above the file, so the cost follows the depth of the
// name and not the number of items. The lowest index wins: for items "ART\CRITTERS" and "ART", the
// name "ART\CRITTERS\A.FRM" first finds 1 through "ART", then 0 through "ART\CRITTERS", and
// returns 0.
long long ItemMatcher::match(std::string_view name) const
{
    const std::string key = gameorder::matchKey(name);
    long long found = -1;
    auto consider = [&](std::string_view candidate) {
        const auto item = m_items.find(std::string(candidate));
        if (item != m_items.end() && (found < 0 || item->second < static_cast<std::size_t>(found)))
            found = static_cast<long long>(item->second);
    };
    consider(key);
    for (std::size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1))
        consider(std::string_view(key).substr(0, slash));
    return found;
}

ArchiveSpelling::ArchiveSpelling(const std::vector<dat2format::DatEntry> &records)
{
    m_entries.reserve(records.size());
    for (const dat2format::DatEntry &record : records) {
        std::string key = gameorder::matchKey(record.name);
        learnFolders(record.name, key);
        m_entries.try_emplace(std::move(key), record.name);
    }
}

// Backslash positions found in `key` are used to cut `name`, so the two must match character for
// character in length.
void ArchiveSpelling::learnFolders(std::string_view name, std::string_view key)
{
    // The first spelling of a folder stays; a deeper folder known means all above it are.
    for (std::size_t slash = key.rfind('\\'); slash != std::string_view::npos && slash > 0;
         slash = key.rfind('\\', slash - 1)) {
        if (!m_folders.try_emplace(std::string(key.substr(0, slash)), name.substr(0, slash)).second)
            break;
    }
}

// An existing entry lends its whole spelling; otherwise the deepest known folder lends its own. If
// the archive has "Art\Items\A.FRM", then "ART\ITEMS\SUB\B.FRM" fails on "ART\ITEMS\SUB", succeeds
// on "ART\ITEMS" and becomes "Art\Items\SUB\B.FRM".
std::string ArchiveSpelling::spell(std::string_view name)
{
    const std::string key = gameorder::matchKey(name);
    if (const auto entry = m_entries.find(key); entry != m_entries.end())
        return entry->second;
    std::string spelled(name);
    std::replace(spelled.begin(), spelled.end(), '/', '\\');
    for (std::size_t slash = key.rfind('\\'); slash != std::string::npos && slash > 0;
         slash = key.rfind('\\', slash - 1)) {
        const auto folder = m_folders.find(key.substr(0, slash));
        if (folder != m_folders.end()) {
            spelled.replace(0, slash, folder->second);
            break;
        }
    }
    // Learned after the correction, so the next name below a new folder such as "SUB" takes over
    // this spelling of it.
    learnFolders(spelled, key);
    return spelled;
}

Merged mergeImported(std::vector<dat2format::DatEntry> records, std::vector<dat2format::DatEntry> added)
{
    Merged result;
    // Has to be built before the loop below moves the old records out.
    ArchiveSpelling spelling(records);
    for (dat2format::DatEntry &record : added)
        record.name = spelling.spell(record.name);
    // The last record of each imported name wins.
    std::unordered_map<std::string, std::size_t> lastOf;
    // Maps each name to its last position. A name added three times is reported twice, once for
    // each record that a later one displaces.
    for (std::size_t i = 0; i < added.size(); ++i) {
        const auto [at, inserted] = lastOf.try_emplace(gameorder::matchKey(added[i].name), i);
        if (!inserted) {
            result.addedTwice.push_back(added[i].name);
            at->second = i;
        }
    }
    result.records.reserve(records.size() + lastOf.size());
    // Counts the old records dropped, so two old records with one name would both count as
    // replaced.
    for (dat2format::DatEntry &record : records) {
        if (lastOf.count(gameorder::matchKey(record.name)) != 0)
            ++result.replaced;
        else
            result.records.push_back(std::move(record));
    }
    // Skips the displaced duplicates; the winners follow the surviving old records in the order
    // they were added.
    for (std::size_t i = 0; i < added.size(); ++i)
        if (lastOf[gameorder::matchKey(added[i].name)] == i)
            result.records.push_back(std::move(added[i]));
    return result;
}

std::vector<dat2format::DatEntry> deleteItems(const std::vector<dat2format::DatEntry> &records,
    const std::vector<std::string> &items, std::vector<std::string> &unmatched)
{
    const ItemMatcher matcher(items);
    std::vector<bool> used(items.size(), false);
    std::vector<dat2format::DatEntry> kept;
    kept.reserve(records.size());
    for (const dat2format::DatEntry &record : records) {
        const long long item = matcher.match(record.name);
        if (item < 0)
            kept.push_back(record);
        else
            used[static_cast<std::size_t>(item)] = true;
    }
    // Equal items share the first one's mark.
    std::unordered_map<std::string, bool> usedKey;
    // With items "art" and "ART\", match() only ever reports index 0. Joining the marks by key
    // keeps the second from being listed as unmatched.
    for (std::size_t i = 0; i < items.size(); ++i)
        usedKey[itemKey(items[i])] = usedKey[itemKey(items[i])] || used[i];
    unmatched.clear();
    for (const std::string &item : items)
        if (!usedKey[itemKey(item)])
            unmatched.push_back(item);
    // One item without a match cancels the whole deletion, so the caller gets the full list back.
    if (!unmatched.empty())
        return records;
    return kept;
}

bool isStorableName(std::string_view name)
{
    if (name.empty() || name.size() > dat2format::MaxNameLength)
        return false;
    // Refuses a drive prefix such as "C:", with or without a separator after it.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    // Walks the parts between separators of either kind. A leading, doubled or trailing separator
    // leaves an empty part, so "ART\" is refused for its empty last part.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("\\/", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

RenameOutcome renameItem(std::vector<dat2format::DatEntry> &records, std::string_view from, std::string_view to)
{
    const std::string fromKey = itemKey(from);
    std::string target(to);
    std::replace(target.begin(), target.end(), '/', '\\');
    while (!target.empty() && target.back() == '\\')
        target.pop_back();
    if (fromKey.empty() || !isStorableName(target))
        return {RenameRefusal::BadName, target};

    // Which records move, and the name each gets.
    std::vector<std::pair<std::size_t, std::string>> moves;
    // A folder matches only when a backslash follows its key. Renaming "ART\CRITTERS" to
    // "ART\MOBS" turns "ART\CRITTERS\A.FRM" into "ART\MOBS\A.FRM", while "ART\CRITTERS2\B.FRM"
    // stays because a '2' stands at that position.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string key = gameorder::matchKey(records[i].name);
        if (key == fromKey)
            moves.emplace_back(i, target);
        else if (key.size() > fromKey.size() && key.starts_with(fromKey) && key[fromKey.size()] == '\\')
            moves.emplace_back(i, target + records[i].name.substr(fromKey.size()));
    }
    if (moves.empty())
        return {RenameRefusal::NothingNamed, std::string(from)};

    // Only records that stay can block a name, so an entry can be renamed to its own name in other
    // letter case.
    std::unordered_set<std::string> staying;
    std::vector<bool> moving(records.size(), false);
    for (const auto &move : moves)
        moving[move.first] = true;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!moving[i])
            staying.insert(gameorder::matchKey(records[i].name));
    // Every new name is checked before the first is assigned, which is what keeps `records`
    // unchanged on a refusal.
    for (const auto &[index, name] : moves) {
        if (name.size() > dat2format::MaxNameLength)
            return {RenameRefusal::NameTooLong, name};
        if (staying.count(gameorder::matchKey(name)) != 0)
            return {RenameRefusal::NameTaken, name};
    }
    for (auto &[index, name] : moves)
        records[index].name = std::move(name);
    RenameOutcome done;
    done.moved = static_cast<std::uint32_t>(moves.size());
    return done;
}

} // namespace directoryedit
