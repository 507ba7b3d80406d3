#include "forms/session/progresshost.h"

#include "forms/dialogs/extract.h"
#include "forms/widgets/displaytext.h"
#include "platform/desktop/messageboxes.h"

#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

std::int64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ProgressHost::ProgressHost(QWidget &owner, desktop::UserDialogs &dialogs, std::function<void()> raiseCancel,
    std::string tempFolder, Clock clock)
    : m_owner(owner),
      m_dialogs(dialogs),
      m_raiseCancel(std::move(raiseCancel)),
      m_tempFolder(std::move(tempFolder)),
      m_clock(clock ? std::move(clock) : Clock(steadyMilliseconds))
{ }

ProgressHost::~ProgressHost() = default;

void ProgressHost::beginProgress()
{
    m_progress = std::make_unique<TExtractForm>(&m_owner, m_dialogs, m_raiseCancel);
    m_progress->show();
    m_progress->repaint();
    m_lastShown = m_clock();
    m_lastPump.reset();
}

void ProgressHost::showWhenDue()
{
    const std::int64_t now = m_clock();
    if (now - m_lastShown < RepaintInterval)
        return;
    m_progress->showPending();
    m_lastShown = now;
}

void ProgressHost::setCaption(const std::string &text)
{
    if (!m_progress)
        return;
    // Once per run: shown at once.
    m_progress->setWindowTitle(displayText(text));
    m_progress->repaint();
}

void ProgressHost::setStatus(const std::string &text)
{
    if (!m_progress)
        return;
    m_progress->setStatus(displayText(text));
    showWhenDue();
}

void ProgressHost::setRemaining(const std::string &text)
{
    if (!m_progress)
        return;
    m_progress->setRemaining(displayText(text));
    showWhenDue();
}

void ProgressHost::setProgressRange(std::uint32_t max, std::uint32_t step)
{
    if (!m_progress)
        return;
    constexpr std::uint32_t Largest = std::numeric_limits<int>::max();
    // A range of 0 to 0 would turn the bar into a busy indicator; an empty run shows an empty bar.
    m_progress->setRange(static_cast<int>(std::clamp(max, 1U, Largest)), static_cast<int>(std::min(step, Largest)));
    showWhenDue();
}

void ProgressHost::stepProgress()
{
    if (!m_progress)
        return;
    m_progress->step();
    showWhenDue();
}

void ProgressHost::endProgress()
{
    // The last state stays on screen until the dialog goes.
    if (m_progress)
        m_progress->showPending();
    m_progress.reset();
}

void ProgressHost::processMessages()
{
    const std::int64_t now = m_clock();
    if (m_lastPump && now - *m_lastPump < PumpInterval)
        return;
    m_lastPump = now;
    if (m_progress)
        showWhenDue();
    QCoreApplication::processEvents();
}

void ProgressHost::showError(const std::string &message)
{
    m_dialogs.message(m_progress ? static_cast<QWidget *>(m_progress.get()) : nullptr,
        desktop::errorBox(QString::fromStdString(message)));
}

void ProgressHost::reportSkipped(const std::string &name, const std::string &reason)
{
    // Told to the user once the run is over, so the progress dialog is not held up.
    m_skipped.push_back(name + " (" + reason + ")");
}

ReplaceAnswer ProgressHost::confirmReplace(const std::string &path)
{
    // Above the progress dialog, which stays on top of everything else.
    const QMessageBox::StandardButton answer
        = m_dialogs.message(m_progress.get(), desktop::replaceBox(QFile::decodeName(QByteArray::fromStdString(path))));
    switch (answer) {
    case QMessageBox::Yes:
        return ReplaceAnswer::Yes;
    case QMessageBox::YesToAll:
        return ReplaceAnswer::YesToAll;
    case QMessageBox::No:
        return ReplaceAnswer::No;
    case QMessageBox::NoToAll:
        return ReplaceAnswer::NoToAll;
    default:
        // Cancel, or the box closed without an answer.
        return ReplaceAnswer::Cancel;
    }
}

std::vector<std::string> ProgressHost::takeSkipped()
{
    return std::exchange(m_skipped, {});
}
