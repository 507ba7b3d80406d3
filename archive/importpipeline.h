#pragma once
// Worker threads that make the bodies of an import's files, several files at
// a time, while the thread that called the import takes their events file by
// file, in the files' order. What waits between them is bounded: a worker
// that is ahead waits once the queue holds its budget, except for the file
// being written, which may always go on.

#include "archive/bodydeflate.h"
#include "archive/importsettings.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace importpipeline {

struct Job {
    std::string sourcePath;
    // False for a file that is not imported at all: no events come for it.
    bool wanted = true;
    // Files larger than this are measured but not deflated (see bodydeflate::produce).
    std::uint64_t largest = 0;
};

class Pipeline
{
public:
    // Starts `settings.workers` threads on `jobs`, which must outlive the pipeline.
    Pipeline(const std::vector<Job> &jobs, const ImportSettings &settings, bodydeflate::PiecePool &pool);
    // Stops and waits for the workers.
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    // Threads that could be started; 0 when none could.
    std::size_t workerCount() const { return m_threads.size(); }

    // The file the writer takes next; it may go beyond the budget.
    void moveTo(std::size_t index);
    // The events of file `index` that have come so far; waits for at least one.
    std::vector<bodydeflate::Event> take(std::size_t index);
    // No more files are wanted: the workers give up what they are doing.
    void stop();

private:
    class WorkerSink;
    void work();
    bool deposit(std::size_t index, std::vector<bodydeflate::Event> &events);
    bool fits(std::size_t index, std::uint64_t cost) const;
    // The files from `index` on that the writer would take in one go are there.
    bool runGathered(std::size_t index) const;

    const std::vector<Job> &m_jobs;
    const ImportSettings m_settings;
    bodydeflate::PiecePool &m_pool;

    std::mutex m_mutex;
    std::condition_variable m_writerWake;
    std::condition_variable m_workerWake;
    // Events waiting for each file, and what they cost the budget.
    std::vector<std::vector<bodydeflate::Event>> m_waiting;
    std::vector<std::uint64_t> m_waitingCost;
    std::uint64_t m_queued = 0;
    std::size_t m_current = 0;
    bool m_stopped = false;
    bool m_writerWaits = false;
    std::atomic<bool> m_stopFlag{false};
    std::atomic<std::size_t> m_nextJob{0};
    std::vector<std::thread> m_threads;
};

} // namespace importpipeline
