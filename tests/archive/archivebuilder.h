#pragma once
// Archive bytes made record by record, honest by default and lying wherever a
// test says so, plus an independent reader of well-formed archives for
// checking what the engine wrote.

#include "archive/dat2format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One record of a crafted archive: a name, the body appended to the data area
// for it, and the fields of its record, each honest unless a test sets it.
struct RecordSpec {
    explicit RecordSpec(std::string recordName, std::string bodyBytes = {})
        : name(std::move(recordName)), body(std::move(bodyBytes))
    { }
    RecordSpec &withFlag(std::uint8_t value) { return set(flag, value); }
    RecordSpec &withRealSize(std::uint32_t value) { return set(realSize, value); }
    RecordSpec &withPackedSize(std::uint32_t value) { return set(packedSize, value); }
    RecordSpec &withOffset(std::uint32_t value) { return set(offset, value); }
    RecordSpec &withNameLength(std::uint32_t value) { return set(nameLength, value); }

    std::string name;
    std::string body;
    std::uint8_t flag = 0;
    std::optional<std::uint32_t> realSize; // default: the body's size
    std::optional<std::uint32_t> packedSize; // default: the body's size
    std::optional<std::uint32_t> offset; // default: where the body landed
    std::optional<std::uint32_t> nameLength; // default: the name's size

private:
    template <typename Field, typename Value> RecordSpec &set(Field &field, Value value)
    {
        field = value;
        return *this;
    }
};

class ArchiveBuilder
{
public:
    ArchiveBuilder &add(RecordSpec record);
    ArchiveBuilder &stored(const std::string &name, const std::string &content);
    // The content as a zlib stream, flag 1.
    ArchiveBuilder &compressed(const std::string &name, const std::string &content);

    // Lies told by the directory's own fields.
    ArchiveBuilder &fileCount(std::uint32_t value);
    ArchiveBuilder &treeSize(std::uint32_t value);
    ArchiveBuilder &archiveSize(std::uint32_t value);
    // Bytes inside the directory after the last record, counted in TreeSize.
    ArchiveBuilder &directoryTail(std::string bytes);

    std::string bytes() const;
    void writeTo(const std::string &path) const;

private:
    std::vector<RecordSpec> m_records;
    std::optional<std::uint32_t> m_fileCount;
    std::optional<std::uint32_t> m_treeSize;
    std::optional<std::uint32_t> m_archiveSize;
    std::string m_directoryTail;
};

void appendU32(std::string &out, std::uint32_t value);

std::string zlibCompress(const std::string &content);
// A zlib stream whose Adler-32 trailer is four zero bytes, as patch archives
// written by other tools carry it.
std::string zlibWithZeroTrailer(const std::string &content);

// What a well-formed archive holds; a failed test when it is not well formed.
struct ParsedArchive {
    std::vector<dat2format::DatEntry> records;
    std::uint32_t directoryStart = 0;
    // The records exactly as they stand in the file.
    std::string recordBytes;
};
ParsedArchive parseArchive(const std::string &archive);

// The record's content: its body, inflated when the flag says so.
std::string contentOf(const std::string &archive, const dat2format::DatEntry &record);

// Names and contents of every record, in directory order.
std::vector<std::pair<std::string, std::string>> archiveContents(const std::string &archive);

// The same, sorted as the game's search needs them; equal names keep their order.
std::vector<std::string> inGameOrder(std::vector<std::string> names);
std::vector<std::pair<std::string, std::string>> inGameOrder(std::vector<std::pair<std::string, std::string>> contents);

// The game's lookup: the C library's bsearch with a case-insensitive compare.
// Written apart from the engine, so that both cannot share a fault; nothing
// when the search misses `name`.
const dat2format::DatEntry *gameLookup(const std::vector<dat2format::DatEntry> &records, const std::string &name);

} // namespace testsupport
