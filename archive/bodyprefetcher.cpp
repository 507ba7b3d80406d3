#include "archive/bodyprefetcher.h"

BodyPrefetcher::BodyPrefetcher(
    const platform::File &archive, std::vector<Job> jobs, std::uint64_t budgetBytes, WriteAhead writeAhead)
    : m_archive(archive),
      m_jobs(std::move(jobs)),
      m_budget(budgetBytes),
      m_writeAhead(writeAhead),
      m_writingAhead(writeAhead.folder != platform::NoHandle),
      m_worker([this] { run(); })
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
    if (m_ready.empty()) {
        m_consumerWaiting = true;
        m_changed.wait(lock, [this] { return batchReady(); });
        m_consumerWaiting = false;
    }
    Result result = std::move(m_ready.front());
    m_ready.pop_front();
    m_readyBytes -= result.content.size();
    // Only a reader that waits for room needs waking, and only once half the
    // budget is free: waking costs a system call.
    const bool wake = m_producerWaiting && roomAgain();
    lock.unlock();
    if (wake)
        m_changed.notify_all();
    return result;
}

void BodyPrefetcher::recycle(Result result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ByteBuffer &buffer = result.content;
    if (buffer.capacity() <= SpareCapacity && m_spareBytes + buffer.capacity() <= SpareBytes) {
        m_spareBytes += buffer.capacity();
        m_spare.push_back(std::move(buffer));
    }
    if (result.file.isOpen())
        m_toClose.push_back(std::move(result.file));
}

void BodyPrefetcher::writeUnnamed(Result &result)
{
    result.file = platform::ReplacementFile::createUnnamed(m_writeAhead.folder, m_writeAhead.mode);
    if (!result.file.isOpen()) {
        // This file system makes none: the writer names every file itself.
        m_writingAhead = false;
        return;
    }
    // A failed write is left to the writer, which tries again by name and reports it.
    if (!result.file.write(result.content.data(), result.content.size()))
        result.file.discard();
}

bool BodyPrefetcher::roomAgain() const
{
    return m_ready.empty() || (m_readyBytes <= m_budget / 2 && m_ready.size() <= MaxReadyBodies / 2);
}

bool BodyPrefetcher::batchReady() const
{
    return !m_ready.empty()
        && (m_finished || m_producerWaiting || m_ready.size() >= BatchBodies || m_readyBytes >= BatchBytes);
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
            if (!m_stopping && !m_ready.empty()
                && (m_readyBytes + size > m_budget || m_ready.size() >= MaxReadyBodies)) {
                m_producerWaiting = true;
                if (m_consumerWaiting)
                    m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_stopping || roomAgain(); });
                m_producerWaiting = false;
            }
            if (m_stopping)
                return;
            // A buffer the writer is done with saves an allocation per file.
            if (!m_spare.empty()) {
                result.content = std::move(m_spare.back());
                m_spare.pop_back();
                m_spareBytes -= result.content.capacity();
            }
            std::vector<platform::ReplacementFile> toClose;
            toClose.swap(m_toClose);
            // A writer with a batch still to do is the one holding the run up:
            // this thread makes the file for it. A writer about to wait for
            // bodies makes its files itself, and the two cores stay busy.
            const bool writerBehind = m_ready.size() >= BatchBodies;
            lock.unlock();
            toClose.clear();
            result.state = reader.readWhole(m_archive, job.where, result.content,
                [&result](std::uint32_t percent) { result.percents.push_back(percent); });
            if (isUsable(result.state) && m_writingAhead && writerBehind)
                writeUnnamed(result);
        }
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            m_readyBytes += result.content.size();
            m_ready.push_back(std::move(result));
            wake = m_consumerWaiting && batchReady();
        }
        if (wake)
            m_changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}
