/*
 * Reading starts from the file's end: parseTrailer turns the last eight bytes into the directory's
 * place, validateRecords walks the name lengths to prove that each record lies inside the buffer,
 * and only after that may readRecord and readRecords decode, since they check no bounds. Writing
 * goes through directoryBytes, which adds up the sizes before it touches its output and then
 * appends record by record. Both directions rely on one record layout, so a change to it must
 * reach readRecord, appendRecord and validateRecords together.
 */
#include "archive/dat2format.h"

namespace dat2format {

RecordView readRecord(const unsigned char *record)
{
    RecordView view;
    const std::uint32_t nameLength = readU32(record);
    view.name = std::string_view(reinterpret_cast<const char *>(record + 4), nameLength);
    // A 5-byte name puts the flag at byte 9, the two sizes at 10 and 14 and the offset at 18, 22
    // bytes in all.
    const unsigned char *details = record + 4 + nameLength;
    view.packedFlag = details[0];
    view.realSize = readU32(details + 1);
    view.packedSize = readU32(details + 5);
    view.offset = readU32(details + 9);
    return view;
}

std::variant<DirectoryLocation, TrailerFault> parseTrailer(const unsigned char *trailer, std::uint64_t fileSize)
{
    if (fileSize < TrailerSize)
        return TrailerFault{DatError::InvalidOrTruncated,
            "the file holds " + std::to_string(fileSize) + " bytes, too few for the trailer"};
    DirectoryLocation where;
    where.treeSize = readU32(trailer);
    where.archiveSize = readU32(trailer + 4);
    // Compared in 64 bits, so a file longer than a 32-bit size can express never matches.
    if (where.archiveSize != fileSize)
        return TrailerFault{DatError::NotSupported,
            "the trailer's archive size is " + std::to_string(where.archiveSize) + " but the file holds "
                + std::to_string(fileSize) + " bytes"};
    if (where.treeSize < CountSize)
        return TrailerFault{DatError::NotSupported,
            "the trailer's directory size is " + std::to_string(where.treeSize) + ", too small for its file count"};
    // The subtraction cannot wrap, because the archive size now equals a file size of at least 8.
    // The 12-byte empty archive just passes: its directory size of 4 equals 12 - 8, and the
    // directory starts at 0.
    if (where.treeSize > where.archiveSize - TrailerSize)
        return TrailerFault{DatError::NotSupported,
            "the trailer's directory size is " + std::to_string(where.treeSize) + ", more than the "
                + std::to_string(where.archiveSize - TrailerSize) + " bytes before the trailer"};
    where.directoryStart = std::uint64_t(where.archiveSize) - TrailerSize - where.treeSize;
    return where;
}

bool validateRecords(const unsigned char *records, std::size_t length, std::uint32_t fileCount, std::size_t &usedBytes)
{
    // Every record takes at least 18 bytes; a larger count cannot be true.
    if (fileCount > length / (RecordOverhead + 1))
        return false;
    std::size_t cursor = 0;
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        if (length - cursor < RecordOverhead + 1)
            return false;
        const std::uint32_t nameLength = readU32(records + cursor);
        // The test against MaxNameLength must come before the sum, which is 32 bits wide: a length
        // of 0xFFFFFFFF plus 17 would wrap to 16 and seem to fit.
        if (nameLength == 0 || nameLength > MaxNameLength || nameLength + RecordOverhead > length - cursor)
            return false;
        cursor += nameLength + RecordOverhead;
    }
    // Set only on success, and it may be less than `length`; bytes left over are for the caller to
    // judge.
    usedBytes = cursor;
    return true;
}

std::vector<DatEntry> readRecords(const unsigned char *records, std::uint32_t fileCount)
{
    std::vector<DatEntry> entries;
    entries.reserve(fileCount);
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        const RecordView view = readRecord(records);
        entries.push_back(view.toEntry());
        records += view.recordSize();
    }
    return entries;
}

void appendRecord(std::string &out, const DatEntry &entry)
{
    unsigned char number[4];
    writeU32(number, static_cast<std::uint32_t>(entry.name.size()));
    out.append(reinterpret_cast<const char *>(number), 4);
    out.append(entry.name);
    out.push_back(static_cast<char>(entry.packedFlag));
    for (std::uint32_t value : {entry.realSize, entry.packedSize, entry.offset}) {
        writeU32(number, value);
        out.append(reinterpret_cast<const char *>(number), 4);
    }
}

bool directoryBytes(const std::vector<DatEntry> &records, std::uint64_t dataEnd, std::string &out)
{
    std::uint64_t treeSize = CountSize;
    for (const DatEntry &entry : records)
        treeSize += entry.recordSize();
    // Summed in 64 bits so the limit sees the true size. With dataEnd at 0xFFFFFFF0 an empty
    // directory still fits, ending at 0xFFFFFFFC, but one record with a 1-byte name adds 18 bytes
    // and is refused.
    const std::uint64_t archiveSize = dataEnd + treeSize + TrailerSize;
    if (archiveSize > FormatLimit || records.size() > FormatLimit)
        return false;
    out.clear();
    out.reserve(static_cast<std::size_t>(treeSize + TrailerSize));
    unsigned char number[4];
    writeU32(number, static_cast<std::uint32_t>(records.size()));
    out.append(reinterpret_cast<const char *>(number), 4);
    for (const DatEntry &entry : records)
        appendRecord(out, entry);
    writeU32(number, static_cast<std::uint32_t>(treeSize));
    out.append(reinterpret_cast<const char *>(number), 4);
    writeU32(number, static_cast<std::uint32_t>(archiveSize));
    out.append(reinterpret_cast<const char *>(number), 4);
    return true;
}

} // namespace dat2format
