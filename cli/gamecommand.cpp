// crateview-cli game: a game install as the game sees it, merged from every
// archive and folder it reads, in the order of the chosen profile.

#include "archive/archivepath.h"
#include "archive/gameorder.h"
#include "archive/gameview.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"

#include <cstdio>

namespace cli {

namespace {

using gamesources::Source;

std::string_view kindName(const Source &source)
{
    return source.kind == gamesources::SourceKind::Folder ? "folder" : "archive";
}

std::string_view chainName(gamesources::Chain chain)
{
    switch (chain) {
    case gamesources::Chain::Critters:
        return "\tart\\critters\\ only";
    case gamesources::Chain::Others:
        return "\tall but art\\critters\\";
    case gamesources::Chain::Both:
        break;
    }
    return "";
}

std::string listLines(const gameview::GameView &view, const std::string &prefix, bool &matched)
{
    std::string out;
    for (const gameview::MergedEntry &entry : view.Entries()) {
        if (!gameorder::beginsAsMatched(entry.name, prefix))
            continue;
        matched = true;
        out += escapeFor(stdout, entry.name) + '\t' + escapeFor(stdout, view.Sources()[entry.sources.front()].label)
            + '\t' + std::to_string(entry.Shadowed()) + '\n';
    }
    return out;
}

std::string sourceLines(const gameview::GameView &view)
{
    std::string out = "profile: " + std::string(gamesources::profileName(view.Profile()))
        + (view.ProfileGuessed() ? ", guessed from the folder\n" : "\n");
    for (const Source &source : view.Sources())
        out += escapeFor(stdout, source.label) + '\t' + std::string(kindName(source))
            + std::string(chainName(source.chain)) + '\n';
    return out;
}

std::string unfoundLines(const gameview::GameView &view)
{
    std::string out;
    for (const gameview::Unreachable &entry : view.NotFound())
        out += escapeFor(stdout, entry.name) + '\t' + escapeFor(stdout, view.Sources()[entry.source].label) + '\t'
            + entry.why + '\n';
    return out;
}

} // namespace

int gameCommand(const GameOptions &options)
{
    TerminalHost host;
    std::string error;
    const std::optional<gameview::GameView> view
        = gameview::GameView::open(trimmedFolder(options.gameFolder), options.profile, host, error);
    if (!view) {
        std::fprintf(stderr, "Cannot open folder.\n%s\n", escapeFor(stderr, error).c_str());
        return ExitFailed;
    }
    for (const gameview::UnreadableSource &source : view->Unreadable())
        std::fprintf(stderr, "%s: %s\n", escapeFor(stderr, view->Sources()[source.source].label).c_str(),
            escapeFor(stderr, source.why).c_str());
    bool failed = !view->Unreadable().empty();
    std::string out;
    switch (options.action) {
    case GameAction::List: {
        const std::string prefix = archivepath::fromDisk(options.argument);
        bool matched = false;
        out = listLines(*view, prefix, matched);
        if (!matched && !prefix.empty())
            std::fprintf(stderr, "Nothing the game reads begins with %s.\n", escapeFor(stderr, prefix).c_str());
        failed = failed || !matched;
        break;
    }
    case GameAction::Which:
        if (const gameview::MergedEntry *entry = view->Find(archivepath::fromDisk(options.argument))) {
            for (const std::size_t source : entry->sources)
                out += escapeFor(stdout, view->Sources()[source].label) + '\n';
        } else {
            std::fprintf(stderr, "No source the game reads holds %s.\n", escapeFor(stderr, options.argument).c_str());
            const std::string key = gameorder::matchKey(archivepath::fromDisk(options.argument));
            for (const gameview::Unreachable &unreachable : view->NotFound())
                if (gameorder::matchKey(unreachable.name) == key)
                    std::fprintf(stderr, "%s holds it, but the game will not find it: %s.\n",
                        escapeFor(stderr, view->Sources()[unreachable.source].label).c_str(), unreachable.why.c_str());
            failed = true;
        }
        break;
    case GameAction::Sources:
        out = sourceLines(*view);
        break;
    case GameAction::Unfound:
        out = unfoundLines(*view);
        break;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    const bool written = std::fflush(stdout) == 0;
    return outcome(failed || !written);
}

} // namespace cli
