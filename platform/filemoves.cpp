// Moving an open file or a replacement in progress hands its handles to the
// new owner, the same on every system.

#include "platform/filecontent.h"
#include "platform/fileio.h"

#include <utility>

namespace platform {

// Moves strip the source of its handles, so that exactly one object closes each of them. Move
// assignment first lets go of what the target holds, then copies the members and resets the
// source. The lock state travels with the handle, because the lock belongs to the open file and
// not to the object.
File::File(File &&other) noexcept : m_handle(other.m_handle), m_lock(other.m_lock)
{
    other.m_handle = NoHandle;
    other.m_lock = Lock::None;
}

File &File::operator=(File &&other) noexcept
{
    // Without this check a self-assignment would close the very handle it is about to keep.
    if (this != &other) {
        close();
        m_handle = other.m_handle;
        m_lock = other.m_lock;
        other.m_handle = NoHandle;
        other.m_lock = Lock::None;
    }
    return *this;
}

ReplacementFile::ReplacementFile(ReplacementFile &&other) noexcept
    : m_file(other.m_file),
      m_directory(other.m_directory),
      m_ownsDirectory(other.m_ownsDirectory),
      m_errno(other.m_errno),
      m_name(std::move(other.m_name)),
      m_temporaryName(std::move(other.m_temporaryName))
{
    other.m_file = NoHandle;
    other.m_directory = NoHandle;
    other.m_ownsDirectory = false;
}

ReplacementFile &ReplacementFile::operator=(ReplacementFile &&other) noexcept
{
    if (this != &other) {
        // Must come before the members are overwritten, while the old handles and names are still
        // known.
        discard();
        m_file = other.m_file;
        m_directory = other.m_directory;
        m_ownsDirectory = other.m_ownsDirectory;
        m_errno = other.m_errno;
        m_name = std::move(other.m_name);
        m_temporaryName = std::move(other.m_temporaryName);
        other.m_file = NoHandle;
        other.m_directory = NoHandle;
        other.m_ownsDirectory = false;
    }
    return *this;
}

} // namespace platform
