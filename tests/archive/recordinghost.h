#pragma once
// An ArchiveHost that writes down everything the engine shows, in order, and
// lets a test act at any of those moments (confirm a cancel, die, look at the
// disk).

#include "archive/archivehost.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingHost : public ArchiveHost
{
public:
    // Every call in order: "begin", "caption <text>", "status <text>",
    // "remaining <text>", "range <max> <step>", "step", "end", "pump",
    // "error <message>", "skipped <name>".
    std::vector<std::string> calls;

    std::string caption;
    std::vector<std::string> statuses;
    std::vector<std::string> remaining;
    // The table's text of each error shown, and apart from it the detail line
    // (the file or entry it concerns, and the system's reason), "" when none.
    std::vector<std::string> errors;
    std::vector<std::string> errorDetails;
    std::vector<std::string> skipped;
    std::vector<std::string> skipReasons;
    // The disk paths extraction asked about before replacing them; each is answered Yes.
    std::vector<std::string> replaceQuestions;
    std::uint32_t rangeMax = 0;
    std::uint32_t rangeStep = 0;
    int steps = 0;
    int begins = 0;
    int ends = 0;
    int pumps = 0;
    std::string temp;

    // Runs inside processMessages with its 1-based count in this host.
    std::function<void(int pump)> onProcessMessages;
    // Runs after any call has been written down, with its index in `calls`.
    std::function<void(std::size_t call)> onEveryCall;

    // The percentages of the "<path> [N%]" statuses shown for `path`, in order.
    std::vector<int> percentsFor(const std::string &path) const;
    // The calls without the percentage statuses.
    std::vector<std::string> callsWithoutPercents() const;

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
    std::string tempFolder() const override { return temp; }

private:
    void record(std::string call);
};

} // namespace testsupport
