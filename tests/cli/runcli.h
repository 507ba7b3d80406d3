#pragma once
// Runs crateview-cli as a child process and captures what it prints.

#include <string>
#include <vector>

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `asOrdinaryUser`: when the tests run as root, the CLI runs as nobody, so
// that file permissions apply to it. Exit code 126 when that is not possible.
CliRun runCli(const std::vector<std::string> &args, bool asOrdinaryUser = false);

// Starts crateview-cli without waiting; returns its pid. Its output goes to
// /dev/null, and what it says on stderr to `errPath`.
int startCli(const std::vector<std::string> &args, const std::string &errPath = "/dev/null");
// Waits for a child started with startCli and returns its exit code.
int waitCli(int pid);
