// The command line on Windows: arguments from the wide command line, UTF-8
// on the console, and the console's control handler for Ctrl+C.

#include "platform/console.h"
#include "platform/windows/widepath.h"

#include <atomic>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

namespace platform {

namespace {

std::atomic<bool> g_interrupted{false};

BOOL WINAPI onControl(DWORD event)
{
    g_interrupted = true;
    // Ctrl+C and Ctrl+Break are handled here; closing the console ends the
    // process after this returns, whatever it says.
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

HANDLE handleOf(std::FILE *stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

} // namespace

std::vector<std::string> commandLineArguments(int, char **)
{
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(windows::narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

void prepareStandardStreams()
{
    // Text mode would turn every "\n" into "\r\n": output must be the same bytes on every system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    for (std::FILE *stream : {stdout, stderr}) {
        DWORD mode = 0;
        if (GetConsoleMode(handleOf(stream), &mode))
            SetConsoleMode(handleOf(stream), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool isTerminal(std::FILE *stream)
{
    // _isatty would also take NUL, a character device, for a terminal.
    DWORD mode = 0;
    return GetConsoleMode(handleOf(stream), &mode) != 0;
}

std::size_t terminalWidth(std::FILE *stream)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(handleOf(stream), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 20)
            return static_cast<std::size_t>(columns);
    }
    return 80;
}

void catchInterrupts()
{
    SetConsoleCtrlHandler(onControl, TRUE);
}

bool interrupted()
{
    return g_interrupted;
}

} // namespace platform
