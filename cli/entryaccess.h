#pragma once
// An entry's content on the command line: streamed out of its archive, or
// as a private copy on disk for the readers that open files (`msg`, `frm`),
// which take ARCHIVE::NAME wherever they take a file.

#include "archive/bodyreader.h"

#include <optional>
#include <string>

namespace cli {

// Streams the content of entry `name` (either separator, either case) of
// `archive` to `sink`; gives the exit code, any problem said on stderr.
int streamEntry(const std::string &archive, const std::string &name, const BodyReader::Sink &sink);

// A file operand as a path a reader can open: the operand itself, or for
// ARCHIVE::NAME (ARCHIVE an existing file) a copy of the entry under its own
// file name in a private temporary folder, removed with the object.
class EntryFile
{
public:
    // Nothing, with the problem said on stderr and the exit code in `code`,
    // when the entry cannot be had.
    static std::optional<EntryFile> open(const std::string &operand, int &code);
    EntryFile(EntryFile &&other) noexcept;
    EntryFile &operator=(EntryFile &&) = delete;
    ~EntryFile();

    const std::string &path() const { return m_path; }

private:
    EntryFile(std::string path, std::string folder) : m_path(std::move(path)), m_folder(std::move(folder)) { }
    std::string m_path;
    // The temporary folder of a copy; empty for a disk file.
    std::string m_folder;
};

} // namespace cli
