#pragma once
// Starting other programs: the user's web browser for an address, the
// program the desktop associates with a file's type, and a program the user
// picked. The windows ask through
// Launcher, so the tests can see what would be started without starting it.

#include "platform/desktop/desktopentry.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace desktop {

class Launcher
{
public:
    virtual ~Launcher() = default;

    // Opens the address in the program that handles its scheme. Returns what
    // was started; nothing when no program is known or it did not start.
    virtual std::optional<Command> openUrl(const QString &url) = 0;
    // Opens a disk file in the program associated with its type; when its
    // type has none, in the desktop's text editor. Returns what was started.
    virtual std::optional<Command> openWithAssociatedProgram(const QString &path) = 0;
    // Opens a disk file in the program at `program`, the file as its one
    // argument. Returns what was started.
    virtual std::optional<Command> openWithProgram(const QString &program, const QString &path) = 0;
};

// The freedesktop.org way: the file's MIME type, its default application as
// `xdg-mime query default` names it, and that application's Exec line. The
// text editor is the default application of text/plain. Programs are started
// directly, never through a shell, with the file as one argument.
class XdgLauncher final : public Launcher
{
public:
    // What the launcher asks of the system; the tests answer it themselves.
    struct System {
        // The desktop file id of the type's default application, or empty.
        std::function<QString(const QString &mimeType)> defaultApplication;
        std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
        QStringList dataDirs;
    };

    // Asks xdg-mime, searches XdgDataDirs() and starts with QProcess.
    XdgLauncher();
    explicit XdgLauncher(System system);

    std::optional<Command> openUrl(const QString &url) override;
    std::optional<Command> openWithAssociatedProgram(const QString &path) override;
    std::optional<Command> openWithProgram(const QString &program, const QString &path) override;

    // The command of the type's default application for `target`; nothing when
    // the type has no application or its entry cannot say what to run.
    std::optional<Command> associatedCommand(const QString &mimeType, const QString &target) const;

private:
    std::optional<Command> start(std::optional<Command> command) const;

    System m_system;
};

// The launcher of the system the program runs on: XdgLauncher on Linux, the
// shell's file associations on Windows.
std::unique_ptr<Launcher> systemLauncher();

} // namespace desktop
