#pragma once
// The engine's host on a terminal: progress on stderr (only when stderr is a
// terminal), errors and skipped entries on stderr, and Ctrl+C or SIGTERM as
// a confirmed Cancel.

#include "archive/archivehost.h"

#include <chrono>
#include <cstdint>
#include <string>

class TDatFile;

class TerminalHost : public ArchiveHost
{
public:
    TerminalHost();

    // The archive whose CancelRequested an interrupt sets.
    void attach(TDatFile *archive) { m_archive = archive; }
    bool skippedAny() const { return m_skippedAny; }
    static bool interrupted();
    // Installs the SIGINT/SIGTERM handlers that raise the cancel flag.
    static void installInterruptHandlers();

    void beginProgress() override;
    void setCaption(const std::string &text) override;
    void setStatus(const std::string &text) override;
    void setRemaining(const std::string &text) override;
    void setProgressRange(std::uint32_t max, std::uint32_t step) override;
    void stepProgress() override;
    void endProgress() override;
    void processMessages() override;
    void showError(const std::string &message) override;
    void reportSkipped(const std::string &name, const std::string &reason) override;

private:
    void draw();
    void clearLine();

    TDatFile *m_archive = nullptr;
    bool m_interactive = false;
    bool m_active = false;
    bool m_skippedAny = false;
    std::string m_caption;
    std::string m_status;
    std::uint64_t m_max = 0;
    std::uint64_t m_step = 0;
    std::uint64_t m_position = 0;
    std::chrono::steady_clock::time_point m_lastDraw;
};
