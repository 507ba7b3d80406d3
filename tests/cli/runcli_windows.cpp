// runCli on Windows: CreateProcessW with the arguments quoted as the C
// runtime splits them, stdout and stderr into files.

#include "runcli.h"

#include "testfiles.h"

#include <map>
#include <mutex>
#include <windows.h>

namespace {

std::wstring widen(const std::string &text)
{
    std::wstring wide(text.size() + 1, L'\0');
    const int length = MultiByteToWideChar(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length));
    return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back.
std::wstring quoted(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// crateview-cli.exe stands beside the test program.
std::wstring cliPath()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"crateview-cli.exe";
}

HANDLE inheritable(const std::string &path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::mutex g_mutex;
std::map<int, HANDLE> g_processes;

int spawn(const std::vector<std::string> &args, const std::string &outPath, const std::string &errPath)
{
    const std::wstring program = cliPath();
    std::wstring commandLine = quoted(program);
    for (const std::string &arg : args)
        commandLine += L" " + quoted(widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started)
        return -1;
    CloseHandle(process.hThread);
    const std::lock_guard lock(g_mutex);
    g_processes[static_cast<int>(process.dwProcessId)] = process.hProcess;
    return static_cast<int>(process.dwProcessId);
}

} // namespace

int waitCli(int pid)
{
    HANDLE process = nullptr;
    {
        const std::lock_guard lock(g_mutex);
        const auto found = g_processes.find(pid);
        if (found == g_processes.end())
            return 127;
        process = found->second;
        g_processes.erase(found);
    }
    WaitForSingleObject(process, INFINITE);
    DWORD code = 127;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return static_cast<int>(code);
}

CliRun runCli(const std::vector<std::string> &args, bool asOrdinaryUser)
{
    CliRun run;
    if (asOrdinaryUser) {
        run.exitCode = 126; // no other user to run as here
        return run;
    }
    testsupport::ScratchFolder capture;
    run.exitCode = waitCli(spawn(args, capture.at("out"), capture.at("err")));
    run.out = testsupport::readFile(capture.at("out"));
    run.err = testsupport::readFile(capture.at("err"));
    return run;
}

int startCli(const std::vector<std::string> &args, const std::string &errPath)
{
    return spawn(args, "NUL", errPath == "/dev/null" ? "NUL" : errPath);
}
