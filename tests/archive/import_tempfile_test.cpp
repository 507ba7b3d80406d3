// The records an import gathers go to a temporary file without a name: nothing
// appears in the temporary folder or beside the archive but the archive's own
// recovery file, and that only while the import runs.

#include "archive/datfile.h"
#include "archive/recoveryfile.h"
#include "archivebuilder.h"
#include "recordinghost.h"
#include "testfiles.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

using namespace testsupport;

namespace {

// Points TMPDIR at a folder for the life of the object.
class TempFolderOverride
{
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive the change.
    explicit TempFolderOverride(const std::string &folder)
    {
        if (const char *old = std::getenv("TMPDIR"))
            m_old = old;
        std::filesystem::create_directories(folder);
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~TempFolderOverride()
    {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // A copy would restore the variable a second time, perhaps while another override is in force.
    TempFolderOverride(const TempFolderOverride &) = delete;
    TempFolderOverride &operator=(const TempFolderOverride &) = delete;

private:
    // Empty when TMPDIR was not set at all.
    std::optional<std::string> m_old;
};

} // namespace

TEST(ImportTempFile, NoNamedFileAppearsDuringOrAfterAnImport)
{
    ScratchFolder scratch;
    const std::string tempFolder = scratch.at("tmp");
    const std::string archiveFolder = scratch.at("game");
    const std::string path = archiveFolder + "/MASTER.DAT";
    ArchiveBuilder().stored("OLD.TXT", "old").writeTo(path);
    const std::vector<std::string> files = {scratch.at("in/A.TXT"), scratch.at("in/B.BIN"), scratch.at("in/C.TXT")};
    writeFile(files[0], "a");
    writeFile(files[1], textLikeBytes(100000, 1));
    writeFile(files[2], "c");

    // Stands before the archive, so the override is in force for as long as the archive lives.
    TempFolderOverride temp(tempFolder);
    RecordingHost host;
    TDatFile archive(path, 1, host);
    ASSERT_FALSE(archive.ErrorPending());
    std::vector<std::vector<std::string>> besideArchive;
    std::vector<std::vector<std::string>> inTempFolder;
    // Runs in the middle of the import and lists both folders at that moment, which a look
    // afterwards could not show.
    host.onProcessMessages = [&](int) {
        besideArchive.push_back(namesIn(archiveFolder));
        inTempFolder.push_back(namesIn(tempFolder));
    };
    archive.ImportFiles(files, "0", "");
    archive.ShowError();
    EXPECT_TRUE(host.errors.empty());
    // The old entry and the three imported ones.
    EXPECT_EQ(archive.FileCount(), 4u);

    // The host is called once for each file, and the loop below relies on that for its indexes.
    ASSERT_EQ(besideArchive.size(), files.size());
    const std::string recoveryName = std::filesystem::path(recoveryfile::pathFor(path)).filename().string();
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(besideArchive[i], (std::vector<std::string>{"MASTER.DAT", recoveryName})) << "after file " << i;
        EXPECT_TRUE(inTempFolder[i].empty()) << "after file " << i;
    }
    // The recovery file seen during the import must be gone once it has ended.
    EXPECT_EQ(namesIn(archiveFolder), std::vector<std::string>{"MASTER.DAT"});
    EXPECT_TRUE(namesIn(tempFolder).empty());
}
