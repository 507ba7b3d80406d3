#include "archive/selectionindex.h"

#include "archive/gameorder.h"

#include <algorithm>

SelectionIndex::SelectionIndex(const std::vector<std::string> &items, std::vector<std::string_view> names)
    : m_items(items), m_keys(items.size()), m_matched(items.size(), false)
{
    // Names that begin alike stand together: in byte order for byte-for-byte
    // items, in the order of their keys (sorted only when needed) for the others.
    std::sort(names.begin(), names.end());
    std::vector<std::string_view> byKey;
    std::vector<bool> byteForByte(m_items.size(), false);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const std::string &item = m_items[i];
        const auto first = std::lower_bound(names.begin(), names.end(), std::string_view(item));
        const auto last = std::partition_point(
            first, names.end(), [&item](std::string_view name) { return name.starts_with(item); });
        byteForByte[i] = first != last;
        if (byteForByte[i]) {
            m_keys[i] = item;
            m_matchCount += static_cast<std::uint64_t>(last - first);
        } else {
            m_keys[i] = gameorder::matchKey(item);
            if (byKey.empty()) {
                byKey = names;
                std::sort(byKey.begin(), byKey.end(), gameorder::matchLess);
            }
            const auto firstByKey = std::lower_bound(byKey.begin(), byKey.end(), item, gameorder::matchLess);
            const auto lastByKey = std::partition_point(firstByKey, byKey.end(),
                [&item](std::string_view name) { return gameorder::beginsAsMatched(name, item); });
            m_matchCount += static_cast<std::uint64_t>(lastByKey - firstByKey);
        }
        if (item.size() >= m_lengths.size())
            m_lengths.resize(item.size() + 1, false);
        m_lengths[item.size()] = true;
    }
    // The keys are complete: the queues' views into them stay valid.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        (byteForByte[i] ? m_exact : m_folded)[m_keys[i]].push_back(i);
}

long long SelectionIndex::take(std::string_view name)
{
    if (m_items.empty())
        return -1;
    if (!m_folded.empty()) {
        m_foldedName.assign(name);
        for (char &c : m_foldedName)
            c = gameorder::matchFold(c);
    }
    long long best = -1;
    std::deque<std::size_t> *bestQueue = nullptr;
    const auto consider = [&best, &bestQueue](Queues &queues, std::string_view prefix) {
        const auto found = queues.find(prefix);
        if (found == queues.end() || found->second.empty())
            return;
        const auto index = static_cast<long long>(found->second.front());
        if (best < 0 || index < best) {
            best = index;
            bestQueue = &found->second;
        }
    };
    const std::size_t longest = std::min(name.size(), m_lengths.size() - 1);
    for (std::size_t length = 0; length <= longest; ++length) {
        if (!m_lengths[length])
            continue;
        consider(m_exact, name.substr(0, length));
        if (!m_folded.empty())
            consider(m_folded, std::string_view(m_foldedName).substr(0, length));
    }
    if (best < 0)
        return -1;
    const auto index = static_cast<std::size_t>(best);
    m_matched[index] = true;
    if (m_items[index].find('.') != std::string::npos)
        bestQueue->pop_front();
    return best;
}
