#include "archive/archivecompare.h"

#include "archive/bodyreader.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace archivecompare {

namespace {

// Bodies are compared a window at a time: the first's bytes of the window
// are held, the second's streamed against them.
constexpr std::uint64_t WindowBytes = BodyReader::WholeBodyLimit;

struct Pair {
    std::optional<DatRecord> first;
    std::optional<DatRecord> second;
};

// Keeps the bytes of [start, start + size) of the content streamed through it.
class WindowSink
{
public:
    WindowSink(std::uint64_t start, std::uint64_t size, ByteBuffer &window)
        : m_start(start), m_end(start + size), m_window(window)
    { }

    bool take(const unsigned char *data, std::size_t length)
    {
        const std::uint64_t from = std::max(m_at, m_start);
        const std::uint64_t to = std::min(m_at + length, m_end);
        if (from < to && !m_window.append(data + (from - m_at), to - from))
            return false;
        m_at += length;
        return m_at < m_end;
    }

private:
    std::uint64_t m_at = 0;
    std::uint64_t m_start;
    std::uint64_t m_end;
    ByteBuffer &m_window;
};

// Whether the second body's bytes of the window equal `window`.
class CompareSink
{
public:
    CompareSink(std::uint64_t start, const ByteBuffer &window) : m_start(start), m_window(window) { }

    bool take(const unsigned char *data, std::size_t length)
    {
        const std::uint64_t end = m_start + m_window.size();
        const std::uint64_t from = std::max(m_at, m_start);
        const std::uint64_t to = std::min(m_at + length, end);
        if (from < to && std::memcmp(data + (from - m_at), m_window.data() + (from - m_start), to - from) != 0) {
            m_differs = true;
            return false;
        }
        m_at += length;
        return m_at < end;
    }
    bool differs() const { return m_differs; }

private:
    std::uint64_t m_at = 0;
    std::uint64_t m_start;
    const ByteBuffer &m_window;
    bool m_differs = false;
};

// Reading stopped by the sink before the body's end is no fault of the body.
bool readFine(BodyState state)
{
    return state == BodyState::Sound || state == BodyState::Stopped;
}

// Same, Different, or Different with the problem that kept them from being compared.
Item compareContent(const TDatFile &first, const DatRecord &a, const TDatFile &second, const DatRecord &b,
    BodyReader &reader, ByteBuffer &window, const std::function<bool()> &keepGoing)
{
    Item item{Kind::Different, std::string(a.EntryName()), {}};
    if (a.EntryRealSize() != b.EntryRealSize())
        return item;
    const std::uint64_t size = a.EntryRealSize();
    std::uint64_t start = 0;
    do {
        window.clear();
        WindowSink keep(start, std::min(WindowBytes, size - start), window);
        const BodyState firstState = first.ReadEntry(a, reader,
            [&](const unsigned char *data, std::size_t length) { return keepGoing() && keep.take(data, length); });
        if (!readFine(firstState) || window.size() != std::min(WindowBytes, size - start)) {
            if (keepGoing())
                item.problem = std::string(a.EntryName()) + ": " + bodyProblem(firstState);
            return item;
        }
        CompareSink compare(start, window);
        const BodyState secondState = second.ReadEntry(b, reader,
            [&](const unsigned char *data, std::size_t length) { return keepGoing() && compare.take(data, length); });
        if (compare.differs())
            return item;
        if (!readFine(secondState)) {
            if (keepGoing())
                item.problem = std::string(b.EntryName()) + ": " + bodyProblem(secondState);
            return item;
        }
        start += window.size();
    } while (start < size && keepGoing());
    item.kind = Kind::Same;
    return item;
}

} // namespace

Comparison compareArchives(
    const TDatFile &first, const TDatFile &second, std::string_view prefix, const std::function<bool()> &keepGoing)
{
    // Where one archive holds names the game cannot tell apart, the last stands for them.
    std::map<std::string, Pair> pairs;
    for (const DatRecord &record : first.Entries())
        if (gameorder::beginsAsMatched(record.EntryName(), prefix))
            pairs[gameorder::matchKey(record.EntryName())].first = record;
    for (const DatRecord &record : second.Entries())
        if (gameorder::beginsAsMatched(record.EntryName(), prefix))
            pairs[gameorder::matchKey(record.EntryName())].second = record;

    Comparison comparison;
    BodyReader reader;
    ByteBuffer window;
    for (const auto &[key, pair] : pairs) {
        if (!keepGoing()) {
            comparison.interrupted = true;
            break;
        }
        if (!pair.second) {
            comparison.items.push_back({Kind::OnlyInFirst, std::string(pair.first->EntryName()), {}});
        } else if (!pair.first) {
            comparison.items.push_back({Kind::OnlyInSecond, std::string(pair.second->EntryName()), {}});
        } else {
            comparison.items.push_back(
                compareContent(first, *pair.first, second, *pair.second, reader, window, keepGoing));
            if (!keepGoing()) {
                comparison.items.pop_back();
                comparison.interrupted = true;
                break;
            }
        }
    }
    return comparison;
}

} // namespace archivecompare
