/*
 * Forks a child that runs part of a test and sends text back through a pipe, while the parent
 * gathers that text and how the child ended. wait() reads up to end of file before it reaps, so a
 * child with a long report cannot hang on a full pipe. A descriptor or pid that is done with
 * becomes -1, which makes later calls skip it.
 */
#include "childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ChildProcess::ChildProcess(const std::function<void(int reportFd)> &body)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    // Buffered output would otherwise be written twice.
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (m_pid < 0) {
        ::close(fds[0]);
        ADD_FAILURE() << "fork failed";
        return;
    }
    m_readFd = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_readFd >= 0)
        ::close(m_readFd);
}

bool ChildProcess::readSome()
{
    if (m_readFd < 0)
        return false;
    char buffer[4096];
    ssize_t n;
    do {
        n = ::read(m_readFd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    // End of file can arrive only because the parent closed its own write end after the fork.
    if (n <= 0) {
        ::close(m_readFd);
        m_readFd = -1;
        return false;
    }
    m_report.append(buffer, static_cast<std::size_t>(n));
    return true;
}

void ChildProcess::waitForReport()
{
    readSome();
}

void ChildProcess::kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

ChildProcess::Outcome ChildProcess::wait()
{
    Outcome outcome;
    while (readSome()) { }
    outcome.report = m_report;
    if (m_pid <= 0)
        return outcome;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    // The system may reuse a reaped pid, so kill() and the destructor must not signal it again.
    m_pid = -1;
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

void report(int fd, const std::string &text)
{
    std::size_t done = 0;
    // One write may take only part of the text, so each round continues at `done`.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace testsupport
