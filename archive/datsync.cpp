// Sync planning: each disk file named as an import would name it, compared
// with the entry of that name by the import's own test for unchanged bytes,
// and each entry below the folder looked up among the files' names. Only
// reads: the plan is carried out by an import and a deletion.

#include "archive/datfile.h"
#include "archive/gameorder.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

SyncPlan TDatFile::PlanSync(const std::vector<std::string> &files, const std::string &baseFolder,
    const std::string &archiveFolder, bool deleteMissing)
{
    beginCommand();
    SyncPlan plan;
    std::vector<importnames::ImportName> names;
    std::vector<importpipeline::Job> jobs;
    names.reserve(files.size());
    jobs.reserve(files.size());
    for (const std::string &file : files) {
        names.push_back(importnames::nameFor(file, baseFolder, archiveFolder));
        jobs.push_back({file, names.back().skipReason.empty(), 0});
    }
    const std::vector<bool> unchanged = unchangedFiles(files, names, jobs);
    plan.cancelled = m_cancelRequested;
    if (plan.cancelled)
        return plan;

    // A replaced entry keeps its spelling, and the plan names it so.
    std::unordered_map<std::string, std::string_view> entryNames;
    entryNames.reserve(m_fileCount);
    for (const DatRecord &record : Entries())
        entryNames.emplace(gameorder::matchKey(record.EntryName()), record.EntryName());
    std::unordered_set<std::string> fileKeys;
    fileKeys.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string key = gameorder::matchKey(names[i].archiveName);
        if (!names[i].skipReason.empty()) {
            m_host.reportSkipped(files[i], names[i].skipReason);
        } else if (unchanged[i]) {
            ++plan.unchanged;
        } else {
            const auto entry = entryNames.find(key);
            if (entry == entryNames.end())
                plan.changes.push_back({SyncChange::Kind::Add, names[i].archiveName});
            else
                plan.changes.push_back({SyncChange::Kind::Replace, std::string(entry->second)});
            plan.importFiles.push_back(files[i]);
        }
        fileKeys.insert(std::move(key));
    }
    for (const DatRecord &record : Entries()) {
        const std::string_view name = record.EntryName();
        if (deleteMissing && gameorder::beginsAsMatched(name, archiveFolder)
            && !fileKeys.contains(gameorder::matchKey(name))) {
            plan.changes.push_back({SyncChange::Kind::Delete, std::string(name)});
            plan.deletions.emplace_back(name);
        }
    }
    // The folder's walk has the file system's order; the plan reads the same on every run.
    std::stable_sort(plan.changes.begin(), plan.changes.end(),
        [](const SyncChange &a, const SyncChange &b) { return gameorder::matchLess(a.name, b.name); });
    return plan;
}
