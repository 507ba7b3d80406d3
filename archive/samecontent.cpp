#include "archive/samecontent.h"

#include <cstring>
#include <memory>

namespace samecontent {

bool diskFileMatchesBody(
    const std::string &diskPath, const platform::File &archive, const BodyLocation &where, BodyReader &reader)
{
    const platform::File file = platform::openForReading(diskPath);
    const auto size = file.isOpen() ? file.size() : std::nullopt;
    if (!size || *size != where.realSize)
        return false;
    std::uint64_t compared = 0;
    std::unique_ptr<unsigned char[]> disk;
    std::size_t diskCapacity = 0;
    const auto sameBytes = [&](const unsigned char *data, std::size_t length) {
        if (length > where.realSize - compared)
            return false;
        if (length > diskCapacity) {
            disk.reset(new unsigned char[length]);
            diskCapacity = length;
        }
        if (!file.readAt(disk.get(), length, compared) || std::memcmp(disk.get(), data, length) != 0)
            return false;
        compared += length;
        return true;
    };
    return reader.stream(archive, where, sameBytes) == BodyState::Sound && compared == where.realSize;
}

} // namespace samecontent
