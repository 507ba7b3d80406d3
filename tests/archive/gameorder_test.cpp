// Names as the game compares them, and the record-list operations behind
// import, delete and rename.

#include "archive/directoryedit.h"
#include "archive/gameorder.h"

#include <gtest/gtest.h>

namespace {

using dat2format::DatEntry;

std::vector<DatEntry> entries(const std::vector<std::string> &names)
{
    std::vector<DatEntry> records;
    std::uint32_t offset = 0;
    for (const std::string &name : names)
        records.push_back({name, 0, 1, 1, offset++});
    return records;
}

std::vector<std::string> namesOf(const std::vector<DatEntry> &records)
{
    std::vector<std::string> names;
    for (const DatEntry &record : records)
        names.push_back(record.name);
    return names;
}

TEST(GameOrder, ComparesAsStricmpDoes)
{
    const struct {
        const char *a;
        const char *b;
        int order;
    } cases[] = {
        {"ART\\X.FRM", "art\\x.frm", 0},
        {"A", "b", -1},
        {"B", "a", 1},
        // Letters fold to lower case, so '_' (0x5F) sorts before every letter.
        {"_X", "A", -1},
        {"A_", "AB", -1},
        // '\' (0x5C) before letters, after digits and '.'.
        {"ART\\X", "ARTS", -1},
        {"ART\\X", "ART.X", 1},
        {"ART\\X", "ART1", 1},
        {"9", "A", -1},
        {"A", "AA", -1},
        // Bytes from 0x80 up are compared unsigned and never folded.
        {"\xC0", "z", 1},
        {"\xE0", "\xC0", 1},
        {"x\xC0", "X\xC0", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gameorder::compareNames(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(gameorder::compareNames(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
    // A zero byte ends a name, as for the C library.
    EXPECT_EQ(gameorder::compareNames(std::string_view("AB\0C", 4), "ab"), 0);
}

TEST(GameOrder, SortIsStableAndTheGameFindsEverySortedName)
{
    std::vector<DatEntry> records = entries({"b.txt", "ART\\Z.FRM", "A.TXT", "art\\a.frm", "a.txt", "_x", "1.txt",
        "ART_X\\Y", "\xE9t\xE9.msg", "Art\\Intrface\\b.frm"});
    gameorder::sortForGame(records);
    EXPECT_EQ(namesOf(records),
        (std::vector<std::string>{"1.txt", "_x", "A.TXT", "a.txt", "art\\a.frm", "Art\\Intrface\\b.frm", "ART\\Z.FRM",
            "ART_X\\Y", "b.txt", "\xE9t\xE9.msg"}));
    // Equal names keep the order they had.
    EXPECT_EQ(records[2].offset, 2u);
    EXPECT_EQ(records[3].offset, 4u);

    std::vector<std::string_view> names;
    for (const DatEntry &record : records)
        names.push_back(record.name);
    for (const DatEntry &record : records)
        EXPECT_TRUE(gameorder::gameFinds(names, gameorder::matchKey(record.name))) << record.name;
    EXPECT_FALSE(gameorder::gameFinds(names, "art\\missing.frm"));
}

TEST(DirectoryEdit, AnImportedNameReplacesEveryEqualEntryAndTheLaterImportWins)
{
    const auto merged = directoryedit::mergeImported(
        entries({"A.TXT", "a.txt", "B.TXT", "art\\x.frm"}), entries({"ART/X.FRM", "new.txt", "NEW.TXT"}));
    // Two equal old names stay as long as nothing replaces them; a replacing
    // record keeps the name of the entry it replaces.
    EXPECT_EQ(namesOf(merged.records), (std::vector<std::string>{"A.TXT", "a.txt", "B.TXT", "art\\x.frm", "NEW.TXT"}));
    EXPECT_EQ(merged.replaced, 1u);
    EXPECT_EQ(merged.addedTwice, std::vector<std::string>{"NEW.TXT"});
}

// The game matches folders in either case, and the window shows one folder
// for each spelling: new names take the spelling the archive already has.
TEST(DirectoryEdit, ImportedNamesKeepTheArchivesSpellingOfItsFolders)
{
    const std::vector<std::string> archive
        = {"text\\english\\dialog\\a.msg", "ART\\CRITTERS\\HMJMPSAA.FRM", "Readme.txt"};
    const struct {
        std::vector<std::string> added;
        std::vector<std::string> spelled;
    } cases[] = {
        {{"TEXT\\ENGLISH\\DIALOG\\B.MSG"}, {"text\\english\\dialog\\B.MSG"}},
        {{"TEXT\\ENGLISH\\DIALOG\\A.MSG"}, {"text\\english\\dialog\\a.msg"}},
        {{"readme.TXT"}, {"Readme.txt"}},
        // Only the folders the archive has; a new one keeps the name given.
        {{"Text/English/Cuts/Intro.txt"}, {"text\\english\\Cuts\\Intro.txt"}},
        {{"art\\critters\\new\\x.frm"}, {"ART\\CRITTERS\\new\\x.frm"}},
        // A folder new to the archive is spelled as the first name that brought it.
        {{"Proto\\Items\\1.pro", "PROTO\\ITEMS\\2.pro", "proto\\critters\\3.pro"},
            {"Proto\\Items\\1.pro", "Proto\\Items\\2.pro", "Proto\\critters\\3.pro"}},
        {{"textual.txt", "texts\\a.txt"}, {"textual.txt", "texts\\a.txt"}},
    };
    for (const auto &c : cases) {
        directoryedit::ArchiveSpelling spelling(entries(archive));
        std::vector<std::string> spelled;
        for (const std::string &name : c.added)
            spelled.push_back(spelling.spell(name));
        EXPECT_EQ(spelled, c.spelled) << c.added.front();
    }
}

TEST(DirectoryEdit, DeleteTakesFilesAndWholeFoldersOrNothing)
{
    const auto records = entries({"art\\intrface\\x.frm", "art\\intrface2\\y.frm", "ART\\INTRFACE\\sub\\z.frm",
        "data\\a.txt", "data\\b.txt", "readme.txt"});
    const struct {
        std::vector<std::string> items;
        std::vector<std::string> kept;
        std::vector<std::string> unmatched;
    } cases[] = {
        {{"art\\intrface"}, {"art\\intrface2\\y.frm", "data\\a.txt", "data\\b.txt", "readme.txt"}, {}},
        {{"Art/Intrface/"}, {"art\\intrface2\\y.frm", "data\\a.txt", "data\\b.txt", "readme.txt"}, {}},
        {{"DATA\\A.TXT", "readme.txt"},
            {"art\\intrface\\x.frm", "art\\intrface2\\y.frm", "ART\\INTRFACE\\sub\\z.frm", "data\\b.txt"}, {}},
        // A prefix that is no whole component names nothing.
        {{"art\\intr", "data"}, namesOf(records), {"art\\intr"}},
        {{"missing.txt", "readme.txt", "MISSING.TXT"}, namesOf(records), {"missing.txt", "MISSING.TXT"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> unmatched;
        const auto kept = directoryedit::deleteItems(records, c.items, unmatched);
        EXPECT_EQ(namesOf(kept), c.kept) << c.items.front();
        EXPECT_EQ(unmatched, c.unmatched) << c.items.front();
    }
}

TEST(DirectoryEdit, RenameMovesAFileOrAFolderAndRefusesWhatTheGameCouldNotRead)
{
    const auto records = entries({"art\\x.frm", "art\\sub\\y.frm", "data\\x.frm", "readme.txt"});
    using directoryedit::RenameRefusal;
    const struct {
        const char *from;
        std::string to;
        RenameRefusal refusal;
        std::vector<std::string> names;
    } cases[] = {
        {"README.TXT", "docs/readme.txt", RenameRefusal::None,
            {"art\\x.frm", "art\\sub\\y.frm", "data\\x.frm", "docs\\readme.txt"}},
        {"art", "gfx\\", RenameRefusal::None, {"gfx\\x.frm", "gfx\\sub\\y.frm", "data\\x.frm", "readme.txt"}},
        {"readme.txt", "README.TXT", RenameRefusal::None,
            {"art\\x.frm", "art\\sub\\y.frm", "data\\x.frm", "README.TXT"}},
        {"art\\sub", "data", RenameRefusal::None, {"art\\x.frm", "data\\y.frm", "data\\x.frm", "readme.txt"}},
        {"art\\sub\\y.frm", "DATA\\X.FRM", RenameRefusal::NameTaken, {}},
        {"art", "data", RenameRefusal::NameTaken, {}},
        {"nothing", "else", RenameRefusal::NothingNamed, {}},
        {"readme.txt", "", RenameRefusal::BadName, {}},
        {"readme.txt", "a\\\\b", RenameRefusal::BadName, {}},
        {"readme.txt", "..\\up.txt", RenameRefusal::BadName, {}},
        {"readme.txt", "a\\.\\b", RenameRefusal::BadName, {}},
        {"readme.txt", "\\root.txt", RenameRefusal::BadName, {}},
        {"readme.txt", "c:x.txt", RenameRefusal::BadName, {}},
        {"readme.txt", std::string(256, 'n'), RenameRefusal::BadName, {}},
        {"art", std::string(250, 'n'), RenameRefusal::NameTooLong, {}},
    };
    for (const auto &c : cases) {
        auto renamed = records;
        const auto outcome = directoryedit::renameItem(renamed, c.from, c.to);
        EXPECT_EQ(outcome.refusal, c.refusal) << c.from << " -> " << c.to;
        EXPECT_EQ(namesOf(renamed), c.refusal == RenameRefusal::None ? c.names : namesOf(records)) << c.to;
    }
}

} // namespace
