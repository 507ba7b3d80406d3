/*
 * Stands between a second archive and the session's host, passing each report and question on
 * unchanged. Only the message pump adds something: it carries the session's Cancel over to the
 * second archive.
 */
#include "forms/commands/otherarchive.h"

#include "forms/session/archivesession.h"
#include "forms/session/progresshost.h"

// The archive receives this object as its host while still being constructed, so the session
// reference has to be set before it.
OtherArchive::OtherArchive(ArchiveSession &session, const std::string &path)
    : m_session(session), m_archive(path, 1, *this)
{ }

void OtherArchive::beginProgress()
{
    m_session.host().beginProgress();
}

void OtherArchive::setCaption(const std::string &text)
{
    m_session.host().setCaption(text);
}

void OtherArchive::setStatus(const std::string &text)
{
    m_session.host().setStatus(text);
}

void OtherArchive::setRemaining(const std::string &text)
{
    m_session.host().setRemaining(text);
}

void OtherArchive::setProgressRange(std::uint32_t max, std::uint32_t step)
{
    m_session.host().setProgressRange(max, step);
}

void OtherArchive::stepProgress()
{
    m_session.host().stepProgress();
}

void OtherArchive::endProgress()
{
    m_session.host().endProgress();
}

void OtherArchive::processMessages()
{
    m_session.host().processMessages();
    // Tested after the pump, so a Cancel confirmed during it reaches the archive within the same
    // call.
    if (m_session.cancelRaised())
        m_archive.RequestCancel();
}

void OtherArchive::showError(const std::string &message)
{
    m_session.host().showError(message);
}

void OtherArchive::reportSkipped(const std::string &name, const std::string &reason)
{
    m_session.host().reportSkipped(name, reason);
}

ReplaceAnswer OtherArchive::confirmReplace(const std::string &path)
{
    return m_session.host().confirmReplace(path);
}

std::string OtherArchive::tempFolder() const
{
    return m_session.host().tempFolder();
}
