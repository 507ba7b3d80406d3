// Feeds arbitrary bytes to the ACM decoder and its WAV writer: every answer
// is an error or exactly the samples the header promised, in blocks of at
// most one block's size.

#include "viewers/acmwav.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    const auto header = crateview::readAcmHeader(file);
    std::uint64_t given = 0;
    const crateview::AcmResult result = crateview::decodeAcm(file, [&](std::span<const std::int16_t> samples) {
        if (header && samples.size() > header->blockSamples())
            std::abort();
        given += samples.size();
    });
    if (given != result.samplesDecoded)
        std::abort();
    if (result.error == crateview::AcmError::None && (!header || given != header->samples))
        std::abort();
    std::uint64_t bytes = 0;
    crateview::acmToWav(file, 2, [&](std::span<const std::uint8_t> piece) {
        bytes += piece.size();
        return true;
    });
    return 0;
}
