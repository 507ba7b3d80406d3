#pragma once
// The extraction's selection rules, answered through indexes instead of a
// pass over every item per record: a record is taken by the first item of
// the selection, in its current order, that its name begins with (byte for
// byte); a file item (one that holds a dot) leaves the selection at its first
// match. With tens of thousands of items this stays linear in the records.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SelectionIndex
{
public:
    explicit SelectionIndex(const std::vector<std::string> &items);
    SelectionIndex(const SelectionIndex &) = delete;
    SelectionIndex &operator=(const SelectionIndex &) = delete;

    // How many of `sortedNames` (in byte order) each item matches, added up.
    std::uint64_t countMatches(const std::vector<std::string_view> &sortedNames) const;

    // The item that takes a record of this name, as an index into the items;
    // -1 when none. A file item is used up by its match.
    long long take(std::string_view name);

    // The items that have not been used up, in their order.
    std::vector<std::string> remaining() const;
    // Whether the item at `index` has matched a record.
    bool matched(std::size_t index) const { return m_matched[index]; }
    std::size_t size() const { return m_items.size(); }

private:
    std::vector<std::string> m_items;
    std::vector<bool> m_usedUp;
    std::vector<bool> m_matched;
    // The items of each text, in order; used-up ones leave the front.
    std::unordered_map<std::string_view, std::deque<std::size_t>> m_byText;
    // Which prefix lengths any item has.
    std::vector<bool> m_lengths;
};
