/*
 * Turns the start of a prototype into named, readable fields. The first byte picks the object
 * type, fieldsOf lists that type's fields in file order, and readProHeader walks the list four
 * bytes at a time, building each number and passing it to describe for its wording. The name
 * tables are indexed by values from the file, so their order carries meaning and such values are
 * checked against the table size before a lookup.
 */
#include "viewers/profile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace crateview {
namespace {

// The order must match ProType: readProHeader casts a checked index straight to that enum, and
// proTypeName indexes this table with it.
constexpr std::array<std::string_view, 6> TypeNames = {"item", "critter", "scenery", "wall", "tile", "misc"};
constexpr std::array<std::string_view, 11> ArtTypes
    = {"items", "critters", "scenery", "walls", "tiles", "misc", "intrface", "inven", "heads", "backgrnd", "skilldex"};
constexpr std::array<std::string_view, 7> ItemSubtypes
    = {"armor", "container", "drug", "weapon", "ammo", "misc", "key"};
constexpr std::array<std::string_view, 6> ScenerySubtypes
    = {"door", "stairs", "elevator", "ladder up", "ladder down", "generic"};
constexpr std::array<std::string_view, 8> Materials
    = {"glass", "metal", "plastic", "wood", "dirt", "stone", "cement", "leather"};
constexpr std::array<std::string_view, 5> ScriptTypes = {"system", "spatial", "time", "item", "critter"};
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 13> FlagNames = {{
    {0x00000008, "Flat"},
    {0x00000010, "NoBlock"},
    {0x00000800, "MultiHex"},
    {0x00001000, "NoHighlight"},
    {0x00004000, "TransRed"},
    {0x00008000, "TransNone"},
    {0x00010000, "TransWall"},
    {0x00020000, "TransGlass"},
    {0x00040000, "TransSteam"},
    {0x00080000, "TransEnergy"},
    {0x10000000, "WallTransEnd"},
    {0x20000000, "LightThru"},
    {0x80000000, "ShootThru"},
}};

enum class Kind { Pid, Number, Fid, Flags, Hex, Script, ItemSubtype, ScenerySubtype, Material };

std::string hex32(std::uint32_t value)
{
    // Two characters of prefix, eight digits and the terminating null fill this exactly.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

template <std::size_t N> std::string named(const std::array<std::string_view, N> &names, std::uint32_t value)
{
    // The number prints as signed, so 0xFFFFFFFF shows as -1, while the lookup compares it
    // unsigned and finds no name. With ItemSubtypes, 3 becomes "3 (weapon)".
    const std::string number = std::to_string(static_cast<std::int32_t>(value));
    return value < N ? number + " (" + std::string(names[value]) + ")" : number;
}

std::string describe(Kind kind, std::uint32_t value)
{
    switch (kind) {
    case Kind::Pid:
        return hex32(value) + " ("
            + (value >> 24 < TypeNames.size() ? std::string(TypeNames[value >> 24]) : "unknown type") + ", list line "
            + std::to_string(value & 0xFFFFFF) + ")";
    case Kind::Fid: {
        const std::uint32_t artType = value >> 24 & 0x0F;
        return hex32(value) + " ("
            + (artType < ArtTypes.size() ? "art\\" + std::string(ArtTypes[artType]) : std::string("unknown art"))
            + ", list line " + std::to_string(value & 0xFFF) + ")";
    }
    case Kind::Flags: {
        std::string text = hex32(value);
        std::string names;
        // Set bits that have no name here are not listed but stay visible in the hex; 0x00000018
        // gives "0x00000018 (Flat, NoBlock)".
        for (const auto &[bit, name] : FlagNames) {
            if (value & bit)
                names += (names.empty() ? "" : ", ") + std::string(name);
        }
        return names.empty() ? text : text + " (" + names + ")";
    }
    case Kind::Hex:
        return hex32(value);
    case Kind::Script:
        if (value == 0xFFFFFFFF)
            return "-1 (none)";
        return hex32(value) + " ("
            + (value >> 24 < ScriptTypes.size() ? std::string(ScriptTypes[value >> 24]) : "unknown")
            + " script, scripts.lst line " + std::to_string(value & 0xFFFF) + ")";
    case Kind::ItemSubtype:
        return named(ItemSubtypes, value);
    case Kind::ScenerySubtype:
        return named(ScenerySubtypes, value);
    case Kind::Material:
        return named(Materials, value);
    case Kind::Number:
        break;
    }
    return std::to_string(static_cast<std::int32_t>(value));
}

struct FieldLayout {
    std::string_view name;
    Kind kind;
};

constexpr FieldLayout Pid{"PID", Kind::Pid};
constexpr FieldLayout MessageId{"Message id", Kind::Number};
constexpr FieldLayout Fid{"FID", Kind::Fid};
constexpr FieldLayout LightRadius{"Light radius", Kind::Number};
constexpr FieldLayout LightIntensity{"Light intensity", Kind::Number};
constexpr FieldLayout Flags{"Flags", Kind::Flags};
constexpr FieldLayout ExtendedFlags{"Extended flags", Kind::Hex};
constexpr FieldLayout ScriptId{"Script id", Kind::Script};
constexpr FieldLayout Material{"Material", Kind::Material};

// The order decides the offsets, as readProHeader adds four per entry, so a field inserted or left
// out moves those after it. Flags lies at offset 20 in an item but at 12 in a tile, which has no
// light fields. An unknown type gets just the three common fields.
std::vector<FieldLayout> fieldsOf(ProType type)
{
    std::vector<FieldLayout> fields = {Pid, MessageId, Fid};
    switch (type) {
    case ProType::Item:
        fields.insert(fields.end(),
            {LightRadius, LightIntensity, Flags, ExtendedFlags, ScriptId, {"Item type", Kind::ItemSubtype}, Material});
        break;
    case ProType::Scenery:
        fields.insert(fields.end(),
            {LightRadius, LightIntensity, Flags, ExtendedFlags, ScriptId, {"Scenery type", Kind::ScenerySubtype},
                Material});
        break;
    case ProType::Critter:
        fields.insert(fields.end(), {LightRadius, LightIntensity, Flags, ExtendedFlags, ScriptId});
        break;
    case ProType::Wall:
        fields.insert(fields.end(), {LightRadius, LightIntensity, Flags, ExtendedFlags, ScriptId, Material});
        break;
    case ProType::Tile:
        fields.insert(fields.end(), {Flags, ExtendedFlags, ScriptId, Material});
        break;
    case ProType::Misc:
        fields.insert(fields.end(), {LightRadius, LightIntensity, Flags, ExtendedFlags});
        break;
    case ProType::Unknown:
        break;
    }
    return fields;
}

std::string hexBytes(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        // Holds a space, two digits and the null. Without the unsigned cast, a byte such as 0xFF
        // would sign-extend where char is signed and not fit.
        char pair[4];
        std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", static_cast<unsigned char>(c));
        text += pair;
    }
    return text;
}

} // namespace

std::string_view proTypeName(ProType type)
{
    return type == ProType::Unknown ? "unknown" : TypeNames[static_cast<std::size_t>(type)];
}

ProHeader readProHeader(std::string_view bytes)
{
    ProHeader header;
    if (!bytes.empty()) {
        const auto typeByte = static_cast<unsigned char>(bytes[0]);
        // A first byte of 6 or more gives Unknown. Empty input keeps that default too and yields
        // the three common fields, each marked missing.
        header.type = typeByte < TypeNames.size() ? static_cast<ProType>(typeByte) : ProType::Unknown;
    }
    std::size_t offset = 0;
    for (const FieldLayout &layout : fieldsOf(header.type)) {
        ProField field;
        field.offset = offset;
        field.name = layout.name;
        // A file cut short still yields its type's full list: in a 14-byte item, the light radius
        // at offset 12 keeps its two bytes in hex but counts as missing. The offset test is needed
        // because substr throws when the start lies past the end.
        const std::string_view held = offset < bytes.size() ? bytes.substr(offset, field.size) : std::string_view{};
        field.hex = hexBytes(held);
        field.present = held.size() == field.size;
        if (field.present) {
            std::uint32_t value = 0;
            // High byte first: 00 00 01 2C becomes 300.
            for (const char c : held)
                value = value << 8 | static_cast<unsigned char>(c);
            field.value = describe(layout.kind, value);
        } else {
            field.value = "(missing)";
        }
        header.fields.push_back(std::move(field));
        offset += 4;
    }
    return header;
}

std::string hexDump(std::string_view bytes)
{
    std::string dump;
    for (std::size_t line = 0; line < bytes.size(); line += 16) {
        char offset[24];
        // Eight digits is a minimum width; the buffer also has room for a 64-bit offset of
        // sixteen.
        std::snprintf(offset, sizeof offset, "%08zX  ", line);
        dump += offset;
        dump += hexBytes(bytes.substr(line, 16));
        dump += '\n';
    }
    return dump;
}

} // namespace crateview
