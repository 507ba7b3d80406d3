#include "archive/bodyprefetcher.h"

BodyPrefetcher::BodyPrefetcher(const platform::File &archive, std::vector<Job> jobs, std::uint64_t budgetBytes)
    : m_archive(archive), m_jobs(std::move(jobs)), m_budget(budgetBytes), m_worker([this] { run(); })
{ }

BodyPrefetcher::~BodyPrefetcher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

BodyPrefetcher::Result BodyPrefetcher::next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty(); });
    Result result = std::move(m_ready.front());
    m_ready.pop_front();
    m_readyBytes -= result.content.capacity();
    lock.unlock();
    m_changed.notify_all();
    return result;
}

void BodyPrefetcher::run()
{
    BodyReader reader;
    for (const Job &job : m_jobs) {
        Result result;
        if (job.streamed) {
            result.state = BodyState::Stopped;
        } else {
            // Wait for room, but never with nothing waiting: one body always fits.
            const std::uint64_t size = job.where.packed ? job.where.realSize : job.where.packedSize;
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping || m_ready.empty() || m_readyBytes + size <= m_budget; });
            if (m_stopping)
                return;
            lock.unlock();
            result.state = reader.readWhole(m_archive, job.where, result.content,
                [&result](std::uint32_t percent) { result.percents.push_back(percent); });
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            m_readyBytes += result.content.capacity();
            m_ready.push_back(std::move(result));
        }
        m_changed.notify_all();
    }
}
