#pragma once
// Disk helpers of the archive tests: a scratch folder that lives as long as
// one test, whole-file reads and writes, and generated file contents.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A fresh folder below the system's temporary folder, removed with everything
// in it when the test ends.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return m_path; }
    // A path below the folder in the system's separators; `relative` uses '/'.
    std::string at(const std::string &relative) const;

private:
    std::string m_path;
};

// A small file system of its own (tmpfs) at `folder`, to fill a disk in a
// test. Only root may mount: isMounted() tells, and the test skips without.
class SmallDisk
{
public:
    SmallDisk(const std::string &folder, std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool isMounted() const { return m_mounted; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// The whole file; a failed test and "" when it cannot be read.
std::string readFile(const std::string &path);
// Creates missing parent folders and replaces any file of that name.
void writeFile(const std::string &path, const std::string &bytes);
bool fileExists(const std::string &path);
// Every regular file below `folder`, '/'-separated relative paths, sorted.
std::vector<std::string> filesBelow(const std::string &folder);
// The names directly inside `folder`, sorted.
std::vector<std::string> namesIn(const std::string &folder);

// Folders d0 .. d<rungs-1> below `root`, each with a file f.txt and two
// links, a and b, to the next folder: a walk that followed links would visit
// the last folder 2^(rungs-1) times.
void makeLinkLadder(const std::string &root, int rungs);

// Waits until `condition` holds; false after ten seconds.
template <typename Condition> bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Contents that deflate does not shrink.
std::string randomBytes(std::size_t size, std::uint32_t seed);
// Contents that deflate shrinks to roughly half, never to nothing.
std::string textLikeBytes(std::size_t size, std::uint32_t seed);

} // namespace testsupport
