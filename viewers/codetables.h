#pragma once

#include <array>
#include <cstdint>

namespace crateview {

// A byte of a .msg file indexes the table; the entry is the Windows-1251 byte shown.
using CodeTable = std::array<std::uint8_t, 256>;

// The order of the viewer's drop-down list, so an index can be stored as is.
enum class CodeTableId : int { Levaja = 0, Fargus = 1 };

// Russian edition "Levaja": its two upper halves are swapped against Windows-1251.
extern const CodeTable LevajaTable;

// Russian edition "Fargus": CP866 letters; other upper bytes keep their low four
// bits, so several of them become 0x00 and end a line's text.
extern const CodeTable FargusTable;

const CodeTable &codeTableFor(CodeTableId id);

// 0 selects Levaja; every other value selects Fargus.
const CodeTable &codeTableByIndex(int index);

} // namespace crateview
