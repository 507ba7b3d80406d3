// Writes a Fallout 1 archive of every file below a folder, for timing the
// extraction of such archives against unzip of the same files. A tool to run
// by hand; the program itself never writes this format.
//
// Usage: make-dat1 TREE ARCHIVE
// Each disk folder becomes a directory (the tree's own files go into the root
// "."), directories and files in name order; a file is LZSS-packed when that
// makes it smaller and stored otherwise.

#include "archive/archivepath.h"
#include "archive/dat1format.h"
#include "dat1builder.h"
#include "platform/dirwalk.h"
#include "platform/filecontent.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-dat1 TREE ARCHIVE\n");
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
            testsupport::Dat1FileSpec file = testsupport::smallestFile(archivepath::diskFileName(path), *content);
            packed += file.attribute == dat1format::AttributeLzss;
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
