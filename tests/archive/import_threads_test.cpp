// Import with its work shared between threads writes exactly what the
// single-threaded import writes and shows exactly what it shows, whatever the
// number of threads, the streaming size and the queue's budget; and its
// memory does not grow with the size of the files.

#include "archive/bodydeflate.h"
#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "archivebuilder.h"
#include "childprocess.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <sys/resource.h>
#include <zlib.h>

using namespace testsupport;

namespace {

// One body as the single-threaded import makes it, stored unless strictly
// smaller, with the percentages shown while it is made. A file of up to
// WholeLargest bytes: one libdeflate call into one byte less than the file,
// a percentage per 64 KB read. A larger one: level-1 zlib into a buffer of
// the file's size, a partial flush after each 64 KB of input, Z_FINISH at the
// end, a percentage after each round.
struct ReferenceBody {
    std::uint8_t flag = 0;
    std::string bytes;
    std::vector<int> percents;
};

ReferenceBody wholeReferenceBody(const std::string &content)
{
    ReferenceBody body{0, content, {}};
    const std::size_t size = content.size();
    for (std::size_t taken = 0; taken < size;) {
        taken += std::min<std::size_t>(65536, size - taken);
        body.percents.push_back(static_cast<int>(taken * 100 / size));
    }
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(bodydeflate::WholeLevel);
    std::string out(size, '\0');
    const std::size_t packed = libdeflate_zlib_compress(compressor, content.data(), size, out.data(), size - 1);
    libdeflate_free_compressor(compressor);
    if (packed > 0) {
        body.flag = 1;
        body.bytes = out.substr(0, packed);
    }
    return body;
}

ReferenceBody referenceBody(const std::string &content)
{
    const std::size_t size = content.size();
    if (size == 0)
        return {0, content, {}};
    if (size <= bodydeflate::WholeLargest)
        return wholeReferenceBody(content);
    ReferenceBody body{0, content, {}};
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 1), Z_OK);
    std::string out(size, '\0');
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(size);
    std::size_t taken = 0;
    int result = Z_OK;
    bool gaveUp = false;
    do {
        if (stream.avail_in == 0 && taken < size) {
            const std::size_t want = std::min<std::size_t>(65536, size - taken);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.data() + taken));
            stream.avail_in = static_cast<uInt>(want);
            taken += want;
        }
        result = deflate(&stream, Z_PARTIAL_FLUSH);
        if (result == Z_OK && taken == size && stream.avail_in == 0)
            result = deflate(&stream, Z_FINISH);
        if (stream.avail_out == 0 && result != Z_STREAM_END) {
            gaveUp = true;
            break;
        }
        body.percents.push_back(static_cast<int>(taken * 100 / size));
    } while (result == Z_OK);
    const std::size_t packed = stream.total_out;
    deflateEnd(&stream);
    if (!gaveUp && result == Z_STREAM_END && packed < size) {
        body.flag = 1;
        body.bytes = out.substr(0, packed);
    }
    return body;
}

// Contents chosen to meet every turn of both ways: nothing, one chunk and a
// byte more, bodies that do and do not pay, output that fills the file's
// size just before or just after the end, and runs of many chunks; up to
// the largest file held whole, and beyond it.
std::vector<std::pair<std::string, std::string>> testFiles()
{
    const std::string noise = randomBytes(100000, 41);
    const std::string largeNoise = randomBytes(bodydeflate::WholeLargest, 48);
    return {
        {"EMPTY.TXT", ""},
        {"ONE.TXT", "x"},
        {"SMALL.BIN", randomBytes(300, 42)},
        {"CHUNK.BIN", randomBytes(65536, 43)},
        {"CHUNKPLUS.TXT", textLikeBytes(65537, 44)},
        {"TEXT.TXT", textLikeBytes(700000, 45)},
        {"NOISE.BIN", randomBytes(1500000, 46)},
        {"ZEROS.BIN", std::string(5000000, '\0')},
        {"PAYS.BIN", noise + std::string(2000, 'z')},
        {"NEARLY.BIN", noise + std::string(20, 'z')},
        {"HALF.BIN", randomBytes(200000, 47) + std::string(200000, 'h')},
        {"HELDWHOLE.TXT", textLikeBytes(bodydeflate::WholeLargest, 49)},
        {"LARGENOISE.BIN", largeNoise + "n"},
        {"LARGEPAYS.BIN", largeNoise + std::string(100000, 'z')},
        {"LARGENEARLY.BIN", largeNoise + std::string(20, 'z')},
    };
}

} // namespace

TEST(ImportThreads, EveryWayOfSharingTheWorkWritesTheSingleThreadedBytesAndShowsTheSameSteps)
{
    ScratchFolder scratch;
    const auto files = testFiles();
    std::vector<std::string> paths;
    for (const auto &[name, content] : files) {
        paths.push_back(scratch.at("in/" + name));
        writeFile(paths.back(), content);
    }
    const ArchiveBuilder old = ArchiveBuilder().stored("OLD.TXT", "old").compressed("ART\\OLD.FRM", "frame");
    const std::string oldBytes = old.bytes();
    const ParsedArchive oldParsed = parseArchive(oldBytes);

    // What the single-threaded import writes and shows.
    std::string expected = oldBytes.substr(0, oldParsed.directoryStart);
    std::vector<dat2format::DatEntry> records = oldParsed.records;
    const auto count = static_cast<std::uint32_t>(files.size());
    std::vector<std::string> calls = {"begin", "caption Import file(s)", "range " + std::to_string(count) + " 1"};
    for (std::uint32_t i = 0; i < count; ++i) {
        const ReferenceBody body = referenceBody(files[i].second);
        records.push_back({"NEW\\" + files[i].first, body.flag, static_cast<std::uint32_t>(files[i].second.size()),
            static_cast<std::uint32_t>(body.bytes.size()), static_cast<std::uint32_t>(expected.size())});
        expected += body.bytes;
        calls.push_back("status " + paths[i]);
        for (const int percent : body.percents)
            calls.push_back("status " + paths[i] + " [" + std::to_string(percent) + "%]");
        calls.insert(calls.end(), {"step", "remaining " + std::to_string(count - i) + " item(s) remaining", "pump"});
    }
    calls.insert(calls.end(), {"status Updating inforamtion ...", "end"});
    gameorder::sortForGame(records);
    std::string directory;
    ASSERT_TRUE(dat2format::directoryBytes(records, expected.size(), directory));
    expected += directory;

    const struct {
        unsigned workers;
        std::uint64_t streamAbove;
        std::uint64_t queueBudget;
    } runs[] = {
        {0, ImportSettings().streamAbove, ImportSettings().queueBudget},
        {1, ImportSettings().streamAbove, ImportSettings().queueBudget},
        {2, ImportSettings().streamAbove, ImportSettings().queueBudget},
        {4, ImportSettings().streamAbove, ImportSettings().queueBudget},
        // Everything above 50 KB streamed, and hardly any room between the threads.
        {0, 50000, 100000},
        {2, 50000, 100000},
        {4, 50000, 1},
    };
    const std::string path = scratch.at("THREADS.DAT");
    for (const auto &run : runs) {
        const std::string setting = std::to_string(run.workers) + " workers, streamed above "
            + std::to_string(run.streamAbove) + ", budget " + std::to_string(run.queueBudget);
        old.writeTo(path);
        RecordingHost host;
        {
            TDatFile archive(path, 1, host);
            ASSERT_FALSE(archive.ErrorPending());
            archive.SetImportSettings({run.workers, run.streamAbove, run.queueBudget});
            archive.ImportFiles(paths, "0", "NEW\\");
            archive.ShowError();
            EXPECT_FALSE(archive.ErrorPending()) << setting;
        }
        EXPECT_TRUE(readFile(path) == expected) << setting;
        EXPECT_EQ(host.calls, calls) << setting;
    }
}

namespace {

// Imports a file of text and one of noise, `megabytes` each, into an empty
// archive in a child process; gives how far the child's peak memory grew.
long importGrowthKilobytes(const ScratchFolder &scratch, int megabytes, unsigned workers)
{
    const std::vector<std::string> paths = {scratch.at("in/TEXT.TXT"), scratch.at("in/NOISE.BIN")};
    {
        const std::string text = textLikeBytes(1 << 20, 51);
        const std::string noise = randomBytes(1 << 20, 52);
        std::string big;
        for (int i = 0; i < megabytes; ++i)
            big += text;
        writeFile(paths[0], big);
        big.clear();
        for (int i = 0; i < megabytes; ++i)
            big += noise;
        writeFile(paths[1], big);
    }
    const std::string path = scratch.at("MEMORY.DAT");
    ArchiveBuilder().writeTo(path);
    ChildProcess child([&](int fd) {
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        RecordingHost host;
        TDatFile archive(path, 1, host);
        ImportSettings settings;
        settings.workers = workers;
        settings.streamAbove = 1 << 20;
        settings.queueBudget = 1 << 20;
        archive.SetImportSettings(settings);
        archive.ImportFiles(paths, "0", "");
        archive.ShowError();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        report(fd, host.errors.empty() ? std::to_string(after.ru_maxrss - before.ru_maxrss) : host.errors[0]);
    });
    const auto outcome = child.wait();
    EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;

    const ParsedArchive parsed = parseArchive(readFile(path));
    EXPECT_EQ(parsed.records.size(), 2u);
    if (parsed.records.size() == 2) {
        EXPECT_EQ(parsed.records[0].packedFlag, 0); // NOISE.BIN, stored over its deflated form
        EXPECT_EQ(parsed.records[1].packedFlag, 1);
        EXPECT_EQ(parsed.records[0].packedSize, std::uint32_t(megabytes) << 20);
    }
    try {
        return std::stol(outcome.report);
    } catch (const std::exception &) {
        ADD_FAILURE() << outcome.report;
        return -1;
    }
}

} // namespace

// Both sizes lie above the files held whole (bodydeflate::WholeLargest). A
// design that holds a whole file, or lets the queue grow with the file, grows
// by tens of megabytes more for the larger files; the bounded one grows by
// its fixed buffers whatever the size.
TEST(ImportThreads, MemoryDoesNotGrowWithTheSizeOfTheFiles)
{
    ScratchFolder scratch;
    for (const unsigned workers : {0u, 2u}) {
        const long small = importGrowthKilobytes(scratch, 5, workers);
        const long large = importGrowthKilobytes(scratch, 40, workers);
        EXPECT_LT(large - small, 8 * 1024)
            << workers << " workers: " << small << " KB for 5 MiB files, " << large << " KB for 40 MiB files";
    }
}
