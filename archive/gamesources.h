#pragma once
// Which archives and folders a game install reads, in the order the game
// walks them, from the settings files in the game folder. The order depends
// on the program that runs the game (the profile), which the folder only
// hints at: the profile is guessed, and may be given instead.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gamesources {

enum class Profile {
    // Fallout 2 with sfall 4.4 or later.
    Sfall,
    // Fallout 2 under fallout2-ce.
    Ce,
    // Fallout 2 under the community's fork of fallout2-ce.
    Community,
    // Fallout 2's own executable.
    Original,
    Fallout1,
};

// The profile's name on the command line ("sfall", "ce", "community",
// "original", "fallout1"), and back.
std::string_view profileName(Profile profile);
std::optional<Profile> profileByName(std::string_view name);
// Every profile, in the order above.
const std::vector<Profile> &allProfiles();

enum class SourceKind { Archive, Folder };

// Fallout 1 looks for paths below art\critters\ in one chain of sources and
// for every other path in another; Fallout 2 has one chain.
enum class Chain { Critters, Others, Both };

struct Source {
    // The path below the game folder, as the disk spells it, '/'-separated;
    // "." is the game folder itself.
    std::string label;
    // The path on disk.
    std::string path;
    SourceKind kind = SourceKind::Archive;
    Chain chain = Chain::Both;
};

// The profile the folder's files suggest.
Profile guessProfile(const std::string &gameFolder);

// The sources that exist, the top one (which serves a path first) first.
std::vector<Source> gameSources(const std::string &gameFolder, Profile profile);

// What a game does with a path that it looks up below a folder on a system
// whose names keep their case: each part is matched to the first name in the
// folder that equals it in either case. Nothing when a part matches nothing.
struct Found {
    std::string path;
    // The path below the folder, as the disk spells it, '/'-separated.
    std::string label;
    bool isFolder = false;
};
std::optional<Found> findCaseless(const std::string &folder, std::string_view relative);

} // namespace gamesources
