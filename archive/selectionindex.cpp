#include "archive/selectionindex.h"

#include <algorithm>

SelectionIndex::SelectionIndex(const std::vector<std::string> &items)
    : m_items(items), m_usedUp(items.size(), false), m_matched(items.size(), false)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_byText[m_items[i]].push_back(i);
        if (m_items[i].size() >= m_lengths.size())
            m_lengths.resize(m_items[i].size() + 1, false);
        m_lengths[m_items[i].size()] = true;
    }
}

std::uint64_t SelectionIndex::countMatches(const std::vector<std::string_view> &sortedNames) const
{
    std::uint64_t total = 0;
    for (const std::string &item : m_items) {
        // Names that begin with the item stand together in byte order.
        const auto first = std::lower_bound(sortedNames.begin(), sortedNames.end(), std::string_view(item));
        const auto last = std::partition_point(
            first, sortedNames.end(), [&item](std::string_view name) { return name.starts_with(item); });
        total += static_cast<std::uint64_t>(last - first);
    }
    return total;
}

long long SelectionIndex::take(std::string_view name)
{
    long long best = -1;
    std::deque<std::size_t> *bestQueue = nullptr;
    const std::size_t longest = std::min(name.size(), m_lengths.empty() ? 0 : m_lengths.size() - 1);
    for (std::size_t length = 0; length <= longest; ++length) {
        if (!m_lengths[length])
            continue;
        const auto found = m_byText.find(name.substr(0, length));
        if (found == m_byText.end() || found->second.empty())
            continue;
        const auto index = static_cast<long long>(found->second.front());
        if (best < 0 || index < best) {
            best = index;
            bestQueue = &found->second;
        }
    }
    if (best < 0)
        return -1;
    const auto index = static_cast<std::size_t>(best);
    m_matched[index] = true;
    if (m_items[index].find('.') != std::string::npos) {
        m_usedUp[index] = true;
        bestQueue->pop_front();
    }
    return best;
}

std::vector<std::string> SelectionIndex::remaining() const
{
    std::vector<std::string> left;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (!m_usedUp[i])
            left.push_back(m_items[i]);
    return left;
}
