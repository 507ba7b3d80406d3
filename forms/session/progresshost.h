#pragma once
// The engine's surroundings in the windowed program: the progress dialog
// TExtractForm for each run, the application's message pump, the error box
// and the "Replace?" question of the dialog seam.
//
// The engine reports after every file and every compressed chunk. Drawing
// each report is a round trip to the display server that costs more than the
// file, so the dialog shows what was written at most once per RepaintInterval
// (and always the final state before it goes), and the pump lets input
// through at most once per PumpInterval, which still hears Cancel at once.

#include "archive/archivehost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class TExtractForm;

namespace desktop {
class UserDialogs;
}

class ProgressHost final : public ArchiveHost
{
public:
    static constexpr std::int64_t RepaintInterval = 40;
    static constexpr std::int64_t PumpInterval = 20;
    // Milliseconds from any fixed start, never going back.
    using Clock = std::function<std::int64_t()>;

    // Without a clock, the system's monotonic clock.
    ProgressHost(QWidget &owner, desktop::UserDialogs &dialogs, std::function<void()> raiseCancel,
        std::string tempFolder, Clock clock = {});
    ~ProgressHost() override;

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
    ReplaceAnswer confirmReplace(const std::string &path) override;
    std::string tempFolder() const override { return m_tempFolder; }

    // What the last run left alone, each with its reason; the list starts
    // empty again.
    std::vector<std::string> takeSkipped();

    // The dialog of the running extraction or import; none between runs.
    TExtractForm *progress() const { return m_progress.get(); }

private:
    // Draws the dialog's pending changes when the last drawing is old enough.
    void showWhenDue();

    QWidget &m_owner;
    desktop::UserDialogs &m_dialogs;
    std::function<void()> m_raiseCancel;
    std::string m_tempFolder;
    Clock m_clock;
    std::int64_t m_lastShown = 0;
    // The first pump of a run always runs.
    std::optional<std::int64_t> m_lastPump;
    std::unique_ptr<TExtractForm> m_progress;
    std::vector<std::string> m_skipped;
};
