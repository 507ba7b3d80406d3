#include "archive/dat1format.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dat1format {

namespace {

// The smallest a directory can be: a name of one byte with its length byte,
// and the four words that open its contents.
constexpr std::uint64_t MinDirectorySize = 2 + ContentHeaderSize;
// The smallest a file's record can be: a one-byte name with its length byte and four words.
constexpr std::uint64_t MinFileSize = 2 + FileFieldsSize;
constexpr std::size_t ReadAhead = 65536;
// The bits of an attribute the game reads.
constexpr std::uint32_t AttributeBits = 0xF0;

// Reads the directory front to back through a read-ahead buffer, so a
// directory of many small fields costs few reads.
class Cursor
{
public:
    explicit Cursor(const Source &source) : m_source(source), m_size(source.size()) { }

    bool start()
    {
        try {
            m_buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(ReadAhead, m_size)));
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    }

    std::uint64_t position() const { return m_position; }
    std::uint64_t remaining() const { return m_size - m_position; }
    bool readFailed() const { return m_readFailed; }

    // The next `length` bytes (at most ReadAhead), valid until the next take;
    // nullptr when they run past the end of the source or cannot be read.
    const unsigned char *take(std::size_t length)
    {
        if (length > remaining() || length > m_buffer.size())
            return nullptr;
        if (m_position < m_bufferStart || m_position + length > m_bufferStart + m_buffered) {
            const auto fill = static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), remaining()));
            if (!m_source.readAt(m_buffer.data(), fill, m_position)) {
                m_readFailed = true;
                return nullptr;
            }
            m_bufferStart = m_position;
            m_buffered = fill;
        }
        const unsigned char *bytes = m_buffer.data() + (m_position - m_bufferStart);
        m_position += length;
        return bytes;
    }

    // A name after its length byte: 1 to 255 bytes, no zero byte. Nothing
    // when taken, else what is wrong with it.
    const char *takeName(std::string &name)
    {
        const unsigned char *lengthByte = take(1);
        if (!lengthByte)
            return PastTheEnd;
        if (*lengthByte == 0)
            return EmptyName;
        // Taking the name may refill the buffer the length byte stood in.
        const std::size_t length = *lengthByte;
        const unsigned char *bytes = take(length);
        if (!bytes)
            return PastTheEnd;
        if (std::memchr(bytes, 0, length))
            return ZeroInName;
        name.assign(reinterpret_cast<const char *>(bytes), length);
        return nullptr;
    }

    static constexpr const char *PastTheEnd = "the directory runs past the end of the file";
    static constexpr const char *EmptyName = "a name in the directory is empty";
    static constexpr const char *ZeroInName = "a name in the directory holds a zero byte";

private:
    const Source &m_source;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
    std::vector<unsigned char> m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::size_t m_buffered = 0;
    bool m_readFailed = false;
};

class Parser
{
public:
    explicit Parser(const Source &source) : m_cursor(source), m_fileSize(source.size()) { }

    Dat1Directory run()
    {
        Dat1Directory directory;
        directory.status = parse(directory);
        if (directory.status != ParseStatus::Parsed) {
            directory.entries.clear();
            directory.fault = directory.status == ParseStatus::NoMemory ? "not enough memory" : m_fault;
        }
        return directory;
    }

private:
    // NotDat1 for `why`; ReadFailed when what ended the parse was a failed read.
    ParseStatus refuse(std::string why)
    {
        if (m_cursor.readFailed()) {
            m_fault = "the file cannot be read";
            return ParseStatus::ReadFailed;
        }
        m_fault = std::move(why);
        return ParseStatus::NotDat1;
    }

    ParseStatus parse(Dat1Directory &directory)
    {
        if (!m_cursor.start())
            return ParseStatus::NoMemory;
        const unsigned char *header = m_cursor.take(HeaderSize);
        if (!header)
            return refuse("the file is shorter than a Fallout 1 header");
        const std::uint32_t directoryCount = readU32(header);
        if (directoryCount > m_cursor.remaining() / MinDirectorySize)
            return refuse(
                "its header counts " + std::to_string(directoryCount) + " folders, more than the file can hold");

        // Lists grow with what is actually read, never with what a count claims.
        std::vector<std::string> folders;
        std::string name;
        try {
            for (std::uint32_t i = 0; i < directoryCount; ++i) {
                if (const char *fault = m_cursor.takeName(name))
                    return refuse(fault);
                folders.push_back(name);
            }
            for (const std::string &folder : folders) {
                const ParseStatus status = parseContents(folder, directory.entries);
                if (status != ParseStatus::Parsed)
                    return status;
            }
        } catch (const std::bad_alloc &) {
            return ParseStatus::NoMemory;
        }
        directory.directoryEnd = m_cursor.position();
        return checkBodies(directory);
    }

    ParseStatus parseContents(const std::string &folder, std::vector<Dat1Entry> &entries)
    {
        const unsigned char *contentHeader = m_cursor.take(ContentHeaderSize);
        if (!contentHeader)
            return refuse(Cursor::PastTheEnd);
        const std::uint32_t fileCount = readU32(contentHeader);
        if (fileCount > m_cursor.remaining() / MinFileSize)
            return refuse(
                "folder " + folder + " counts " + std::to_string(fileCount) + " files, more than the file can hold");

        const bool root = folder == RootName;
        std::string fileName;
        for (std::uint32_t i = 0; i < fileCount; ++i) {
            if (const char *fault = m_cursor.takeName(fileName))
                return refuse(fault);
            const unsigned char *fields = m_cursor.take(FileFieldsSize);
            if (!fields)
                return refuse(Cursor::PastTheEnd);
            const std::uint32_t attribute = readU32(fields);
            Dat1Entry entry;
            entry.offset = readU32(fields + 4);
            entry.realSize = readU32(fields + 8);
            entry.packedSize = readU32(fields + 12);
            switch (attribute == 0 ? AttributeLzssStream : attribute & AttributeBits) {
            case AttributeStored:
                entry.packedSize = entry.realSize;
                break;
            case AttributeLzssBlocks:
                entry.coding = Coding::LzssBlocks;
                break;
            case AttributeLzssStream:
                entry.coding = Coding::LzssStream;
                break;
            default:
                return refuse(fileName + " is neither stored (0x20) nor LZSS (0x40, 0x10 or 0)");
            }
            entry.name = root ? fileName : folder + '\\' + fileName;
            if (entry.name.size() > MaxNameLength)
                return refuse(entry.name + " is longer than 255 bytes");
            entries.push_back(std::move(entry));
        }
        return ParseStatus::Parsed;
    }

    // Bodies lie after the directory and end inside the file. An archive
    // without bodies to account for its bytes must end with its directory.
    ParseStatus checkBodies(const Dat1Directory &directory)
    {
        if (directory.entries.empty() && directory.directoryEnd != m_fileSize)
            return refuse("it holds no files, yet more follows its directory");
        for (const Dat1Entry &entry : directory.entries) {
            if (entry.offset > m_fileSize || entry.packedSize > m_fileSize - entry.offset)
                return refuse("the body of " + entry.name + " runs past the end of the file");
            if (entry.packedSize > 0 && entry.offset < directory.directoryEnd)
                return refuse("the body of " + entry.name + " starts inside the directory");
        }
        return ParseStatus::Parsed;
    }

    Cursor m_cursor;
    std::uint64_t m_fileSize;
    std::string m_fault;
};

} // namespace

bool MemorySource::readAt(void *buffer, std::size_t length, std::uint64_t offset) const
{
    if (offset > m_size || length > m_size - offset)
        return false;
    if (length > 0)
        std::memcpy(buffer, m_data + offset, length);
    return true;
}

Dat1Directory parseDirectory(const Source &source)
{
    return Parser(source).run();
}

} // namespace dat1format
