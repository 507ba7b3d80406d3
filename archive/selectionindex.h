#pragma once
// The extraction's selection rules, answered through indexes instead of a
// pass over every item per record: a record is taken by the first item of
// the selection, in its current order, that its name begins with; a file
// item (one that holds a dot) leaves the selection at its first match. With
// tens of thousands of items this stays linear in the records.
//
// A name begins with an item as the game matches names (letters in either
// case, '/' or '\'), except that an item some name of the archive begins with
// byte for byte matches byte for byte only: a selection of the archive's own
// names (the window's) takes just the entries it names, even in an archive
// whose names differ only in case.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SelectionIndex
{
public:
    // `names`: every name of the archive, in any order.
    SelectionIndex(const std::vector<std::string> &items, std::vector<std::string_view> names);
    SelectionIndex(const SelectionIndex &) = delete;
    SelectionIndex &operator=(const SelectionIndex &) = delete;

    // How many of the names each item matches, added up.
    std::uint64_t matchCount() const { return m_matchCount; }

    // The item that takes a record of this name, as an index into the items;
    // -1 when none. A file item is used up by its match.
    long long take(std::string_view name);

    // Whether the item at `index` has matched a record.
    bool matched(std::size_t index) const { return m_matched[index]; }
    std::size_t size() const { return m_items.size(); }

private:
    // The items of each text, in order; used-up ones leave the front.
    using Queues = std::unordered_map<std::string_view, std::deque<std::size_t>>;

    std::vector<std::string> m_items;
    // Each item as it is looked up: itself, or its gameorder::matchKey.
    std::vector<std::string> m_keys;
    std::vector<bool> m_matched;
    // Items matched byte for byte, by their text; the others by their key.
    Queues m_exact;
    Queues m_folded;
    // Which prefix lengths any item has.
    std::vector<bool> m_lengths;
    // The name take() looks up the folded items with, kept to spare allocations.
    std::string m_foldedName;
    std::uint64_t m_matchCount = 0;
};
