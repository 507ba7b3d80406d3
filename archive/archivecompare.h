#pragma once
// Two archives compared as a modder asks "what does this one change?": names
// paired as the game pairs them (letters in either case, either separator),
// and content compared by the bytes it extracts to, so a body compressed
// anew, or stored instead of compressed, counts as the same. Either archive
// may be of either layout. Memory stays bounded whatever the bodies' sizes.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TDatFile;

namespace archivecompare {

enum class Kind { OnlyInFirst, OnlyInSecond, Different, Same };

struct Item {
    Kind kind = Kind::Same;
    // As the first archive spells it when it holds the name, else as the second does.
    std::string name;
    // Why the content could not be compared (a body that does not read back
    // whole, in either archive); such an item counts as Different.
    std::string problem;
};

struct Comparison {
    // In the order of the names' match keys.
    std::vector<Item> items;
    // `keepGoing` said stop: the items are those compared before.
    bool interrupted = false;
};

// Every name that begins with `prefix` in either archive. `keepGoing` is
// asked between entries and within large bodies.
Comparison compareArchives(
    const TDatFile &first, const TDatFile &second, std::string_view prefix, const std::function<bool()> &keepGoing);

} // namespace archivecompare
