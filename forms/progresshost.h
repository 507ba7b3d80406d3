#pragma once
// The engine's surroundings in the windowed program: the progress dialog
// TExtractForm for each run, the application's message pump, and the error
// box of the dialog seam.

#include "archive/archivehost.h"

#include <functional>
#include <memory>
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
    ProgressHost(
        QWidget &owner, desktop::UserDialogs &dialogs, std::function<void()> raiseCancel, std::string tempFolder);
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
    std::string tempFolder() const override { return m_tempFolder; }

    // What the last run left alone, each with its reason; the list starts
    // empty again.
    std::vector<std::string> takeSkipped();

    // The dialog of the running extraction or import; none between runs.
    TExtractForm *progress() const { return m_progress.get(); }

private:
    QWidget &m_owner;
    desktop::UserDialogs &m_dialogs;
    std::function<void()> m_raiseCancel;
    std::string m_tempFolder;
    std::unique_ptr<TExtractForm> m_progress;
    std::vector<std::string> m_skipped;
};
