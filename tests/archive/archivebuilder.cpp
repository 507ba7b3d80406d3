/*
 * Builds test archives in memory and reads archives back without the engine's own reader.
 * ArchiveBuilder collects records, and bytes() lays them out as data area, record count, records,
 * tree size and archive size, putting in any false values a test has set. parseArchive goes the
 * other way, starting from the two sizes at the end, and contentOf takes its records to fetch
 * their bodies. Malformed input is recorded as a test failure and the helpers still return, so a
 * caller may get partial results. gameLookup expects records sorted as inGameOrder sorts them.
 */
#include "archivebuilder.h"

#include "archive/gameorder.h"
#include "testfiles.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <strings.h>
#include <zlib.h>

namespace testsupport {

namespace {

std::uint32_t size32(const std::string &s)
{
    return static_cast<std::uint32_t>(s.size());
}

} // namespace

void appendU32(std::string &out, std::uint32_t value)
{
    unsigned char number[4];
    dat2format::writeU32(number, value);
    out.append(reinterpret_cast<const char *>(number), 4);
}

ArchiveBuilder &ArchiveBuilder::add(RecordSpec record)
{
    m_records.push_back(std::move(record));
    return *this;
}

ArchiveBuilder &ArchiveBuilder::stored(const std::string &name, const std::string &content)
{
    return add(RecordSpec(name, content));
}

ArchiveBuilder &ArchiveBuilder::compressed(const std::string &name, const std::string &content)
{
    // The real size must be set here, as its default is the size of the body, which is now the
    // stream. For 1000 bytes packed into 20, the record says 1000 real and, by default, 20 packed.
    return add(RecordSpec(name, zlibCompress(content)).withFlag(1).withRealSize(size32(content)));
}

// The value is kept as an optional, so a false count of 0 is still written and not taken for
// unset.
ArchiveBuilder &ArchiveBuilder::fileCount(std::uint32_t value)
{
    m_fileCount = value;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::treeSize(std::uint32_t value)
{
    m_treeSize = value;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::archiveSize(std::uint32_t value)
{
    m_archiveSize = value;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::directoryTail(std::string bytes)
{
    m_directoryTail = std::move(bytes);
    return *this;
}

// One stored record "a.txt" holding "hello" gives 5 bytes of data, a 4-byte count, a record of 4 +
// 5 + 1 + 12 = 22 bytes and two 4-byte sizes, 39 in all. The tree size is 26, which covers the
// count and the records.
std::string ArchiveBuilder::bytes() const
{
    std::string data;
    std::string records;
    for (const RecordSpec &record : m_records) {
        // Taken before the body is appended. The data area opens the archive, so this position is
        // also the offset in the file.
        const std::uint32_t landedAt = size32(data);
        data += record.body;
        appendU32(records, record.nameLength.value_or(size32(record.name)));
        records += record.name;
        records.push_back(static_cast<char>(record.flag));
        appendU32(records, record.realSize.value_or(size32(record.body)));
        appendU32(records, record.packedSize.value_or(size32(record.body)));
        appendU32(records, record.offset.value_or(landedAt));
    }
    // Added before the tree size is worked out, so the tail is counted in it, though not in the
    // file count.
    records += m_directoryTail;
    std::string archive = data;
    appendU32(archive, m_fileCount.value_or(static_cast<std::uint32_t>(m_records.size())));
    archive += records;
    appendU32(archive, m_treeSize.value_or(dat2format::CountSize + size32(records)));
    // The size is measured before this field is appended, hence the 4 added for the field itself.
    appendU32(archive, m_archiveSize.value_or(size32(archive) + 4));
    return archive;
}

void ArchiveBuilder::writeTo(const std::string &path) const
{
    writeFile(path, bytes());
}

std::string zlibCompress(const std::string &content)
{
    // compressBound gives the worst case, so the buffer is large enough; compress then sets
    // `length` to the bytes really used.
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    std::string stream(length, '\0');
    if (compress(reinterpret_cast<Bytef *>(stream.data()), &length, reinterpret_cast<const Bytef *>(content.data()),
            static_cast<uLong>(content.size()))
        != Z_OK)
        ADD_FAILURE() << "compress failed";
    stream.resize(length);
    return stream;
}

std::string zlibWithZeroTrailer(const std::string &content)
{
    // Raw deflate data between a zlib header (CMF 0x78, FLG 0x01) and a zero trailer.
    z_stream stream{};
    // Negative window bits make zlib write bare deflate data with a 15-bit window, leaving header
    // and trailer to be added by hand.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        ADD_FAILURE() << "deflateInit2 failed";
        return {};
    }
    // With deflateBound bytes of room, one deflate call with Z_FINISH can complete the stream.
    std::string raw(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef *>(raw.data());
    stream.avail_out = static_cast<uInt>(raw.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        ADD_FAILURE() << "raw deflate did not finish";
    raw.resize(stream.total_out);
    deflateEnd(&stream);
    // The header is valid: 0x7801 is 30721, a multiple of 31 as zlib demands. The trailer is not,
    // since even empty content has an Adler-32 of 1, so uncompress, and with it contentOf, reports
    // an error.
    return std::string("\x78\x01", 2) + raw + std::string(4, '\0');
}

ParsedArchive parseArchive(const std::string &archive)
{
    ParsedArchive parsed;
    // The smallest archive is a count and two sizes, 4 bytes each.
    if (archive.size() < 12) {
        ADD_FAILURE() << "archive of " << archive.size() << " bytes";
        return parsed;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(archive.data());
    const std::size_t end = archive.size();
    const std::uint32_t treeSize = dat2format::readU32(bytes + end - 8);
    EXPECT_EQ(dat2format::readU32(bytes + end - 4), end) << "ArchiveSize field";
    // This range keeps the subtraction for directoryStart from going below zero and leaves room
    // for the count.
    if (treeSize < 4 || treeSize > end - 8) {
        ADD_FAILURE() << "TreeSize " << treeSize;
        return parsed;
    }
    parsed.directoryStart = static_cast<std::uint32_t>(end - 8 - treeSize);
    const std::uint32_t count = dat2format::readU32(bytes + parsed.directoryStart);
    std::size_t at = parsed.directoryStart + 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The first half makes sure that the name length itself can be read before the second half
        // uses it. The 13 bytes are the flag and three 4-byte fields. A count that is too high
        // ends here as well, with the records read so far returned.
        if (at + 4 > end - 8 || at + 4 + dat2format::readU32(bytes + at) + 13 > end - 8) {
            ADD_FAILURE() << "record " << i << " runs past the directory";
            return parsed;
        }
        dat2format::DatEntry record;
        const std::uint32_t nameLength = dat2format::readU32(bytes + at);
        record.name = archive.substr(at + 4, nameLength);
        const unsigned char *details = bytes + at + 4 + nameLength;
        record.packedFlag = details[0];
        record.realSize = dat2format::readU32(details + 1);
        record.packedSize = dat2format::readU32(details + 5);
        record.offset = dat2format::readU32(details + 9);
        parsed.records.push_back(record);
        at += dat2format::RecordOverhead + nameLength;
    }
    // Bytes left after the last record, such as those from directoryTail, fail this check.
    EXPECT_EQ(at, end - 8) << "records do not fill the directory";
    parsed.recordBytes = archive.substr(parsed.directoryStart + 4, at - parsed.directoryStart - 4);
    return parsed;
}

std::string contentOf(const std::string &archive, const dat2format::DatEntry &record)
{
    // Added in 64 bits, because offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and
    // pass.
    if (std::uint64_t(record.offset) + record.packedSize > archive.size()) {
        ADD_FAILURE() << record.name << ": body outside the file";
        return {};
    }
    const std::string body = archive.substr(record.offset, record.packedSize);
    if (!dat2format::readsAsPacked(record.packedFlag, record.realSize, record.packedSize))
        return body;
    std::string content(record.realSize, '\0');
    // Goes in as the room available and comes back as the bytes produced, so a stream that ends
    // early is caught by the comparison with realSize.
    uLongf length = record.realSize;
    if (uncompress(reinterpret_cast<Bytef *>(content.data()), &length, reinterpret_cast<const Bytef *>(body.data()),
            static_cast<uLong>(body.size()))
            != Z_OK
        || length != record.realSize)
        ADD_FAILURE() << record.name << ": body does not inflate to its real size";
    return content;
}

std::vector<std::pair<std::string, std::string>> archiveContents(const std::string &archive)
{
    std::vector<std::pair<std::string, std::string>> contents;
    // The loop binds to a member of the temporary, which keeps the whole ParsedArchive alive until
    // the loop ends.
    for (const dat2format::DatEntry &record : parseArchive(archive).records)
        contents.emplace_back(record.name, contentOf(archive, record));
    return contents;
}

std::vector<std::string> inGameOrder(std::vector<std::string> names)
{
    std::stable_sort(names.begin(), names.end(),
        [](const std::string &a, const std::string &b) { return gameorder::compareNames(a, b) < 0; });
    return names;
}

std::vector<std::pair<std::string, std::string>> inGameOrder(std::vector<std::pair<std::string, std::string>> contents)
{
    std::stable_sort(contents.begin(), contents.end(),
        [](const auto &a, const auto &b) { return gameorder::compareNames(a.first, b.first) < 0; });
    return contents;
}

// The records must already be in an order that agrees with strcasecmp, or the search can miss a
// name that is there. Among equal names bsearch may return any one. The result points into
// `records` and is valid only as long as that vector is unchanged.
const dat2format::DatEntry *gameLookup(const std::vector<dat2format::DatEntry> &records, const std::string &name)
{
    std::vector<const char *> names;
    for (const auto &record : records)
        names.push_back(record.name.c_str());
    // bsearch hands the compare function pointers to elements, and the elements are pointers
    // themselves, so the key is passed as the address of a pointer too.
    const char *key = name.c_str();
    const auto compare = [](const void *a, const void *b) {
        return ::strcasecmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
    };
    const void *found = std::bsearch(&key, names.data(), names.size(), sizeof(const char *), compare);
    if (!found)
        return nullptr;
    // The names were gathered in record order, so the position found in `names` is also the index
    // of the record.
    return &records[static_cast<std::size_t>(static_cast<const char *const *>(found) - names.data())];
}

} // namespace testsupport
