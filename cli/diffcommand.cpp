// crateview-cli diff: one line per name that differs (and with --same per
// name that does not), in the order of the names as the game compares them.

#include "archive/archivecompare.h"
#include "archive/archivepath.h"
#include "archive/datfile.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"

#include <cstdio>

namespace cli {

namespace {

char kindMark(archivecompare::Kind kind)
{
    switch (kind) {
    case archivecompare::Kind::OnlyInFirst:
        return '-';
    case archivecompare::Kind::OnlyInSecond:
        return '+';
    case archivecompare::Kind::Different:
        return '~';
    case archivecompare::Kind::Same:
        return '=';
    }
    // The switch has no default, so a compiler can warn when a new kind lacks a mark; this line
    // serves a value outside the listed ones.
    return '?';
}

} // namespace

int diffArchives(const std::string &first, const std::string &second, const std::string &prefix, bool showSame)
{
    // Each archive gets a host of its own, declared before it and therefore destroyed after it.
    TerminalHost firstHost;
    const auto a = openArchive(first, 1, firstHost);
    if (!a)
        return ExitFailed;
    TerminalHost secondHost;
    const auto b = openArchive(second, 1, secondHost);
    if (!b)
        return ExitFailed;
    // The prefix is typed by the user, so it is converted to an archive path first. The callback
    // is asked whether to go on and says no after an interrupt.
    const archivecompare::Comparison comparison = archivecompare::compareArchives(
        *a, *b, archivepath::fromDisk(prefix), [] { return !TerminalHost::interrupted(); });
    bool differ = false;
    std::string out;
    for (const archivecompare::Item &item : comparison.items) {
        if (!item.problem.empty())
            std::fprintf(stderr, "%s\n", escapeFor(stderr, item.problem).c_str());
        differ = differ || item.kind != archivecompare::Kind::Same;
        if (item.kind == archivecompare::Kind::Same && !showSame)
            continue;
        out.push_back(kindMark(item.kind));
        out.push_back(' ');
        out += escapeFor(stdout, item.name);
        out.push_back('\n');
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    // A failed flush counts as a failure, so the exit code is 1 even when nothing differs.
    const bool written = std::fflush(stdout) == 0;
    return outcome(differ || !written);
}

} // namespace cli
