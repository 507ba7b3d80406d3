// Feeds arbitrary bytes to the engine as an archive: open, scan every way the
// windows do, verify every body and extract everything into a scratch folder.

#include "archive/archivehost.h"
#include "archive/datfile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class QuietHost : public ArchiveHost
{
public:
    void beginProgress() override { }
    void setCaption(const std::string &) override { }
    void setStatus(const std::string &) override { }
    void setRemaining(const std::string &) override { }
    void setProgressRange(std::uint32_t, std::uint32_t) override { }
    void stepProgress() override { }
    void endProgress() override { }
    void processMessages() override { }
    void showError(const std::string &) override { }
    void reportSkipped(const std::string &, const std::string &) override { }
};

const std::filesystem::path &scratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "crateview-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void exercise(TDatFile &archive)
{
    std::vector<std::string> folders;
    for (const DatRecord &record : archive.Entries()) {
        const std::string folder(record.EntryFolder());
        if (!folder.empty() && folders.size() < 16)
            folders.push_back(folder);
        record.EntryFileName();
        archive.VerifyEntry(record);
    }
    for (const std::string &folder : folders) {
        archive.CountMatches(folder);
        for (const DatRecord &record : archive.Entries())
            if (record.EntryName().starts_with(folder))
                record.ChildName(folder);
    }
    std::vector<std::string> selection;
    if (!folders.empty())
        selection.push_back(folders.front().substr(0, folders.front().size() - 1));
    archive.ExtractFiles(selection, (scratchFolder() / "out").string());
    archive.ExtractFiles({}, (scratchFolder() / "all").string());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path archivePath = scratchFolder() / "input.dat";
    {
        std::ofstream out(archivePath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    QuietHost host;
    {
        TDatFile archive(archivePath.string(), 1, host);
        if (!archive.ErrorPending())
            exercise(archive);
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder() / "out", ignored);
    std::filesystem::remove_all(scratchFolder() / "all", ignored);
    return 0;
}
