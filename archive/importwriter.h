#pragma once
// The writing side of every import: acts on the events of one body after
// another, writes each body where the last one ended, shows the percentages
// and gathers the records. A body copied as it stands from another archive
// takes the same path to the disk and the same limits.

#include "archive/archivehost.h"
#include "archive/bodydeflate.h"
#include "archive/bodyreader.h"
#include "archive/dat2format.h"
#include "archive/daterrors.h"

#include <cstdint>
#include <string>
#include <vector>

class ImportWriter : public bodydeflate::Sink
{
public:
    // The archive at `archivePath` is cut at its directory, at `bodiesStart`,
    // and would end at `archiveSize` with the old directory still counted.
    // Bodies are written from `bodiesStart` on.
    ImportWriter(platform::File &archive, const std::string &archivePath, ArchiveHost &host,
        bodydeflate::PiecePool &pool, std::uint64_t bodiesStart, std::uint64_t archiveSize);

    // The next body is `source`'s (a disk path or an entry's name), to be stored as `name`.
    void start(const std::string &source, const std::string &name);
    // Copies a body byte for byte from another archive, under `flag` and with
    // its sizes; the record is added unless that fails.
    void copyBody(const platform::File &from, const BodyLocation &where, std::uint8_t flag);
    bool done() const { return m_done; }
    bool failed() const { return m_failed; }
    std::vector<dat2format::DatEntry> &added() { return m_added; }
    // Where the bodies written so far end: the next body's offset.
    std::uint64_t bodiesEnd() const { return m_offset; }
    // Why the import stopped, once failed().
    DatError errorCode() const { return m_errorCode; }
    const std::string &errorDetail() const { return m_errorDetail; }
    bodydeflate::PiecePool &pool() { return m_pool; }
    // What the archive would measure with the old directory and every record added so far.
    std::uint64_t archiveSize() const { return m_archiveSize; }

    bool deliver(std::vector<bodydeflate::Event> &events) override;

private:
    void act(bodydeflate::Event &event);
    // Refuses, before anything is written, a body that the format cannot
    // describe once it adds `growth` bytes.
    bool admit(std::uint64_t growth);
    void finish(bodydeflate::Ending ending, int error);
    void add(std::uint8_t packed);
    void fail(DatError code, std::string detail);

    platform::File &m_archive;
    const std::string &m_archivePath;
    ArchiveHost &m_host;
    bodydeflate::PiecePool &m_pool;
    // The write cursor: where the next body goes.
    std::uint64_t m_offset;
    // Nothing may take this past the format's 4 GiB.
    std::uint64_t m_archiveSize;
    std::vector<dat2format::DatEntry> m_added;
    // Where the bodies not yet sent on their way to the disk begin.
    std::uint64_t m_writtenBack;

    const std::string *m_source = nullptr;
    const std::string *m_name = nullptr;
    bool m_done = false;
    bool m_failed = false;
    std::uint64_t m_size = 0;
    std::uint64_t m_written = 0;
    DatError m_errorCode = DatError::Fatal;
    std::string m_errorDetail;
};
