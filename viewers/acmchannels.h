#pragma once
// How many channels an ACM file is played and exported with. The games'
// files are known to lie about it in their header: the games play music
// (sound\music\) in stereo and speech and effects in mono, whatever the
// header says. A user's choice comes first.

#include <optional>
#include <string>

namespace crateview {

struct AcmChannels {
    enum class Reason { Chosen, Music, NotMusic };
    int count = 1;
    Reason reason = Reason::NotMusic;
};

// `path` is the entry's name in its archive or the file's path on disk
// (either separator, any case); `chosen` the user's count, 1 or 2.
AcmChannels acmChannels(const std::string &path, std::optional<int> chosen);

// "2 channels (music is stereo; the header says 1)" and the like.
std::string acmChannelsText(const AcmChannels &channels, int headerChannels);

} // namespace crateview
