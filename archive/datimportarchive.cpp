// Import from another archive: every entry of an archive of either layout
// comes in below a folder, by the rules of a disk import. A Fallout 2 body is
// copied byte for byte once it reads back whole, so nothing is inflated and
// deflated again; a Fallout 1 body is decoded and compressed as a disk file's
// would be. The other archive is opened for reading only.

#include "archive/bodyreader.h"
#include "archive/dat1entryinput.h"
#include "archive/dat1format.h"
#include "archive/datfile.h"
#include "archive/directoryedit.h"
#include "archive/importwriter.h"

DatResult TDatFile::ImportArchive(const std::string &otherPath, const std::string &archiveFolder)
{
    beginCommand();
    TDatFile other(otherPath, m_host, Opening::ForReading);
    if (other.ErrorPending()) {
        fail(other.m_errorCode, other.ErrorDetail().empty() ? otherPath : other.ErrorDetail());
        return finishCommand({});
    }
    // Compared as files, not names: a link or another path names the same bodies.
    if (platform::sameFile(other.m_archive, m_archive)) {
        fail(DatError::CannotOpen,
            otherPath + ": this is the archive being imported into; it cannot be imported into itself.");
        return finishCommand({});
    }

    const std::vector<dat2format::DatEntry> records = other.Records();
    const bool fallout1 = other.Layout() == ArchiveLayout::Fallout1;
    const auto count = static_cast<std::uint32_t>(records.size());
    return runImport(count, [&](ImportWriter &writer, DatResult &) {
        bodydeflate::Workspace workspace(writer.pool());
        BodyReader reader;
        const auto keepGoing = [this] {
            m_host.processMessages();
            return !m_cancelRequested;
        };
        for (std::uint32_t i = 0; i < count; ++i) {
            const dat2format::DatEntry &record = records[i];
            // The name as listing and extraction give it.
            const std::string entryName = record.name.substr(0, record.name.find('\0'));
            const std::string name = archiveFolder + entryName;
            m_host.setStatus(entryName);
            BodyLocation where;
            where.packed = record.readsAsPacked();
            where.lzss = fallout1;
            where.framing = dat1format::framingOf(record.packedFlag);
            where.realSize = record.realSize;
            where.packedSize = record.packedSize;
            where.offset = record.offset;
            where.dataEnd = other.DataEnd();
            if (!directoryedit::isStorableName(name)) {
                m_host.reportSkipped(entryName, "its name in this archive cannot be stored, " + name);
            } else if (const BodyState state = reader.verify(other.m_archive, where, keepGoing);
                       state == BodyState::Damaged || state == BodyState::Unreadable) {
                m_host.reportSkipped(entryName, bodyProblem(state));
            } else if (state == BodyState::NoMemory || state == BodyState::SetupFailed) {
                fail(state == BodyState::NoMemory ? DatError::NoMemory : DatError::Fatal, entryName);
                break;
            } else if (state == BodyState::Sound) {
                writer.start(entryName, name);
                if (fallout1) {
                    // Whatever the entries before it add, a body larger than this cannot fit.
                    const std::uint64_t taken = writer.archiveSize() + dat2format::RecordOverhead + name.size();
                    const std::uint64_t largest = taken > dat2format::FormatLimit ? 0 : dat2format::FormatLimit - taken;
                    Dat1EntryInput input(other.m_archive, where);
                    bodydeflate::produce(input, record.realSize, largest, m_importSettings, workspace, writer);
                } else {
                    writer.copyBody(other.m_archive, where, record.packedFlag);
                }
                if (writer.failed())
                    break;
            }
            if (!importItemDone(i, count))
                break;
        }
    });
}
