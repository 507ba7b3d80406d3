#pragma once
// A small game install for the tests of the game's view: a master and a
// critter archive, three patches with a gap in their numbers, two mod
// archives in the order of a mods_order.txt, a loose data folder spelled in
// mixed case, and the files that tell the profiles apart.

#include <string>

namespace testsupport {

// Writes the install into `folder` (a ScratchFolder's path).
void writeTestGame(const std::string &folder);

} // namespace testsupport
