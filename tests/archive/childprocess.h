#pragma once
// Runs part of a test in a forked child, so that it may be killed, die by its
// own hand or run under resource limits without taking the test runner along.
// The child talks back through a pipe.

#include <functional>
#include <string>
#include <sys/types.h>

namespace testsupport {

class ChildProcess
{
public:
    // The child runs `body` with the write end of the pipe, then ends with _exit(0).
    explicit ChildProcess(const std::function<void(int reportFd)> &body);
    // Kills and reaps a child that is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Blocks until the child has written something or closed the pipe.
    void waitForReport();
    void kill();

    struct Outcome {
        bool exited = false;
        int exitCode = -1;
        int signal = 0;
        std::string report;
    };
    // Reads the rest of the report and reaps the child.
    Outcome wait();

private:
    bool readSome();

    pid_t m_pid = -1;
    int m_readFd = -1;
    std::string m_report;
};

// Writes `text` to the pipe from inside the child.
void report(int fd, const std::string &text);

} // namespace testsupport
