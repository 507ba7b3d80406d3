// Records that lie about their size, and bodies that expand enormously, cost
// no more than they must: bounded memory, bodies shared by many records read
// once, nothing made up on disk, and a way out at every 16 MB.

#include "archive/datcheck.h"
#include "archive/datfile.h"
#include "archivebuilder.h"
#include "childprocess.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace testsupport;

namespace {

constexpr std::uint32_t FourGiB = 0xFFFFFFF0u;

// Peak memory of this process in MB.
long peakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

const std::string &zerosStream()
{
    static const std::string stream = zlibCompress(std::string(40u << 20, '\0'));
    return stream;
}

// Too large to be read whole: it streams, checkpoint by checkpoint.
constexpr std::uint32_t HugeSize = 100u << 20;
const std::string &hugeStream()
{
    static const std::string stream = zlibCompress(std::string(HugeSize, '\0'));
    return stream;
}

} // namespace

// One record claims 4 GiB of what is really random bytes, another 4 GiB of
// what inflates to 40 MB of zeros: check and extraction each stay small and
// write only what inflated.
TEST(SizeLies, AClaimedSizeIsNeverAllocatedNorPaddedOnDisk)
{
    ScratchFolder scratch;
    ArchiveBuilder()
        .add(RecordSpec("NOISE.BIN", randomBytes(4u << 20, 3)).withFlag(1).withRealSize(FourGiB))
        .add(RecordSpec("ZEROS.BIN", zerosStream()).withFlag(1).withRealSize(FourGiB))
        .writeTo(scratch.at("LIES.DAT"));
    ChildProcess child([&](int fd) {
        RecordingHost host;
        TDatFile archive(scratch.at("LIES.DAT"), 1, host);
        const datcheck::Report checked = datcheck::checkArchive(archive, {});
        archive.SetCheckFreeSpace(false);
        archive.ExtractFiles({}, scratch.at("out"));
        report(fd,
            std::to_string(checked.damaged.size()) + " damaged, error " + std::to_string(archive.ErrorCode())
                + ", peak " + std::to_string(peakMegabytes()));
    });
    const auto outcome = child.wait();
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.report.substr(0, outcome.report.find(", peak")), "2 damaged, error 7");
    EXPECT_LT(std::stol(outcome.report.substr(outcome.report.rfind(' '))), 400) << outcome.report;
    // The first damaged body stops the run, after writing what it gave: nothing.
    EXPECT_EQ(filesBelow(scratch.at("out")), std::vector<std::string>{"NOISE.BIN"});
    EXPECT_EQ(readFile(scratch.at("out/NOISE.BIN")), "");
}

TEST(SizeLies, ABodyThatManyRecordsShareIsCheckedOnce)
{
    ScratchFolder scratch;
    ArchiveBuilder builder;
    builder.add(RecordSpec("BOMB1000.BIN", zerosStream()).withFlag(1).withRealSize(40u << 20));
    for (int i = 1001; i < 2000; ++i)
        builder.add(RecordSpec("BOMB" + std::to_string(i) + ".BIN")
                        .withFlag(1)
                        .withRealSize(40u << 20)
                        .withPackedSize(static_cast<std::uint32_t>(zerosStream().size()))
                        .withOffset(0));
    builder.writeTo(scratch.at("BOMBS.DAT"));
    RecordingHost host;
    TDatFile archive(scratch.at("BOMBS.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    int bodiesRead = 0;
    const datcheck::Report report = datcheck::checkArchive(archive, [&] {
        ++bodiesRead;
        return true;
    });
    EXPECT_FALSE(report.foundProblems());
    EXPECT_EQ(report.overlapping.size(), 1000u);
    EXPECT_EQ(report.totalRealSize, 1000ull * (40u << 20));
    // Asked at each 16 MB checkpoint of the one body inflated, and after it.
    EXPECT_LE(bodiesRead, 4);
}

TEST(SizeLies, CheckAndExtractionStopWithinOneCheckpointOfABody)
{
    ScratchFolder scratch;
    ArchiveBuilder()
        .add(RecordSpec("ZEROS.BIN", hugeStream()).withFlag(1).withRealSize(HugeSize))
        .writeTo(scratch.at("BIG.DAT"));
    RecordingHost host;
    TDatFile archive(scratch.at("BIG.DAT"), 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    int asked = 0;
    const datcheck::Report report = datcheck::checkArchive(archive, [&] { return ++asked < 2; });
    EXPECT_TRUE(report.interrupted);
    EXPECT_EQ(asked, 3); // at 16 MB, at 32 MB (stop), and once more after the body
    EXPECT_TRUE(report.damaged.empty());

    host.onProcessMessages = [&](int pump) {
        if (pump == 2)
            archive.RequestCancel();
    };
    archive.SetCheckFreeSpace(false);
    archive.ExtractFiles({}, scratch.at("out"));
    EXPECT_FALSE(archive.ErrorPending());
    EXPECT_EQ(host.pumps, 2); // one before the entry, one at its first 16 MB
    EXPECT_EQ(namesIn(scratch.at("out")), std::vector<std::string>{});
}
