#include "archive/gameview.h"

#include "archive/daterrors.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "platform/dirwalk.h"
#include "platform/fileio.h"
#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace gameview {

namespace {

using gamesources::Chain;
using gamesources::Source;

constexpr std::string_view CritterFolder = "art\\critters\\";

// The names a folder source serves, and those the game cannot reach in it.
struct LooseNames {
    std::vector<std::string> served;
    std::vector<std::string> hidden;
};

// Every file below `folder` as the game reaches it on a system whose names
// keep their case: each part of a path goes to the first name in the folder
// that equals it in either case, so a later name that equals an earlier one
// (and everything below it) is never reached.
class LooseWalk
{
public:
    LooseNames &names() { return m_names; }

    void walk(const std::string &folder, const std::string &prefix)
    {
        const auto stamp = platform::stampOf(folder);
        // A link back up the tree would make the walk endless.
        if (!stamp || !m_visited.emplace(stamp->device, stamp->identity).second)
            return;
        const auto entries = platform::listFolder(folder);
        if (!entries)
            return;
        std::set<std::string> taken;
        for (const platform::FolderEntry &entry : *entries) {
            const std::string name = prefix + entry.name;
            const std::string path = folder + platform::PathSeparator + entry.name;
            const bool first = taken.insert(gameorder::matchKey(entry.name)).second;
            if (!first)
                hide(path, name, entry.isFolder);
            else if (entry.isFolder)
                walk(path, name + '\\');
            else
                m_names.served.push_back(name);
        }
    }

private:
    void hide(const std::string &path, const std::string &name, bool isFolder)
    {
        if (!isFolder) {
            m_names.hidden.push_back(name);
            return;
        }
        std::vector<std::string> files;
        platform::collectFiles(path, files);
        for (std::string &file : files) {
            std::string below = file.substr(path.size() + 1);
            std::replace(below.begin(), below.end(), platform::PathSeparator, '\\');
            m_names.hidden.push_back(name + '\\' + below);
        }
    }

    LooseNames m_names;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_visited;
};

// Why a Fallout 1 source never serves `name`; empty when it may.
std::string_view outsideChain(Chain chain, std::string_view name)
{
    const bool critter = gameorder::beginsAsMatched(name, CritterFolder);
    if (chain == Chain::Critters && !critter)
        return "outside art\\critters\\: the game reads this source for critters only";
    if (chain == Chain::Others && critter)
        return "below art\\critters\\: the game reads critters from the critter sources only";
    return {};
}

} // namespace

std::optional<GameView> GameView::open(
    const std::string &gameFolder, std::optional<gamesources::Profile> profile, ArchiveHost &host, std::string &error)
{
    if (!platform::listFolder(gameFolder)) {
        error = gameFolder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    GameView view;
    view.m_profileGuessed = !profile;
    view.m_profile = profile ? *profile : gamesources::guessProfile(gameFolder);
    view.m_sources = gamesources::gameSources(gameFolder, view.m_profile);
    for (std::size_t index = 0; index < view.m_sources.size(); ++index)
        view.mergeSource(index, host);
    std::sort(view.m_entries.begin(), view.m_entries.end(),
        [](const MergedEntry &a, const MergedEntry &b) { return gameorder::matchLess(a.name, b.name); });
    for (std::size_t i = 0; i < view.m_entries.size(); ++i)
        view.m_index[gameorder::matchKey(view.m_entries[i].name)] = i;
    return view;
}

const MergedEntry *GameView::Find(std::string_view name) const
{
    const auto found = m_index.find(gameorder::matchKey(name));
    return found == m_index.end() ? nullptr : &m_entries[found->second];
}

void GameView::mergeSource(std::size_t index, ArchiveHost &host)
{
    const Source &source = m_sources[index];
    std::vector<std::string> names;
    if (source.kind == gamesources::SourceKind::Folder) {
        LooseWalk walk;
        walk.walk(source.path, {});
        names = std::move(walk.names().served);
        for (std::string &hidden : walk.names().hidden)
            m_notFound.push_back({std::move(hidden), index, "another name in this folder matches it first"});
    } else {
        TDatFile archive(source.path, 1, host);
        if (archive.ErrorPending()) {
            std::string why = datErrorMessage(static_cast<DatError>(archive.ErrorCode()));
            if (!archive.ErrorDetail().empty())
                why += " " + archive.ErrorDetail();
            m_unreadable.push_back({index, std::move(why)});
            return;
        }
        std::vector<std::string_view> directory;
        for (const DatRecord &record : archive.Entries())
            directory.push_back(record.EntryName());
        std::set<std::string> seen;
        for (const std::string_view name : directory) {
            // A Fallout 1 directory is searched by folder and then by file;
            // only a Fallout 2 directory is searched by whole names.
            if (archive.Layout() == ArchiveLayout::Fallout2 && !gameorder::gameFinds(directory, name))
                m_notFound.push_back({std::string(name), index, "out of the game's order in this archive"});
            else if (!seen.insert(gameorder::matchKey(name)).second)
                m_notFound.push_back({std::string(name), index, "another entry of this archive has the same name"});
            else
                names.emplace_back(name);
        }
    }
    for (const std::string &name : names) {
        if (const std::string_view why = outsideChain(source.chain, name); !why.empty())
            m_notFound.push_back({name, index, std::string(why)});
        else
            addName(name, index);
    }
}

void GameView::addName(std::string_view name, std::size_t source)
{
    const auto [at, added] = m_index.emplace(gameorder::matchKey(name), m_entries.size());
    if (added) {
        std::string spelled(name);
        std::replace(spelled.begin(), spelled.end(), '/', '\\');
        m_entries.push_back({std::move(spelled), {}});
    }
    m_entries[at->second].sources.push_back(source);
}

} // namespace gameview
