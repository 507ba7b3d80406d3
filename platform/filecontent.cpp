#include "platform/filecontent.h"

#include "platform/fileio.h"

#include <algorithm>

namespace platform {

std::optional<std::string> readWholeFile(
    const std::string &path, std::uint64_t limit, const std::function<bool()> &keepGoing)
{
    constexpr std::size_t Piece = std::size_t(4) << 20;
    const File file = openForReading(path);
    if (!file.isOpen())
        return std::nullopt;
    const auto size = file.size();
    if (!size || *size > limit)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    for (std::size_t at = 0; at < bytes.size(); at += Piece) {
        if (keepGoing && !keepGoing())
            return std::nullopt;
        if (!file.readAt(bytes.data() + at, std::min(Piece, bytes.size() - at), at))
            return std::nullopt;
    }
    return bytes;
}

bool replaceFileContent(const std::string &path, const void *data, std::size_t length, unsigned mode, bool durable)
{
    ReplacementFile file = ReplacementFile::create(path, mode);
    return file.isOpen() && file.write(data, length) && file.commit(durable);
}

} // namespace platform
