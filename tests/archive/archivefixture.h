#pragma once
// What an engine test of one archive file starts from: a scratch folder, the
// archive's path in it, a host that writes down what the engine shows, and
// the archive opened there.

#include "archive/datfile.h"
#include "archivebuilder.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

class ArchiveFixture : public ::testing::Test
{
protected:
    // The archive is `archiveName` in the scratch folder.
    explicit ArchiveFixture(const std::string &archiveName);

    // Writes the builder's archive at `path` and opens it.
    TDatFile &open(const ArchiveBuilder &builder = {});
    // Closes the archive first, so that the new one does not share it with
    // the old, then opens `path` as it is on disk now.
    TDatFile &reopen();
    // Writes a disk file below the scratch folder and gives its path.
    std::string diskFile(const std::string &relative, const std::string &content) const;

    ScratchFolder scratch;
    const std::string path;
    RecordingHost host;
    std::unique_ptr<TDatFile> archive;
};

} // namespace testsupport
