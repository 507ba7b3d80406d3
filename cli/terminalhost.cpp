#include "cli/terminalhost.h"

#include "archive/datfile.h"
#include "cli/terminaltext.h"
#include "platform/console.h"

#include <cstdio>

namespace {

constexpr auto RedrawInterval = std::chrono::milliseconds(100);

} // namespace

TerminalHost::TerminalHost() : m_interactive(platform::isTerminal(stderr)) { }

bool TerminalHost::interrupted()
{
    return platform::interrupted();
}

void TerminalHost::installInterruptHandlers()
{
    platform::catchInterrupts();
}

void TerminalHost::beginProgress()
{
    m_active = true;
    m_caption.clear();
    m_status.clear();
    m_max = m_step = m_position = 0;
}

void TerminalHost::setCaption(const std::string &text)
{
    m_caption = text;
}

void TerminalHost::setStatus(const std::string &text)
{
    m_status = text;
    draw();
}

void TerminalHost::setRemaining(const std::string &) { }

void TerminalHost::setProgressRange(std::uint32_t max, std::uint32_t step)
{
    m_max = max;
    m_step = step;
    m_position = 0;
}

void TerminalHost::stepProgress()
{
    m_position = std::min(m_max, m_position + m_step);
    draw();
}

void TerminalHost::endProgress()
{
    clearLine();
    m_active = false;
}

void TerminalHost::processMessages()
{
    if (platform::interrupted() && m_archive)
        m_archive->RequestCancel();
}

void TerminalHost::showError(const std::string &message)
{
    clearLine();
    // The table's text, and on its own line the detail, which may name an entry.
    const auto lineBreak = message.find('\n');
    std::string shown = message.substr(0, lineBreak);
    if (lineBreak != std::string::npos) {
        shown += '\n';
        shown += cli::escapeFor(stderr, std::string_view(message).substr(lineBreak + 1));
    }
    std::fprintf(stderr, "%s\n", shown.c_str());
}

void TerminalHost::reportSkipped(const std::string &name, const std::string &reason)
{
    clearLine();
    std::fprintf(stderr, "Skipped (%s): %s\n", reason.c_str(), cli::escapeFor(stderr, name).c_str());
    m_skippedAny = true;
}

void TerminalHost::draw()
{
    if (!m_interactive || !m_active)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDraw < RedrawInterval)
        return;
    m_lastDraw = now;

    const std::uint64_t percent = m_max ? m_position * 100 / m_max : 0;
    constexpr std::size_t BarWidth = 20;
    const std::size_t filled = static_cast<std::size_t>(percent * BarWidth / 100);
    std::string line = m_caption + " [" + std::string(filled, '#') + std::string(BarWidth - filled, '-') + "] "
        + std::to_string(percent) + "% ";
    const std::size_t width = platform::terminalWidth(stderr) - 1;
    std::string status = cli::escapeForTerminal(m_status);
    if (line.size() + status.size() > width)
        status = line.size() + 3 < width ? "..." + status.substr(status.size() - (width - line.size() - 3)) : "";
    line += status;
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
}

void TerminalHost::clearLine()
{
    if (m_interactive && m_active) {
        std::fprintf(stderr, "\r\033[K");
        std::fflush(stderr);
    }
}
