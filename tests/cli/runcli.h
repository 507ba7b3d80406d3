#pragma once
// Runs crateview-cli as a child process and captures what it prints.

#include <string>
#include <vector>

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun runCli(const std::vector<std::string> &args);

// Starts crateview-cli without waiting; returns its pid. Output goes to /dev/null.
int startCli(const std::vector<std::string> &args);
// Waits for a child started with startCli and returns its exit code.
int waitCli(int pid);
