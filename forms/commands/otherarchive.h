#pragma once
// Another archive, open for the length of one command on the session's
// archive (a comparison, the extraction of its differences): it reports to
// the session's progress window, and that window's Cancel reaches it too.

#include "archive/archivehost.h"
#include "archive/datfile.h"

#include <string>

class ArchiveSession;

class OtherArchive final : private ArchiveHost
{
public:
    // Test ErrorPending on archive() at once.
    OtherArchive(ArchiveSession &session, const std::string &path);
    OtherArchive(const OtherArchive &) = delete;
    OtherArchive &operator=(const OtherArchive &) = delete;

    TDatFile &archive() { return m_archive; }

private:
    void beginProgress() override;
    void setCaption(const std::string &text) override;
    void setStatus(const std::string &text) override;
    void setRemaining(const std::string &text) override;
    void setProgressRange(std::uint32_t max, std::uint32_t step) override;
    void stepProgress() override;
    void endProgress() override;
    // The session's pump, after which a confirmed Cancel is passed on.
    void processMessages() override;
    void showError(const std::string &message) override;
    void reportSkipped(const std::string &name, const std::string &reason) override;
    ReplaceAnswer confirmReplace(const std::string &path) override;
    std::string tempFolder() const override;

    ArchiveSession &m_session;
    // Declared last: it reports to this host from its construction on.
    TDatFile m_archive;
};
