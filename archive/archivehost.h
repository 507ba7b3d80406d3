#pragma once
// The engine's only window onto its surroundings: the progress window it
// drives, the message pump it runs once per file, and the error box. The GUI
// implements it with its dialogs, the command line on the terminal, the tests
// with a recorder.

#include <cstdint>
#include <string>

// The answers to "Replace?" when extraction meets a file that is already there.
enum class ReplaceAnswer { Yes, YesToAll, No, NoToAll, Cancel };

class ArchiveHost
{
public:
    virtual ~ArchiveHost() = default;

    // Creates and shows the progress window; endProgress takes it away.
    virtual void beginProgress() = 0;
    virtual void setCaption(const std::string &text) = 0;
    // The first status line: the entry or file being worked on.
    virtual void setStatus(const std::string &text) = 0;
    // The second status line: the count of files left (import only).
    virtual void setRemaining(const std::string &text) = 0;
    virtual void setProgressRange(std::uint32_t max, std::uint32_t step) = 0;
    // Advances the bar by its step.
    virtual void stepProgress() = 0;
    virtual void endProgress() = 0;

    // Lets pending user input through; a confirmed Cancel sets the archive's
    // CancelRequested from here.
    virtual void processMessages() = 0;
    // Shows an engine error to the user and waits until it is acknowledged.
    virtual void showError(const std::string &message) = 0;
    // An entry or file that was left alone, and why: extraction skips names
    // that lead outside the destination and anything in the way that must
    // not be written through; import skips what it must not take.
    virtual void reportSkipped(const std::string &name, const std::string &reason) = 0;
    // Asked before extraction replaces a file that already exists. Without a
    // user to ask, files are replaced, as tar does.
    virtual ReplaceAnswer confirmReplace(const std::string &) { return ReplaceAnswer::Yes; }
    // Files extracted into this folder are private viewing copies.
    virtual std::string tempFolder() const { return {}; }
};
