#pragma once
// Runs crateview-cli as a child process and captures what it prints.

#include <filesystem>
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

std::string readFile(const std::filesystem::path &path);
void writeFile(const std::filesystem::path &path, const std::string &bytes);

// A scratch folder removed at the end of the test.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path &path() const { return m_path; }
    std::string operator/(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
