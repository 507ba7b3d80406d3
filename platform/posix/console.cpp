// The command line on POSIX systems: arguments are bytes already, signals
// set the interrupt flag.

#include "platform/console.h"

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

// Answers questions about the terminal and turns SIGINT and SIGTERM into a flag that the program
// polls through interrupted(). The handler only stores to a sig_atomic_t, which is allowed at any
// point of execution.
volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int)
{
    g_interrupted = 1;
}

} // namespace

std::vector<std::string> commandLineArguments(int argc, char **argv)
{
    return {argv + 1, argv + argc};
}

void prepareStandardStreams() { }

bool isTerminal(std::FILE *stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

std::size_t terminalWidth(std::FILE *stream)
{
    winsize size{};
    // Twenty columns or fewer count as unknown: 20 gives 80, 21 gives 21.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}

void catchInterrupts()
{
    struct sigaction action {
    };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Blocking calls resume after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interrupted()
{
    return g_interrupted != 0;
}

} // namespace platform
