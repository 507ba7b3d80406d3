// Import: cuts the archive at its directory, appends each disk file's body
// (deflated at level 1 when that makes it smaller) in the order of the files,
// gathers the new records and writes the whole directory anew. Worker threads
// deflate the files ahead; everything the user sees, and every write to the
// archive, happens on the calling thread, in the same order and with the same
// bytes as when it deflates the files itself.

#include "archive/datfile.h"
#include "archive/datformat.h"
#include "archive/directoryedit.h"
#include "archive/importbody.h"
#include "archive/importjournal.h"
#include "archive/importnames.h"
#include "archive/importpipeline.h"

#include <cerrno>
#include <cstring>
#include <memory>

using importbody::Ending;
using importbody::Event;
using importbody::EventKind;

namespace {

constexpr std::uint64_t WritebackEvery = std::uint64_t(8) << 20;

} // namespace

// Acts on the events of one file after another: shows the percentages,
// writes the body where the last one ended and gathers the record.
class ImportWriter : public importbody::Sink
{
public:
    ImportWriter(TDatFile &archive, importbody::PiecePool &pool, std::uint64_t archiveSize)
        : m_dat(archive), m_pool(pool), m_archiveSize(archiveSize), m_writtenBack(archive.m_entryOffset)
    { }

    void start(const std::string &sourcePath, const std::string &name)
    {
        m_sourcePath = &sourcePath;
        m_name = &name;
        m_done = false;
        m_failed = false;
        m_size = 0;
        m_written = 0;
    }
    bool done() const { return m_done; }
    bool failed() const { return m_failed; }
    std::vector<datformat::DatEntry> &added() { return m_added; }

    bool deliver(std::vector<Event> &events) override
    {
        for (Event &event : events) {
            if (!m_done)
                act(event);
            m_pool.give(std::move(event.piece));
        }
        return !m_done;
    }

private:
    void act(Event &event)
    {
        for (const std::uint8_t percent : event.percents)
            m_dat.m_host.setStatus(*m_sourcePath + " [" + std::to_string(percent) + "%]");
        switch (event.kind) {
        case EventKind::Begin:
            begin(event.size);
            break;
        case EventKind::Bytes:
            if (!m_dat.m_archive.writeAt(event.piece.bytes.get(), event.piece.used, m_dat.m_entryOffset + m_written))
                return fail(ErrCannotWriteOutput, m_dat.m_fileName + ": " + std::strerror(errno));
            m_written += event.piece.used;
            break;
        case EventKind::StoredFollows:
            m_written = 0;
            break;
        case EventKind::Progress:
            break;
        case EventKind::Finished:
            finish(event.ending, event.error);
            break;
        }
    }

    void begin(std::uint64_t size)
    {
        m_size = size;
        // Refused before anything is written: the format cannot describe it.
        if (m_name->size() > datformat::MaxNameLength)
            return fail(ErrCannotWriteOutput,
                *m_sourcePath + ": its name in the archive would be longer than 255 bytes: " + *m_name);
        const std::uint64_t recordSize = datformat::RecordOverhead + m_name->size();
        if (size > datformat::FormatLimit || m_archiveSize + size + recordSize > datformat::FormatLimit)
            return fail(ErrCannotWriteOutput, *m_sourcePath + ": the archive would grow past 4 GiB");
    }

    void finish(Ending ending, int error)
    {
        const std::string reason = error != 0 ? std::strerror(error) : "";
        switch (ending) {
        case Ending::Compressed:
            return add(1);
        case Ending::Stored:
            return add(0);
        case Ending::CannotOpen:
            return fail(ErrCannotOpen, *m_sourcePath + ": " + (error != 0 ? reason : "not a regular file"));
        case Ending::CannotMeasure:
        case Ending::ReadFailed:
            return fail(ErrFatal, *m_sourcePath + ": " + reason);
        case Ending::Shrunk:
            return fail(ErrFatal, *m_sourcePath + ": the file became shorter while it was read");
        case Ending::NoMemory:
            return fail(ErrNoMemory, *m_sourcePath);
        case Ending::SetupFailed:
            return fail(ErrFatal, *m_sourcePath + ": zlib could not be set up");
        case Ending::NotAttempted:
        case Ending::Stopped:
            // begin() refused the file already; nothing else ends one early.
            return fail(ErrCannotWriteOutput, *m_sourcePath);
        }
    }

    void add(std::uint8_t packed)
    {
        m_dat.m_entryName = *m_name;
        m_dat.m_nameLength = static_cast<std::uint32_t>(m_name->size());
        m_dat.m_entryPacked = packed;
        m_dat.m_entryRealSize = static_cast<std::uint32_t>(m_size);
        m_dat.m_entryPackedSize = static_cast<std::uint32_t>(m_written);
        m_added.push_back({*m_name, packed, m_dat.m_entryRealSize, m_dat.m_entryPackedSize, m_dat.m_entryOffset});
        m_dat.m_entryOffset += m_dat.m_entryPackedSize;
        // The directory is written only once the bodies are on disk: have
        // them go there while the rest is deflated, not all at that moment.
        if (m_dat.m_entryOffset - m_writtenBack >= WritebackEvery) {
            m_dat.m_archive.startWriteback(m_writtenBack, m_dat.m_entryOffset - m_writtenBack);
            m_writtenBack = m_dat.m_entryOffset;
        }
        m_archiveSize += m_written + datformat::RecordOverhead + m_name->size();
        ++m_dat.m_lastImport.added;
        m_done = true;
    }

    void fail(DatError code, std::string detail)
    {
        m_dat.fail(code, std::move(detail));
        m_failed = true;
        m_done = true;
    }

    TDatFile &m_dat;
    importbody::PiecePool &m_pool;
    // What the archive would measure with the old directory and every record
    // added so far: nothing may take it past the format's 4 GiB.
    std::uint64_t m_archiveSize;
    std::vector<datformat::DatEntry> m_added;
    // Where the bodies not yet sent on their way to the disk begin.
    std::uint64_t m_writtenBack;

    const std::string *m_sourcePath = nullptr;
    const std::string *m_name = nullptr;
    bool m_done = false;
    bool m_failed = false;
    std::uint64_t m_size = 0;
    std::uint64_t m_written = 0;
};

void TDatFile::ImportFiles(
    const std::vector<std::string> &files, const std::string &baseFolder, const std::string &archiveFolder)
{
    m_cancelRequested = false;
    m_errorPending = false;
    m_lastImport = {};
    m_host.beginProgress();
    m_host.setCaption("Import file(s)");
    const auto count = static_cast<std::uint32_t>(files.size());
    const std::uint32_t step = count / 25 + 1;
    m_host.setProgressRange(count, step);

    auto abandon = [this](DatError code, std::string detail = {}) {
        m_host.endProgress();
        fail(code, std::move(detail));
        ShowError();
    };
    if (!beginWrite()) {
        m_host.endProgress();
        ShowError();
        return;
    }
    const std::uint64_t directoryStart = DataEnd();

    // Everything that can fail without harm comes before the archive is cut.
    if (!saveRecoveryPoint()) {
        endWrite();
        return abandon(ErrCannotCreateOutput, importjournal::pathFor(m_fileName) + ": " + std::strerror(errno));
    }
    if (!m_archive.truncate(directoryStart)) {
        const int error = errno;
        importjournal::discard(m_fileName);
        endWrite();
        return abandon(ErrFatal, m_fileName + ": " + std::strerror(error));
    }
    m_entryOffset = static_cast<std::uint32_t>(directoryStart);
    const std::uint64_t archiveSize
        = directoryStart + datformat::CountSize + m_usedRecordBytes + datformat::TrailerSize;

    std::vector<importnames::ImportName> names;
    std::vector<importpipeline::Job> jobs;
    names.reserve(count);
    jobs.reserve(count);
    for (const std::string &sourcePath : files) {
        names.push_back(importnames::nameFor(sourcePath, baseFolder, archiveFolder));
        const importnames::ImportName &name = names.back();
        const std::uint64_t recordSize = datformat::RecordOverhead + name.archiveName.size();
        // Whatever the files before it add, a file larger than this cannot fit.
        const std::uint64_t largest
            = name.archiveName.size() > datformat::MaxNameLength || archiveSize + recordSize > datformat::FormatLimit
            ? 0
            : datformat::FormatLimit - archiveSize - recordSize;
        jobs.push_back({sourcePath, name.skipReason.empty(), largest});
    }

    importbody::PiecePool pool;
    ImportWriter writer(*this, pool, archiveSize);
    std::unique_ptr<importpipeline::Pipeline> pipeline;
    if (m_importSettings.workers > 0 && count > 0) {
        pipeline = std::make_unique<importpipeline::Pipeline>(jobs, m_importSettings, pool);
        if (pipeline->workerCount() == 0)
            pipeline.reset();
    }
    std::unique_ptr<importbody::Workspace> workspace;
    if (!pipeline)
        workspace = std::make_unique<importbody::Workspace>(pool);

    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string &sourcePath = files[i];
        m_host.setStatus(sourcePath);
        if (!jobs[i].wanted) {
            m_host.reportSkipped(sourcePath, names[i].skipReason);
        } else {
            writer.start(sourcePath, names[i].archiveName);
            if (pipeline) {
                pipeline->moveTo(i);
                while (!writer.done()) {
                    std::vector<Event> events = pipeline->take(i);
                    writer.deliver(events);
                }
            } else {
                importbody::produce(sourcePath, jobs[i].largest, m_importSettings, *workspace, writer);
            }
            if (writer.failed())
                break;
        }
        if (m_cancelRequested)
            break;
        if (i % step == 0)
            m_host.stepProgress();
        m_host.setRemaining(std::to_string(count - i) + " item(s) remaining");
        m_host.processMessages();
    }
    // The workers give up the files after the last one written.
    pipeline.reset();

    m_host.setStatus("Updating inforamtion ...");
    if (m_lastImport.added == 0) {
        // Nothing came in: the archive is put back exactly as it was, order and all.
        if (!importjournal::recover(m_fileName, m_archive))
            fail(ErrCannotWriteOutput, m_fileName);
    } else {
        directoryedit::Merged merged = directoryedit::mergeImported(Records(), std::move(writer.added()));
        if (commitDirectory(std::move(merged.records), m_entryOffset)) {
            m_lastImport.replaced = merged.replaced;
            m_lastImport.importedTwice = std::move(merged.addedTwice);
        } else {
            fail(ErrCannotWriteOutput, m_fileName + ": " + std::strerror(errno));
        }
    }
    LoadDirectory();
    endWrite();
    m_host.endProgress();
    if (m_errorPending)
        ShowError();
}
