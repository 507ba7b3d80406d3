#pragma once
// Names as the game sees them. The game finds an entry by a binary search over
// the directory, comparing names the way the C library's stricmp does: ASCII
// letters folded to lower case, then bytes compared as unsigned values, up to
// the first zero byte. A directory it can read whole is sorted in that order
// and holds no two names that compare equal.

#include "archive/dat2format.h"

#include <string>
#include <string_view>
#include <vector>

namespace gameorder {

// <0, 0 or >0, as stricmp.
int compareNames(std::string_view a, std::string_view b);

// The form under which two names are the same entry to a user: letters in
// either case, and '/' or '\' as the separator.
std::string matchKey(std::string_view name);
// One byte of matchKey.
char matchFold(char c);
// Whether `name` begins with `prefix` when both are read as matchKey reads them.
bool beginsAsMatched(std::string_view name, std::string_view prefix);
// Orders names as their matchKeys compare byte for byte, so the names that
// begin alike (beginsAsMatched) stand together.
bool matchLess(std::string_view a, std::string_view b);

// Sorts into the game's order; names that compare equal keep their order.
void sortForGame(std::vector<dat2format::DatEntry> &records);

// Whether the game's binary search over `names`, in this order, finds a name
// that compares equal to `name`.
bool gameFinds(const std::vector<std::string_view> &names, std::string_view name);

} // namespace gameorder
