#include "archive/gamesources.h"

#include "archive/gameconfig.h"
#include "archive/gameorder.h"
#include "platform/dirwalk.h"
#include "platform/filecontent.h"
#include "platform/paths.h"

#include <algorithm>
#include <map>

namespace gamesources {

namespace {

using gameconfig::Settings;

// sfall looks no further than this many patch numbers.
constexpr long MostPatchNumbers = 1000;

bool sameFolded(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return gameorder::matchFold(x) == gameorder::matchFold(y);
    });
}

// Folders listed once per install: the profiles try a thousand patch names.
using Listings = std::map<std::string, std::optional<std::vector<platform::FolderEntry>>>;

const std::optional<std::vector<platform::FolderEntry>> &listed(Listings &listings, const std::string &folder)
{
    auto found = listings.find(folder);
    if (found == listings.end())
        found = listings.emplace(folder, platform::listFolder(folder)).first;
    return found->second;
}

std::optional<Found> findListed(Listings &listings, const std::string &folder, std::string_view relative)
{
    Found found{folder, {}, true};
    while (!relative.empty()) {
        const std::size_t end = std::min(relative.find_first_of("\\/"), relative.size());
        const std::string_view part = relative.substr(0, end);
        relative.remove_prefix(std::min(end + 1, relative.size()));
        if (part.empty() || part == ".")
            continue;
        if (!found.isFolder)
            return std::nullopt;
        std::string name(part);
        if (part != "..") {
            const auto &entries = listed(listings, found.path);
            if (!entries)
                return std::nullopt;
            const auto match = std::find_if(entries->begin(), entries->end(),
                [&](const platform::FolderEntry &entry) { return sameFolded(entry.name, part); });
            if (match == entries->end())
                return std::nullopt;
            name = match->name;
            found.isFolder = match->isFolder;
        }
        found.path += platform::PathSeparator + name;
        found.label += (found.label.empty() ? "" : "/") + name;
    }
    if (found.label.empty())
        return std::nullopt;
    return found;
}

// A line of mods_order.txt or an [ExtraPatches] value as sfall cleans it;
// nothing for a line it skips.
std::optional<std::string> cleanedPath(std::string_view line)
{
    line = line.substr(0, std::min(line.find_first_of(";#"), line.size()));
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    line = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
    std::string path(line);
    std::replace(path.begin(), path.end(), '/', '\\');
    path.erase(0, std::min(path.find_first_not_of('\\'), path.size()));
    if (path.empty() || path.find(':') != std::string::npos || path.find("..\\") != std::string::npos)
        return std::nullopt;
    return path;
}

// A patch archive's name from a printf template holding one number
// ("patch%03d.dat"); a template without one names a single file.
std::string patchName(std::string_view pattern, long number)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        std::size_t at = i + 1;
        if (pattern[at] == '%') {
            out.push_back('%');
            i = at;
            continue;
        }
        const bool zeros = pattern[at] == '0';
        std::size_t width = 0;
        while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9')
            width = width * 10 + std::size_t(pattern[at++] - '0');
        if (at == pattern.size() || pattern[at] != 'd') {
            out.push_back('%');
            continue;
        }
        std::string digits = std::to_string(number);
        if (digits.size() < std::min<std::size_t>(width, 16))
            digits.insert(0, std::min<std::size_t>(width, 16) - digits.size(), zeros ? '0' : ' ');
        out += digits;
        i = at;
    }
    return out;
}

// The sources of one install as a profile names them, top first; names that
// lead nowhere and names met before are passed over.
class SourceList
{
public:
    explicit SourceList(std::string gameFolder) : m_gameFolder(std::move(gameFolder)) { }

    std::optional<Found> find(std::string_view relative) { return findListed(m_listings, m_gameFolder, relative); }
    bool exists(std::string_view relative) { return find(relative).has_value(); }
    // A settings file below the game folder; without it every key takes its default.
    Settings settings(std::string_view relative)
    {
        const std::optional<Found> found = find(relative);
        return found && !found->isFolder ? Settings::read(found->path) : Settings();
    }
    const std::optional<std::vector<platform::FolderEntry>> &entries(const std::string &folder)
    {
        return listed(m_listings, folder);
    }

    void add(std::string_view relative, Chain chain = Chain::Both)
    {
        if (relative.empty())
            return;
        const std::optional<Found> found = find(relative);
        if (!found)
            return;
        for (Source &source : m_sources)
            if (sameFolded(source.label, found->label)) {
                // A path named twice is one source, at its first place, in
                // every chain that names it.
                if (source.chain != chain)
                    source.chain = Chain::Both;
                return;
            }
        m_sources.push_back(
            {found->label, found->path, found->isFolder ? SourceKind::Folder : SourceKind::Archive, chain});
    }

    const std::string &gameFolderPath() const { return m_gameFolder; }
    void addGameFolder() { m_sources.push_back({".", m_gameFolder, SourceKind::Folder, Chain::Both}); }

    std::vector<Source> take() { return std::move(m_sources); }

private:
    std::string m_gameFolder;
    Listings m_listings;
    std::vector<Source> m_sources;
};

// The lines of mods\mods_order.txt, last line first, each below mods\.
// Without the file, sfall writes it from mods\*.dat sorted by name.
void addMods(SourceList &list)
{
    std::vector<std::string> lines;
    const std::optional<Found> order = list.find("mods\\mods_order.txt");
    if (order && !order->isFolder) {
        const std::optional<std::string> text = platform::readWholeFile(order->path, 4 * 1024 * 1024);
        std::string_view rest = text ? std::string_view(*text) : std::string_view();
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            if (const auto path = cleanedPath(rest.substr(0, end)))
                lines.push_back("mods\\" + *path);
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    } else if (const auto mods = list.find("mods"); mods && mods->isFolder) {
        for (const platform::FolderEntry &entry :
            list.entries(mods->path).value_or(std::vector<platform::FolderEntry>{}))
            if (!entry.isFolder && entry.name.size() > 4
                && sameFolded(entry.name.substr(entry.name.size() - 4), ".dat"))
                lines.push_back("mods\\" + entry.name);
        std::sort(lines.begin(), lines.end(),
            [](const std::string &a, const std::string &b) { return gameorder::compareNames(a, b) < 0; });
    }
    // Of two equal lines the later stays: walked from the last line, the
    // first one met is kept, which SourceList does.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        list.add(*line);
}

void addSfall(SourceList &list)
{
    const Settings sfall = list.settings("ddraw.ini");
    const Settings config = list.settings(sfall.value("Misc", "ConfigFile", "fallout2.cfg"));
    const std::string masterPatches = config.value("system", "master_patches", "data");
    list.add(masterPatches);
    list.add(config.value("system", "critter_patches", "data"));
    addMods(list);
    for (int number = 99; number >= 0; --number)
        if (const auto path = sfall.value("ExtraPatches", "PatchFile" + std::to_string(number)))
            if (const auto cleaned = cleanedPath(*path))
                list.add(*cleaned);
    const std::string pattern = sfall.value("Misc", "PatchFile", "patch%03d.dat");
    const long patches = std::clamp(sfall.number("Misc", "NumberPatchLoop", 100), 0L, MostPatchNumbers);
    for (long number = patches - 1; number >= 0; --number)
        list.add(patchName(pattern, number));
    if (list.exists("sfall.dat")) {
        list.add("sfall.dat");
    } else {
        for (const platform::FolderEntry &entry :
            list.entries(list.gameFolderPath()).value_or(std::vector<platform::FolderEntry>{}))
            if (!entry.isFolder && entry.name.size() == 12 && sameFolded(entry.name.substr(0, 6), "sfall_")
                && sameFolded(entry.name.substr(8), ".dat")) {
                list.add(entry.name);
                break;
            }
    }
    const Settings hiRes = list.settings("f2_res.ini");
    const bool separateHiRes = list.exists("f2_res.dll");
    const auto addHiRes = [&] {
        list.add(hiRes.value("Main", "f2_res_patches", ""));
        list.add(hiRes.value("Main", "f2_res_dat", "f2_res.dat"));
    };
    if (!separateHiRes && sfall.number("Main", "HiResMode", 1) == 1)
        addHiRes();
    list.add(config.value("system", "critter_dat", "critter.dat"));
    if (separateHiRes)
        addHiRes();
    list.add(config.value("system", "master_dat", "master.dat"));
    list.addGameFolder();
}

void addCe(SourceList &list)
{
    const Settings config = list.settings("fallout2.cfg");
    list.add("f2_res.dat");
    for (long number = 999; number >= 0; --number)
        list.add(patchName("patch%03d.dat", number));
    list.add(config.value("system", "critter_patches", "data"));
    list.add(config.value("system", "critter_dat", "critter.dat"));
    list.add(config.value("system", "master_patches", "data"));
    list.add(config.value("system", "master_dat", "master.dat"));
    list.addGameFolder();
}

void addCommunity(SourceList &list)
{
    const Settings config = list.settings("fallout2.cfg");
    list.add(config.value("system", "master_patches", "data"));
    list.add(config.value("system", "critter_patches", "data"));
    addMods(list);
    long patches = 0;
    while (patches < MostPatchNumbers && list.exists(patchName("patch%03d.dat", patches)))
        ++patches;
    for (long number = patches - 1; number >= 0; --number)
        list.add(patchName("patch%03d.dat", number));
    list.add("ce.dat");
    list.add(config.value("system", "f2_res_dat", "f2_res.dat"));
    list.add(config.value("system", "critter_dat", "critter.dat"));
    list.add(config.value("system", "master_dat", "master.dat"));
    list.addGameFolder();
}

void addOriginal(SourceList &list)
{
    const Settings config = list.settings("fallout2.cfg");
    for (long number = 0; number < MostPatchNumbers; ++number)
        if (list.exists(patchName("patch%03d.dat", number))) {
            list.add(patchName("patch%03d.dat", number));
            break;
        }
    list.add(config.value("system", "critter_patches", "data"));
    list.add(config.value("system", "critter_dat", "critter.dat"));
    if (list.exists("f2_res.dll")) {
        const Settings hiRes = list.settings("f2_res.ini");
        list.add(hiRes.value("Main", "f2_res_patches", ""));
        list.add(hiRes.value("Main", "f2_res_dat", "f2_res.dat"));
    }
    list.add(config.value("system", "master_patches", "data"));
    list.add(config.value("system", "master_dat", "master.dat"));
    list.addGameFolder();
}

void addFallout1(SourceList &list)
{
    const Settings config = list.settings("fallout.cfg");
    list.add(config.value("system", "critter_patches", "data"), Chain::Critters);
    list.add(config.value("system", "critter_dat", "critter.dat"), Chain::Critters);
    list.add(config.value("system", "master_patches", "data"), Chain::Others);
    list.add(config.value("system", "master_dat", "master.dat"), Chain::Others);
}

} // namespace

std::string_view profileName(Profile profile)
{
    switch (profile) {
    case Profile::Sfall:
        return "sfall";
    case Profile::Ce:
        return "ce";
    case Profile::Community:
        return "community";
    case Profile::Original:
        return "original";
    case Profile::Fallout1:
        return "fallout1";
    }
    return "";
}

const std::vector<Profile> &allProfiles()
{
    static const std::vector<Profile> profiles
        = {Profile::Sfall, Profile::Ce, Profile::Community, Profile::Original, Profile::Fallout1};
    return profiles;
}

std::optional<Profile> profileByName(std::string_view name)
{
    for (const Profile profile : allProfiles())
        if (sameFolded(profileName(profile), name))
            return profile;
    return std::nullopt;
}

Profile guessProfile(const std::string &gameFolder)
{
    SourceList list(gameFolder);
    const auto has = [&](std::string_view name) {
        return list.exists(name);
    };
    if (has("fallout2-ce") || has("fallout2-ce.exe"))
        return has("mods") || has("ce.dat") ? Profile::Community : Profile::Ce;
    if (has("fallout.cfg") && !has("fallout2.cfg"))
        return Profile::Fallout1;
    if (has("ddraw.ini") || has("ddraw.dll"))
        return Profile::Sfall;
    if (has("ce.dat"))
        return Profile::Community;
    return Profile::Original;
}

std::vector<Source> gameSources(const std::string &gameFolder, Profile profile)
{
    SourceList list(gameFolder);
    switch (profile) {
    case Profile::Sfall:
        addSfall(list);
        break;
    case Profile::Ce:
        addCe(list);
        break;
    case Profile::Community:
        addCommunity(list);
        break;
    case Profile::Original:
        addOriginal(list);
        break;
    case Profile::Fallout1:
        addFallout1(list);
        break;
    }
    return list.take();
}

std::optional<Found> findCaseless(const std::string &folder, std::string_view relative)
{
    Listings listings;
    return findListed(listings, folder, relative);
}

} // namespace gamesources
