/*
 * Builds two 256-entry byte tables by rule and hands one out by id or by list index.
 */
#include "viewers/codetables.h"

namespace crateview {
namespace {

constexpr CodeTable makeLevajaTable()
{
    CodeTable table{};
    for (int source = 0; source < 256; ++source) {
        int shown = source;
        // 0x80 becomes 0xC0 and 0xC0 becomes 0x80; bytes below 0x80 stay.
        if (source >= 0x80 && source <= 0xBF)
            shown = source + 0x40;
        else if (source >= 0xC0)
            shown = source - 0x40;
        table[source] = static_cast<std::uint8_t>(shown);
    }
    return table;
}

constexpr CodeTable makeFargusTable()
{
    CodeTable table{};
    for (int source = 0; source < 256; ++source) {
        int shown = source;
        // The letter ranges are tested before the catch-all from 0xB0: 0xE0 becomes 0xF0, while
        // 0xB3 becomes 0x03 and 0xC0 becomes 0x00.
        if (source >= 0x80 && source <= 0xAF) // CP866 А..п
            shown = source + 0x40;
        else if (source >= 0xE0 && source <= 0xEF) // CP866 р..я
            shown = source + 0x10;
        else if (source >= 0xB0) // box drawing and the rest
            shown = source & 0x0F;
        table[source] = static_cast<std::uint8_t>(shown);
    }
    return table;
}

} // namespace

const CodeTable LevajaTable = makeLevajaTable();
const CodeTable FargusTable = makeFargusTable();

const CodeTable &codeTableFor(CodeTableId id)
{
    // An id other than Levaja gives Fargus.
    return id == CodeTableId::Levaja ? LevajaTable : FargusTable;
}

const CodeTable &codeTableByIndex(int index)
{
    return index == 0 ? LevajaTable : FargusTable;
}

} // namespace crateview
