#pragma once
// Reading an archive as the game would: every body read back whole, the
// directory searched the way the game searches it, and what the data area
// holds beyond what the records use.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDatFile;

namespace datcheck {

struct Problem {
    std::string name;
    std::string what;
};

struct Report {
    // Records whose bodies cannot be read back whole.
    std::vector<Problem> damaged;
    // Names the game's binary search over the directory does not find.
    std::vector<std::string> notFoundByGame;
    // Groups of names the game cannot tell apart.
    std::vector<std::vector<std::string>> indistinct;
    // Bytes of the data area that no record's body covers.
    std::uint64_t unusedBytes = 0;
    // Records whose bodies overlap another record's body.
    std::vector<std::string> overlapping;
    std::uint64_t totalRealSize = 0;
    std::uint64_t archiveSize = 0;
    // The check stopped early because it was asked to.
    bool interrupted = false;

    // A problem the game or a user would meet; the rest is information.
    bool foundProblems() const { return !damaged.empty() || !notFoundByGame.empty() || !indistinct.empty(); }
};

// Bytes of a Fallout 2 data area that no record's body covers, without
// reading any body: what compaction would give back.
std::uint64_t unusedBytes(const TDatFile &archive);

// `keepGoing` is asked between bodies; false stops the check.
Report checkArchive(TDatFile &archive, const std::function<bool()> &keepGoing);

} // namespace datcheck
