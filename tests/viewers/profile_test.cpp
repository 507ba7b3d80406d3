/*
 * Builds prototype headers in memory and checks how readProHeader splits them into named fields,
 * then checks the layout of hexDump. BigEndian makes the input from 32-bit words, and RowsOf
 * reduces the result to name and value for comparison. The type taken from the PID decides which
 * fields follow the three common ones, so the tests vary the PID and the length of the data.
 */
#include "viewers/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crateview {
namespace {

// Puts the highest byte first: 1900, or 0x0000076C, becomes 00 00 07 6C.
std::string BigEndian(std::vector<std::uint32_t> values)
{
    std::string bytes;
    for (const std::uint32_t value : values) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    }
    return bytes;
}

// Leaves out offset, hex and presence, so a test can list a whole header briefly and check those
// separately.
struct Row {
    std::string name;
    std::string value;
};

std::vector<Row> RowsOf(const ProHeader &header)
{
    std::vector<Row> rows;
    for (const ProField &field : header.fields)
        rows.push_back({field.name, field.value});
    return rows;
}

bool operator==(const Row &a, const Row &b)
{
    return a.name == b.name && a.value == b.value;
}

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name << " = " << row.value;
}

TEST(ProHeader, ItemFieldsWithTheirMeaning)
{
    // A scripted weapon: PID 0x00000013, text 1900, art items line 36.
    const std::string bytes = BigEndian({0x00000013, 1900, 0x00000024, 2, 0x10000, 0x20000010, 0x00000800, 0x03000042,
                                  3, 1, 2, 5, 250, 0x07000023})
        + std::string(30, '\0');
    // The input goes on after the material word, but the exact comparison below also proves that
    // no field past Material is listed.
    const ProHeader header = readProHeader(bytes);
    EXPECT_EQ(header.type, ProType::Item);
    EXPECT_EQ(RowsOf(header),
        (std::vector<Row>{
            {"PID", "0x00000013 (item, list line 19)"},
            {"Message id", "1900"},
            {"FID", "0x00000024 (art\\items, list line 36)"},
            {"Light radius", "2"},
            {"Light intensity", "65536"},
            {"Flags", "0x20000010 (NoBlock, LightThru)"},
            {"Extended flags", "0x00000800"},
            {"Script id", "0x03000042 (item script, scripts.lst line 66)"},
            {"Item type", "3 (weapon)"},
            {"Material", "1 (metal)"},
        }));
    EXPECT_EQ(header.fields[0].hex, "00 00 00 13");
    // The FID is the third word, after two of 4 bytes each.
    EXPECT_EQ(header.fields[2].offset, 8u);
}

// The PID's top byte selects the type: 0x02000031 is scenery, while 9 is no known type and leaves
// just the common fields.
TEST(ProHeader, EachTypeHasItsOwnSharedFields)
{
    struct Case {
        std::uint32_t pid;
        std::vector<std::string> names;
    };
    const std::vector<std::string> common = {"PID", "Message id", "FID"};
    const Case cases[] = {
        {0x01000001, {"Light radius", "Light intensity", "Flags", "Extended flags", "Script id"}},
        {0x02000031,
            {"Light radius", "Light intensity", "Flags", "Extended flags", "Script id", "Scenery type", "Material"}},
        {0x03000002, {"Light radius", "Light intensity", "Flags", "Extended flags", "Script id", "Material"}},
        {0x04000002, {"Flags", "Extended flags", "Script id", "Material"}},
        {0x05000002, {"Light radius", "Light intensity", "Flags", "Extended flags"}},
        {0x09000002, {}},
    };
    for (const Case &c : cases) {
        const ProHeader header = readProHeader(BigEndian({c.pid}) + std::string(60, '\xFF'));
        std::vector<std::string> names;
        for (const ProField &field : header.fields)
            names.push_back(field.name);
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(names, expected) << std::hex << c.pid;
    }
    // This type has no light fields, so Flags follows the FID directly and the sixth word, index
    // 5, is the script id.
    EXPECT_EQ(readProHeader(BigEndian({0x04000002, 0, 0, 0, 0, 0xFFFFFFFF})).fields[5].value, "-1 (none)");
}

TEST(ProHeader, ShortFileMarksTheFieldsItLacks)
{
    // Six bytes: a whole PID, then only two of the message id's four, which still show in its hex.
    const ProHeader header = readProHeader(BigEndian({0x05000001}) + std::string("\x01\x02", 2));
    // Stops the test here if fields are lacking, since the lines below index up to 2.
    ASSERT_GE(header.fields.size(), 3u);
    EXPECT_TRUE(header.fields[0].present);
    EXPECT_FALSE(header.fields[1].present);
    EXPECT_EQ(header.fields[1].value, "(missing)");
    EXPECT_EQ(header.fields[1].hex, "01 02");
    EXPECT_EQ(header.fields[2].hex, "");
    EXPECT_TRUE(readProHeader("").fields.size() == 3u);
}

TEST(HexDump, SixteenBytesALineLedByTheOffset)
{
    EXPECT_EQ(
        hexDump(std::string(17, '\xAB')), "00000000  AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB\n00000010  AB\n");
}

} // namespace
} // namespace crateview
