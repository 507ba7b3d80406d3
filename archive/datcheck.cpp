/*
 * checkArchive fills one Report in two passes: the first works on the directory records alone,
 * their names and extents, and the second has VerifyEntry go through the bodies. keepGoing is
 * consulted only in the second pass, so an interrupted report has complete directory findings but
 * partial damage and size totals. unusedBytes runs just the extent pass, for a caller that needs
 * that one number.
 */
#include "archive/datcheck.h"

#include "archive/datfile.h"
#include "archive/gameorder.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <tuple>

namespace datcheck {

namespace {

void checkOrder(const std::vector<dat2format::DatEntry> &records, Report &report)
{
    std::vector<std::string_view> names;
    names.reserve(records.size());
    for (const dat2format::DatEntry &record : records)
        names.push_back(record.name);
    // Each name is looked up in the list in its directory order, so this must not be given the
    // sorted copy made below.
    for (const std::string_view name : names)
        if (!gameorder::gameFinds(names, name))
            report.notFoundByGame.emplace_back(name);

    // Sorting puts names that compare equal side by side, and its stability keeps directory order
    // within a group. If only the second and third of four sorted names are equal, i = 1 runs to
    // end = 3 and that pair is reported.
    std::vector<std::string_view> sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](std::string_view a, std::string_view b) { return gameorder::compareNames(a, b) < 0; });
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i + 1;
        while (end < sorted.size() && gameorder::compareNames(sorted[i], sorted[end]) == 0)
            ++end;
        if (end - i > 1)
            report.indistinct.emplace_back(
                sorted.begin() + static_cast<std::ptrdiff_t>(i), sorted.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
}

// Unused bytes and overlapping bodies, from the bodies' extents in the data area.
void checkExtents(const std::vector<dat2format::DatEntry> &records, std::uint64_t dataEnd, Report &report)
{
    struct Extent {
        std::uint64_t start;
        std::uint64_t end;
        const std::string *name;
    };
    std::vector<Extent> extents;
    for (const dat2format::DatEntry &record : records) {
        // Both ends are clamped to the data area: with dataEnd 1000, a 300-byte body at 900 counts
        // as 900 to 1000, and one at 1200 is dropped like an empty one. The end is added in 64
        // bits so that it cannot wrap.
        const std::uint64_t start = std::min<std::uint64_t>(record.offset, dataEnd);
        const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(record.offset) + record.packedSize, dataEnd);
        if (end > start)
            extents.push_back({start, end, &record.name});
    }
    std::sort(extents.begin(), extents.end(), [](const Extent &a, const Extent &b) { return a.start < b.start; });
    // `reach` is the furthest end so far and `covered` counts each byte once. Bodies at 0-100,
    // 50-150 and 200-300 add 100, 50 and 100, which leaves 50 unused bytes when dataEnd is 300.
    std::uint64_t covered = 0;
    std::uint64_t reach = 0;
    const std::string *reachedBy = nullptr;
    bool reachedByListed = false;
    for (const Extent &extent : extents) {
        const bool overlaps = extent.start < reach;
        if (overlaps) {
            // An overlap needs a nonzero reach, so reachedBy is set by now. The flag keeps a long
            // body that overlaps several later ones from being listed again for each.
            if (!reachedByListed)
                report.overlapping.push_back(*reachedBy);
            reachedByListed = true;
            report.overlapping.push_back(*extent.name);
        }
        if (extent.end > reach) {
            covered += extent.end - std::max(extent.start, reach);
            reach = extent.end;
            reachedBy = extent.name;
            reachedByListed = overlaps;
        }
    }
    report.unusedBytes = dataEnd - covered;
}

} // namespace

std::uint64_t unusedBytes(const TDatFile &archive)
{
    Report report;
    checkExtents(archive.Records(), archive.DataEnd(), report);
    return report.unusedBytes;
}

Report checkArchive(TDatFile &archive, const std::function<bool()> &keepGoing)
{
    Report report;
    const std::vector<dat2format::DatEntry> records = archive.Records();
    report.archiveSize = archive.ArchiveSize();
    // The game's search and the packed data area are Fallout 2's; a Fallout 1
    // archive is checked for its bodies alone.
    if (archive.Layout() == ArchiveLayout::Fallout2) {
        checkOrder(records, report);
        checkExtents(records, archive.DataEnd(), report);
    }

    // A body that several records share is read once; what it gives holds for all.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t>, std::string> verdicts;
    for (const DatRecord &record : archive.Entries()) {
        report.totalRealSize += record.EntryRealSize();
        // The sizes and the flag belong to the key because records may share an offset and still
        // ask for a different reading of it.
        const auto key = std::make_tuple(
            record.EntryOffset(), record.EntryPackedSize(), record.EntryRealSize(), record.EntryPacked());
        auto verdict = verdicts.find(key);
        if (verdict == verdicts.end()) {
            std::string problem = archive.VerifyEntry(record, keepGoing);
            // Asked before the verdict is stored, so whatever a stopped check returned is not
            // reported as damage.
            if (keepGoing && !keepGoing()) {
                report.interrupted = true;
                break;
            }
            verdict = verdicts.emplace(key, std::move(problem)).first;
        }
        // Two records on one bad body give two damaged lines from a single check.
        if (!verdict->second.empty())
            report.damaged.push_back({std::string(record.EntryName()), verdict->second});
    }
    return report;
}

} // namespace datcheck
