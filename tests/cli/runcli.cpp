#include "runcli.h"

#include "testfiles.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int spawn(const std::vector<std::string> &args, const std::string &outPath, const std::string &errPath,
    bool ordinaryUser = false)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (ordinaryUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        std::vector<char *> argv;
        std::string program = CRATEVIEW_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string &a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

} // namespace

int waitCli(int pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CliRun runCli(const std::vector<std::string> &args, bool asOrdinaryUser)
{
    testsupport::ScratchFolder capture;
    CliRun run;
    run.exitCode = waitCli(spawn(args, capture.at("out"), capture.at("err"), asOrdinaryUser));
    run.out = testsupport::readFile(capture.at("out"));
    run.err = testsupport::readFile(capture.at("err"));
    return run;
}

int startCli(const std::vector<std::string> &args, const std::string &errPath)
{
    return spawn(args, "/dev/null", errPath);
}
