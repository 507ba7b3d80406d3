/*
 * Serialises a directory record onto the end of a string, so successive calls lay records back to
 * back.
 */
#include "archive/datformat.h"

namespace datformat {

void appendRecord(std::string &out, const DatEntry &entry)
{
    unsigned char number[4];
    writeU32(number, static_cast<std::uint32_t>(entry.name.size()));
    out.append(reinterpret_cast<const char *>(number), 4);
    out.append(entry.name);
    out.push_back(static_cast<char>(entry.packedFlag));
    // Field order is fixed by the format; a 5-byte name yields 4+5+1+12 = 22 bytes.
    for (std::uint32_t value : {entry.realSize, entry.packedSize, entry.offset}) {
        writeU32(number, value);
        out.append(reinterpret_cast<const char *>(number), 4);
    }
}

} // namespace datformat
