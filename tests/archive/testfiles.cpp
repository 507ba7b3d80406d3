/*
 * Gives the archive tests their disk: folders whose lifetime follows an object, whole-file reads
 * and writes, sorted listings and bytes generated from a seed. Tests lay out their input with
 * writeFile below a ScratchFolder and inspect the result with readFile, filesBelow and namesIn. A
 * folder that cannot be made or a file that cannot be opened or written is recorded with
 * ADD_FAILURE, which fails the test but lets it run on. Removal at the end ignores errors instead.
 */
#include "testfiles.h"

#include "platform/paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testsupport {

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        const fs::path folder = fs::temp_directory_path() / ("crateview-test-" + std::to_string(random()));
        std::error_code error;
        // create_directory returns false for a folder that already exists, so a number already
        // taken leads to another draw rather than to two tests sharing a folder.
        if (fs::create_directory(folder, error))
            m_path = folder.string();
    }
    if (m_path.empty())
        ADD_FAILURE() << "cannot create a scratch folder in " << fs::temp_directory_path();
}

std::string ScratchFolder::at(const std::string &relative) const
{
    std::string path = m_path + platform::PathSeparator + relative;
    std::replace(path.begin(), path.end(), '/', platform::PathSeparator);
    return path;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(fs::file_size(path)));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

SmallDisk::SmallDisk(const std::string &folder, [[maybe_unused]] std::size_t bytes) : m_folder(folder)
{
    fs::create_directories(folder);
    // Windows has no small file system that a test could make.
#ifndef _WIN32
    const std::string options = "size=" + std::to_string(bytes);
    // Without root the mount is not even tried. A refused mount also leaves m_mounted false, and
    // the folder stays an ordinary one without a size limit.
    m_mounted = ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
#endif
}

SmallDisk::~SmallDisk()
{
#ifndef _WIN32
    // MNT_DETACH unmounts even while a file inside is still open. This must happen before the
    // surrounding scratch folder is removed, because a mount point cannot be deleted: declare the
    // SmallDisk after its ScratchFolder.
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
#endif
}

void writeFile(const std::string &path, const std::string &bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

bool fileExists(const std::string &path)
{
    std::error_code ignored;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> filesBelow(const std::string &folder)
{
    std::vector<std::string> files;
    std::error_code ignored;
    // The iterator does not descend into links to folders, and a missing folder gives an empty
    // list. Directory order is unspecified, hence the sort below.
    for (const auto &entry : fs::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void makeLinkLadder(const std::string &root, int rungs)
{
    for (int i = 0; i < rungs; ++i) {
        const std::string folder = root + "/d" + std::to_string(i);
        writeFile(folder + "/f.txt", std::to_string(i));
        if (i + 1 < rungs) {
            // The target is relative to the folder holding the link, so d0/a leads to d1 beside
            // d0. The last folder gets no links: 25 rungs make 24 times 2, or 48 links.
            std::filesystem::create_directory_symlink("../d" + std::to_string(i + 1), folder + "/a");
            std::filesystem::create_directory_symlink("../d" + std::to_string(i + 1), folder + "/b");
        }
    }
}

std::string randomBytes(std::size_t size, std::uint32_t seed)
{
    // The standard fixes the sequence of mt19937, so one seed gives the same bytes on every
    // platform.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string textLikeBytes(std::size_t size, std::uint32_t seed)
{
    // Sixteen letters at random: about four bits of information per byte.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>('a' + (random() & 0x0F));
    return bytes;
}

} // namespace testsupport
