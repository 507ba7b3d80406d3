#pragma once
// Reads and inflates the bodies of an extraction on a thread of its own, in
// the order they will be written, while the calling thread writes the files:
// the two cores overlap. While the writer is behind, this thread also puts
// the bodies into unnamed files (where the file system makes them), and the
// writer only gives them their names. What waits to be written is bounded.
// Bodies too large to hold are left to the writer, which streams them.

#include "archive/bodyreader.h"
#include "platform/filecontent.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class BodyPrefetcher
{
public:
    struct Job {
        BodyLocation where;
        // Not read ahead: the writer streams it.
        bool streamed = false;
    };
    struct Result {
        BodyState state = BodyState::Unreadable;
        ByteBuffer content;
        // The percentages inflating reported, to be shown by the writer.
        std::vector<std::uint32_t> percents;
        // The content already in an unnamed file, when it was written ahead;
        // `content` is kept for writing it by name instead.
        platform::ReplacementFile file;
    };
    // Where unnamed files are made: a folder on the destination's file
    // system (-1: none are made), and their permissions before the umask.
    struct WriteAhead {
        platform::NativeHandle folder = platform::NoHandle;
        unsigned mode = 0666;
    };

    BodyPrefetcher(
        const platform::File &archive, std::vector<Job> jobs, std::uint64_t budgetBytes, WriteAhead writeAhead);
    ~BodyPrefetcher();
    BodyPrefetcher(const BodyPrefetcher &) = delete;
    BodyPrefetcher &operator=(const BodyPrefetcher &) = delete;

    // The next job's body, in job order; waits until it is read. For a
    // streamed job the result is empty and its state is Stopped.
    Result next();
    // Gives a result back once it is written: its buffer is filled again,
    // and its file is closed on the reading thread, which has time for it.
    void recycle(Result result);
    // No more unnamed files: the writer could not name one.
    void stopWritingAhead() { m_writingAhead = false; }

private:
    void run();
    // Puts a body read whole into an unnamed file.
    void writeUnnamed(Result &result);
    // What a waiting writer is woken for: a batch, the last bodies, or a full budget.
    bool batchReady() const;
    // What a reader waiting for room is woken for.
    bool roomAgain() const;

    const platform::File &m_archive;
    std::vector<Job> m_jobs;
    std::uint64_t m_budget;
    const WriteAhead m_writeAhead;
    std::atomic<bool> m_writingAhead;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Result> m_ready;
    std::uint64_t m_readyBytes = 0;
    bool m_stopping = false;
    bool m_consumerWaiting = false;
    bool m_producerWaiting = false;
    bool m_finished = false;
    // A waiting writer is woken for a batch, not for every body: each wake-up
    // is a system call and a switch between threads.
    static constexpr std::size_t BatchBodies = 32;
    // Each body waiting may hold an open file: far fewer than a process may open.
    static constexpr std::size_t MaxReadyBodies = 128;
    static constexpr std::uint64_t BatchBytes = 4u << 20;
    // Buffers the writer is done with wait here for the next bodies, up to
    // this much memory: freeing them would hand the pages back to the system
    // and fault them in again a moment later.
    static constexpr std::size_t SpareCapacity = 1u << 20;
    static constexpr std::uint64_t SpareBytes = 16u << 20;
    std::vector<ByteBuffer> m_spare;
    std::vector<platform::ReplacementFile> m_toClose;
    std::uint64_t m_spareBytes = 0;
    std::thread m_worker;
};
