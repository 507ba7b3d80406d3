// Feeds arbitrary bytes to the Fallout 1 reader: the directory parser, then
// every LZSS body it accepts, and the input itself as one LZSS body behind a
// 3-byte real size, in blocks and as one stream, so the decoder also meets
// bodies no directory vouches for. Each body is decoded twice, fed byte by
// byte and whole: the two must agree, never exceed the real size, and be sound
// only at exactly that size.

#include "archive/dat1format.h"
#include "archive/lzss.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Result {
    lzss::Outcome outcome;
    std::string bytes;
};

Result decode(
    lzss::Framing framing, const std::uint8_t *body, std::size_t size, std::uint32_t realSize, std::size_t feedSize)
{
    Result result{lzss::Outcome::Stopped, {}};
    lzss::Decoder decoder(
        framing, static_cast<std::uint32_t>(size), realSize, [&](const unsigned char *data, std::size_t length) {
            if (length == 0 || result.bytes.size() + length > realSize)
                std::abort();
            result.bytes.append(reinterpret_cast<const char *>(data), length);
            return true;
        });
    for (std::size_t at = 0; at < size; at += feedSize) {
        if (!decoder.feed(body + at, std::min(feedSize, size - at)))
            break;
    }
    result.outcome = decoder.finish();
    if (result.outcome == lzss::Outcome::Sound && result.bytes.size() != realSize)
        std::abort();
    return result;
}

void check(lzss::Framing framing, const std::uint8_t *body, std::size_t size, std::uint32_t realSize)
{
    const Result whole = decode(framing, body, size, realSize, size == 0 ? 1 : size);
    const Result bytewise = decode(framing, body, size, realSize, 1);
    if (whole.outcome != bytewise.outcome || whole.bytes != bytewise.bytes)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const dat1format::Dat1Directory directory = dat1format::parseDirectory(dat1format::MemorySource(data, size));
    if (directory.status == dat1format::ParseStatus::Parsed) {
        for (const dat1format::Dat1Entry &entry : directory.entries) {
            if (entry.name.empty() || std::uint64_t(entry.offset) + entry.packedSize > size)
                std::abort();
            if (entry.coding != dat1format::Coding::Stored)
                check(dat1format::framingOf(static_cast<std::uint8_t>(entry.coding)), data + entry.offset,
                    entry.packedSize, entry.realSize);
        }
    }
    if (size >= 3) {
        const std::uint32_t realSize = std::uint32_t(data[0]) << 16 | std::uint32_t(data[1]) << 8 | data[2];
        for (const lzss::Framing framing : {lzss::Framing::Blocks, lzss::Framing::Stream})
            check(framing, data + 3, size - 3, realSize);
    }
    return 0;
}
