#include "forms/progresshost.h"

#include <utility>

#include "forms/displaytext.h"
#include "forms/extract.h"
#include "platform/desktop/messageboxes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QtGlobal>
#include <algorithm>
#include <limits>

ProgressHost::ProgressHost(
    QWidget &owner, desktop::UserDialogs &dialogs, std::function<void()> raiseCancel, std::string tempFolder)
    : m_owner(owner), m_dialogs(dialogs), m_raiseCancel(std::move(raiseCancel)), m_tempFolder(std::move(tempFolder))
{ }

ProgressHost::~ProgressHost() = default;

void ProgressHost::beginProgress()
{
    m_progress = std::make_unique<TExtractForm>(&m_owner, m_dialogs, m_raiseCancel);
    m_progress->show();
    m_progress->repaint();
}

// Each change is drawn at once: messages are handled only once per file.
void ProgressHost::setCaption(const std::string &text)
{
    if (!m_progress)
        return;
    m_progress->setWindowTitle(displayText(text));
    m_progress->repaint();
}

void ProgressHost::setStatus(const std::string &text)
{
    if (!m_progress)
        return;
    m_progress->Label1->setText(displayText(text));
    m_progress->Label1->repaint();
}

void ProgressHost::setRemaining(const std::string &text)
{
    if (!m_progress)
        return;
    m_progress->Label2->setText(displayText(text));
    m_progress->Label2->repaint();
}

void ProgressHost::setProgressRange(std::uint32_t max, std::uint32_t step)
{
    if (!m_progress)
        return;
    constexpr std::uint32_t Largest = std::numeric_limits<int>::max();
    // A range of 0 to 0 would turn the bar into a busy indicator; an empty run shows an empty bar.
    m_progress->ProgressBar1->setMaximum(static_cast<int>(std::clamp(max, 1U, Largest)));
    m_progress->Step = static_cast<int>(std::min(step, Largest));
    m_progress->ProgressBar1->repaint();
}

void ProgressHost::stepProgress()
{
    if (!m_progress)
        return;
    m_progress->StepIt();
    m_progress->ProgressBar1->repaint();
}

void ProgressHost::endProgress()
{
    m_progress.reset();
}

void ProgressHost::processMessages()
{
    QCoreApplication::processEvents();
}

void ProgressHost::showError(const std::string &message)
{
    m_dialogs.message(nullptr, desktop::errorBox(QString::fromStdString(message)));
}

void ProgressHost::reportSkipped(const std::string &name, const std::string &reason)
{
    // Told to the user once the run is over, so the progress dialog is not held up.
    m_skipped.push_back(name + " (" + reason + ")");
}

std::vector<std::string> ProgressHost::takeSkipped()
{
    return std::exchange(m_skipped, {});
}
