// Writes a Fallout 1 archive of every file below a folder, for timing the
// extraction of such archives against unzip of the same files. A tool to run
// by hand; the program itself never writes this format.
//
// Usage: make-dat1 [--lzss-attribute 0x40|0x10|0] TREE ARCHIVE
// Each disk folder becomes a directory (the tree's own files go into the root
// "."), directories and files in name order; a file is LZSS-packed when that
// makes it smaller and stored otherwise. Packed files are written under the
// attribute given: 0x40 (the default) in blocks of 16 KB, 0x10 or 0 as one
// stream.

#include "archive/archivepath.h"
#include "archive/dat1format.h"
#include "dat1builder.h"
#include "platform/dirwalk.h"
#include "platform/filecontent.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The attribute named on the command line, if it is one packed files can have.
std::optional<std::uint32_t> lzssAttribute(const std::string &text)
{
    if (text == "0x40")
        return dat1format::AttributeLzssBlocks;
    if (text == "0x10")
        return dat1format::AttributeLzssStream;
    if (text == "0")
        return 0;
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    std::optional<std::uint32_t> attribute = dat1format::AttributeLzssBlocks;
    if (argc == 5 && std::strcmp(argv[1], "--lzss-attribute") == 0) {
        attribute = lzssAttribute(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 3 || !attribute) {
        std::fprintf(stderr, "usage: make-dat1 [--lzss-attribute 0x40|0x10|0] TREE ARCHIVE\n");
        return 2;
    }
    const std::string tree = argv[1];
    std::vector<std::string> paths;
    platform::collectFiles(tree, paths);

    // Archive folder ("." for the root) -> disk paths of its files.
    std::map<std::string, std::vector<std::string>> folders;
    for (const std::string &path : paths) {
        const std::string name = archivepath::fromDisk(path.substr(tree.size() + 1));
        const auto slash = name.find_last_of(archivepath::ArchiveSeparator);
        folders[slash == std::string::npos ? "." : name.substr(0, slash)].push_back(path);
    }

    testsupport::Dat1Builder builder;
    std::size_t packed = 0;
    std::uint64_t contentBytes = 0;
    for (auto &[folder, files] : folders) {
        std::sort(files.begin(), files.end());
        builder.folder(folder);
        for (const std::string &path : files) {
            const auto content = platform::readWholeFile(path);
            if (!content) {
                std::fprintf(stderr, "make-dat1: cannot read %s\n", path.c_str());
                return 1;
            }
            testsupport::Dat1FileSpec file
                = testsupport::smallestFile(archivepath::diskFileName(path), *content, *attribute);
            packed += file.attribute != dat1format::AttributeStored;
            contentBytes += content->size();
            builder.add(std::move(file));
        }
    }
    const std::string archive = builder.bytes();
    if (archive.size() > UINT32_MAX
        || !platform::replaceFileContent(argv[2], archive.data(), archive.size(), 0644, false)) {
        std::fprintf(stderr, "make-dat1: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%zu files (%zu LZSS, %zu stored) in %zu directories, %llu bytes of content, archive %zu bytes\n",
        paths.size(), packed, paths.size() - packed, folders.size(), static_cast<unsigned long long>(contentBytes),
        archive.size());
    return 0;
}
