#include "archive/importpipeline.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <system_error>

unsigned ImportSettings::defaultWorkers()
{
    // Beyond eight the one thread that writes can no longer keep up, and
    // each worker may hold a whole file up to the streaming size.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

namespace importpipeline {

namespace {

// Files the writer lets gather before it wakes, and how long it waits for them.
constexpr std::size_t GatherFiles = 32;
constexpr std::chrono::milliseconds GatherAtMost(20);

// What an event holds in memory, as the budget counts it: its bytes, and a
// little for itself so that bodiless events cannot pile up without end.
std::uint64_t costOf(const std::vector<bodydeflate::Event> &events)
{
    std::uint64_t cost = 0;
    for (const bodydeflate::Event &event : events)
        cost += event.piece.capacity + 512 + event.percents.size();
    return cost;
}

} // namespace

class Pipeline::WorkerSink : public bodydeflate::Sink
{
public:
    explicit WorkerSink(Pipeline &pipeline) : m_pipeline(pipeline) { }
    bool deliver(std::vector<bodydeflate::Event> &events) override { return m_pipeline.deposit(index, events); }
    bool stopped() const override { return m_pipeline.m_stopFlag.load(std::memory_order_relaxed); }

    std::size_t index = 0;

private:
    Pipeline &m_pipeline;
};

Pipeline::Pipeline(const std::vector<Job> &jobs, const ImportSettings &settings, bodydeflate::PiecePool &pool)
    : m_jobs(jobs), m_settings(settings), m_pool(pool), m_waiting(jobs.size()), m_waitingCost(jobs.size(), 0)
{
    const std::size_t wanted = std::min<std::size_t>(settings.workers, jobs.size());
    for (std::size_t i = 0; i < wanted; ++i) {
        try {
            m_threads.emplace_back(&Pipeline::work, this);
        } catch (const std::system_error &) {
            break; // as many as the system gives
        }
    }
}

Pipeline::~Pipeline()
{
    stop();
    for (std::thread &thread : m_threads)
        thread.join();
}

void Pipeline::moveTo(std::size_t index)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_current = index;
    m_workerWake.notify_all();
}

bool Pipeline::runGathered(std::size_t index) const
{
    if (m_queued >= m_settings.queueBudget / 2)
        return true;
    const std::size_t end = std::min(m_jobs.size(), index + GatherFiles);
    for (std::size_t i = index; i < end; ++i)
        if (m_jobs[i].wanted && m_waiting[i].empty())
            return false;
    return true;
}

std::vector<bodydeflate::Event> Pipeline::take(std::size_t index)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Woken once for a run of files rather than once for each, since every
    // wake-up takes a core from the workers for a moment; a run that does not
    // gather soon is taken as it stands.
    bool waitedLong = false;
    m_writerWaits = true;
    while (m_waiting[index].empty() || (!waitedLong && !runGathered(index)))
        waitedLong = m_writerWake.wait_for(lock, GatherAtMost) == std::cv_status::timeout || waitedLong;
    m_writerWaits = false;
    std::vector<bodydeflate::Event> events = std::move(m_waiting[index]);
    m_waiting[index] = std::vector<bodydeflate::Event>();
    m_queued -= m_waitingCost[index];
    m_waitingCost[index] = 0;
    lock.unlock();
    m_workerWake.notify_all();
    return events;
}

void Pipeline::stop()
{
    m_stopFlag.store(true, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    m_workerWake.notify_all();
}

bool Pipeline::fits(std::size_t index, std::uint64_t cost) const
{
    const std::uint64_t budget = m_settings.queueBudget;
    // The file being written never waits for the others, or the writer
    // would wait for it while they wait for the writer.
    if (index == m_current)
        return m_waitingCost[index] == 0 || m_waitingCost[index] + cost <= budget;
    const std::uint64_t others = m_queued - m_waitingCost[m_current];
    return others == 0 || others + cost <= budget;
}

bool Pipeline::deposit(std::size_t index, std::vector<bodydeflate::Event> &events)
{
    const std::uint64_t cost = costOf(events);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_workerWake.wait(lock, [&] { return m_stopped || fits(index, cost); });
    if (m_stopped)
        return false;
    std::vector<bodydeflate::Event> &waiting = m_waiting[index];
    if (waiting.empty())
        waiting = std::move(events);
    else
        std::move(events.begin(), events.end(), std::back_inserter(waiting));
    m_waitingCost[index] += cost;
    m_queued += cost;
    const bool wake = m_writerWaits && !m_waiting[m_current].empty() && runGathered(m_current);
    lock.unlock();
    if (wake)
        m_writerWake.notify_one();
    return true;
}

void Pipeline::work()
{
    bodydeflate::Workspace workspace(m_pool);
    WorkerSink sink(*this);
    while (!m_stopFlag.load(std::memory_order_relaxed)) {
        const std::size_t index = m_nextJob.fetch_add(1);
        if (index >= m_jobs.size())
            break;
        const Job &job = m_jobs[index];
        if (!job.wanted)
            continue;
        sink.index = index;
        bodydeflate::produce(job.sourcePath, job.largest, m_settings, workspace, sink);
    }
}

} // namespace importpipeline
