/*
 * Turns ACM data into a stream of WAV bytes: the size is worked out from the ACM header, the
 * 44-byte WAV header goes out first, and each decoded block follows as little-endian 16-bit
 * samples. Because the header promises a length before anything is decoded, silence fills up the
 * end when the samples fall short of it. A flag shared by the sink and the stop callback carries a
 * refusal by the receiver back into the decoder.
 */
#include "viewers/acmwav.h"

#include <limits>
#include <vector>

namespace crateview {
namespace {

void put16(std::uint8_t *at, unsigned value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t *at, std::uint32_t value)
{
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

} // namespace

std::optional<std::array<std::uint8_t, 44>> wavHeader(int channels, int rate, std::uint64_t frames)
{
    const unsigned frameBytes = 2 * static_cast<unsigned>(channels);
    const std::uint64_t dataBytes = frames * frameBytes;
    // The RIFF size field holds 36 + dataBytes in 32 bits, so that sum is what must fit.
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - 36)
        return std::nullopt;
    std::array<std::uint8_t, 44> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    put32(&h[4], static_cast<std::uint32_t>(36 + dataBytes));
    put32(&h[16], 16);
    put16(&h[20], 1); // PCM
    put16(&h[22], static_cast<unsigned>(channels));
    put32(&h[24], static_cast<std::uint32_t>(rate));
    put32(&h[28], static_cast<std::uint32_t>(rate) * frameBytes);
    put16(&h[32], frameBytes);
    put16(&h[34], 16);
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    put32(&h[40], static_cast<std::uint32_t>(dataBytes));
    return h;
}

std::uint64_t acmFrames(std::uint64_t samples, int channels)
{
    // Rounds up: 5 samples in stereo give (5 + 2 - 1) / 2 = 3 frames. `channels` must not be 0.
    return (samples + static_cast<std::uint64_t>(channels) - 1) / static_cast<std::uint64_t>(channels);
}

AcmResult acmToWav(std::span<const std::uint8_t> acm, int channels, const ByteSink &out, const KeepGoing &keepGoing)
{
    const std::optional<AcmHeader> header = readAcmHeader(acm);
    if (!header)
        return {AcmError::NotAcm, 0};
    const std::uint64_t frames = acmFrames(header->samples, channels);
    const auto wav = wavHeader(channels, header->rate, frames);
    if (!wav)
        return {AcmError::TooManySamples, 0};
    bool writing = out(*wav);
    std::vector<std::uint8_t> bytes;
    const auto sink = [&](std::span<const std::int16_t> samples) {
        bytes.resize(samples.size() * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            put16(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]));
        // Once `out` has refused a piece, it is not called again.
        writing = writing && out(bytes);
    };
    AcmResult result = decodeAcm(acm, sink, [&] { return writing && (!keepGoing || keepGoing()); });
    // Padding follows only a complete decode; after an error nothing more is written.
    if (result.error == AcmError::None) {
        if (!writing)
            result.error = AcmError::Stopped;
        else if (const std::uint64_t silence = frames * static_cast<std::uint64_t>(channels) - result.samplesDecoded) {
            // 3 stereo frames less 5 decoded samples leave 1 sample, so 2 zero bytes.
            const std::vector<std::uint8_t> zeros(2 * silence, 0);
            if (!out(zeros))
                result.error = AcmError::Stopped;
        }
    }
    return result;
}

} // namespace crateview
