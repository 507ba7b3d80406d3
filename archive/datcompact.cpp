// Compaction: a new archive with the bodies back to back in the game's order
// and no unused bytes, built beside the old one, flushed, and renamed over it.
// A kill at any instant leaves the old archive or the compacted one.

#include "archive/datfile.h"
#include "archive/gameorder.h"
#include "archive/sidefiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

struct BodyCopy {
    std::uint64_t from = 0;
    std::uint32_t size = 0;
    std::uint64_t to = 0;
    // The record's name, for the progress window; the records outlive the plan.
    const std::string *name = nullptr;
};

// Bodies are copied in the order their records first name them; records that
// share a body keep sharing one copy.
std::vector<BodyCopy> planCopies(std::vector<dat2format::DatEntry> &records, std::uint64_t &dataEnd)
{
    std::vector<BodyCopy> copies;
    std::unordered_map<std::uint64_t, std::uint64_t> copied;
    dataEnd = 0;
    for (dat2format::DatEntry &record : records) {
        const std::uint64_t key = std::uint64_t(record.offset) << 32 | record.packedSize;
        const auto [at, fresh] = copied.try_emplace(key, dataEnd);
        if (fresh) {
            copies.push_back({record.offset, record.packedSize, dataEnd, &record.name});
            dataEnd += record.packedSize;
        }
        record.offset = static_cast<std::uint32_t>(at->second);
    }
    return copies;
}

// Gathers the bodies, which lie back to back in the new file, into writes of
// about a megabyte: one read per small body and one write per megabyte cost far
// less than a kernel copy per body. A body of a megabyte or more goes straight
// through the kernel. Written bytes are sent on their way to the disk as the
// copy goes on, so the flush at the end waits for little.
class BodyWriter
{
public:
    explicit BodyWriter(platform::File &target) : m_target(target), m_pending(new unsigned char[WriteSize]) { }

    bool add(const platform::File &source, const BodyCopy &copy)
    {
        if (copy.size >= WriteSize) {
            if (!flush() || !platform::copyRange(source, copy.from, m_target, copy.to, copy.size))
                return false;
            m_pendingAt = copy.to + copy.size;
            return true;
        }
        if (m_used + copy.size > WriteSize && !flush())
            return false;
        if (!source.readAt(m_pending.get() + m_used, copy.size, copy.from)) {
            if (errno == 0)
                errno = EIO; // the archive is shorter than its directory says
            return false;
        }
        m_used += copy.size;
        return true;
    }

    bool flush()
    {
        if (!m_target.writeAt(m_pending.get(), m_used, m_pendingAt))
            return false;
        m_pendingAt += m_used;
        m_used = 0;
        if (m_pendingAt - m_writtenBack >= WritebackEvery) {
            m_target.startWriteback(m_writtenBack, m_pendingAt - m_writtenBack);
            m_writtenBack = m_pendingAt;
        }
        return true;
    }

private:
    static constexpr std::size_t WriteSize = std::size_t(1) << 20;
    static constexpr std::uint64_t WritebackEvery = std::uint64_t(8) << 20;
    platform::File &m_target;
    std::unique_ptr<unsigned char[]> m_pending;
    std::size_t m_used = 0;
    std::uint64_t m_pendingAt = 0;
    std::uint64_t m_writtenBack = 0;
};

std::string sizeText(std::uint64_t bytes)
{
    return std::to_string(bytes) + " bytes";
}

} // namespace

DatResult TDatFile::Compact()
{
    beginCommand();
    DatResult result;
    if (!beginWrite())
        return finishCommand(result);
    compactLocked(result);
    endWrite();
    return finishCommand(result);
}

bool TDatFile::compactLocked(DatResult &result)
{
    std::vector<dat2format::DatEntry> records = Records();
    gameorder::sortForGame(records);
    const std::uint64_t oldDataEnd = DataEnd();
    for (const dat2format::DatEntry &record : records) {
        if (record.offset > oldDataEnd || record.packedSize > oldDataEnd - record.offset) {
            fail(DatError::Fatal, record.name + ": its body lies outside the data area");
            return false;
        }
    }
    std::uint64_t newDataEnd = 0;
    const std::vector<BodyCopy> copies = planCopies(records, newDataEnd);
    std::string directory;
    if (!dat2format::directoryBytes(records, newDataEnd, directory)) {
        fail(DatError::CannotWriteOutput, m_fileName + ": the directory would pass the format's limits");
        return false;
    }
    const std::uint64_t newSize = newDataEnd + directory.size();
    const std::string target = sidefiles::realArchivePath(m_fileName);
    const std::string folder = platform::parentDirectory(target);
    const auto available = platform::freeSpace(folder);
    if (available && *available < newSize) {
        fail(DatError::CannotWriteOutput,
            folder + ": the compacted archive needs " + sizeText(newSize) + ", and only " + sizeText(*available)
                + " are free");
        return false;
    }

    // A compaction killed earlier left its file behind; it is ours to replace.
    const std::string newPath = sidefiles::compactionPath(m_fileName);
    platform::removeFile(newPath);
    // Made private, then given the archive's own permissions.
    platform::File compacted = platform::createNew(newPath, 0600);
    if (!compacted.isOpen() || !compacted.tryLock(platform::File::Lock::Exclusive)) {
        fail(DatError::CannotCreateOutput, newPath + ": " + std::strerror(errno));
        return false;
    }
    m_archive.copyPermissionsTo(compacted); // the umask must not narrow the archive's permissions
    // The reason is taken before the clean-up, which may change errno.
    auto abandon = [&](bool failed, const std::string &detail) {
        if (failed)
            fail(DatError::CannotWriteOutput, detail);
        compacted.close();
        platform::removeFile(newPath);
        m_host.endProgress();
        return false;
    };

    m_host.beginProgress();
    m_host.setCaption("Compact archive");
    const auto count = static_cast<std::uint32_t>(copies.size());
    const std::uint32_t step = count / 25 + 1;
    m_host.setProgressRange(count, step);
    BodyWriter bodies(compacted);
    for (std::uint32_t i = 0; i < count; ++i) {
        const BodyCopy &copy = copies[i];
        m_host.setStatus(*copy.name);
        errno = 0;
        if (!bodies.add(m_archive, copy))
            return abandon(true, newPath + ": " + std::strerror(errno));
        if ((i + 1) % step == 0)
            m_host.stepProgress();
        m_host.processMessages();
        if (m_cancelRequested)
            return abandon(false, {});
    }
    m_host.setStatus("Updating inforamtion ...");
    if (!bodies.flush() || !compacted.writeAt(directory.data(), directory.size(), newDataEnd) || !compacted.sync())
        return abandon(true, newPath + ": " + std::strerror(errno));
    // The new file is locked before it takes the archive's name, so no other
    // Crateview can slip in between.
    if (!platform::renameOverHeld(newPath, target, m_archive))
        return abandon(true, target + ": " + std::strerror(errno));
    platform::syncDirectory(folder);
    m_archive = std::move(compacted);
    const std::uint32_t before = m_archiveSize;
    LoadDirectory();
    result.done = count;
    result.bytes = before - std::min(before, m_archiveSize);
    m_host.endProgress();
    return true;
}
