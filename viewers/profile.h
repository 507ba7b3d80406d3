#pragma once
// The header of a .pro prototype as a list of fields: the object's type and
// ids, its art, light and flags, its script, and the subtype and material
// where the type has them. Numbers are 32-bit big-endian.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace crateview {

struct ProField {
    std::size_t offset = 0;
    std::size_t size = 4;
    std::string name;
    // The value as shown; "(missing)" when the file ends before the field.
    std::string value;
    // The field's bytes in hex, as many as the file holds.
    std::string hex;
    bool present = false;
};

// The object types, by the high byte of the PID.
enum class ProType { Item, Critter, Scenery, Wall, Tile, Misc, Unknown };

struct ProHeader {
    ProType type = ProType::Unknown;
    std::vector<ProField> fields;
};

ProHeader readProHeader(std::string_view bytes);
std::string_view proTypeName(ProType type);

// Bytes as hex, 16 a line, each line led by its offset.
std::string hexDump(std::string_view bytes);

} // namespace crateview
