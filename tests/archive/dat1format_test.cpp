// The Fallout 1 directory: small archives written by the test writer parse
// into archive names, sizes and bodies that read back; archives that lie
// anywhere, Fallout 2 archives and random bytes are refused without a stray
// read.

#include "archive/dat1format.h"
#include "archive/lzss.h"
#include "archivebuilder.h"
#include "dat1builder.h"
#include "testfiles.h"

#include <gtest/gtest.h>

using namespace testsupport;
using dat1format::Coding;
using dat1format::Dat1Directory;
using dat1format::Dat1Entry;
using dat1format::ParseStatus;

namespace {

// The source is a temporary that lives until the parse has returned, so `bytes` has to stay
// unchanged just that long.
Dat1Directory parse(const std::string &bytes)
{
    return dat1format::parseDirectory(dat1format::MemorySource(bytes.data(), bytes.size()));
}

// The entry's content: a stored body as it stands, an LZSS body decoded; a
// failed test when the body is not sound.
std::string contentOf(const std::string &archive, const Dat1Entry &entry)
{
    // Added in 64 bits, so the sum cannot wrap: 0xFFFFFFF0 + 0x20 is 0x100000010 here, not 0x10.
    // The check also keeps substr below from throwing on an offset past the end.
    if (std::uint64_t(entry.offset) + entry.packedSize > archive.size()) {
        ADD_FAILURE() << entry.name << ": body outside the file";
        return {};
    }
    const std::string body = archive.substr(entry.offset, entry.packedSize);
    if (entry.coding == Coding::Stored)
        return body;
    std::string content;
    // The entry's coding picks the framing, blocks with words or one bare stream. The decoder
    // hands its output over in pieces, which are joined here.
    lzss::Decoder decoder(dat1format::framingOf(static_cast<std::uint8_t>(entry.coding)), entry.packedSize,
        entry.realSize, [&](const unsigned char *data, std::size_t size) {
            content.append(reinterpret_cast<const char *>(data), size);
            return true;
        });
    decoder.feed(reinterpret_cast<const unsigned char *>(body.data()), body.size());
    // An EXPECT and not an ASSERT, since the function returns a value; what was decoded so far
    // still reaches the caller's comparison.
    EXPECT_EQ(decoder.finish(), lzss::Outcome::Sound) << entry.name;
    return content;
}

// What a test wants to see of one entry. The real size has no field of its own, as it must equal
// the content's size.
struct Expected {
    std::string name;
    Coding coding;
    std::string content;
};

// Compares entries by position, so `expected` has to follow the directory's order. A failed ASSERT
// leaves this helper alone and the calling test runs on; here the two of them keep the loop from
// indexing past the entries.
void expectEntries(const std::string &archive, const Dat1Directory &directory, const std::vector<Expected> &expected)
{
    ASSERT_EQ(directory.status, ParseStatus::Parsed);
    ASSERT_EQ(directory.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Dat1Entry &entry = directory.entries[i];
        EXPECT_EQ(entry.name, expected[i].name);
        EXPECT_EQ(entry.coding, expected[i].coding) << entry.name;
        EXPECT_EQ(entry.realSize, expected[i].content.size()) << entry.name;
        // An empty body has no bytes to place, so its offset may be anything, even 0 inside the
        // directory.
        if (entry.packedSize > 0) {
            EXPECT_GE(entry.offset, directory.directoryEnd) << entry.name;
        }
        // Compared inside EXPECT_TRUE so that a failure prints the entry's name and not tens of
        // thousands of content bytes.
        EXPECT_TRUE(contentOf(archive, entry) == expected[i].content) << entry.name;
    }
}

// Fixed seeds give the same content on each run. These constants must stand before
// gameLikeEntries, which copies them while the file's globals are initialized in order.
const std::string palette = randomBytes(768, 1);
const std::string font = textLikeBytes(2000, 2);
const std::string critter = textLikeBytes(9000, 3);
const std::string sound = randomBytes(5000, 4);
// Longer than two default blocks: 40000 bytes are cut into 16384, 16384 and 7232, so one entry of
// the archive has to be decoded across block words.
const std::string messages = textLikeBytes(40000, 5);

// Mixes the root with nested directories, both codings, an empty file and a directory without
// files. SOUND\SFX holds nothing and so has no line in gameLikeEntries.
Dat1Builder gameLike()
{
    return Dat1Builder()
        .folder(".")
        .stored("COLOR.PAL", palette)
        .lzss("FONT1.FON", font)
        .folder("ART\\CRITTERS")
        .lzss("HMJMPSAA.FRM", critter)
        .stored("HMJMPSAB.FRM", critter)
        .folder("SOUND\\SFX")
        .folder("TEXT\\ENGLISH\\GAME")
        .lzss("MISC.MSG", messages)
        .stored("EMPTY.TXT", "")
        .stored("NOISE.ACM", sound);
}

const std::vector<Expected> gameLikeEntries = {
    {"COLOR.PAL", Coding::Stored, palette},
    {"FONT1.FON", Coding::LzssBlocks, font},
    {"ART\\CRITTERS\\HMJMPSAA.FRM", Coding::LzssBlocks, critter},
    {"ART\\CRITTERS\\HMJMPSAB.FRM", Coding::Stored, critter},
    {"TEXT\\ENGLISH\\GAME\\MISC.MSG", Coding::LzssBlocks, messages},
    {"TEXT\\ENGLISH\\GAME\\EMPTY.TXT", Coding::Stored, ""},
    {"TEXT\\ENGLISH\\GAME\\NOISE.ACM", Coding::Stored, sound},
};

} // namespace

TEST(Dat1Format, DirectoriesBecomeArchiveNamesWithTheirBodies)
{
    const std::string archive = gameLike().bytes();
    const Dat1Directory directory = parse(archive);
    expectEntries(archive, directory, gameLikeEntries);
    // Stored bodies take their real size, whatever their packed size field holds.
    EXPECT_EQ(directory.entries[0].packedSize, palette.size());
    // The palette is the first file added, so its body begins right where the directory ends.
    EXPECT_EQ(directory.entries[0].offset, directory.directoryEnd);

    // The same through an open file.
    ScratchFolder scratch;
    // Parsing goes through a different source here, but the bodies are still compared against the
    // bytes in memory.
    writeFile(scratch.at("MASTER.DAT"), archive);
    const platform::File file = platform::openForReading(scratch.at("MASTER.DAT"));
    ASSERT_TRUE(file.isOpen());
    expectEntries(archive, dat1format::parseDirectory(dat1format::FileSource(file, archive.size())), gameLikeEntries);
}

// A directory larger than one read-ahead of the parser.
TEST(Dat1Format, LargeDirectoriesParseWhole)
{
    Dat1Builder builder;
    std::vector<Expected> expected;
    // Counting from 100000 keeps the names distinct and equally long. A record takes 1 + 11 + 16 =
    // 28 bytes, so 4500 of them make 126000 bytes of directory. The change of directory at 2000
    // puts a second content header in the middle of the records.
    for (int i = 0; i < 4500; ++i) {
        const std::string folder = i < 2000 ? "ART\\TILES" : "PROTO\\ITEMS";
        const std::string name = "F" + std::to_string(100000 + i) + ".DAT";
        const std::string content = "content " + std::to_string(i);
        builder.folder(folder).stored(name, content);
        expected.push_back({folder + "\\" + name, Coding::Stored, content});
    }
    const std::string archive = builder.bytes();
    const Dat1Directory directory = parse(archive);
    // Guards the test's own purpose: if the directory shrank below this size, the test would pass
    // without crossing a read-ahead.
    ASSERT_GT(directory.directoryEnd, 65536u);
    expectEntries(archive, directory, expected);
}

TEST(Dat1Format, EdgesOfASoundArchiveAreAccepted)
{
    // "ART\" takes four bytes, so the joined archive name is exactly 255 bytes long. The refused
    // cases further down go one byte beyond that.
    const std::string longestName(255 - 4, 'N');
    // Each case pairs a builder with the entries it must parse into. An untouched builder writes a
    // directory count of 0 and three more zero words, 16 bytes that still form a sound archive. In
    // the last case 0x148, 0x21 and 0x1F reduce to 0x40, 0x20 and 0x10 under the mask 0xF0, so the
    // extra bits on both sides of it must be ignored.
    const struct {
        const char *what;
        Dat1Builder archive;
        std::vector<Expected> entries;
    } cases[] = {
        {"no directories at all", Dat1Builder(), {}},
        {"a directory without files", Dat1Builder().folder("MAPS"), {}},
        {"a name of 255 bytes", Dat1Builder().folder("ART").stored(longestName, "x"),
            {{"ART\\" + longestName, Coding::Stored, "x"}}},
        {"a root name of 255 bytes", Dat1Builder().stored(std::string(255, 'R'), "r"),
            {{std::string(255, 'R'), Coding::Stored, "r"}}},
        {"a stored packed size equal to the real size",
            Dat1Builder().add(storedFile("A.TXT", "alpha").withPackedSize(5)), {{"A.TXT", Coding::Stored, "alpha"}}},
        // The game reads a stored body by its real size alone.
        {"a stored packed size that is neither 0 nor the real size",
            Dat1Builder().add(storedFile("A.TXT", "alpha").withPackedSize(2)), {{"A.TXT", Coding::Stored, "alpha"}}},
        {"an empty LZSS body", Dat1Builder().lzss("E.TXT", ""), {{"E.TXT", Coding::LzssBlocks, ""}}},
        {"an empty stored body at offset 0", Dat1Builder().add(storedFile("E.TXT", "").withOffset(0)),
            {{"E.TXT", Coding::Stored, ""}}},
        {"two files of the same name", Dat1Builder().folder("ART").stored("A.FRM", "one").stored("A.FRM", "two"),
            {{"ART\\A.FRM", Coding::Stored, "one"}, {"ART\\A.FRM", Coding::Stored, "two"}}},
        {"attribute 0x10: one LZSS stream", Dat1Builder().add(lzssStreamFile("S.MSG", messages)),
            {{"S.MSG", Coding::LzssStream, messages}}},
        {"attribute 0, read as 0x10", Dat1Builder().add(lzssStreamFile("Z.MSG", messages, 0)),
            {{"Z.MSG", Coding::LzssStream, messages}}},
        // The game reads an attribute by its bits 0xF0 alone.
        {"attributes with other bits set",
            Dat1Builder()
                .add(lzssFile("B.FRM", critter).withAttribute(0x148))
                .add(storedFile("C.PAL", palette).withAttribute(0x21))
                .add(lzssStreamFile("D.MSG", font, 0x1F)),
            {{"B.FRM", Coding::LzssBlocks, critter}, {"C.PAL", Coding::Stored, palette},
                {"D.MSG", Coding::LzssStream, font}}},
    };
    for (const auto &c : cases) {
        // Failures are raised inside the shared helper, so the trace is what tells which case they
        // belong to.
        SCOPED_TRACE(c.what);
        const std::string archive = c.archive.bytes();
        expectEntries(archive, parse(archive), c.entries);
    }
}

TEST(Dat1Format, ArchivesThatCannotBeTrueAreRefused)
{
    const std::string text = textLikeBytes(300, 6);
    // Returns a fresh builder for each case. ART is its current directory, so an overridden file
    // count or name length and any file added later apply to ART, behind B.FRM.
    const auto twoFolders = [&] {
        return Dat1Builder().stored("A.TXT", "alpha").folder("ART").lzss("B.FRM", text);
    };
    // The unaltered archive has to parse first; otherwise the refusals below could have some other
    // cause than the one field each case changes.
    ASSERT_EQ(parse(twoFolders().bytes()).status, ParseStatus::Parsed);
    // Used as a packed size, it runs past the end from any offset behind the directory. Used as an
    // offset plus 100, it still lies outside, since the record added for C.TXT lengthens the
    // archive by just 22 bytes.
    const std::uint32_t soundSize = static_cast<std::uint32_t>(twoFolders().bytes().size());
    // The explicit length keeps the zero bytes, which would otherwise end the string at once. A
    // Fallout 2 archive begins with a body, so these bytes stand where the directory count is
    // read, and 00 00 00 04 passes for a believable count of four.
    const std::string frmStart("\0\0\0\x04\0\x0A\0\0\0\x01", 10);

    // Each case breaks one thing. The cuts fall one byte short of the 16-byte header and, at 40,
    // inside the record of A.TXT. C.TXT is the last body, so a real size of 4 for its three bytes
    // reaches one byte past the end. The wrapping case adds 0xFFFFFFF0 and 0x20, which in 32 bits
    // would come out as a harmless looking 0x10.
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"an empty file", ""},
        {"a cut header", twoFolders().bytes().substr(0, 15)},
        {"cut inside the directory", twoFolders().bytes().substr(0, 40)},
        {"directory count 0xFFFFFFFF", twoFolders().directoryCount(0xFFFFFFFF).bytes()},
        {"directory count one more", twoFolders().directoryCount(3).bytes()},
        {"directory count one less", twoFolders().directoryCount(1).bytes()},
        {"directory name of 0 bytes", twoFolders().folderNameLength(0).bytes()},
        {"directory name longer than it is", twoFolders().folderNameLength(200).bytes()},
        {"file count 0xFFFFFFFF", twoFolders().fileCount(0xFFFFFFFF).bytes()},
        {"file count one more", twoFolders().fileCount(2).bytes()},
        {"file name of 0 bytes", twoFolders().add(storedFile("C.TXT", "c").withNameLength(0)).bytes()},
        {"file name longer than it is", twoFolders().add(storedFile("C.TXT", "c").withNameLength(255)).bytes()},
        {"file name with a zero byte", twoFolders().stored(std::string("C\0D", 3), "c").bytes()},
        // Attributes the game cannot open an entry by.
        {"attribute 0x60", twoFolders().add(storedFile("C.TXT", "c").withAttribute(0x60)).bytes()},
        {"attribute 0x80", twoFolders().add(storedFile("C.TXT", "c").withAttribute(0x80)).bytes()},
        {"attribute 0x08, no bits 0xF0", twoFolders().add(storedFile("C.TXT", "c").withAttribute(0x08)).bytes()},
        {"body inside the directory", twoFolders().add(storedFile("C.TXT", "abc").withOffset(20)).bytes()},
        {"stored body past the end", twoFolders().add(storedFile("C.TXT", "abc").withRealSize(4)).bytes()},
        {"LZSS body past the end", twoFolders().add(lzssFile("C.TXT", text).withPackedSize(soundSize)).bytes()},
        {"offset past the end", twoFolders().add(storedFile("C.TXT", "").withOffset(soundSize + 100)).bytes()},
        {"offset wrapping around",
            twoFolders().add(storedFile("C.TXT", "").withOffset(0xFFFFFFF0).withRealSize(0x20)).bytes()},
        {"folder and file name of 256 bytes", twoFolders().stored(std::string(252, 'L'), "l").bytes()},
        {"no directories, then other bytes", Dat1Builder().tail("garbage").bytes()},
        {"directories without files, then other bytes", Dat1Builder().folder("ART").folder("MAPS").tail("x").bytes()},
        {"a Fallout 2 archive", ArchiveBuilder().stored("A.TXT", "alpha").compressed("ART\\B.FRM", text).bytes()},
        {"a Fallout 2 archive beginning with an image",
            ArchiveBuilder().stored("ART\\X.FRM", frmStart + text).stored("Y.FRM", frmStart).bytes()},
        {"the empty Fallout 2 archive",
            std::string(reinterpret_cast<const char *>(dat2format::EmptyArchive), sizeof dat2format::EmptyArchive)},
    };
    for (const auto &c : cases) {
        const Dat1Directory directory = parse(c.bytes);
        EXPECT_EQ(directory.status, ParseStatus::NotDat1) << c.what;
        // A refusal must not hand out the entries read before the fault was met.
        EXPECT_TRUE(directory.entries.empty()) << c.what;
    }
    // Lengths run from 48 to 5011 bytes: seed 1 gives 53 and seed 135 gives 5011. None is shorter
    // than a header, so the refusal has to come from the content.
    for (std::uint32_t seed = 1; seed <= 200; ++seed)
        EXPECT_EQ(parse(randomBytes(16 + seed * 37 % 5000, seed)).status, ParseStatus::NotDat1) << "seed " << seed;
}

TEST(Dat1Format, AFailedReadIsNotTakenForAnotherFormat)
{
    class FailingSource : public dat1format::Source
    {
    public:
        // Large enough for a header, so the parser cannot refuse by size alone and has to attempt
        // a read.
        std::uint64_t size() const override { return 1000; }
        bool readAt(void *, std::size_t, std::uint64_t) const override { return false; }
    };
    EXPECT_EQ(dat1format::parseDirectory(FailingSource()).status, ParseStatus::ReadFailed);
}

// Every single-byte corruption of a small archive is refused or parses into
// bodies that lie inside the file and decode to no more than their real size;
// AddressSanitizer turns any stray access into a failure.
TEST(Dat1Format, NoSingleByteCorruptionMakesTheReaderStray)
{
    // Small enough to corrupt at each position in turn. B.FRM is cut at 50 bytes, which makes five
    // blocks out of its 210 bytes, so the sweep also hits block words in the middle of a body.
    const std::string sound = Dat1Builder()
                                  .stored("COLOR.PAL", "palette")
                                  .folder("ART\\CRITTERS")
                                  .lzss("A.FRM", textLikeBytes(400, 7))
                                  .add(lzssFile("B.FRM", randomBytes(10, 8) + std::string(200, 'b'), 50))
                                  .stored("EMPTY", "")
                                  .bytes();
    int parsed = 0;
    for (std::size_t at = 0; at < sound.size(); ++at) {
        // Flips the lowest bit, the highest bit or the whole byte, so the byte differs in each
        // case. On the first byte of a block word, 0x80 turns a stored block into an LZSS one or
        // the reverse.
        for (const int mask : {0x01, 0x80, 0xFF}) {
            std::string bytes = sound;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            const Dat1Directory directory = parse(bytes);
            if (directory.status != ParseStatus::Parsed)
                continue;
            ++parsed;
            for (const Dat1Entry &entry : directory.entries) {
                // An ASSERT, because feed() below reads straight from this range; the test has to
                // end here before it would read outside the buffer.
                ASSERT_LE(std::uint64_t(entry.offset) + entry.packedSize, bytes.size());
                if (entry.coding == Coding::Stored)
                    continue;
                std::uint64_t produced = 0;
                lzss::Decoder decoder(dat1format::framingOf(static_cast<std::uint8_t>(entry.coding)), entry.packedSize,
                    entry.realSize, [&](const unsigned char *, std::size_t size) {
                        // The output is counted and dropped. Its content means nothing after a
                        // corruption, but its size must keep to the limit.
                        produced += size;
                        return true;
                    });
                decoder.feed(reinterpret_cast<const unsigned char *>(bytes.data()) + entry.offset, entry.packedSize);
                // The outcome is not looked at: a corrupted body may well be unsound, and that is
                // no failure here.
                decoder.finish();
                EXPECT_LE(produced, entry.realSize);
            }
        }
    }
    // Corrupted names and body bytes still parse: the sweep reached the bodies.
    EXPECT_GT(parsed, 0);
}
