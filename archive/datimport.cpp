// Import: cuts the archive at its directory, appends each disk file's body
// (deflated when that makes it smaller, see bodydeflate) in the order of the files,
// gathers the new records and writes the whole directory anew. Worker threads
// deflate the files ahead; everything the user sees, and every write to the
// archive, happens on the calling thread, in the same order and with the same
// bytes as when it deflates the files itself.

#include "archive/bodydeflate.h"
#include "archive/dat2format.h"
#include "archive/datfile.h"
#include "archive/directoryedit.h"
#include "archive/gameorder.h"
#include "archive/importnames.h"
#include "archive/importpipeline.h"
#include "archive/importwriter.h"
#include "archive/recoveryfile.h"
#include "archive/samecontent.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

DatResult TDatFile::runImport(std::uint32_t count, const std::function<void(ImportWriter &, DatResult &)> &appendBodies)
{
    beginCommand();
    DatResult result;
    m_host.beginProgress();
    m_host.setCaption("Import file(s)");
    m_host.setProgressRange(count, count / 25 + 1);

    // Everything that can fail without harm comes before the archive is cut.
    const std::uint64_t directoryStart = DataEnd();
    if (!beginWrite() || !saveRecoveryPoint()) {
        endWrite();
        m_host.endProgress();
        return finishCommand(result);
    }
    if (!m_archive.truncate(directoryStart)) {
        fail(DatError::Fatal, m_fileName + ": " + std::strerror(errno));
        recoveryfile::discard(m_fileName);
        endWrite();
        m_host.endProgress();
        return finishCommand(result);
    }
    bodydeflate::PiecePool pool;
    ImportWriter writer(m_archive, m_fileName, m_host, pool, directoryStart,
        directoryStart + dat2format::CountSize + m_usedRecordBytes + dat2format::TrailerSize);
    appendBodies(writer, result);
    if (writer.failed())
        fail(writer.errorCode(), writer.errorDetail());
    const auto added = static_cast<std::uint32_t>(writer.added().size());

    m_host.setStatus("Updating inforamtion ...");
    if (added == 0) {
        // Nothing came in: the archive is put back exactly as it was, order and all.
        if (!recoveryfile::recover(m_fileName, m_archive))
            fail(DatError::CannotWriteOutput, m_fileName + ": " + std::strerror(errno));
    } else {
        directoryedit::Merged merged = directoryedit::mergeImported(Records(), std::move(writer.added()));
        if (commitDirectory(std::move(merged.records), writer.bodiesEnd())) {
            result.done = added;
            result.replaced = merged.replaced;
            result.namedTwice = std::move(merged.addedTwice);
        }
    }
    LoadDirectory();
    endWrite();
    m_host.endProgress();
    return finishCommand(std::move(result));
}

bool TDatFile::importItemDone(std::uint32_t index, std::uint32_t count)
{
    if (m_cancelRequested)
        return false;
    if (index % (count / 25 + 1) == 0)
        m_host.stepProgress();
    m_host.setRemaining(std::to_string(count - index) + " item(s) remaining");
    m_host.processMessages();
    return true;
}

DatResult TDatFile::ImportFiles(
    const std::vector<std::string> &files, const std::string &baseFolder, const std::string &archiveFolder)
{
    const auto count = static_cast<std::uint32_t>(files.size());
    return runImport(count, [&](ImportWriter &writer, DatResult &result) {
        const std::uint64_t archiveSize = writer.archiveSize();
        std::vector<importnames::ImportName> names;
        std::vector<importpipeline::Job> jobs;
        names.reserve(count);
        jobs.reserve(count);
        for (const std::string &sourcePath : files) {
            names.push_back(importnames::nameFor(sourcePath, baseFolder, archiveFolder));
            const importnames::ImportName &name = names.back();
            const std::uint64_t recordSize = dat2format::RecordOverhead + name.archiveName.size();
            // Whatever the files before it add, a file larger than this cannot fit.
            const std::uint64_t largest = name.archiveName.size() > dat2format::MaxNameLength
                    || archiveSize + recordSize > dat2format::FormatLimit
                ? 0
                : dat2format::FormatLimit - archiveSize - recordSize;
            jobs.push_back({sourcePath, name.skipReason.empty(), largest});
        }

        const std::vector<bool> unchanged = unchangedFiles(files, names, jobs);

        std::unique_ptr<importpipeline::Pipeline> pipeline;
        if (m_importSettings.workers > 0 && count > 0) {
            pipeline = std::make_unique<importpipeline::Pipeline>(jobs, m_importSettings, writer.pool());
            if (pipeline->workerCount() == 0)
                pipeline.reset();
        }
        std::unique_ptr<bodydeflate::Workspace> workspace;
        if (!pipeline)
            workspace = std::make_unique<bodydeflate::Workspace>(writer.pool());

        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string &sourcePath = files[i];
            m_host.setStatus(sourcePath);
            if (unchanged[i]) {
                ++result.unchanged;
            } else if (!jobs[i].wanted) {
                m_host.reportSkipped(sourcePath, names[i].skipReason);
            } else {
                writer.start(sourcePath, names[i].archiveName);
                if (pipeline) {
                    pipeline->moveTo(i);
                    while (!writer.done()) {
                        std::vector<bodydeflate::Event> events = pipeline->take(i);
                        writer.deliver(events);
                    }
                } else {
                    bodydeflate::produce(sourcePath, jobs[i].largest, m_importSettings, *workspace, writer);
                }
                if (writer.failed())
                    break;
            }
            if (!importItemDone(i, count))
                break;
        }
        // The workers give up the files after the last one written.
        pipeline.reset();
    });
}

std::vector<bool> TDatFile::unchangedFiles(const std::vector<std::string> &files,
    const std::vector<importnames::ImportName> &names, std::vector<importpipeline::Job> &jobs)
{
    std::vector<bool> unchanged(files.size(), false);
    const std::vector<dat2format::DatEntry> records = Records();
    std::unordered_map<std::string, std::size_t> byName;
    byName.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        byName[gameorder::matchKey(records[i].name)] = i; // the game's search may take either; the last stays
    // A name given twice keeps the later file's bytes through the merge: left alone.
    std::unordered_map<std::string, std::size_t> timesGiven;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (jobs[i].wanted)
            ++timesGiven[gameorder::matchKey(names[i].archiveName)];
    BodyReader reader;
    for (std::size_t i = 0; i < files.size() && !m_cancelRequested; ++i) {
        if (!jobs[i].wanted)
            continue;
        const std::string key = gameorder::matchKey(names[i].archiveName);
        const auto found = byName.find(key);
        if (found == byName.end() || timesGiven[key] != 1)
            continue;
        const dat2format::DatEntry &record = records[found->second];
        BodyLocation where;
        where.packed = record.readsAsPacked();
        where.realSize = record.realSize;
        where.packedSize = record.packedSize;
        where.offset = record.offset;
        where.dataEnd = DataEnd();
        m_host.setStatus(files[i]);
        if (samecontent::diskFileMatchesBody(files[i], m_archive, where, reader)) {
            unchanged[i] = true;
            jobs[i].wanted = false;
        }
        m_host.processMessages();
    }
    return unchanged;
}
