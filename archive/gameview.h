#pragma once
// A game install as the game sees it: every source it reads (archives and
// loose folders, gamesources), merged by name as the game compares names
// ('/' taken as '\', ASCII letters folded). Each name is served by the top
// source that holds it and shadows the same name in every lower one. Beside
// the merged names stand the entries the game will never find, and why.

#include "archive/gamesources.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ArchiveHost;

namespace gameview {

struct MergedEntry {
    // As the serving source spells it, with backslashes.
    std::string name;
    // Indexes into Sources() of every source that holds the name, the
    // serving one first.
    std::vector<std::size_t> sources;

    std::size_t Shadowed() const { return sources.size() - 1; }
};

// An entry that is there but that the game will not find.
struct Unreachable {
    std::string name;
    std::size_t source = 0;
    std::string why;
};

// A source that could not be read; the view goes on without it.
struct UnreadableSource {
    std::size_t source = 0;
    std::string why;
};

class GameView
{
public:
    // Reads every source of the install at `gameFolder` under `profile`, or
    // under the profile its files suggest. Nothing when the folder cannot be
    // listed, with the folder and the system's reason in `error`. Archives are only read; `host` hears
    // what opening them shows.
    static std::optional<GameView> open(const std::string &gameFolder, std::optional<gamesources::Profile> profile,
        ArchiveHost &host, std::string &error);

    gamesources::Profile Profile() const { return m_profile; }
    // Whether the profile was guessed rather than given.
    bool ProfileGuessed() const { return m_profileGuessed; }
    const std::vector<gamesources::Source> &Sources() const { return m_sources; }
    // Every name the game finds, ordered as names that begin alike stand
    // together (gameorder::matchLess).
    const std::vector<MergedEntry> &Entries() const { return m_entries; }
    // The entry the game takes for `name`; nothing when no source holds it.
    const MergedEntry *Find(std::string_view name) const;
    const std::vector<Unreachable> &NotFound() const { return m_notFound; }
    const std::vector<UnreadableSource> &Unreadable() const { return m_unreadable; }

private:
    GameView() = default;
    // Adds the names of source `index` below those already merged.
    void mergeSource(std::size_t index, ArchiveHost &host);
    void addName(std::string_view name, std::size_t source);

    gamesources::Profile m_profile = gamesources::Profile::Sfall;
    bool m_profileGuessed = false;
    std::vector<gamesources::Source> m_sources;
    std::vector<MergedEntry> m_entries;
    // Entries by gameorder::matchKey.
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<Unreachable> m_notFound;
    std::vector<UnreadableSource> m_unreadable;
};

} // namespace gameview
