// crateview-cli sync: the plan's changes, one line each, then a summary, and
// then the import and the deletion that carry it out. A run that finds
// nothing to change writes nothing.

#include "archive/archivepath.h"
#include "archive/datcheck.h"
#include "archive/datfile.h"
#include "cli/commands.h"
#include "cli/commandsupport.h"
#include "cli/terminalhost.h"
#include "cli/terminaltext.h"

#include <cstdio>

namespace cli {

namespace {

// Compaction pays once this share of the archive's bytes is unused.
constexpr std::uint64_t CompactWhenUnusedOneIn = 4;

char changeMark(SyncChange::Kind kind)
{
    switch (kind) {
    case SyncChange::Kind::Add:
        return '+';
    case SyncChange::Kind::Replace:
        return '~';
    case SyncChange::Kind::Delete:
        return '-';
    }
    return '?';
}

void printPlan(const SyncPlan &plan, bool dryRun)
{
    std::uint32_t counts[3] = {};
    std::string out;
    for (const SyncChange &change : plan.changes) {
        ++counts[static_cast<int>(change.kind)];
        out.push_back(changeMark(change.kind));
        out.push_back(' ');
        out += escapeFor(stdout, change.name);
        out.push_back('\n');
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (plan.empty())
        std::printf("Nothing to change: %u %s unchanged.\n", plan.unchanged, plan.unchanged == 1 ? "file" : "files");
    else
        std::printf("%u added, %u replaced, %u deleted, %u unchanged%s.\n", counts[0], counts[1], counts[2],
            plan.unchanged, dryRun ? " (dry run: nothing written)" : "");
    std::fflush(stdout);
}

} // namespace

int syncFolder(const SyncOptions &options)
{
    const std::string folder = trimmedFolder(options.folder);
    if (!canWalk(folder))
        return ExitFailed;
    TerminalHost host;
    const auto dat = openArchive(options.archive, 1, host, Access::Write);
    if (!dat)
        return ExitFailed;
    std::vector<std::string> files;
    if (!collectFolder(folder, host, files))
        return outcome(true);
    const std::string target = archivepath::asFolder(options.toFolder);
    const SyncPlan plan = dat->PlanSync(files, folder, target, options.deleteMissing);
    if (plan.cancelled)
        return outcome(true);
    printPlan(plan, options.dryRun);
    if (options.dryRun)
        return outcome(host.skippedAny());

    if (!plan.importFiles.empty()) {
        const DatResult result = dat->ImportFiles(plan.importFiles, folder, target);
        if (const int code = importOutcome(*dat, result, host); code != ExitOk || result.cancelled)
            return code == ExitOk ? outcome(true) : code;
    }
    if (!plan.deletions.empty()) {
        const DatResult result = dat->DeleteEntries(plan.deletions);
        dat->ShowError();
        if (!result.succeeded() || result.cancelled)
            return outcome(true);
    }
    if (options.compact && datcheck::unusedBytes(*dat) * CompactWhenUnusedOneIn >= dat->ArchiveSize()) {
        const DatResult result = dat->Compact();
        dat->ShowError();
        if (result.error || result.cancelled)
            return outcome(true);
        std::printf("Compacted: %llu bytes given back.\n", static_cast<unsigned long long>(result.bytes));
    }
    return outcome(host.skippedAny());
}

} // namespace cli
