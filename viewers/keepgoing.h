#pragma once
// How a reader or converter of a large file hears that its caller wants it to
// stop (Ctrl+C on the command line): it asks a KeepGoing every few megabytes
// of work, never the signals themselves. When the answer is false it ends
// early, and what it gives back is incomplete and is to be dropped.

#include <cstddef>
#include <functional>
#include <utility>

namespace crateview {

// False: stop. An empty one never stops the work.
using KeepGoing = std::function<bool()>;

// Asks the caller's KeepGoing once every few megabytes of work counted, and
// never again once it has said to stop.
class StopCheck
{
public:
    static constexpr std::size_t Step = std::size_t(4) << 20;

    explicit StopCheck(KeepGoing keepGoing) : m_keepGoing(std::move(keepGoing)) { }

    // Counts `bytes` more of work; true once the caller has asked to stop.
    bool stopAfter(std::size_t bytes)
    {
        m_counted += bytes;
        if (m_counted >= Step && !m_stopped) {
            m_counted = 0;
            m_stopped = m_keepGoing && !m_keepGoing();
        }
        return m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    KeepGoing m_keepGoing;
    std::size_t m_counted = 0;
    bool m_stopped = false;
};

} // namespace crateview
