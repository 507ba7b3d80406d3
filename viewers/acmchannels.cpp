/*
 * Settles the channel count together with the reason for it, then words both for display. The
 * header's count is only quoted in the text and has no part in the decision.
 */
#include "viewers/acmchannels.h"

#include <cctype>

namespace crateview {

AcmChannels acmChannels(const std::string &path, std::optional<int> chosen)
{
    if (chosen)
        return {*chosen, AcmChannels::Reason::Chosen};
    std::string folded;
    folded.reserve(path.size());
    // The cast matters: std::tolower is undefined for negative values, which bytes above 0x7F can
    // be.
    for (const char c : path)
        folded += c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An archive name starts with the folder, a disk path has it further in; the leading slash
    // keeps "mysound/music/" from matching.
    const bool music = folded.starts_with("sound/music/") || folded.find("/sound/music/") != std::string::npos;
    return music ? AcmChannels{2, AcmChannels::Reason::Music} : AcmChannels{1, AcmChannels::Reason::NotMusic};
}

std::string acmChannelsText(const AcmChannels &channels, int headerChannels)
{
    std::string text = std::to_string(channels.count) + (channels.count == 1 ? " channel (" : " channels (");
    switch (channels.reason) {
    case AcmChannels::Reason::Chosen:
        text += "chosen";
        break;
    case AcmChannels::Reason::Music:
        text += "music, in sound\\music\\, is stereo";
        break;
    case AcmChannels::Reason::NotMusic:
        text += "speech and effects are mono";
        break;
    }
    return text + "; the header says " + std::to_string(headerChannels) + ")";
}

} // namespace crateview
